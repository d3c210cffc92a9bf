// The maintenance and inspection editors the sign form's grids open, and the maintenance
// record pickers: rate and labour in the editors, REVERT, and what the pickers list and
// write.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "sign_fixture.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/scripted_prompter.h"
#include "upkeep/editors.h"
#include "upkeep/pickers.h"

using namespace signtest;

namespace {

// Drives the maintenance and inspection editors and the job pickers on a small set of rows,
// through real focus changes and key presses. The sign form opens first; an editor or picker then
// gets that form's context, so what is typed or picked is read back through the form's own
// cursors. The editors leave their changes pending on the cursor and report through the keepedit
// variable: SAVE sets it, REVERT clears it and discards the changes.
class UpkeepEditors : public SignTest {
  protected:
    void SetUp() override {
        SignTest::SetUp();
        // The two rates are what the tests tell apart: 20 for JDS, who stands on the job and the
        // inspection, and 22.4 for MKR, who is picked or typed in later.
        addRows("dwsfmast", {{{"INITIAL01", "JDS"}, {"RATE01", "20"}},
                             {{"INITIAL01", "MKR"}, {"RATE01", "22.4"}}});
        // Sign 1 has jobs 5 and 4, entered with the later date first, and sign 2 has job 6 with
        // the earliest date. A list limited to one sign, or one in another order, therefore gives
        // a different result.
        addRows("maint2",
                {{{"SIGN_ID", right("1")},
                  {"MAINT_ID", right("5")},
                  {"DATE", "20140620"},
                  {"EMPLOYEE", "JDS"}},
                 {{"SIGN_ID", right("1")},
                  {"MAINT_ID", right("4")},
                  {"DATE", "20140610"},
                  {"REP_WORK1", "STRAIGHTEN"}},
                 {{"SIGN_ID", right("2")}, {"MAINT_ID", right("6")}, {"DATE", "20140601"}}});
        addRows("insp2", {{{"SIGN_ID", right("1")},
                           {"DATE", "20140601"},
                           {"INSPECTOR", "JDS"},
                           {"HOURS", "1"},
                           {"LABOR", "42.5"}}});
    }
    // Focus in, type over, focus out: as a user leaves a box.
    void enter(tb::ui::TextBox* b, const QString& text) {
        // A failed ASSERT leaves only this helper, not the test that called it; here it keeps a
        // null box from being used.
        ASSERT_NE(b, nullptr);
        b->setFocus();
        QApplication::processEvents();
        // With the old content selected, the typed text replaces it instead of being added to it.
        b->selectAll();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Tab);
        QApplication::processEvents();
    }
};

TEST_F(UpkeepEditors, JobEditorPricesTheLabourOnlyWhileItIsZero) {
    openForm();
    tb::data::Cursor& job = own().cursor("maint2");
    ASSERT_EQ(job.text("maint_id"), right("5"));
    tb::upkeep::Maint2a d(form->context());
    d.show();
    // Focus events reach a box only in an active window, and the pricing depends on boxes being
    // entered and left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.refreshForm();
    EXPECT_EQ(d.windowTitle(), "MAINT2A");
    EXPECT_TRUE(d.box("maint2.sign_id")->isReadOnly());
    // The employee unchanged: the employee it stands on gives the rate; 2 hours → 40.00.
    d.box("maint2.employee")->setFocus();
    // Lets the employee box take the focus before the hours box does, so that it is really left,
    // with its initials untouched.
    QApplication::processEvents();
    enter(d.box("maint2.hours"), "2");
    EXPECT_EQ(job.number("rate"), tb::data::Decimal(20, 0));
    EXPECT_EQ(job.number("labor"), tb::data::Decimal(40, 0));
    // A labour entered stays when the hours change.
    enter(d.box("maint2.hours"), "3");
    // 3 hours at 20 would be 60; the 40 stays because the labour is no longer zero.
    EXPECT_EQ(job.number("labor"), tb::data::Decimal(40, 0));
    // Other initials typed by hand: rate 0.
    enter(d.box("maint2.employee"), "MKR");
    // MKR has a rate of 22.4 on file, so the zero shows that typed initials are not looked up.
    EXPECT_EQ(job.number("rate"), tb::data::Decimal{});

    d.button("cmdrevert")->click();
    EXPECT_FALSE(vars.logical("keepedit"));
    EXPECT_FALSE(job.hasChanges());
    // The job was set up without labour, so going back to the stored row gives zero again.
    EXPECT_EQ(job.number("labor"), tb::data::Decimal{});
}

TEST_F(UpkeepEditors, InspectionEditorKeepsALabourAlreadyEntered) {
    openForm();
    tb::data::Cursor& insp = own().cursor("insp2");
    tb::upkeep::Insp2a d(form->context());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.refreshForm();
    EXPECT_EQ(d.windowTitle(), "INSP2A");
    enter(d.box("insp2.hours"), "3");
    // Decimal takes the digits and the number of decimals: 4250 with 2 is the 42.5 from the setup,
    // unchanged by the new hours.
    EXPECT_EQ(insp.number("labor"), tb::data::Decimal(4250, 2));
    d.button("cmdsave")->click();
    EXPECT_TRUE(vars.logical("keepedit"));
    EXPECT_TRUE(insp.hasChanges()) << "the caller saves";
}

