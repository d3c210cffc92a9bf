// The inspection form: the sign ID look-up, the roll-up into the sign in hand on Save,
// both inspectors' rates and labour, the pop-up keys, and Browse on a record or on none.
#include "upkeep/insp_form.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "upkeep/brsjobs.h"

using namespace tb;

namespace {

using tbtest::right;

// Drives a live inspection form on tables set up afresh for each test, by keys, button clicks and
// direct writes to its cursor. The form keeps its own session, so insp() shows values not yet
// saved, while stored() and readTable() show what reached the tables. open() has to come before
// any use of form, btns() or insp(); until then own() gives the fixture's session. The later
// fixtures build on the same rows, one running the roll-up once per case and the other driving
// Browse through a hook.
class InspFormTest : public tbtest::InstallFixture {
  protected:
    InspFormTest() : InstallFixture("tb_inspform_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign", "insp2", "dwsfmast"});
        // The cases name signs by record number, so the order counts. Record 1 has the
        // inspections, record 3 repeats its number under a blank ID as a history copy does, and
        // record 4 has neither legend, description nor comments.
        addRows("sign", {{{"sign_id", right("1")},
                          {"sign_no", "A1"},
                          {"legend", "R1-1"},
                          {"desc", "STOP"},
                          {"comments", "by the mill"},
                          {"rdate", "20150601"},
                          {"cond", "Good"},
                          {"cond_pole", "Good"},
                          {"visi", "Good"},
                          {"reflect", "Good"},
                          {"reflect2", "200"}},
                         {{"sign_id", right("2")}, {"sign_no", "B2"}, {"cond", "Fair"}},
                         {{"sign_id", ""}, {"sign_no", "A1"}, {"cond", "Good"}},
                         {{"sign_id", right("123")}, {"sign_no", "C3"}}});
        // The second rate has four decimals so that the rounding of labour to cents shows.
        addRows("dwsfmast", {{{"initial01", "JDS"}, {"rate01", "20"}},
                             {{"initial01", "MKR"}, {"rate01", "12.3456"}}});
        // The two dates lie on either side of sign 1's 20150601: the first inspection is too old
        // to change the sign, the second is newer and rates it Poor. The first alone names both
        // inspectors.
        addRows("insp2", {{{"sign_id", right("1")},
                           {"date", "20150101"},
                           {"inspector", "JDS"},
                           {"insp2", "MKR"}},
                          {{"sign_id", right("1")},
                           {"date", "20160101"},
                           {"inspector", "MKR"},
                           {"cond_1", "Poor"},
                           {"reflect2", "55"}}});
    }
    void TearDown() override {
        // The form was built on the fixture's ctx, so it goes before the base class takes its own
        // things down.
        form.reset();
        InstallFixture::TearDown();
    }
    // Returns void because the ASSERT macros need it; a caller gets the form through the member.
    void open() {
        form.reset(new upkeep::InspForm(ctx));
        ASSERT_TRUE(form->open());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Focus in, type over what the box holds, leave with Tab.
    void enter(const char* field, const QString& text) {
        ui::TextBox* b = form->box(QStringLiteral("insp2.") + field);
        ASSERT_NE(b, nullptr) << field;
        b->setFocus();
        // Lets the focus-in handling run first, so that the selection made next still stands when
        // the typing starts.
        QApplication::processEvents();
        b->selectAll();
        // keyClicks with an empty string sends no key at all, so the selected text is emptied with
        // Delete.
        if (text.isEmpty())
            QTest::keyClick(b, Qt::Key_Delete);
        else
            QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Focus in and out without typing.
    void pass(const char* field) {
        // Leaving a box has effects even when nothing was typed: this is how a test gets the rates
        // for initials already on the record.
        ui::TextBox* b = form->box(QStringLiteral("insp2.") + field);
        b->setFocus();
        QApplication::processEvents();
        QTest::keyClick(b, Qt::Key_Tab);
        QApplication::processEvents();
    }
    data::Cursor& insp() { return own().cursor("insp2"); }
    // A stored date as YYYYMMDD, "" for the empty date.
    std::string dateOf(const char* table, uint32_t r, const char* field) {
        auto t = readTable(table);
        const data::Date d = t->get(t->read(r), t->fieldIndex(field)).asDate();
        // An empty date has no year, month or day to take apart, so it is answered before toYmd.
        if (d.empty()) return "";
        int y, m, day;
        d.toYmd(y, m, day);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, day);
        return buf;
    }
    ui::TxtBtns& btns() { return *form->txtbtns1; }
    std::unique_ptr<upkeep::InspForm> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

// ---- the roll-up on Save, as the sign is stored afterwards

struct RollUpCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* typedId;  // typed into the sign ID
    const char* date;     // of the inspection, "" for none
    const char* rating;   // Sign Condition
    uint32_t sign;        // the record to look at
    const char* cond;     // its condition afterwards
    const char* rdate;    // its inspection date afterwards
};

