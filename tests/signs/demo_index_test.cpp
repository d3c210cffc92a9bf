// Index Data Files over a fresh demo installation: every table of the sign side, the
// inventory, the employees and the siblings is rebuilt with its messages, in the run's
// fixed order, and each one's tags check out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/config.h"
#include "frame/nqxbidx.h"
#include "items/tables_support.h"
#include "ui/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;

// Works on an installation of its own: mkdemo fills a scratch folder, the settings are read from
// it, runIndexSteps reindexes it, and the messages and index tags are checked once the run is
// over.
TEST(DemoIndexDataFiles, RebuildsEveryTableWithItsMessages) {
    const fs::path mkdemo = fs::path(TB_BINARY_DIR) / "mkdemo";
    if (!fs::exists(mkdemo)) GTEST_SKIP() << "mkdemo is not built";
    tb::testing::TempInstall scratch;
    const fs::path folder = scratch.root / "demo";
    // The quotes keep a folder name with blanks in one piece for the shell.
    ASSERT_EQ(
        std::system(("'" + mkdemo.string() + "' '" + folder.string() + "' >/dev/null").c_str()), 0);
    tb::data::Variables vars;
    // Filled from the demo's own control first, because both the paths and the run work with vars.
    tb::frame::restoreControl(vars, folder / "control", tb::xbase::Date::today());
    tb::data::Paths paths(vars, folder);
    const tb::frame::ReindexEnv env{vars, paths};

    // Has to exist before the run, since the checks below read the messages it collected.
    tb::ui::ScriptedPrompter p;
    const auto refused = tb::frame::runIndexSteps(env);
    for (const auto& r : refused) ADD_FAILURE() << r.table << ": " << r.reason;

    // Table, its first message and its tag count, in the run's order.
    struct Step {
        const char* table;
        const char* first;
        size_t tags;
    };
    const std::vector<Step> steps = {
        {"sign", "Indexing Sign Master File -- Please Wait", 15},
        {"insp2", "Indexing Sign Inspection File -- Please Wait", 4},
        {"maint2", "Indexing Sign Maintenance File -- Please Wait", 5},
        {"dwsfmast", "Indexing Employee File -- Please Wait", 5},
        {"raw", "Indexing Inventory Master File -- Please Wait", 10},
        {"radj", "Indexing Inventory Adjustments File -- Please Wait", 6},
        {"rrcp", "Indexing Inventory Receipts  File -- Please Wait", 12},
        {"rsal", "Indexing Inventory Usage File -- Please Wait", 11},
        {"rquo", "Indexing Inventory Quote File -- Please Wait", 7},
        {"rord", "Indexing Inventory Order File -- Please Wait", 8},
        {"name", "Indexing Vendor Master File -- Please Wait", 9},
        {"vehicle", "Indexing Vehicle Master File -- Please Wait", 7},
        {"rinvloc", "Indexing Inventory Locations File -- Please Wait", 2},
        {"rm3crew", "Indexing Crew Table File -- Please Wait", 1},
        {"signpic", "Indexing Sign Picture File -- Please Wait", 16},
        {"signold", "Indexing Old Sign Master File -- Please Wait", 15},
    };
    const QStringList texts = p.texts();
    qsizetype at = -1;
    for (const Step& s : steps) {
        const qsizetype i = texts.indexOf(QString::fromLatin1(s.first));
        // indexOf gives -1 for a message that did not come, and -1 is not above the starting mark
        // either, so an absent table fails here too. Other messages may lie between two steps.
        EXPECT_GT(i, at) << s.table << " runs after the one before it";
        // A missing or early message does not pull the mark back, so the tables after it are still
        // held to the order.
        at = std::max(at, i);
        const QString group = texts.value(i + 1);
        EXPECT_FALSE(group.contains("in Use")) << s.table;
        const fs::path file = paths.dataFolder() / (std::string(s.table) + ".dbf");
        // The tag check needs the file, so a missing one ends the test here.
        ASSERT_TRUE(fs::exists(file)) << file;
        tbtables::expectSoundTags(file, s.tags);
    }
    EXPECT_FALSE(texts.contains("Indexing Sign Material File -- Please Wait"))
        << "no program of the run reindexes signmat";
}

}  // namespace
