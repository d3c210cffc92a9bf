// What inventory transactions and purchasing brings to the program, registered once at
// start-up: its tables and the material line editor `rsala` under its name.
#pragma once

namespace tb::purchasing {

void registerSubsystem();

}  // namespace tb::purchasing
