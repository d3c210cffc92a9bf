// What the signs side brings to the program, registered once at start-up: its tables.
#pragma once

namespace tb::signs {

void registerSubsystem();

}  // namespace tb::signs
