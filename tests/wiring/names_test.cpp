// Every name one part of the program gives another resolves: the registries' own rows
// (dispatcher rows, menu bars, index steps) and the names the code passes as literals
// (targets run by name, pickers and dispatchers opened by name). And registration refuses
// a name, an index step or an update position given twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "data/value.h"
#include "frame/menu_targets.h"
#include "frame/nqxbidx.h"
#include "frame/table_registry.h"
#include "support/temp_dir.h"
#include "ui/browse_selection.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"
#include "ui/report_screens.h"
#include "wiring/wiring.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLayouts = fs::path(TB_SOURCE_DIR) / "reports";

TEST(Names, EveryRegistryRowResolves) {
    std::ostringstream all;
    for (const std::string& line : tb::wiring::unresolvedNames(kLayouts)) all << line << "\n";
    EXPECT_EQ(all.str(), "");
    EXPECT_FALSE(tb::ui::pickers().names().isEmpty());
    EXPECT_FALSE(tb::ui::dispatchers().names().isEmpty());

    EXPECT_FALSE(tb::ui::reportScreens().empty());

    // A row naming a picker nobody registered is found, with where it stands; so is a
    // report screen that can choose a layout the folder does not hold.
    tb::ui::dispatchers().add("tst_pop",
                              tb::ui::Dispatcher({tb::ui::PopupCase::name("a.b", "getnone")}));
    tb::ui::addReportScreens(
        {{"tst_report", [] {
              tb::ui::ReportSelection s;
              s.tables = {{QStringLiteral("sign"), QStringLiteral("sign.dbf")}};
              s.choices = {{QStringLiteral("Report Type"),
                            QStringLiteral("rpt_type2"),
                            {QStringLiteral("Shipped"), QStringLiteral("New")},
                            QStringLiteral("Shipped")}};
              s.layout = [](const tb::data::Variables& v) {
                  return tb::ui::toQ(v.text("rpt_type2")).trimmed() == u"New"
                             ? QStringLiteral("signnew")
                             : QStringLiteral("sign");
              };
              return s;
          }}});
    const std::vector<std::string> found = tb::wiring::unresolvedNames(kLayouts);
    // Without a layouts folder the layouts are not looked at.
    const std::vector<std::string> withoutLayouts = tb::wiring::unresolvedNames({});
    tb::ui::dispatchers().replace("tst_pop", tb::ui::Dispatcher());
    tb::ui::removeReportScreen("tst_report");
    const std::string pop = "dispatcher tst_pop: a.b opens picker getnone, which is not registered";
    EXPECT_EQ(found, (std::vector<std::string>{
                         pop,
                         "report screen tst_report (rpt_type2=New, prtwhere=Printer) runs "
                         "layout signnew, which is not in " +
                             kLayouts.string()}));
    EXPECT_EQ(withoutLayouts, std::vector<std::string>{pop});
}

// A report type the master file form lists from its table beside those it ships with
// chooses a layout too.
TEST(Names, AnInventoryReportTypeAddedToItsTableResolves) {
    const tb::ui::ReportScreen* shipped = tb::ui::findReportScreen("selraw");
    ASSERT_TRUE(shipped);
    ASSERT_EQ(shipped->more.size(), 1u);
    tb::ui::ReportScreen added = *shipped;
    added.more.front().values << QStringLiteral("Monthly Special");
    EXPECT_EQ(tb::ui::unresolvedLayouts(added, kLayouts), std::vector<std::string>{});
}

