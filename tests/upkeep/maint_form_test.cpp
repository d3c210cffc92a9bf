// The Sign Maintenance form: numbering from the counter (aligned either way, refused,
// held), rate and labour, the roll-up into the sign within one visit and across visits,
// the history copy, and the Materials page posting with its own date and face rules.
#include "upkeep/maint_form.h"

#include <QApplication>
#include <QTest>

#include "frame/app_context.h"
#include "frame/error_log.h"
#include "frame/menu_targets.h"
#include "frame/reindex_env.h"
#include "job_fixture.h"
#include "purchasing/material_grid.h"
#include "ui/bound_widgets.h"
#include "ui/main_window.h"
#include "ui/picker.h"
#include "ui/txtbtns.h"
#include "upkeep/editors.h"
#include "upkeep/jobs.h"
#include "upkeep/tables.h"

using namespace tb;
using data::Value;

namespace {

using upkeeptest::right;

// Works the maintenance form as a user would, since most of its rules run when a box or list is
// left. Add takes the job number from maintnum, the typed sign ID puts a sign in hand, and the
// date and sign work then change that sign in the form's session until Save stores it with the
// job. So job() and sign() show pending values, while stored() and readTable() show what was
// written. A test calls openForm() first and usually newJob() next, because the sign rules need
// both a sign and a date.
class MaintFormTest : public upkeeptest::JobFixture {
  protected:
    MaintFormTest() : JobFixture("tb_maint_") {}
    void SetUp() override {
        JobFixture::SetUp();
        make({"sign", "maint2", "maintnum", "rsal", "raw", "dwsfmast", "tabcause", "tabpwork",
              "tabswork"});
        // Sign 1's dates and count are the marks the tests measure against: last replaced
        // 20150110, maintained 20150601, renewed twice. Sign 2 only makes up the count of two
        // records.
        addRows("sign", {{{"SIGN_ID", right("1")},
                          {"SIGN_NO", "100"},
                          {"LEGEND", "R1-1"},
                          {"DESC", "STOP"},
                          {"COMMENTS", "AT MILL"},
                          {"ROUTE_NO", "CR 12"},
                          {"ROAD_NAME", "MILL CREEK ROAD"},
                          {"REPLACE", "20150110"},
                          {"TIMES", "2"},
                          {"MANTDATE", "20150601"},
                          {"SIZE", "24X24"},
                          {"NOTES", "OLD POST"}},
                         {{"SIGN_ID", right("2")}, {"SIGN_NO", "101"}}});
        // 20 on hand and a size other than the sign's 24X24 let the posting test see both the
        // stock taken and the size carried over.
        addRows("raw", {{{"TAGNUM", "STOP30"},
                         {"LOC", "MAIN"},
                         {"QTYHAND", "20"},
                         {"ACOST", "40"},
                         {"DESC", "STOP SIGN 30 IN"},
                         {"SIZE", "30X30"},
                         {"ANOTHERI", "Y"}}});
        addRows("dwsfmast", {{{"INITIAL01", "JDS"}, {"RATE01", "12.5"}},
                             {{"INITIAL01", "MKR"}, {"RATE01", "22.4"}}});
        // NEWSIGN decides whether a work code renews the sign: REPLACE SIGN does, STRAIGHTEN does
        // not.
        addRows("tabswork", {{{"SIGNWORK", "REPLACE SIGN"}, {"NEWSIGN", "Y"}},
                             {{"SIGNWORK", "STRAIGHTEN"}, {"NEWSIGN", "N"}}});
        // Rewrites record 1 of maintnum, so it has to follow make().
        setCounter(right("41"));
    }
    void TearDown() override {
        // The form uses the fixture's ctx and must be gone before the base class tears down.
        form.reset();
        JobFixture::TearDown();
    }
    // Uses EXPECT and not ASSERT, as a function that returns a value cannot use the ASSERT macros.
    upkeep::MaintForm& openForm() {
        form = std::make_unique<upkeep::MaintForm>(nullptr, ctx);
        EXPECT_TRUE(form->open());
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    ui::TxtBtns& buttons() { return *form->txtbtns1; }
    data::Cursor& job() { return own().cursor("maint2"); }
    data::Cursor& sign() { return own().cursor("sign"); }
    // Focus in, type over, leave with Tab, as a user does.
    void enter(QWidget* w, const QString& text) {
        ASSERT_NE(w, nullptr);
        w->setFocus();
        QApplication::processEvents();
        // Only a line edit has its text selected; for other widgets the keys are sent as they are.
        if (auto* b = qobject_cast<QLineEdit*>(w)) b->selectAll();
        QTest::keyClicks(w, text);
        if (w->hasFocus()) QTest::keyClick(w, Qt::Key_Tab);  // a full box has moved on
        QApplication::processEvents();
    }
    void choose(ui::DropDown* d, const QString& value) {
        ASSERT_NE(d, nullptr);
        d->setFocus();
        QApplication::processEvents();
        const int i = d->findBound(value);
        d->setCurrentIndex(i);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand. The focus stays in the list, so several choices can fall within one visit until
        // leave() ends it.
        emit d->activated(i);
        QApplication::processEvents();
    }
    void leave(QWidget* w) {
        QTest::keyClick(w, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // A new job on sign 1 dated d, typed as a user does.
    void newJob(const QString& date) {
        // The ID goes before the date because leaving the date box stamps the sign in hand. The
        // date is typed as month, day, year.
        buttons().clickAdd();
        enter(form->box("maint2.sign_id"), right("1").c_str());
        enter(form->box("maint2.date"), date);
    }
    // Drops the padding of a fixed-width field. Where the alignment itself is under test, stored()
    // is used instead.
    std::string stored2(const char* table, uint32_t r, const char* f) {
        return data::trimRight(stored(table, r, f));
    }
    std::unique_ptr<upkeep::MaintForm> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

TEST_F(MaintFormTest, AddNumbersTheJobFromTheCounter) {
    struct Case {
        std::string counter, id, after;
        bool numbered;
    };
    // A left-aligned counter goes into the job just as it stands, padded to 20 places, but the
    // next number is written back right-aligned.
    const std::vector<Case> cases = {
        {right("41"), right("41"), right("42"), true},
        {"41", "41" + std::string(18, ' '), right("42"), true},
        {"NEXT", "", "NEXT", false},  // no next number: refused, left as it is
    };
    for (const Case& c : cases) {
        setCounter(c.counter);
        openForm();
        const uint32_t before = readTable("maint2")->recordCount();
        // Clears earlier messages, so that one found below can only come from this Add.
        prompter.clear();
        buttons().clickAdd();
        EXPECT_EQ(buttons().EditMode(), c.numbered) << c.counter;
        if (c.numbered) {
            EXPECT_EQ(job().text("maint_id"), c.id);
            // No sign was entered, yet the job is stored.
            buttons().clickAdd();  // Save
            EXPECT_EQ(readTable("maint2")->recordCount(), before + 1);
        } else {
            EXPECT_FALSE(prompter.texts().isEmpty()) << "the refusal is said";
            EXPECT_FALSE(job().hasChanges()) << "no job without a number";
        }
        // Trims on the right only, so the leading blanks of a right-aligned number are still
        // compared.
        EXPECT_EQ(data::trimRight(stored("maintnum", 1, "nextnum")), data::trimRight(c.after))
            << c.counter;
        // Closed before the next round, because setCounter opens maintnum for exclusive use.
        form.reset();
    }
}

TEST_F(MaintFormTest, HeldCounterGivesNoJobAndAddWorksAgainAfter) {
    openForm();
    {
        // Holds record 1 of maintnum until the block ends; the Add after it then finds the counter
        // free.
        tb::testing::ForeignHolder holder(dataFile("maintnum.dbf"), 1);
        ASSERT_TRUE(holder.holding);
        buttons().clickAdd();
        EXPECT_TRUE(prompter.showed(upkeep::kMaintNumberLocked));
        EXPECT_FALSE(buttons().EditMode());
        EXPECT_FALSE(job().hasChanges());
    }
    buttons().clickAdd();
    ASSERT_TRUE(buttons().EditMode());
    // Still 41: the refused Add used up no number.
    EXPECT_EQ(job().text("maint_id"), right("41"));
    // Given up without saving: the number is not given back.
    buttons().clickEdit();  // Revert
    buttons().clickAdd();
    // 41 was taken at Add and not at Save, so reverting leaves a gap in the numbers.
    EXPECT_EQ(job().text("maint_id"), right("42"));
}

TEST_F(MaintFormTest, RateFromThePickerNotFromTypedInitialsOrEsc) {
    // The picker stands the employee table on the one it chose and writes the initials.
    ui::pickers().setRunner([this](const QString& name, const ui::PickerDescriptor&,
                                   const QString&, const ui::DataContext&) {
        // Answers the employee picker only; true reports that a choice was made.
        if (name != "getemp") return false;
        data::Cursor& emp = own().cursor("dwsfmast");
        emp.seek(Value::text("MKR"));
        job().replace("employee", Value::text("MKR"));
        return true;
    });
    struct Case {
        const char* how;
        double rate;
    };
    // Only a pick gives MKR's 22.4. The same initials typed by hand give 0, and so does Esc.
    const std::vector<Case> cases = {{"picker", 22.4}, {"typed", 0}, {"esc", 0}};
    for (const Case& c : cases) {
        openForm();
        newJob("06/01/2015");
        ui::TextBox* emp = form->box("maint2.employee");
        // Starts from other initials, whose rate is 12.5, so a rate left over from JDS would show
        // up as neither 22.4 nor 0.
        enter(emp, "JDS");  // on the employee table: JDS
        emp->setFocus();
        QApplication::processEvents();
        if (std::string(c.how) == "picker") {
            QTest::keyClick(emp, Qt::Key_F5);
        } else if (std::string(c.how) == "typed") {
            emp->selectAll();
            QTest::keyClicks(emp, "MKR");
        } else {
            QTest::keyClick(emp, Qt::Key_Escape);
        }
        // The rate is checked after the box is left, for all three ways alike.
        leave(emp);
        EXPECT_DOUBLE_EQ(job().number("rate").toDouble(), c.rate) << c.how;
        form.reset();
    }
    // The runner captures this fixture and pickers() is shared, so it is cleared before the
    // fixture goes.
    ui::pickers().setRunner({});
}

TEST_F(MaintFormTest, LabourIsPricedOnlyWhileItIsZero) {
    openForm();
    newJob("06/01/2015");
    // Decimal{125, 1} is 12.5, set directly so that no employee is needed.
    job().replace("rate", Value::number(data::Decimal{125, 1}));
    enter(form->box("maint2.hours"), "3.25");
    // 3.25 times 12.5 is 40.625, and the half cent rounds up.
    EXPECT_EQ(job().number("labor").toString(), "40.63");
    enter(form->box("maint2.hours"), "1.00");
    EXPECT_EQ(job().number("labor").toString(), "40.63") << "an amount is never recomputed";
    // A zero amount is priced again on the next pass through the hours: 2 times 12.5 is 25.00.
    enter(form->box("maint2.labor"), "0");
    enter(form->box("maint2.hours"), "2.00");
    EXPECT_EQ(job().number("labor").toString(), "25.00");
}

TEST_F(MaintFormTest, SignLineAndTheDateStamp) {
    openForm();
    // A month before the sign's last maintenance, so the stamp must stay at 20150601.
    newJob("05/01/2015");
    ASSERT_FALSE(prompter.shown.empty());
    const QStringList t = prompter.texts();
    // Seven is the length of "AT MILL"; the comments are shown in their full width. The count of 1
    // checks that leaving the date box does not repeat the line.
    EXPECT_EQ(t.count("SIGN 100-R1-1-STOP-AT MILL" +
                      QString(int(sign().text("comments").size()) - 7, ' ')), 1)
        << t.join("|").toStdString();
    EXPECT_EQ(sign().date("mantdate").dtos(), "20150601") << "an earlier job than the last";
    // A right-aligned number keeps its leading blanks here; the inspection form trims them.
    sign().replace("sign_no", data::Value::text("  100"));
    // Three blanks: the one after SIGN and the two leading ones of the number.
    EXPECT_TRUE(upkeep::signLine(sign(), upkeep::NumberTrim::Trailing).startsWith("SIGN   100-R1-1-"));
    EXPECT_TRUE(upkeep::signLine(sign()).startsWith("SIGN 100-R1-1-"));
    // Puts the number back, as the rest of the test goes on with the same sign.
    sign().replace("sign_no", data::Value::text("100"));
    enter(form->box("maint2.date"), "07/01/2015");
    // Later than 20150601, so this time the sign takes the job's date.
    EXPECT_EQ(sign().date("mantdate").dtos(), "20150701");
    enter(form->box("maint2.sign_id"), "99");
    EXPECT_TRUE(prompter.showed(upkeep::kSignNotFound));
}

TEST_F(MaintFormTest, NewSignRollUpWithinAVisitAndAcrossVisits) {
    openForm();
    newJob("06/01/2015");
    ui::DropDown* work = form->list("maint2.rep_work1");
    // Joins the three values a renewal changes, so one comparison shows that all of them moved or
    // none did.
    auto rolled = [&] {
        return sign().date("replace").dtos() + " " + data::trimRight(sign().text("visi")) + " " +
               sign().number("times").toString();
    };
    const std::string asBefore = rolled();
    // Within one visit: a new-sign code and then an unmarked one leave the sign as it was.
    choose(work, "REPLACE SIGN");
    choose(work, "STRAIGHTEN");
    leave(work);
    EXPECT_EQ(rolled(), asBefore);
    choose(work, "REPLACE SIGN");
    leave(work);
    // The job's date replaces 20150110, the visibility becomes Excellent and the count goes from 2
    // to 3.
    EXPECT_EQ(rolled(), "20150601 Excellent 3");
    choose(work, "REPLACE SIGN");
    leave(work);  // a later visit without a change: counted once
    EXPECT_EQ(rolled(), "20150601 Excellent 3");
    choose(work, "STRAIGHTEN");
    leave(work);  // a later visit remembers the rolled-up values and keeps them
    // Going back to an unmarked code restores what the sign held when this visit began, which is
    // already the renewed state, and not the first values.
    EXPECT_EQ(rolled(), "20150601 Excellent 3");
}

TEST_F(MaintFormTest, TheDateStampsOnlyTheMaintenanceDate) {
    openForm();
    newJob("06/01/2015");
    ui::DropDown* work = form->list("maint2.rep_work1");
    choose(work, "REPLACE SIGN");
    leave(work);
    buttons().clickAdd();  // saves the job and its stamps
    ASSERT_FALSE(buttons().EditMode());
    // The renewal is stored before the job is edited again, so the checks below start from 3.
    EXPECT_EQ(data::trim(stored("sign", 1, "times")), "3");
    // The saved REPLACE SIGN job re-dated: the sign is not renewed again.
    buttons().clickEdit();
    enter(form->box("maint2.date"), "07/01/2015");
    EXPECT_EQ(sign().date("mantdate").dtos(), "20150701");
    // A new date on the job moves the maintenance date alone, although the job still carries a
    // new-sign code.
    EXPECT_EQ(sign().date("replace").dtos(), "20150601");
    EXPECT_EQ(sign().number("times").toString(), "3");
    // Leaving the sign work never moves the maintenance date.
    job().replace("date", Value::date(data::Date::fromYmd(2015, 8, 1)));
    choose(work, "STRAIGHTEN");
    leave(work);
    EXPECT_EQ(sign().date("mantdate").dtos(), "20150701");
    EXPECT_EQ(sign().date("replace").dtos(), "20150601");
}

TEST_F(MaintFormTest, ANewSignCodeOnAnEarlierJobChangesNothing) {
    openForm();
    // Equal dates are the edge of the rule: the job must be later than the last replacement, or a
    // sign would be counted twice for one day.
    newJob("01/10/2015");  // the day of the sign's last replacement
    ui::DropDown* work = form->list("maint2.rep_work1");
    choose(work, "REPLACE SIGN");
    leave(work);
    EXPECT_EQ(sign().date("replace").dtos(), "20150110");
    EXPECT_EQ(sign().number("times").toString(), "2");
}

TEST_F(MaintFormTest, ChangedSignNumberLeavesAHistoryCopy) {
    openForm();
    newJob("06/01/2015");
    ui::TextBox* number = form->box("sign.sign_no");
    // The answer is queued first, because the question comes up while enter() is leaving the box.
    prompter.then(ui::Answer::Yes);
    enter(number, "200");
    buttons().clickAdd();  // Save
    auto t = readTable("sign");
    // The two seeded signs and the copy.
    ASSERT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(stored2("sign", 1, "sign_no"), "200");
    // The live record keeps its ID and takes the new number. The copy keeps the old number with a
    // blank ID, so a look-up by ID cannot land on it.
    EXPECT_EQ(stored("sign", 1, "sign_id"), right("1"));
    EXPECT_EQ(stored2("sign", 3, "sign_no"), "100");
    EXPECT_EQ(stored2("sign", 3, "sign_id"), "");
    EXPECT_EQ(stored2("sign", 3, "activity"), "Y");
    // The text follows the old notes with nothing between: the ID in its full width, then the old
    // number padded to 20 places, then the program's date set by JobFixture.
    EXPECT_EQ(stored("sign", 3, "notes"), "OLD POST" + right("1") +
                                              " SIGN ID REASSIGNED TO SIGN NUMBER " + "100" +
                                              std::string(17, ' ') + " ON 07/04/2015");
    // No: nothing copied; a blank number asks nothing.
    buttons().clickEdit();
    number->setFocus();
    QApplication::processEvents();
    // Cleared after the focus is in, so only what leaving the box brings up is counted.
    prompter.clear();
    prompter.then(ui::Answer::No);
    enter(number, "300");
    EXPECT_TRUE(prompter.showed(upkeep::kNotHistory));
    EXPECT_EQ(sign().recordCount(), 3u) << "no second copy";
    prompter.clear();
    enter(number, " ");
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(MaintFormTest, RevertTakesBackTheSignNumberTypedSoTheNextJobLeavesIt) {
    openForm();
    newJob("06/01/2015");
    prompter.then(ui::Answer::No);  // no history copy
    enter(form->box("sign.sign_no"), "06/02/2015");
    ASSERT_TRUE(prompter.showed(upkeep::kNotHistory));
    buttons().clickEdit();  // Revert
    // A change still pending on the sign would be written by the next job's Save, even though that
    // job never touched the number.
    EXPECT_FALSE(sign().hasChanges());
    newJob("06/03/2015");
    buttons().clickAdd();  // Save
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_EQ(stored2("sign", 1, "sign_no"), "100");
    // Still the two seeded signs, as the history copy was declined.
    EXPECT_EQ(readTable("sign")->recordCount(), 2u);
}

TEST_F(MaintFormTest, MaterialsPagePostsWithTheJobsDateAndFaceRules) {
    openForm();
    newJob("06/01/2015");
    enter(form->box("maint2.employee"), "JDS");
    buttons().clickAdd();  // Save the job
    // The job is saved and reopened before the Materials page is used, so the lines belong to a
    // job already on file.
    buttons().clickEdit();
    form->flframe1->setCurrentIndex(1);
    purchasing::MaterialGrid* g = form->Grid1;
    form->gridpop(1);  // Add Record, saved at once
    ASSERT_EQ(readTable("rsal")->recordCount(), 1u);
    EXPECT_EQ(stored("rsal", 1, "maint_id"), right("41"));
    EXPECT_EQ(stored("rsal", 1, "signnum"), right("1"));
    EXPECT_EQ(stored2("rsal", 1, "roadname"), "MILL CREEK ROAD");
    EXPECT_EQ(readTable("rsal")->get(readTable("rsal")->read(1), 
                                     readTable("rsal")->fieldIndex("rcvdate")).asDate().dtos(),
              "20150601")
        << "a new line has the job's date";
    g->setFocus();
    QModelIndex idx = g->model()->index(0, g->columnOf("tagnum"));
    g->setCurrentIndex(idx);
    g->edit(idx);
    // An open cell editor takes the focus. If none opened, the focus would still be on the grid,
    // which the next check rules out.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != g);
    QTest::keyClicks(editor, "STOP30");
    // Tab leaves the cell, which brings on the item look-up for STOP30.
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    buttons().clickAdd();  // Save: posts
    // 20 on hand less the one on this line.
    EXPECT_EQ(stored("raw", 1, "qtyhand"), "19");
    auto lines = readTable("rsal");
    EXPECT_EQ(lines->get(lines->read(1), lines->fieldIndex("rcvdate")).asDate().dtos(), "20150704")
        << "the item look-up dates the line today";
    EXPECT_EQ(stored2("sign", 1, "size"), "30X30") << "the line's size overwrites the sign's";
    // From 2 to 3 with no sign work chosen: posting the line itself renews the sign.
    EXPECT_EQ(data::trim(stored("sign", 1, "times")), "3");
}

TEST_F(MaintFormTest, JobWithoutAnIdListsNoLines) {
    // A line and a job that both have a blank ID would match each other in a plain comparison; the
    // grid must list nothing all the same.
    addRows("rsal", {{{"TAGNUM", "STOP30"}, {"MAINT_ID", ""}, {"RCVQTY", "1"}}});
    addRows("maint2", {{{"SIGN_ID", right("1")}, {"MAINT_ID", ""}}});
    openForm();
    form->flframe1->setCurrentIndex(1);
    form->Grid1->refreshGrid();
    EXPECT_EQ(form->Grid1->model()->rowCount(), 0);
}

TEST_F(MaintFormTest, BrowseThatSelectsNoJobBeginsANumberedOne) {
    ui::MainWindow window;
    frame::ErrorLog log(root / "errorlog.txt");
    frame::AppContext app{vars, *paths, window, log};
    // The menu targets are shared beyond this test, so the real one is kept to be put back at the
    // end.
    const frame::TargetFn saved = frame::findMenuTarget("brsmaint");
    frame::replaceMenuTargets(
        {{"brsmaint", [this](frame::AppContext&) {
              // Acts as a browse that matched nothing: a filter no record passes, and the cursor
              // at the end of the file.
              job().setFilter({[](const data::Cursor&) { return false; }, ".F."});
              job().goEof();
          }}});
    // Given an application context, unlike in openForm(), so that Browse can run the menu target.
    form = std::make_unique<upkeep::MaintForm>(&app, ctx);
    ASSERT_TRUE(form->open());
    buttons().clickBrowse();
    EXPECT_TRUE(buttons().EditMode());
    EXPECT_FALSE(job().filter()) << "the selection's filter cleared";
    EXPECT_EQ(job().text("maint_id"), right("41"));
    frame::replaceMenuTargets({{"brsmaint", saved}});
    // The form was given the address of app, a local here, so it cannot wait for TearDown, which
    // runs after app, log and window are gone.
    form.reset();
}

}  // namespace