class InspRollUp : public InspFormTest, public ::testing::WithParamInterface<RollUpCase> {};

// The ID is typed, because leaving its box looks up the sign that Save rolls into; the other
// values go straight into the cursor. With SameDay, 20150601 meets the sign's own 20150601 and
// Poor replaces Good.
TEST_P(InspRollUp, SaveRollsTheNewestInspectionIntoItsSign) {
    const RollUpCase& c = GetParam();
    open();
    btns().cmdAdd->click();
    ASSERT_TRUE(btns().AddMode());
    enter("sign_id", QString::fromLatin1(c.typedId));
    // Converts by the field's own description, so the text "" becomes an empty date and not a
    // string in a date field.
    insp().replace("date", frame::fieldValue(insp().fields()[size_t(insp().fieldIndex("date"))],
                                             c.date));
    insp().replace("cond_1", data::Value::text(c.rating));
    insp().replace("reflect2", data::Value::number(data::Decimal{75, 0}));
    btns().cmdAdd->click();  // Save
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(data::trimRight(stored("sign", c.sign, "cond")), c.cond);
    EXPECT_EQ(dateOf("sign", c.sign, "rdate"), c.rdate);
    // Nothing but the one sign's summary changes.
    for (uint32_t r = 1; r <= 4; ++r) {
        // No seeded sign has a reflect2 of 75, so finding it here would mean the roll-up wrote to
        // the wrong record.
        if (r != c.sign) {
            EXPECT_NE(stored("sign", r, "reflect2"), "75") << r;
        }
    }
    EXPECT_EQ(readTable("insp2")->recordCount(), 3u) << "stored all the same";
}

