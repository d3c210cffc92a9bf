// The bars' targets: rows from a definition table served by one function, a bar wired
// again, and the modal launcher.
#include "frame/menu_targets.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/error_log.h"
#include "frame/frame_fixture.h"
#include "ui/main_window.h"

namespace tb::frame {
namespace {

struct Listing {
    std::string launcher;
    int table;
};

std::vector<std::string> ran;

void runListingRow(const Listing& row, AppContext&) {
    ran.push_back(row.launcher + "/" + std::to_string(row.table));
}

// Stands in for a report form: what it was made with, whether it ran.
struct FakeForm {
    FakeForm(const Listing& row, const ui::DataContext&, QWidget* parent) {
        ran.push_back("made " + row.launcher + (parent ? " over the window" : ""));
    }
    bool ok() const { return opens; }
    void exec() { ran.push_back("shown"); }
    static inline bool opens = true;
};

class MenuTargets : public testing::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        ran.clear();
        paths = std::make_unique<data::Paths>(vars, dir);
        log = std::make_unique<ErrorLog>(dir / "errorlog.txt");
    }
    data::Variables vars;
    std::unique_ptr<data::Paths> paths;
    std::unique_ptr<ErrorLog> log;
    ui::MainWindow window;
};

TEST_F(MenuTargets, OneRowFunctionServesEveryBarOfItsTable) {
    {
        // The table may go; each bar keeps its own row.
        const std::vector<Listing> table = {{"tst_first", 1}, {"tst_second", 2}, {"tst_third", 3}};
        addMenuTargets(menuRows(table, &Listing::launcher, &runListingRow));
    }
    AppContext app{vars, *paths, window, *log};
    for (const char* name : {"tst_third", "tst_first", "tst_second"}) {
        TargetFn run = findMenuTarget(name);
        ASSERT_NE(run, nullptr) << name;
        run(app);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"tst_third/3", "tst_first/1", "tst_second/2"}));

    // A bar wired in place of its target runs the new one; the others keep theirs.
    ran.clear();
    replaceMenuTargets({{"tst_second", [](AppContext&) { ran.push_back("again"); }}});
    findMenuTarget("tst_second")(app);
    findMenuTarget("tst_first")(app);
    EXPECT_EQ(ran, (std::vector<std::string>{"again", "tst_first/1"}));
    size_t named = 0;
    for (const MenuTarget& t : menuTargets()) named += t.name == "tst_second";
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(findMenuTarget("tst_unwired"), nullptr);
}

TEST_F(MenuTargets, ModalLauncherShowsOnlyAFormThatOpened) {
    AppContext app{vars, *paths, window, *log};
    const Listing row{"tst_modal", 7};
    FakeForm::opens = true;
    runModal<FakeForm>(app, row);
    FakeForm::opens = false;
    runModal<FakeForm>(app, row);
    EXPECT_EQ(ran, (std::vector<std::string>{"made tst_modal over the window", "shown",
                                             "made tst_modal over the window"}));
}

}  // namespace
}  // namespace tb::frame
