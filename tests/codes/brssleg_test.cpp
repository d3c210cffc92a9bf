// The MUTCD browse screen: the range filter and its order, the pop-up keys, and the
// filter record it leaves in dfilter.
#include "codes/brssleg.h"

#include <QApplication>

#include "codes_fixture.h"
#include "frame/dfilter.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/flform.h"

using namespace tb::codes;
using tb::data::trim;

namespace {

// Gives each test a five-row sleg table, open in the session, and a helper that runs one screen
// and returns the codes its grid would list.
class BrsslegTest : public tbtest::CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        // Record order differs from both code order and description order, so the expected lists
        // reveal which order was active. X9 is the one row with a negative last value.
        makeSleg({{"R1-1", "Stop", "45.00"},
                  {"R1-10", "STOP AHEAD", "20.00"},
                  {"W1-1", "arrow turn", "30.00"},
                  {"X9", "NEGATIVE", "-1.00"},
                  {"M1-5", "ROUTE MARKER", "0"}});
        sleg = &session.open("sleg", dataFile("sleg.dbf"));
    }
    // Runs one screen: set is applied to its variables, then act presses a button.
    std::vector<std::string> browse(const std::function<void(Brssleg&)>& act) {
        // Declared before the screen, whose callback holds a reference to it.
        std::vector<std::string> rows;
        Brssleg screen(ctx);
        // Stands in for the grid: scanning the cursor collects the codes that pass its current
        // filter, in its current order. If a button never opens the grid, the result is empty.
        screen.openGrid = [&rows](tb::data::Cursor& c) {
            c.scan([&](tb::data::Cursor& r) {
                rows.push_back(trim(r.text("legend")));
                return true;
            });
        };
        act(screen);
        return rows;
    }
    // Set in SetUp to the session's cursor, so tests can check the order and filter left behind
    // after the screen is gone.
    tb::data::Cursor* sleg = nullptr;
};

TEST_F(BrsslegTest, StartBoundsShowEveryCodeNotBelowZeroInTheChosenOrder) {
    // M1-5 has the value 0 and is still listed; only X9, at -1.00, drops out.
    EXPECT_EQ(browse([](Brssleg& s) { s.newFilter(); }),
              (std::vector<std::string>{"M1-5", "R1-1", "R1-10", "W1-1"}));
    EXPECT_EQ(sleg->order(), "slgnd");
    // The expected order follows the bytes as stored, capitals before small letters: "ROUTE
    // MARKER", "STOP AHEAD", "Stop", "arrow turn".
    EXPECT_EQ(browse([this](Brssleg& s) {
                  vars.setText("rpt_srt4", "Description");
                  s.newFilter();
              }),
              (std::vector<std::string>{"M1-5", "R1-10", "R1-1", "W1-1"}));
    EXPECT_EQ(sleg->order(), "ldesc");
    // The screen's variables live only while it is open.
    EXPECT_FALSE(vars.exists("legendb4"));
    EXPECT_FALSE(vars.exists("rpt_srt4"));
}

TEST_F(BrsslegTest, BoundsAreComparedUpperCasedAtFullWidth) {
    // "R1" as the highest code leaves out the longer codes that begin with it.
    EXPECT_EQ(browse([this](Brssleg& s) {
                  vars.setText("legende4", "R1");
                  s.newFilter();
              }),
              (std::vector<std::string>{"M1-5"}));
    EXPECT_EQ(browse([this](Brssleg& s) {
                  // Both low bounds must hold: W1-1 passes on its code, but ARROW TURN sorts below
                  // STOP.
                  vars.setText("ldescb4", "stop");
                  vars.setText("legendb4", "r1-1");
                  s.newFilter();
              }),
              (std::vector<std::string>{"R1-1", "R1-10"}));
    // Typed text is a value, never expression text.
    EXPECT_EQ(browse([this](Brssleg& s) {
                  // A quote sorts below the letters, so as a low bound this text excludes no code,
                  // and X9 is still left out for its negative value.
                  vars.setText("legendb4", "\") OR .T. OR (\"");
                  s.newFilter();
              }),
              (std::vector<std::string>{"M1-5", "R1-1", "R1-10", "W1-1"}));
}

TEST_F(BrsslegTest, PreviousKeepsTheFilterInForceAndClearRemovesIt) {
    // Placed on the cursor directly, so the screen finds a filter it did not build itself.
    sleg->setFilter({[](const tb::data::Cursor& c) { return trim(c.text("legend")) == "W1-1"; },
                     "LEGEND=\"W1-1\""});
    EXPECT_EQ(browse([](Brssleg& s) { s.previousFilter(); }), (std::vector<std::string>{"W1-1"}));
    // All five rows return, X9 included, since the check for negative values goes with the filter.
    EXPECT_EQ(browse([](Brssleg& s) { s.clearFilter(); }).size(), 5u);
    EXPECT_FALSE(sleg->filter());
}

TEST_F(BrsslegTest, ClosingRecordsOneSlegRowWithTheLatestFilterAndOrder) {
    browse([](Brssleg& s) { s.newFilter(); });  // no dfilter yet: nothing recorded
    tb::frame::createShippedTable(tb::frame::dfilterTable(), root);
    // Two closings with the table present must still leave a single row, holding the order and
    // bound of the second.
    browse([](Brssleg& s) { s.newFilter(); });
    browse([this](Brssleg& s) {
        vars.setText("rpt_srt4", "Description");
        vars.setText("legende4", "R1");
        s.newFilter();
    });
    auto& d = session.open("dfilter", root / "dfilter.dbf");
    std::vector<std::string> rows;
    d.scan([&](tb::data::Cursor& r) {
        rows.push_back(trim(r.text("table1")) + "|" + trim(r.text("order1")));
        // The recorded filter text must carry the highest code typed in the last run.
        EXPECT_NE(r.text("filter1").find("R1"), std::string::npos);
        return true;
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Sleg|ldesc"}));
}

TEST_F(BrsslegTest, PopUpKeysReachTheCodePickerOnlyFromTheCodeBoxes) {
    Brssleg screen(ctx);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // The keys act on the box that has the focus, so the window has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // One queued answer for each of the three messages the key presses below bring up.
    prompter.then(0).then(0).then(0);
    screen.findChild<QWidget*>("ldescb4")->setFocus();
    screen.popupKey(Qt::Key_F5);
    screen.popupKey(Qt::Key_F11);
    // The sort box answers with a different message from the description box, as the last entry of
    // the expected list shows.
    screen.findChild<QWidget*>("rpt_srt4")->setFocus();
    screen.popupKey(Qt::Key_F5);
    EXPECT_EQ(prompter.texts(),
              (QStringList{tb::ui::kNoPopup, tb::ui::kNoPopup, tb::ui::kPlaceCursor}));

    // Registered before the key press, because the pick is already complete when popupKey returns.
    // Rows count from 0 in code order: M1-5 is row 0 and R1-1 row 1.
    tbtest::whenPickerShown([](tb::ui::Picker& p) { tbtest::pickRow(p, 1); });
    auto* high = screen.findChild<tb::ui::TextBox*>("legende4");
    high->setFocus();
    EXPECT_TRUE(screen.popupKey(Qt::Key_F5));
    EXPECT_EQ(trim(vars.text("legende4")), "R1-1");
    // The pick must reach both the variable and the text shown in the box.
    EXPECT_EQ(high->text().trimmed(), "R1-1");
    EXPECT_EQ(sleg->recno(), 1);  // the picker's own view; the form's stays put
    screen.reject();
}

}  // namespace
