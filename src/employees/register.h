// What employees and crews brings to the program, registered once at start-up: its tables.
#pragma once

namespace tb::employees {

void registerSubsystem();

}  // namespace tb::employees
