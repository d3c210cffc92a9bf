// What the application frame brings to the program, registered once at start-up: its
// tables and its bars.
#pragma once

namespace tb::frame {

void registerSubsystem();

}  // namespace tb::frame
