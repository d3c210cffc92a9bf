// The program put together: every subsystem's register function in order. The top of
// the build: nothing under src/ includes it; the program, the tools and the tests call it
// once at start-up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tb::wiring {

// Fills the table registry, the pickers and the menu targets; a second call does nothing.
// A debug build stops there when unresolvedNames() finds any.
void registerAll();

// What the registries name but nobody registered, one line each: a registered dispatcher's
// row whose picker is not registered and, with a layouts folder, a layout a report screen can choose that is not in it or does not load
// (ui::unresolvedLayouts). (A menu bar is a row of what it runs, and registration refuses two
// bars at one place.) Empty when every name resolves. The start-up check reads the layouts
// from "reports" in the current folder when there is one.
std::vector<std::string> unresolvedNames(const std::filesystem::path& layouts);

}  // namespace tb::wiring
