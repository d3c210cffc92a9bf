// The program put together: every subsystem's register function in order, and the lists
// that name tables of several subsystems (the system update's). The top of the build:
// nothing under src/ includes it; the program, the tools and the tests call it once at
// start-up.
#pragma once

#include <vector>

#include "frame/updnqxb.h"

namespace tb::wiring {

// Fills the table registry, the pickers and the menu targets; a second call does nothing.
void registerAll();

// The tables the system update treats, in its order.
std::vector<frame::UpdateEntry> updateList();

}  // namespace tb::wiring
