// The forms and programs by name: a target wired again, bars refused where another stands,
// and the modal launcher.
#include "frame/menu_targets.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <stdexcept>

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

TEST_F(MenuTargets, ATargetWiredAgainRunsTheNewFunctionAndKeepsItsBars) {
    addMenuTargets({{"tst_first", [](AppContext&) { ran.push_back("first"); }},
                    {"tst_second", [](AppContext&) { ran.push_back("second"); }}});
    AppContext app{vars, *paths, window, *log};
    replaceMenuTargets({{"tst_second", [](AppContext&) { ran.push_back("again"); }}});
    findMenuTarget("tst_second")(app);
    findMenuTarget("tst_first")(app);
    EXPECT_EQ(ran, (std::vector<std::string>{"again", "first"}));
    size_t named = 0;
    for (const MenuTarget& t : menuTargets()) named += t.name == "tst_second";
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(findMenuTarget("tst_unwired"), nullptr);

    // The picture listing's two bars stay where they stand (and it gets its own back).
    auto barsOf = [](const std::string& name) {
        std::vector<std::string> out;
        for (const PlacedBar& b : menuBars())
            if (b.target == name) out.push_back(holderName(b.bar.holder));
        return out;
    };
    const std::vector<std::string> before = barsOf("selspic");
    ASSERT_EQ(before.size(), 2u);
    const TargetFn own = findMenuTarget("selspic");
    replaceMenuTargets({{"selspic", [](AppContext&) {}}});
    EXPECT_EQ(barsOf("selspic"), before);
    replaceMenuTargets({{"selspic", own}});
}

// A bar's place is taken by a wired bar, a holder's own entry, or another bar of the rows;
// nothing of the refused rows is wired.
TEST_F(MenuTargets, ABarWhereAnotherStandsIsRefused) {
    struct Row {
        MenuBar bar;
        const char* names;
    };
    const Row rows[] = {
        {formBar(MenuHolder::DataEntry, 10, "Here"), "stands where sign does"},
        {programBar(MenuHolder::System, 50, "Here"), "stands where Scan and Repair Data Files"},
        {formBar(MenuHolder::Pictures, 35, "Here"), "stands where tst_placed does"},
    };
    for (const Row& r : rows) {
        std::vector<MenuTarget> wire = {{"tst_placed", [](AppContext&) {}, {r.bar}}};
        if (r.bar.holder == MenuHolder::Pictures)
            wire.push_back({"tst_twin", [](AppContext&) {}, {r.bar}});
        try {
            addMenuTargets(wire);
            ADD_FAILURE() << r.names;
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(r.names), std::string::npos) << e.what();
        }
        EXPECT_EQ(findMenuTarget("tst_placed"), nullptr);
    }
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