// The second inspector's rate from the picker, not from typed initials; F5 in the read-only
// sign ID opens nothing; REVERT discards the row's changes.
TEST_F(UpkeepEditors, InspectionEditorSecondInspectorNoSignPopupAndRevert) {
    openForm();
    tb::data::Cursor& insp = own().cursor("insp2");
    const std::string id = insp.text("sign_id");
    tb::ui::ScriptedPrompter prompter;
    QStringList opened;
    // Takes the place of the picker's window: it notes the name asked for, and for getemp picks
    // MKR without a user.
    tb::ui::pickers().setRunner([&](const QString& name, const tb::ui::PickerDescriptor& d,
                                    const QString& popfield, const tb::ui::DataContext& c) {
        opened << name;
        if (name != "getemp") return false;
        tb::data::Cursor& cur =
            c.session->open(tb::ui::fromQ(d.alias), c.paths->tablePath(tb::ui::fromQ(d.table)));
        cur.setOrder("initial");
        // The seek goes by the order set just before it, so the initials order has to be chosen
        // first.
        cur.seek(tb::data::Value::text("MKR"));
        tb::ui::storePick(d, cur, popfield, c);
        // Not every descriptor needs a follow-up step, hence the test. It runs before the close,
        // while the cursor still stands on the picked row.
        if (d.afterPick) d.afterPick(cur, popfield);
        c.session->close(cur.alias());
        return true;
    });
    tb::upkeep::Insp2a d(fctx());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.refreshForm();
    tb::ui::TextBox* signId = d.box("insp2.sign_id");
    EXPECT_TRUE(signId->isReadOnly());
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6}) {
        signId->setFocus();
        QApplication::processEvents();
        // Cleared for each key, so that the message from F5 cannot satisfy the check for F6.
        prompter.shown.clear();
        QTest::keyClick(signId, k);
        EXPECT_TRUE(prompter.showed(tb::ui::kNoPopup));
    }
    // The runner notes a name before it decides anything, so an empty list means no picker was
    // even asked for.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
    EXPECT_EQ(insp.text("sign_id"), id);

    tb::ui::TextBox* second = d.box("insp2.insp2");
    second->setFocus();
    QApplication::processEvents();
    QTest::keyClick(second, Qt::Key_F5);
    EXPECT_EQ(opened, QStringList{"getemp"});
    // Sent to whichever box has the focus after the pick, which need not be the one where F5 was
    // pressed.
    QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(tb::data::trim(insp.text("insp2")), "MKR");
    EXPECT_EQ(insp.number("rate2"), tb::data::Decimal(224, 1));
    enter(second, "XYZ");
    EXPECT_EQ(insp.number("rate2"), tb::data::Decimal{}) << "typed initials";

    d.box("insp2.reflect2")->setFocus();
    enter(d.box("insp2.reflect2"), "99");
    d.button("cmdrevert")->click();
    EXPECT_FALSE(vars.logical("keepedit"));
    EXPECT_FALSE(insp.hasChanges());
    EXPECT_EQ(tb::data::trim(insp.text("insp2")), "");
    EXPECT_EQ(insp.number("reflect2"), tb::data::Decimal{});
    // The runner holds references to this test's locals, so it has to be dropped before they go
    // out of scope.
    tb::ui::pickers().setRunner({});
}

TEST_F(UpkeepEditors, MaintenancePickersListAndWrite) {
    addRows("rsal", {{{"SIGNNUM", right("1")}}});
    openForm();
    QStringList listed;
    bool last = false;
    tb::ui::pickers().setRunner([&](const QString&, const tb::ui::PickerDescriptor& d,
                                    const QString& popfield, const tb::ui::DataContext& c) {
        tb::data::Cursor& cur =
            c.session->open(tb::ui::fromQ(d.alias), c.paths->tablePath(tb::ui::fromQ(d.table)));
        cur.setOrder(tb::ui::fromQ(d.tag));
        // The filter goes on before the first goTop, so that both the listing and the pick see the
        // filtered rows.
        if (d.filter) cur.setFilter({d.filter, "picker"});
        listed.clear();
        for (bool at = cur.goTop(); at; at = cur.skip(1))
            listed << QString::fromStdString(tb::data::trim(cur.text("maint_id")));
        // The listing loop leaves the cursor past the last row; it must be put back on a row
        // before the pick is stored.
        last ? cur.goBottom() : cur.goTop();
        tb::ui::storePick(d, cur, popfield, c);
        c.session->close(cur.alias());
        return true;
    });
    tb::data::Cursor& line = own().cursor("rsal");
    // The picks are written into the current material line, so there has to be one.
    ASSERT_FALSE(line.eof());
    tb::ui::openPicker("getmaint", "rsal.maint_id", fctx());
    EXPECT_EQ(listed, (QStringList{"4", "5"})) << "the sign's jobs, earliest first";
    EXPECT_EQ(line.text("maint_id"), right("4"));

    last = true;
    tb::ui::openPicker("getmaint2", "rsal.maint_id", fctx());
    // Sign 2's job 6 is listed too: this picker is not limited to the line's sign, which is why
    // the pick must also bring its sign ID.
    EXPECT_EQ(listed, (QStringList{"5", "4", "6"}));
    EXPECT_EQ(line.text("maint_id"), right("6"));
    EXPECT_EQ(line.text("signnum"), right("2")) << "the job's sign ID with it";
    tb::ui::pickers().setRunner({});
}

}  // namespace