// The inventory screens' layouts follow the run's target: the check finds their sheet
// layouts too.
TEST(Names, TheInventoryScreensChooseTheirSheetLayouts) {
    for (const auto& [screen, sheet] : {std::pair{"selrsal", "rsalxls"}, {"selraw", "Rawxls2"}}) {
        const tb::ui::ReportScreen* s = tb::ui::findReportScreen(screen);
        ASSERT_TRUE(s) << screen;
        bool found = false;
        for (const tb::ui::LayoutChoice& c : tb::ui::layoutChoices(s->make(), s->more))
            found = found || c.layout.compare(QLatin1String(sheet), Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(found) << screen << " never chooses " << sheet;
    }
}

// A literal name the code hands on, where it stands.
struct Use {
    std::string name;
    std::string where;
};

using Uses = std::map<std::string, std::vector<Use>>;

// The literals the patterns capture (group 1) in one line of code, by kind.
void scanLine(const std::string& line, const std::string& where, Uses& out) {
    static const std::vector<std::pair<std::string, std::regex>> kinds = {
        {"target", std::regex(R"re(\b(?:runNamed|runMenuTarget)\(\s*"(\w+)")re")},
        // A line form's browse screen, by name.
        {"browse", std::regex(R"re(\blineButtons\(.*"(\w+)"\s*\);)re")},
        // A "get..." name: a picker of a dispatcher row, a sort twin, a form's own opening,
        // or a bar of that name.
        {"get", std::regex(R"re("(get\w+)")re")},
        {"picker",
         std::regex(
             R"re(\b(?:openPicker|pickers\(\)\.open)\(\s*(?:q|L|QStringLiteral)?\(?"(\w+)")re")},
        {"dispatcher",
         std::regex(R"re(\bdispatchers\(\)\.(?:run|find)\(\s*(?:QStringLiteral)?\(?"(\w+)")re")},
    };
    // "get..." names of other things: a session's and a dialog's own name.
    static const std::regex notAName(R"re(Session \w+\(|setObjectName)re");
    if (std::regex_search(line, notAName)) return;
    for (const auto& [kind, re] : kinds)
        for (std::sregex_iterator m(line.begin(), line.end(), re), end; m != end; ++m)
            out[kind].push_back({(*m)[1].str(), where});
}

// Every literal name in the source tree, line by line.
Uses literalNames() {
    Uses out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TB_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        const std::string file = fs::relative(entry.path(), TB_SOURCE_DIR).string();
        int lineNo = 0;
        for (std::string line; std::getline(in, line);)
            scanLine(line, file + ":" + std::to_string(++lineNo), out);
    }
    return out;
}

// What of uses does not resolve, one line each.
std::vector<std::string> unresolvedLiterals(const Uses& uses) {
    std::vector<std::string> out;
    auto picker = [](const std::string& n) {
        return tb::ui::pickers().has(QString::fromStdString(n));
    };
    auto each = [&](const char* kind, auto&& fn) {
        if (auto it = uses.find(kind); it != uses.end())
            for (const Use& u : it->second) fn(u);
    };
    for (const char* kind : {"target", "browse"})
        each(kind, [&](const Use& u) {
            if (!tb::frame::findMenuTarget(u.name)) out.push_back(u.where + " runs " + u.name);
        });
    each("get", [&](const Use& u) {
        if (!picker(u.name) && !tb::frame::findMenuTarget(u.name))
            out.push_back(u.where + " names " + u.name + ", neither a picker nor a bar");
    });
    each("picker", [&](const Use& u) {
        if (!picker(u.name)) out.push_back(u.where + " opens picker " + u.name);
    });
    each("dispatcher", [&](const Use& u) {
        if (!tb::ui::dispatchers().has(QString::fromStdString(u.name)))
            out.push_back(u.where + " runs dispatcher " + u.name);
    });
    return out;
}

TEST(Names, EveryNameTheCodeUsesResolves) {
    auto uses = literalNames();
    // The scan itself works: each kind is found where the code is known to use it.
    auto usedAt = [&](const std::string& kind, const std::string& name, const std::string& file) {
        for (const Use& u : uses[kind])
            if (u.name == name && fs::path(u.where).generic_string().rfind(file + ":", 0) == 0)
                return true;
        return false;
    };
    ASSERT_GT(uses["target"].size(), 10u);
    EXPECT_TRUE(usedAt("target", "brssign", "src/signs/sign_form.cpp"));
    EXPECT_TRUE(usedAt("browse", "brsrsal", "src/purchasing/usage_form.cpp"));
    EXPECT_TRUE(usedAt("browse", "brsrrcp", "src/purchasing/receipt_form.cpp"));
    ASSERT_GT(uses["get"].size(), 300u);
    ASSERT_GT(uses["picker"].size(), 3u);
    EXPECT_TRUE(usedAt("picker", "getisgnno", "src/upkeep/maint_form.cpp"));
    ASSERT_GT(uses["dispatcher"].size(), 10u);
    EXPECT_TRUE(usedAt("dispatcher", "nqxbpop", "src/upkeep/maint_form.cpp"));
    for (const std::string& line : unresolvedLiterals(uses)) ADD_FAILURE() << line;
}

