// The report-selection screens by the name their bar knows them by, so the program can
// list them and resolve every layout each can choose: a screen's `layout` runs over every
// combination of the values it offers, and each layout it names must be in the layouts'
// folder and load. Each subsystem adds its screens with their bars from its register function
// (frame::addReportTargets).
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/report_selection.h"

namespace tb::ui {

struct ReportScreen {
    std::string name;  // the bar's form name: "selsign"
    std::function<ReportSelection()> make;
    // Lists the form offers beside its table's choices, for what its layout reads (a
    // list the form fills as it opens, from a table).
    std::vector<SelectionChoice> more{};
};

// Adds the screens of rows; a name already added (or twice in rows) throws
// std::logic_error, and a refused set adds nothing.
void addReportScreens(std::vector<ReportScreen> rows);
void removeReportScreen(std::string_view name);
const std::vector<ReportScreen>& reportScreens();
const ReportScreen* findReportScreen(std::string_view name);

// The values the screen's form declares as it opens (its own, the ranges', the lists' and
// the choices', more's and prtwhere), each list at its first value.
data::Variables declaredValues(const ReportSelection& screen,
                               const std::vector<SelectionChoice>& more = {});

// A layout a screen chooses, with the first values that choose it ("rpt_type2=Detail,
// prtwhere=PDF"); error says why none was chosen (the layout function threw).
struct LayoutChoice {
    QString layout;
    QString values;
    QString error{};
};

// Every distinct layout the table's layout function chooses (case aside), over every
// combination of the values of its choices and of more, with "prtwhere" at each target
// the screen offers; the ranges and condition lists stand at their defaults. An empty
// name, or a throw, is a choice of its own. Nothing when the table chooses no layout.
std::vector<LayoutChoice> layoutChoices(const ReportSelection& screen,
                                        const std::vector<SelectionChoice>& more = {});

// What keeps the screen from running its layouts out of folder, one line each, naming
// the screen, the values and the layout: a choice of no layout, a layout not in folder,
// one that does not load (with the loader's message).
std::vector<std::string> unresolvedLayouts(const ReportScreen& screen,
                                           const std::filesystem::path& folder);

}  // namespace tb::ui
