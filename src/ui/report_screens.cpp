/*
 * Keeps the process-wide registry of report screens and works out, without building a form, which
 * layouts a screen can choose. layoutChoices declares the values a form would open with, sets the
 * lists to one combination of their values after another, and asks the screen's layout function
 * for a name each time. unresolvedLayouts makes a screen's selection, takes those choices, and
 * looks up and loads each layout, turning failures into lines of text. References and pointers
 * into the registry hold only until screens are added or removed.
 */
#include "ui/report_screens.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

#include "report/layout.h"
#include "ui/input_format.h"

namespace tb::ui {

namespace {

// A function-local static is built on first use, so the list is ready even for a caller that runs
// during static initialisation.
std::vector<ReportScreen>& registered() {
    static std::vector<ReportScreen> rows;
    return rows;
}

}  // namespace

void addReportScreens(std::vector<ReportScreen> rows) {
    // Checked before any is added: a refused set leaves the registry as it was.
    std::set<std::string> seen;
    // One set catches both kinds of duplicate: it starts with the registered names, and each new
    // row's name joins it as it is checked.
    for (const ReportScreen& s : registered()) seen.insert(s.name);
    for (const ReportScreen& s : rows)
        if (!seen.insert(s.name).second)
            throw std::logic_error("report screen registered twice: " + s.name);
    for (ReportScreen& s : rows) registered().push_back(std::move(s));
}

// An unknown name is ignored. The view must not point into a registered screen's own name, because
// erasing moves entries while the comparison still reads it.
void removeReportScreen(std::string_view name) {
    std::erase_if(registered(), [name](const ReportScreen& s) { return s.name == name; });
}

const std::vector<ReportScreen>& reportScreens() { return registered(); }

const ReportScreen* findReportScreen(std::string_view name) {
    for (const ReportScreen& s : registered())
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

// The screen's choices, more's and the output targets, as the form lists them.
std::vector<SelectionChoice> offeredLists(const ReportSelection& screen,
                                          const std::vector<SelectionChoice>& more) {
    // The order matters to layoutChoices: prtwhere comes last, so the output target is the value
    // that changes fastest.
    std::vector<SelectionChoice> lists = screen.choices;
    lists.insert(lists.end(), more.begin(), more.end());
    QStringList targets = {QStringLiteral("Printer"), QStringLiteral("Screen"),
                           QStringLiteral("PDF")};
    if (screen.xls) targets << QStringLiteral("XLS");
    lists.push_back({QStringLiteral("Output"), QStringLiteral("prtwhere"), targets, {}});
    return lists;
}

// The values as the form declares them when it opens, but the lists'.
data::Variables openingValues(const ReportSelection& screen) {
    data::Variables v;
    if (screen.declare) screen.declare(v);
    for (const SelectionRange& r : screen.ranges) {
        v.declare(fromQ(r.from), rangeDefault(r, false));
        v.declare(fromQ(r.to), rangeDefault(r, true));
    }
    for (const SelectionList& l : screen.lists)
        v.declare(fromQ(l.name), data::Value::text(heldListValue(l.initial, l.values)));
    return v;
}

}  // namespace

data::Variables declaredValues(const ReportSelection& screen,
                               const std::vector<SelectionChoice>& more) {
    data::Variables v = openingValues(screen);
    for (const SelectionChoice& c : offeredLists(screen, more))
        if (!c.values.isEmpty())
            v.declare(fromQ(c.name), data::Value::text(heldListValue(c.values.front(), c.values)));
    return v;
}

std::vector<LayoutChoice> layoutChoices(const ReportSelection& screen,
                                        const std::vector<SelectionChoice>& more) {
    if (!screen.layout) return {};
    data::Variables v = openingValues(screen);
    const std::vector<SelectionChoice> lists = offeredLists(screen, more);
    // Each list's values as the form holds them.
    std::vector<std::vector<std::string>> held;
    for (const SelectionChoice& c : lists) {
        // A list without values leaves no combination to try, and held[i][0] would not exist
        // below, so this one error is the whole result.
        if (c.values.isEmpty()) return {{{}, c.name, QStringLiteral("the list offers no values")}};
        std::vector<std::string>& h = held.emplace_back();
        for (const QString& value : c.values) h.push_back(heldListValue(value, c.values));
        v.declare(fromQ(c.name), data::Value::text(h.front()));
    }

    std::vector<LayoutChoice> out;
    std::set<QString> seen;
    std::vector<size_t> at(lists.size(), 0);  // the value of each list
    // With lists of two and three values, at runs 0,0 0,1 0,2, then the last index reaches 3,
    // returns to 0 and carries: 1,0 1,1 1,2. After that both wrap, turned falls to 0 and the loop
    // ends after six rounds. It runs at least once, since prtwhere is always among the lists.
    for (size_t turned = lists.size(); turned > 0;) {
        for (size_t i = 0; i < lists.size(); ++i) v.setText(fromQ(lists[i].name), held[i][at[i]]);
        LayoutChoice c;
        try {
            c.layout = screen.layout(v).trimmed();
        } catch (const std::exception& e) {
            c.error = toQ(e.what());
        }
        // The '!' keeps an error apart from a layout of the same text. "Detail" and "DETAIL" share
        // one key, so only the first combination is recorded.
        if (seen.insert(c.error.isEmpty() ? c.layout.toLower() : u'!' + c.error).second) {
            QStringList values;
            for (size_t i = 0; i < lists.size(); ++i)
                values << lists[i].name + u'=' + lists[i].values[qsizetype(at[i])].trimmed();
            c.values = values.join(QStringLiteral(", "));
            out.push_back(std::move(c));
        }
        // The next combination, the last list turning fastest; none once the first has
        // turned past its last value.
        for (turned = lists.size(); turned > 0 && ++at[turned - 1] == held[turned - 1].size();)
            at[--turned] = 0;
    }
    return out;
}

std::vector<std::string> unresolvedLayouts(const ReportScreen& screen,
                                           const std::filesystem::path& folder) {
    const std::string name = "report screen " + screen.name;
    ReportSelection s;
    try {
        // An exception from make becomes a line of the result, so a caller going through many
        // screens can carry on with the next.
        s = screen.make();
    } catch (const std::exception& e) {
        return {name + " is not made: " + e.what()};
    }
    if (!s.layout) return {name + " chooses no layout"};
    std::vector<std::string> out;
    for (const LayoutChoice& c : layoutChoices(s, screen.more)) {
        const std::string at = name + " (" + fromQ(c.values) + ")";
        if (!c.error.isEmpty()) {
            out.push_back(at + " fails to choose a layout: " + fromQ(c.error));
            continue;
        }
        if (c.layout.isEmpty()) {
            out.push_back(at + " chooses no layout");
            continue;
        }
        const std::string layout = fromQ(c.layout);
        const std::filesystem::path file = report::findLayout(folder, layout);
        if (file.empty()) {
            out.push_back(at + " runs layout " + layout + ", which is not in " + folder.string());
            continue;
        }
        try {
            // Loaded only to see whether it throws; the loaded layout is dropped.
            report::loadLayout(file);
        } catch (const std::exception& e) {
            out.push_back(at + " runs layout " + layout + ", which does not load: " + e.what());
        }
    }
    return out;
}

}  // namespace tb::ui