// Every report screen a bar launches is a registered report screen, so the check sees its
// layouts; and every registered one is a bar's.
// A report screen reaches its bar and the layouts check through its one row
// (addReportTargets): no other code launches a report-selection screen.
TEST(Names, EveryReportScreenIsLaunchedFromItsRow) {
    // A launch, a form made or a form derived (a hook taking the form is none).
    const std::regex launch(
        R"re(\brunSelection\(|\bReportSelectionForm\s*[>(]|public\s+(?:ui::)?ReportSelectionForm)re");
    const std::set<std::string> launchers = {
        "src/frame/menu_targets.h",
        "src/frame/menu_targets.cpp",
    };
    // The pattern knows each way of launching.
    for (const char* planted : {"runSelection(app, make());", "new ReportSelectionForm(s, ctx, w);",
                                "runModeless<ui::ReportSelectionForm>(app, s);",
                                "class SelX : public ui::ReportSelectionForm {"})
        EXPECT_TRUE(std::regex_search(std::string(planted), launch)) << planted;
    std::set<std::string> foundIn;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TB_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        const std::string file = fs::relative(entry.path(), TB_SOURCE_DIR).generic_string();
        if ((ext != ".cpp" && ext != ".h") || file.rfind("src/ui/report_selection.", 0) == 0)
            continue;
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            if (!std::regex_search(line, launch)) continue;
            foundIn.insert(file);
            EXPECT_TRUE(launchers.count(file))
                << file << ":" << lineNo << " launches a report screen outside its row";
        }
    }
    EXPECT_EQ(foundIn, launchers);  // the scan finds the launcher itself
    ASSERT_GT(tb::ui::reportScreens().size(), 20u);
    for (const tb::ui::ReportScreen& s : tb::ui::reportScreens())
        EXPECT_TRUE(tb::frame::findMenuTarget(s.name)) << "report screen " << s.name;
}

// A layout runs from a report screen's choice, which the checks above resolve: no other code
// runs or names one.
TEST(Names, LayoutsRunOnlyFromReportScreens) {
    const std::regex runs(R"re((?:\.|->|\b)output\(|\bReportFileName\s*=|\bfindLayout\()re");
    const std::set<std::string> runners = {
        "src/ui/report_selection.cpp",  // the screens' dispatcher
        "src/wiring/wiring.cpp",        // the names check reads the layouts it resolves
    };
    auto runsLayout = [&](const std::string& line) {
        const bool maybe = line.find("output(") != std::string::npos ||
                           line.find("ReportFileName") != std::string::npos ||
                           line.find("findLayout(") != std::string::npos;
        return maybe && std::regex_search(line, runs);
    };
    // The check knows each way of running or naming a layout.
    for (const char* planted : {"output(layout, src, folder, false);", "form->output(name);",
                                "out.ReportFileName = name;", "auto f = report::findLayout(d, n);"})
        EXPECT_TRUE(runsLayout(planted)) << planted;
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TB_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        const std::string file = fs::relative(entry.path(), TB_SOURCE_DIR).generic_string();
        if ((ext != ".cpp" && ext != ".h") || file.rfind("src/report/", 0) == 0 ||
            file.rfind("src/ui/rptform.", 0) == 0 || file.rfind("src/ui/report_screens.", 0) == 0)
            continue;
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            if (runsLayout(line)) found.push_back(file + ":" + std::to_string(lineNo));
        }
    }
    for (const std::string& at : found)
        EXPECT_TRUE(runners.count(at.substr(0, at.rfind(':')))) << at << " runs a layout";
    EXPECT_GE(found.size(), 2u);  // the scan finds the dispatcher's runs
}

