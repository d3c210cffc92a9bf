#include <gtest/gtest.h>

#include <QAction>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/app_application.h"
#include "frame/error_log.h"
#include "frame/frame_fixture.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

class GoMenuTest : public testing::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        auto t = xbase::Table::create(dir / "town.dbf",
                                      {xbase::field("UNIT", 'C', 3), xbase::field("TNAME", 'C', 20),
                                       xbase::field("POP", 'N', 6)});
        for (auto [unit, name, pop] :
             {std::tuple{"03", "CEDAR", "900"}, {"01", "ASH", "120"}, {"02", "BIRCH", "450"}}) {
            xbase::Record r = t->blankRecord();
            t->set(r, 0, xbase::Value::text(unit));
            t->set(r, 1, xbase::Value::text(name));
            xbase::Decimal d;
            xbase::Decimal::parse(pop, d);
            t->set(r, 2, xbase::Value::number(d));
            t->append(r);
        }
        t.reset();
        cursor = &data::Session::common().open("town", dir / "town.dbf");
        paths = std::make_unique<data::Paths>(vars, dir);
        log = std::make_unique<ErrorLog>(dir / "errorlog.txt");
        app = std::make_unique<Application>(AppContext{vars, *paths, window, *log});
        app->install();
    }
    void TearDown() override {
        app.reset();
        data::Session::common().close("town");
        TempFolderTest::TearDown();
    }
    void go(const char* caption) {
        QAction* a = window.findAction({"Go", caption});
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
    }

    ui::ScriptedPrompter prompter;
    data::Variables vars;
    ui::MainWindow window;
    std::unique_ptr<data::Paths> paths;
    std::unique_ptr<ErrorLog> log;
    std::unique_ptr<Application> app;
    data::Cursor* cursor = nullptr;
};

TEST_F(GoMenuTest, MovesOnTheSelectedTable) {
    go("Bottom");
    EXPECT_EQ(cursor->recno(), 3);
    go("Previous");
    EXPECT_EQ(cursor->recno(), 2);
    go("Top");
    EXPECT_EQ(cursor->recno(), 1);
    go("Next");
    EXPECT_EQ(cursor->recno(), 2);
    prompter.then(QStringLiteral("3"));
    go("Go to...");
    EXPECT_EQ(cursor->recno(), 3);
    prompter.then(QStringLiteral("99"));
    go("Go to...");
    EXPECT_EQ(cursor->recno(), 3);
    EXPECT_TRUE(prompter.showed(QStringLiteral("Record is out of range")));
}

TEST_F(GoMenuTest, LocateFilterAndSortTakeAFieldAndAValueNeverAnExpression) {
    prompter.then(QStringLiteral("tname")).then(QStringLiteral("bir"));
    go("Locate...");
    EXPECT_EQ(data::trimRight(cursor->text("unit")), "02");

    // Typed text is a value: an expression in it finds nothing and changes nothing.
    prompter.then(QStringLiteral("tname")).then(QStringLiteral("ASH\" OR .T."));
    go("Locate...");
    EXPECT_EQ(data::trimRight(cursor->text("unit")), "02");
    EXPECT_TRUE(prompter.showed(QStringLiteral("No record found")));

    prompter.then(QStringLiteral("pop")).then(QStringLiteral("450"));
    go("Set Filter...");
    int visible = 0;
    cursor->scan([&](data::Cursor&) { return ++visible, true; });
    EXPECT_EQ(visible, 1);
    prompter.then(QStringLiteral("pop")).then(QString());
    go("Set Filter...");

    prompter.then(QStringLiteral("unit"));
    go("Sort Ascending");
    EXPECT_EQ(data::trimRight(cursor->text("tname")), "ASH");

    prompter.clear();
    prompter.then(QStringLiteral("nosuch"));
    go("Locate...");
    EXPECT_TRUE(prompter.showed(QStringLiteral("No field named nosuch in town")));
}

}  // namespace
}  // namespace tb::frame