// The date is compared with the sign's own, not with other inspections: SameDay rolls up although
// sign 1 has one of 2016 on file. A blank ID must not match record 3, whose ID is blank too, and a
// blank rating still overwrites Good.
INSTANTIATE_TEST_SUITE_P(
    Cases, InspRollUp,
    ::testing::Values(RollUpCase{"SameDay", "1", "20150601", "Poor", 1, "Poor", "20150601"},
                      RollUpCase{"DayEarlier", "1", "20150531", "Poor", 1, "Good", "20150601"},
                      RollUpCase{"SignWithoutDateTakesUndated", "2", "", "Poor", 2, "Poor", ""},
                      RollUpCase{"BlankIdOnAHistoryCopy", "", "20200101", "Poor", 3, "Good", ""},
                      RollUpCase{"UnknownSign", "77", "20200101", "Poor", 1, "Good", "20150601"},
                      RollUpCase{"BlankRatingBlanksTheSign", "1", "20150602", " ", 1, "",
                                 "20150602"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InspFormTest, SignIdIsRightJustifiedAndLookedUp) {
    open();
    btns().cmdAdd->click();
    EXPECT_EQ(QApplication::focusWidget(), form->box("insp2.sign_id")) << "Add starts there";
    enter("sign_id", "123");
    EXPECT_EQ(insp().text("sign_id"), right("123"));
    ASSERT_FALSE(prompter.shown.empty());
    const QString noComments(49, u' ');  // the comments as stored, in their width
    // The message joins number, legend, description and comments with dashes; sign 123 has only a
    // number, which leaves three dashes in a row.
    EXPECT_EQ(prompter.shown.back().text, "SIGN C3---" + noComments);
    EXPECT_EQ(prompter.shown.back().wait, ui::WaitKind::NoWait);
    enter("sign_id", "1");
    // "by the mill" takes 11 of the 49 places, so 38 blanks follow it.
    EXPECT_EQ(prompter.shown.back().text, "SIGN A1-R1-1-STOP-by the mill" + noComments.mid(11));
    enter("sign_id", "9");
    EXPECT_EQ(prompter.shown.back().text, upkeep::kSignNotFound);
    EXPECT_EQ(prompter.shown.back().wait, ui::WaitKind::Key);
    EXPECT_TRUE(own().cursor("sign").eof()) << "no sign in hand";
    // The look-up works on the sign table but must leave the inspection table selected.
    EXPECT_EQ(own().selectedAlias(), "insp2");
}

TEST_F(InspFormTest, EachInspectorTakesItsOwnRateAndLabour) {
    open();
    btns().cmdEdit->click();  // the first inspection: JDS and MKR
    ASSERT_EQ(insp().recno(), 1);
    pass("inspector");
    pass("insp2");
    EXPECT_EQ(insp().number("rate"), data::Decimal(20, 0));
    EXPECT_EQ(insp().number("rate2"), data::Decimal(123456, 4));
    enter("hours", "1.5");
    enter("hours2", "1.5");
    // 1.5 hours at 20 is 30.00; at 12.3456 it is 18.5184, stored as 18.52.
    EXPECT_EQ(insp().number("labor"), data::Decimal(3000, 2));
    EXPECT_EQ(insp().number("labor2"), data::Decimal(1852, 2));
    // A labour already there stays; initials typed over others price at 0, the other
    // inspector keeps its rate.
    enter("hours2", "3");
    // Three hours would come to 37.04, but a labour that is not zero is kept.
    EXPECT_EQ(insp().number("labor2"), data::Decimal(1852, 2));
    enter("inspector", "MKR");
    EXPECT_EQ(insp().number("rate"), data::Decimal{});
    EXPECT_EQ(insp().number("rate2"), data::Decimal(123456, 4));
    // Zero clears the way for pricing again: 3 times 12.3456 is 37.0368, so 37.04.
    enter("labor2", "0");
    enter("hours2", "3");
    EXPECT_EQ(insp().number("labor2"), data::Decimal(3704, 2));
}

TEST_F(InspFormTest, PopupKeysOnlyWhileEditing) {
    open();
    ui::TextBox* type = form->box("insp2.rectype");
    type->setFocus();
    QApplication::processEvents();
    QTest::keyClick(type, Qt::Key_F5);
    // The same key gives a message once Edit is on, so silence here shows that it is ignored
    // outside editing.
    EXPECT_TRUE(prompter.shown.empty());
    btns().cmdEdit->click();
    type->setFocus();
    QApplication::processEvents();
    QTest::keyClick(type, Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(QStringLiteral("Popup selection is not available for this field")));
}

// Browse with the screen's filter made by act and the window left by leave.
class InspBrowse : public InspFormTest {
  protected:
    void browseWith(std::function<void(ui::BrowseSelectionForm&)> act,
                    std::function<void(const ui::BrowseView&)> leave) {
        // Runs the real browse behind the form's hook, with only its window replaced by leave, so
        // what follows a browse is the form's own handling.
        form->browseScreen = [&] {
            upkeep::brsinsp(form->context(), form.get(), [&](ui::BrowseSelectionForm& s) {
                s.openWindow = leave;
                // Waits for the event loop, as the screen is still being set up at this point. act
                // is captured by copy because this callback has returned by then, and &s as
                // context drops the call if the screen is gone.
                QTimer::singleShot(0, &s, [&s, act] { act(s); });
            });
        };
        btns().cmdBrowse->click();
    }
};

TEST_F(InspBrowse, OnARecordItIsSavedAndRolledUp) {
    open();
    browseWith([](ui::BrowseSelectionForm& s) { s.newFilter(); },
               [](const ui::BrowseView& v) { ASSERT_TRUE(v.rows->go(2)); });
    EXPECT_EQ(insp().recno(), 2);
    EXPECT_FALSE(btns().EditMode());
    EXPECT_FALSE(btns().AddMode());
    // Record 2 is dated 20160101, later than the sign's 20150601, so its Poor replaces Good
    // without Save being clicked.
    EXPECT_EQ(data::trimRight(stored("sign", 1, "cond")), "Poor") << "saved as by Save";
    EXPECT_EQ(dateOf("sign", 1, "rdate"), "20160101");
    EXPECT_TRUE(insp().filter()) << "the browse's filter stays until an Add";
}

TEST_F(InspBrowse, OnNothingTheFilterGoesAndAnAddBegins) {
    open();
    browseWith(
        [this](ui::BrowseSelectionForm& s) {
            vars.setText("inspectb9", "QQQ");
            s.newFilter();
        },
        [](const ui::BrowseView& v) { EXPECT_TRUE(v.rows->eof()); });
    EXPECT_FALSE(insp().filter());
    EXPECT_TRUE(btns().AddMode());
    // Two seeded inspections and the blank one just added.
    EXPECT_EQ(insp().recordCount(), 3u);
    EXPECT_TRUE(data::trim(insp().text("sign_id")).empty()) << "a blank inspection";
    // With no record chosen nothing is rolled up, unlike the test above.
    EXPECT_EQ(stored("sign", 1, "cond").substr(0, 4), "Good");
}

}  // namespace