// Each kind of name a typo can reach a user with, planted misspelt, is caught by the check
// with a message that says where it stands.
TEST(Names, EachKindOfNamePlantedMisspeltIsCaught) {
    using tb::ui::ReportSelection;
    // A layout over the sign table with a misspelt field and a misspelt function.
    const fs::path folder = tbtest::makeTempDir("tb_names_");
    std::ofstream(folder / "tstlay.json")
        << R"({"name": "tstlay", "detail": {"height": 12, "items": [)"
           R"({"type": "field", "x": 0, "y": 0, "w": 40, "h": 12, "expr": "sign_no"},)"
           R"({"type": "field", "x": 40, "y": 0, "w": 40, "h": 12, "expr": "legnd"},)"
           R"j({"type": "field", "x": 80, "y": 0, "w": 40, "h": 12, "expr": "uper(desc)"}]}})j";
    auto overSign = [](QString layout) {
        ReportSelection s;
        s.tables = {{QStringLiteral("sign"), QStringLiteral("sign.dbf")}};
        s.layout = [layout](const tb::data::Variables&) { return layout; };
        return s;
    };
    const tb::ui::ReportScreen good{"tst_lay", [&] { return overSign("tstlay"); }};
    const tb::ui::ReportScreen missing{"tst_nolay", [&] { return overSign("tstlayx"); }};
    const tb::ui::ReportScreen broken{
        "tst_broken", []() -> ReportSelection { throw std::runtime_error("no table sgn"); }};

    // What the registries' check finds, with a planted row of each kind registered.
    tb::ui::dispatchers().replace("tst_pop",
                                  tb::ui::Dispatcher({tb::ui::PopupCase::name("a.b", "getnone")}));
    tb::ui::addReportScreens({{"tst_popup", [] {
                                   ReportSelection s;
                                   s.popup = QStringLiteral("popkvtrx");
                                   s.popup11 = QStringLiteral("nqxbpopp");
                                   return s;
                               }}});
    tb::ui::addBrowseScreens({{"tst_browse", [] {
                                   tb::ui::BrowseSelection s;
                                   s.popupName = QStringLiteral("nqxbpo");
                                   return s;
                               }}});
    const std::vector<std::string> registries = tb::wiring::unresolvedNames({});
    tb::ui::dispatchers().replace("tst_pop", tb::ui::Dispatcher());
    tb::ui::removeReportScreen("tst_popup");
    tb::ui::removeBrowseScreen("tst_browse");
    auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    // What the scan of the code finds in planted lines.
    Uses planted;
    scanLine(R"(    ui::openPicker("getisgnn", ctx);)", "src/x.cpp:1", planted);
    scanLine(R"(    frame::runNamed("brssgn", ctx);)", "src/x.cpp:2", planted);
    const std::vector<std::string> literals = unresolvedLiterals(planted);

    // A second index program at a step or under a name taken is refused.
    std::string refused;
    try {
        tb::frame::addIndexProgram("updrsal", 999, {});
    } catch (const std::logic_error& e) {
        refused = e.what();
    }

    const std::vector<std::string> layoutNames = tb::wiring::unresolvedLayoutNames(good, folder);
    const struct {
        const char* kind;
        bool caught;
        std::string message;
    } cases[] = {
        {"picker", has(literals, "src/x.cpp:1 opens picker getisgnn"), ""},
        {"dispatcher row",
         has(registries, "dispatcher tst_pop: a.b opens picker getnone, which is not registered"),
         ""},
        {"report popup",
         has(registries,
             "report screen tst_popup runs dispatcher popkvtrx on F5, which is not "
             "registered") &&
             has(registries,
                 "report screen tst_popup runs dispatcher nqxbpopp on F11, which is "
                 "not registered"),
         ""},
        {"browse popup",
         has(registries,
             "browse screen tst_browse runs dispatcher nqxbpo on F5, which is not registered"),
         ""},
        {"menu target run by name", has(literals, "src/x.cpp:2 runs brssgn"), ""},
        {"report screen",
         has(tb::ui::unresolvedLayouts(broken, folder),
             "report screen tst_broken is not made: no table sgn"),
         ""},
        {"layout",
         has(tb::ui::unresolvedLayouts(missing, folder),
             "report screen tst_nolay (prtwhere=Printer) runs layout tstlayx, which is not in " +
                 folder.string()),
         ""},
        {"index program", refused.find("updrsal") != std::string::npos, refused},
        {"layout field",
         has(layoutNames,
             "report screen tst_lay layout tstlay detail: \"legnd\": Variable "
             "'LEGND' is not found at position 1"),
         ""},
        {"layout function",
         has(layoutNames,
             "report screen tst_lay layout tstlay detail: \"uper(desc)\": Unknown "
             "function 'UPER' at position 1"),
         ""},
    };
    std::ostringstream all;
    for (const auto& l : registries) all << l << "\n";
    for (const auto& l : literals) all << l << "\n";
    for (const auto& l : layoutNames) all << l << "\n";
    for (const auto& c : cases) EXPECT_TRUE(c.caught) << c.kind << "\n" << all.str();
    // The sound field of the planted layout binds: only the two misspelt names are found.
    EXPECT_EQ(layoutNames.size(), 2u) << all.str();
    fs::remove_all(folder);
}

