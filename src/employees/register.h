// What employees and crews brings to the program, registered once at start-up: its tables,
// pickers, the crew form's dispatcher cases and its bars.
#pragma once

namespace tb::employees {

void registerSubsystem();

}  // namespace tb::employees
