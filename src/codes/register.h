// What the code tables bring to the program, registered once at start-up: their tables,
// their pickers by name and the bars they wire.
#pragma once

namespace tb::codes {

void registerSubsystem();

}  // namespace tb::codes
