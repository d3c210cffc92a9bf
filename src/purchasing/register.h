// What inventory transactions and purchasing brings to the program, registered once at
// start-up: its tables, the material line editor `rsala` under its name, the receipt form's
// pickers and pop-up cases, and the receipt bar.
#pragma once

namespace tb::purchasing {

void registerSubsystem();

}  // namespace tb::purchasing