TEST(Names, RegistrationRefusesANameTwice) {
    using tb::ui::PickerDescriptor;
    tb::ui::PickerRegistry pickers;
    auto make = [](const char* table) {
        return [table](const tb::ui::DataContext&) {
            PickerDescriptor d;
            d.table = table;
            return d;
        };
    };
    pickers.add("getone", make("first"));
    EXPECT_THROW(pickers.add("getone", make("second")), std::logic_error);
    EXPECT_THROW(pickers.addProgram(
                     "getone", [](const QString&, const tb::ui::DataContext&) { return false; }),
                 std::logic_error);
    pickers.replace("getone", make("second"));
    EXPECT_EQ(pickers.descriptor("getone", {})->table, "second");
    pickers.addProgram("gettwo", [](const QString&, const tb::ui::DataContext&) { return true; });
    EXPECT_EQ(pickers.names(), (QStringList{"getone", "gettwo"}));

    tb::ui::DispatcherRegistry dispatchers;
    dispatchers.add("popone", tb::ui::Dispatcher({tb::ui::PopupCase::name("a.b", "getone")}));
    const tb::ui::Dispatcher* held = dispatchers.find("popone");
    EXPECT_THROW(dispatchers.add("popone", tb::ui::Dispatcher()), std::logic_error);
    dispatchers.replace("popone", tb::ui::Dispatcher());
    EXPECT_EQ(dispatchers.find("popone"), held);  // who holds it sees the new cases
    EXPECT_TRUE(held->cases().empty());
    EXPECT_EQ(dispatchers.names(), QStringList{"popone"});

    tb::frame::addMenuTargets({{"tst_names_once", [](tb::frame::AppContext&) {}}});
    EXPECT_THROW(tb::frame::addMenuTargets({{"tst_names_once", {}}}), std::logic_error);
    EXPECT_THROW(tb::frame::addMenuTargets({{"tst_names_a", {}}, {"tst_names_a", {}}}),
                 std::logic_error);
    EXPECT_FALSE(tb::frame::findMenuTarget("tst_names_a"));  // a refused set adds nothing
    tb::frame::replaceMenuTargets({{"tst_names_once", [](tb::frame::AppContext&) {}}});
    int named = 0;
    for (const tb::frame::MenuTarget& t : tb::frame::menuTargets())
        named += t.name == "tst_names_once";
    EXPECT_EQ(named, 1);
}

