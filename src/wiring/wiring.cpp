/*
 * Registers every subsystem once and checks that what the registries name can be resolved. The
 * check has two layers: unresolvedNames() goes through dispatchers, report screens and browse
 * screens, and for each report screen calls unresolvedLayoutNames(), which test-compiles the
 * layouts' expressions. For that a ScreenScope is filled with names and their types but no data,
 * in an order that decides which of two equal names wins. Both checks collect lines of text
 * instead of stopping at the first problem, and the check is only meaningful after all subsystems
 * have registered.
 */
#include "wiring/wiring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "codes/register.h"
#include "data/value.h"
#include "employees/register.h"
#include "family/register.h"
#include "frame/config.h"
#include "frame/menu_targets.h"
#include "frame/register.h"
#include "frame/table_registry.h"
#include "invreports/register.h"
#include "items/register.h"
#include "maps/register.h"
#include "pictures/register.h"
#include "purchasing/register.h"
#include "report/cursor_source.h"
#include "report/layout.h"
#include "roads/register.h"
#include "signreports/register.h"
#include "signs/register.h"
#include "ui/browse_selection.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"
#include "ui/report_screens.h"
#include "upkeep/register.h"
#include "xbase/expr.h"

namespace tb::wiring {

// The work sits in the initializer of a local static, so it runs on the first call only, and a
// concurrent caller waits for it. If a register function throws, the static stays unset and the
// next call starts over from the first subsystem. A register function must not call registerAll()
// itself, as re-entering the initializer is undefined.
void registerAll() {
    static const bool done = [] {
        frame::registerSubsystem();
        codes::registerSubsystem();
        roads::registerSubsystem();
        signs::registerSubsystem();
        signreports::registerSubsystem();
        employees::registerSubsystem();
        items::registerSubsystem();
        upkeep::registerSubsystem();
        purchasing::registerSubsystem();
        invreports::registerSubsystem();
        maps::registerSubsystem();
        pictures::registerSubsystem();
        family::registerSubsystem();
#ifndef NDEBUG
        // The layouts in the folder the report forms read them from, when it is there.
        std::error_code ec;
        // With the error code a missing folder gives an empty path instead of an exception, and an
        // empty path leaves the layout checks out.
        const std::filesystem::path layouts =
            std::filesystem::is_directory("reports", ec) ? "reports" : "";
        const std::vector<std::string> unresolved = unresolvedNames(layouts);
        for (const std::string& line : unresolved)
            std::fprintf(stderr, "unresolved: %s\n", line.c_str());
        // Every line is printed before the stop, so one run shows all the names to mend.
        if (!unresolved.empty()) std::abort();
#endif
        return true;
    }();
    (void)done;
}

namespace {

using xbase::Binding;
using Kind = xbase::Value::Kind;

// Names by lower-case name, with what they bind to.
using Names = std::map<std::string, Binding>;

// emplace keeps a name that is already there, so whatever is added first wins.
// unresolvedLayoutNames() relies on this for the order in which it fills the row.
void addFields(Names& to, const std::vector<xbase::FieldDef>& fields) {
    for (const xbase::FieldDef& f : fields)
        to.emplace(data::lower(f.name),
                   Binding{0, report::fieldKind(f.type), f.length, f.decimals});
}

// Types are taken from the values a variable holds now: a Null binds as Text, an empty text still
// gets width 1, and "abc" gets width 3. Other kinds get width 10, with 2 decimals for a Number. As
// in addFields(), a name already present stays.
void addValues(Names& to, const data::Variables& vars) {
    for (const auto& [name, v] : vars.collect("*")) {
        const Kind k = v.kind() == Kind::Null ? Kind::Text : v.kind();
        const int width = k == Kind::Text ? int(std::max<size_t>(v.asText().size(), 1)) : 10;
        to.emplace(data::lower(name), Binding{0, k, width, k == Kind::Number ? 2 : 0});
    }
}

// The names a screen's layouts are compiled against, as a run binds them: the row's
// columns (a child band's child row first), the layout's variables, the screen's values
// and the program's, the page numbers and the owner; "alias.name" a column of an open
// table, "m.name" a value.
struct ScreenScope : xbase::Binder {
    Names row, values;
    std::map<std::string, Names> tables;  // by alias
    // Set for the expressions of a child band or a child's variable, null otherwise. It is
    // borrowed, so the names must outlive the compile.
    const Names* child = nullptr;
    // Looks a name up without regard to case. Without an alias the order is child row, row,
    // values, then the built-in names, so a column "qty" of the child hides a "qty" of the row,
    // and "m.qty" is the way to reach a value both hide. An empty result means the name is
    // unknown.
    std::optional<Binding> bind(std::string_view alias, std::string_view name) const override {
        const std::string n = data::lower(name);
        auto in = [&](const Names& names) -> std::optional<Binding> {
            auto it = names.find(n);
            if (it == names.end()) return std::nullopt;
            return it->second;
        };
        if (alias.empty()) {
            if (child)
                if (auto b = in(*child)) return b;
            if (auto b = in(row)) return b;
            if (auto b = in(values)) return b;
            if (n == "_pageno" || n == "_pagetotal") return Binding{0, Kind::Integer, 5, 0};
            if (n == "_owner") return Binding{0, Kind::Text, 40, 0};
            return std::nullopt;
        }
        const std::string a = data::lower(alias);
        if (a == "m") return in(values);
        auto t = tables.find(a);
        return t == tables.end() ? std::nullopt : in(t->second);
    }
};

// The table a form opens by its design path ("..\\data\\sign.dbf"): its file's name.
std::string tableName(const QString& designPath) {
    // Both kinds of slash are accepted and the ending is cut in any case: "..\\data\\SIGN.DBF"
    // gives "sign".
    QString file = designPath;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    file = file.section(QLatin1Char('/'), -1);
    if (file.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) file.chop(4);
    return data::lower(file.toStdString());
}

}  // namespace

// Builds one scope for the screen, then compiles each layout's expressions against a copy of it.
// The compiled expressions are thrown away; only the exceptions matter.
std::vector<std::string> unresolvedLayoutNames(const ui::ReportScreen& screen,
                                               const std::filesystem::path& folder) {
    ui::ReportSelection s;
    try {
        s = screen.make();
    } catch (const std::exception&) {
        return {};  // unresolvedLayouts says so
    }
    const std::string at = "report screen " + screen.name;
    std::vector<std::string> out;
    ScreenScope scope;
    // The form's tables, by alias.
    QString source = s.source;
    for (const ui::FormTable& t : s.tables) {
        const std::string table = tableName(t.designPath);
        const QString alias = t.alias.isEmpty() ? ui::toQ(table) : t.alias;
        // A form that names no source uses its first table, even if that table turns out below to
        // have no registered fields.
        if (source.isEmpty()) source = alias;
        const frame::TableDef* def = frame::findTable(table);
        // The alias is then missing from the scope, so expressions that use its columns are
        // reported as well.
        if (!def || frame::namedOnly(*def)) {
            out.push_back(at + " opens table " + table + ", whose fields are not registered");
            continue;
        }
        addFields(scope.tables[data::lower(alias.toStdString())], def->fields);
    }
    // The row: the selected table's columns (but the rows a form makes itself), the joins'
    // and the computed ones, and those the screen says a run makes.
    if (s.records != ui::Records::Own) {
        // The row is a copy of the table's names, so the columns added to it below don't appear
        // under the table's own alias.
        auto t = scope.tables.find(data::lower(source.toStdString()));
        if (t != scope.tables.end()) scope.row = t->second;
    }
    for (const ui::SelectionJoin& j : s.joins) {
        auto t = scope.tables.find(data::lower(j.alias.toStdString()));
        for (const std::string& c : j.columns) {
            const std::string n = data::lower(c);
            // A join on an alias the form doesn't open gives one line for each of its columns. A
            // joined column with the name of one already in the row does not replace it.
            if (t == scope.tables.end() || !t->second.count(n))
                out.push_back(at + " joins column " + c + " of " + j.alias.toStdString() +
                              ", which it does not have");
            else
                scope.row.emplace(n, t->second.at(n));
        }
    }
    for (const data::ComputedColumn& c : s.computed) addFields(scope.row, {c.field});
    addFields(scope.row, s.madeColumns);
    // These aliases stand for the finished row, so they are set only after joins, computed and
    // made columns are in. An open table with the same alias is replaced.
    for (const char* result : {"mycursor"}) scope.tables[result] = scope.row;
    scope.tables[data::lower(s.workAlias.toStdString())] = scope.row;
    // The screen's values and the program's.
    addValues(scope.values, ui::declaredValues(s, screen.more));
    // Only the names of these values are known, so each is taken to be text of width 40.
    for (const std::string& v : s.madeValues)
        scope.values.emplace(data::lower(v), Binding{0, Kind::Text, 40, 0});
    // The program's values come last: where the screen declares the same name, the screen's type
    // stands.
    data::Variables program;
    frame::declareStartVariables(program);
    frame::setDefaultConfiguration(program, {});
    addValues(scope.values, program);

    std::set<QString> seen;
    for (const ui::LayoutChoice& c : ui::layoutChoices(s, screen.more)) {
        // Choices that differ only in the case of the layout name are compiled once.
        if (c.layout.isEmpty() || !seen.insert(c.layout.toLower()).second) continue;
        const std::string name = ui::fromQ(c.layout);
        const std::filesystem::path file = report::findLayout(folder, name);
        if (file.empty()) continue;  // unresolvedLayouts says so
        report::Layout layout;
        try {
            layout = report::loadLayout(file);
        } catch (const std::exception&) {
            continue;
        }
        // Each layout gets its own copy, so the variables of one can't make a name in the next one
        // resolve.
        ScreenScope inLayout = scope;
        // Unlike the emplace calls above, this replaces: a layout variable hides a screen or
        // program value of the same name. A column of the row still goes before it, as bind() asks
        // the row first.
        for (const report::Variable& v : layout.variables)
            inLayout.values.insert_or_assign(
                data::lower(v.name),
                Binding{0, v.calc == report::Calc::Count ? Kind::Integer : Kind::Number, 14, 2});
        auto check = [&](const std::string& band, const std::string& expr,
                         const Names* child = nullptr) {
            if (expr.empty()) return;
            // Assigned on every call, null included, so a child band's names don't linger for the
            // expression checked after it.
            inLayout.child = child;
            try {
                xbase::Expr::compile(expr, inLayout);
            } catch (const std::exception& e) {
                out.push_back(at + " layout " + name + " " + band + ": \"" + expr +
                              "\": " + e.what());
            }
        };
        auto checkBand = [&](const std::string& band, const report::Band& b,
                             const Names* child = nullptr) {
            for (const report::Item& it : b.items) check(band, it.expr, child);
        };
        // A child band's rows: an open table of the form, or a registered table.
        std::map<std::string, Names> children;
        // An open table of the form goes before a registered one of the same name. Registered
        // tables are added to the map once and reused; pointers into a std::map stay valid as it
        // grows. For an unknown source the result is null, and the band's expressions are then
        // compiled without a child row.
        auto childNames = [&](const std::string& source) -> const Names* {
            const std::string n = data::lower(source);
            if (auto t = inLayout.tables.find(n); t != inLayout.tables.end()) return &t->second;
            if (!children.count(n))
                if (const frame::TableDef* def = frame::findTable(n))
                    addFields(children[n], def->fields);
            auto c = children.find(n);
            return c == children.end() ? nullptr : &c->second;
        };
        // A variable fed by a child band sees that child's columns first, like the band itself.
        for (const report::Variable& v : layout.variables)
            check("variable " + v.name, v.expr, v.child.empty() ? nullptr : childNames(v.child));
        for (const report::Group& g : layout.groups) {
            check("group " + g.name, g.expr);
            checkBand("group " + g.name + " header", g.header);
            checkBand("group " + g.name + " footer", g.footer);
        }
        for (const auto& [band, b] :
             {std::pair<const char*, const report::Band*>{"page heading", &layout.pageHeading},
              {"title", &layout.title},
              {"page header", &layout.pageHeader},
              {"detail", &layout.detail},
              {"summary", &layout.summary},
              {"page footer", &layout.pageFooter}})
            checkBand(band, *b);
        for (const report::ChildBand& cb : layout.children)
            checkBand("child " + cb.source, cb.band, childNames(cb.source));
    }
    return out;
}

// Collects the lines in a fixed sequence: dispatcher rows, report screens, browse screens and,
// given a folder, the layouts.
std::vector<std::string> unresolvedNames(const std::filesystem::path& layouts) {
    std::vector<std::string> out;
    const ui::DispatcherRegistry& all = ui::dispatchers();
    for (const QString& name : all.names())
        for (const ui::PopupCase& c : all.find(name)->cases())
            if (!c.picker.isEmpty() && !ui::pickers().has(c.picker))
                out.push_back("dispatcher " + name.toStdString() + ": " + c.text.toStdString() +
                              " opens picker " + c.picker.toStdString() +
                              ", which is not registered");
    // An empty name means the key has no dispatcher and is no problem.
    auto dispatcher = [&](const std::string& who, const char* key, const QString& name) {
        if (!name.isEmpty() && !all.has(name))
            out.push_back(who + " runs dispatcher " + name.toStdString() + " on " + key +
                          ", which is not registered");
    };
    for (const ui::ReportScreen& screen : ui::reportScreens()) {
        ui::ReportSelection s;
        try {
            s = screen.make();
        } catch (const std::exception&) {
            continue;  // unresolvedLayouts says so
        }
        const std::string who = "report screen " + screen.name;
        // A screen that brings its own F5 rows has no use for a registered dispatcher there; the
        // pickers of those rows are checked below instead.
        if (!s.popupRows) dispatcher(who, "F5", s.popup);
        dispatcher(who, "F6", s.popup2);
        dispatcher(who, "F11", s.popup11);
        if (s.popupRows)
            for (const ui::PopupCase& c : s.popupRows->cases())
                if (!c.picker.isEmpty() && !ui::pickers().has(c.picker))
                    out.push_back(who + ": " + c.text.toStdString() + " opens picker " +
                                  c.picker.toStdString() + ", which is not registered");
    }
    for (const ui::BrowseScreen& screen : ui::browseScreens()) {
        const std::string who = "browse screen " + screen.name;
        try {
            // Making the screen is part of the check: an exception becomes a line, so one failing
            // screen doesn't hide the others.
            dispatcher(who, "F5", screen.make().popupName);
        } catch (const std::exception& e) {
            out.push_back(who + " is not made: " + e.what());
        }
    }
    if (!layouts.empty())
        for (const ui::ReportScreen& screen : ui::reportScreens()) {
            // The two checks complement each other: the first reports layouts that are absent or
            // don't load, which the second passes over in silence.
            for (std::string& line : ui::unresolvedLayouts(screen, layouts))
                out.push_back(std::move(line));
            for (std::string& line : unresolvedLayoutNames(screen, layouts))
                out.push_back(std::move(line));
        }
    return out;
}

}  // namespace tb::wiring
