// The program put together: every subsystem's register function in order. The top of
// the build: nothing under src/ includes it; the program, the tools and the tests call it
// once at start-up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tb::ui {
struct ReportScreen;
}

namespace tb::wiring {

// Fills the table registry, the pickers and the menu targets; a second call does nothing.
// A debug build stops there when unresolvedNames() finds any.
void registerAll();

// What the registries name but nobody registered, one line each: a registered dispatcher's
// row whose picker is not registered; a report screen's or a browse screen's dispatcher
// (F5, F6, F11) not registered; and, with a layouts folder, a layout a report screen can
// choose that is not in it or does not load (ui::unresolvedLayouts), and every name its
// expressions use that the screen's run does not know (unresolvedLayoutNames). (A menu bar is a row
// of what it runs, and registration refuses two bars at one place.) Empty when every name resolves.
// The start-up check reads the layouts from "reports" in the current folder when there is one.
std::vector<std::string> unresolvedNames(const std::filesystem::path& layouts);

// Every expression of every layout in folder the screen can choose, compiled against what
// its run binds: the fields of its tables (the table registry's), its joins' and computed
// columns and those it says a run makes, its declared values, the layout's variables and
// the program's values. One line for each that does not compile (an unknown field or
// function), naming the screen, the layout, the band and the expression.
std::vector<std::string> unresolvedLayoutNames(const ui::ReportScreen& screen,
                                               const std::filesystem::path& folder);

}  // namespace tb::wiring