TEST(Names, TablesAndIndexProgramsRefuseASharedNameIndexStepOrUpdatePosition) {
    using tb::frame::TableDef;
    const auto& all = tb::frame::tableRegistry();
    const TableDef* stepped = nullptr;
    const TableDef* updated = nullptr;
    for (const TableDef& t : all) {
        if (!stepped && t.indexStep > 0) stepped = &t;
        if (!updated && t.update) updated = &t;
    }
    ASSERT_TRUE(stepped && updated);
    const size_t before = all.size();
    TableDef twin;
    twin.name = all.front().name;
    TableDef step;
    step.name = "tst_step";
    step.indexStep = stepped->indexStep;
    TableDef update;
    update.name = "tst_update";
    update.update = tb::frame::UpdateSpec{updated->update->order, "cfs"};
    TableDef fresh;
    fresh.name = "tst_fresh";
    for (const TableDef& t : {twin, step, update}) {
        TableDef ok = fresh;  // a sound table beside it is refused with it
        EXPECT_THROW(tb::frame::addTables({ok, t}), std::logic_error) << t.name;
    }
    EXPECT_THROW(tb::frame::addTables({fresh, fresh}), std::logic_error);
    EXPECT_EQ(all.size(), before);

    // An index program's step is its own too.
    const int programStep = 340;
    ASSERT_EQ(tb::frame::indexProgramAt(programStep), "updrsal");
    TableDef atProgram;
    atProgram.name = "tst_at_program";
    atProgram.indexStep = programStep;
    EXPECT_THROW(tb::frame::addTables({atProgram}), std::logic_error);
    EXPECT_THROW(tb::frame::addIndexProgram("tst_prog", stepped->indexStep, {}), std::logic_error);
    EXPECT_THROW(tb::frame::addIndexProgram("updrsal", 999, {}), std::logic_error);
    EXPECT_EQ(tb::frame::indexProgramAt(999), "");
    EXPECT_EQ(all.size(), before);
}

}  // namespace

namespace {

// Every handler the program gives Qt catches its own exceptions: a connected slot runs
// through ui::guard (unless it is one of Qt's own slots), and an event handler or event
// filter of the program is a function-try-block. Planted handlers show the scan finds both.
std::vector<std::string> unguardedHandlers(const std::string& file, const std::string& text) {
    static const std::regex qtSlot(
        R"re(&Q(?:Dialog::(?:accept|reject)|EventLoop::quit|Object::deleteLater|LineEdit::selectAll)\s*\)\s*;?\s*$)re");
    static const std::regex handler(
        R"re(\b(?:\w+::)?(?:\w+Event\(Q\w*Event\*\s*\w*\)|eventFilter\(QObject\*\s*\w*,\s*QEvent\*\s*\w*\)|event\(QEvent\*\s*\w*\))\s*(?:override\s*)?(try\s*)?\{)re");
    std::vector<std::string> out;
    auto lineOf = [&](size_t at) {
        return std::to_string(std::count(text.begin(), text.begin() + long(at), '\n') + 1);
    };
    for (size_t at = text.find("connect("); at != std::string::npos;
         at = text.find("connect(", at + 1)) {
        if (at > 0 &&
            (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
            continue;
        size_t i = at + 8;
        for (int depth = 1; depth > 0 && i < text.size(); ++i)
            depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        const std::string call = text.substr(at, i - at);
        if (call.find("guard(") == std::string::npos && !std::regex_search(call, qtSlot))
            out.push_back(file + ":" + lineOf(at) + ": connect without guard");
    }
    for (std::sregex_iterator m(text.begin(), text.end(), handler), end; m != end; ++m)
        if (!(*m)[1].matched)
            out.push_back(file + ":" + lineOf(size_t(m->position())) + ": handler without try");
    return out;
}

TEST(Guards, EveryHandlerOfTheProgramCatchesItsOwnExceptions) {
    EXPECT_EQ(unguardedHandlers("a", "connect(b, &QPushButton::clicked, this, [this] { go(); });"),
              std::vector<std::string>{"a:1: connect without guard"});
    EXPECT_EQ(unguardedHandlers("a",
                                "connect(b, &QPushButton::clicked, this, guard(b, [] {}));\n"
                                "connect(x, &QDialogButtonBox::accepted, this, &QDialog::accept);"),
              std::vector<std::string>{});
    EXPECT_EQ(unguardedHandlers("a",
                                "void Form::keyPressEvent(QKeyEvent* e) {\n}\n"
                                "bool eventFilter(QObject* o, QEvent* e) override try {\n"),
              std::vector<std::string>{"a:1: handler without try"});
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TB_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string file = fs::relative(entry.path(), TB_SOURCE_DIR).generic_string();
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        for (std::string& line : unguardedHandlers(file, text)) found.push_back(std::move(line));
    }
    std::ostringstream all;
    for (const std::string& line : found) all << line << "\n";
    EXPECT_EQ(all.str(), "");
}

}  // namespace
