// The program put together: every subsystem's register function in order. The top of
// the build: nothing under src/ includes it; the program, the tools and the tests call it
// once at start-up.
#pragma once

namespace tb::wiring {

// Fills the table registry, the pickers and the menu targets; a second call does nothing.
void registerAll();

}  // namespace tb::wiring
