// The pickers of current signs and the sign-file utilities, from a started program on the
// demo: F5 on a job's sign ID, "Add NEW Sign" reverted, and each utility of the
// Maintenance menu run on the demo's signs.
#include <QPushButton>

#include "data/session.h"
#include "journey.h"
#include "signs/signa.h"
#include "signs/utilities.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"
#include "ui/rptform.h"
#include "xbase/compound_index.h"

namespace e2e {
namespace {

using tb::ui::Answer;

// Runs one long journey in a started program: two visits to the sign picker, then six sign
// utilities, all on the same data folder, so each step works on what the one before it left. The
// history row is added first because both the picker's filter and the last deletion are checked
// against it. A modal dialog is met by a handler given to whenModal before the call that opens it,
// and a prompt by an answer queued in prompter. Results are read back with rows(), and the
// messages of a menu run through its Outcome.
class SignPickersJourney : public Journey {
  public:
    // Appends a row with sign number HIST-1, activity Y and legend R1-1; its sign_id stays blank.
    // The table is opened exclusively, so this has to run before anything else holds sign.dbf, and
    // it is closed before returning.
    void addHistoryCopy() {
        auto t = tb::xbase::openTable(dataFolder() / "sign.dbf", OpenMode::Exclusive).table;
        tb::xbase::Record rec = t->blankRecord();
        t->set(rec, t->fieldIndex("sign_no"), tb::xbase::Value::text("HIST-1"));
        t->set(rec, t->fieldIndex("activity"), tb::xbase::Value::text("Y"));
        t->set(rec, t->fieldIndex("legend"), tb::xbase::Value::text("R1-1"));
        t->append(rec);
        t->close();
    }
    // The first column of every row the picker lists.
    static QStringList listed(tb::ui::Picker* p) {
        QStringList out;
        // A Qt model may hand over its rows in portions, and rowCount() tells only those fetched
        // so far, so the rest is fetched before the count is used.
        QAbstractItemModel* m = p->list()->model();
        while (m->canFetchMore({})) m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString().trimmed();
        return out;
    }
};

TEST_F(SignPickersJourney, JobSignIdPickedAddedAndUtilitiesRun) {
    addHistoryCopy();
    const auto signs = rows("sign");
    QStringList current;
    for (const auto& s : signs)
        if (!s.at("sign_id").empty() && s.at("activity") != "Y")
            current << QString::fromStdString(s.at("sign_id")).trimmed();
    ASSERT_GE(current.size(), 2);

    // A job current as the maintenance form holds it; F5 on its sign ID.
    tb::data::Session& common = tb::data::Session::common();
    tb::data::Cursor& jobs = common.open("maint2", dataFolder() / "maint2.dbf");
    ASSERT_TRUE(jobs.goTop());
    common.select("maint2");
    QStringList seen;
    const QString chosen = current.last();
    // Runs while the dispatcher call below waits on the picker. listed() has fetched every row by
    // the time the loop looks for the chosen one; if it is absent, reject() closes the picker so
    // that the call can still return.
    whenModal([&seen, chosen](QWidget* m) {
        auto* p = qobject_cast<tb::ui::Picker*>(m);
        ASSERT_NE(p, nullptr) << m->windowTitle().toStdString();
        seen = listed(p);
        QAbstractItemModel* model = p->list()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString().trimmed() == chosen) {
                p->list()->setCurrentIndex(model->index(r, 0));
                QTest::keyClick(p->list(), Qt::Key_Return);
                return;
            }
        p->reject();
    });
    tb::ui::dispatchers().run("nqxbpop", "maint2.sign_id", tb::ui::programContext());
    settle();
    // Both lists are sorted because only what is listed matters here, not the order. The chosen ID
    // was copied out before, so the sort does not change it.
    std::sort(seen.begin(), seen.end());
    std::sort(current.begin(), current.end());
    EXPECT_EQ(seen, current);  // the history copy is not listed
    EXPECT_EQ(tb::data::trim(jobs.text("sign_id")), chosen.toStdString());
    EXPECT_EQ(common.selectedAlias(), "maint2");

    // Add NEW Sign, reverted in the quick sign form: no sign is left and the job keeps its.
    const std::string before = jobs.text("sign_id");
    const size_t count = rows("sign").size();
    whenModal([this](QWidget* m) {
        auto* p = qobject_cast<tb::ui::Picker*>(m);
        ASSERT_NE(p, nullptr);
        QPushButton* add = nullptr;
        for (QPushButton* b : p->findChildren<QPushButton*>())
            if (b->text() == "Add NEW Sign") add = b;
        ASSERT_NE(add, nullptr);
        // The handler for the quick form is set inside the one for the picker, ahead of the click
        // that opens that form.
        whenModal([](QWidget* q) {
            auto* quick = qobject_cast<tb::signs::Signa*>(q);
            ASSERT_NE(quick, nullptr) << q->windowTitle().toStdString();
            EXPECT_FALSE(quick->box("sign2.sign_id")->text().trimmed().isEmpty());
            quick->findChild<QPushButton*>("cmdrevert")->click();
        });
        add->click();
    });
    tb::ui::dispatchers().run("nqxbpop", "maint2.sign_id", tb::ui::programContext());
    settle();
    EXPECT_EQ(jobs.text("sign_id"), before);
    EXPECT_EQ(rows("sign").size(), count);
    common.close("maint2");

    // The utilities of the Maintenance menu on the demo.
    prompter.then(Answer::Yes);
    Outcome o = run({"Maintenance", "Right Justify Sign Number"});
    EXPECT_TRUE(o.messages().last().endsWith(tb::signs::kReindexPlease)) << o.describe();
    for (const auto& s : rows("sign"))
        if (!s.at("sign_no").empty()) {
            // A right-justified number fills the width of 20: HIST-1 has 6 characters and gets 14
            // spaces in front.
            EXPECT_EQ(s.at("sign_no").size(), 20u);
        }
    prompter.then(Answer::Yes);
    run({"Maintenance", "Left Justify Sign Number"});
    for (const auto& s : rows("sign")) EXPECT_NE(s.at("sign_no").front(), ' ');

    prompter.then(int(Qt::Key_Y));
    o = run({"Maintenance", "Remove Duplicate Records from Sign Master File"});
    // The history row shares its code with another sign and still does not count as a duplicate.
    EXPECT_TRUE(o.messages().last().startsWith("0 duplicate sign records deleted")) << o.describe();

    prompter.then(int(Qt::Key_Y));
    o = run({"Maintenance", "Update Sign Fields in Sign Master File and KVT Master File"});
    EXPECT_TRUE(
        o.messages().last().endsWith("THE SIGN MASTER FILE AND INVENTORY FILE HAVE BEEN UPDATED"))
        << o.describe();

    whenModal([](QWidget* m) {
        auto* f = qobject_cast<tb::signs::Asssigno*>(m);
        ASSERT_NE(f, nullptr) << m->windowTitle().toStdString();
        f->button("cmdassign")->click();
    });
    o = run({"Maintenance", "Assign Sign Numbers"});
    EXPECT_TRUE(o.messages().last().startsWith("Sign records have been updated")) << o.describe();
    for (const auto& s : rows("sign")) EXPECT_FALSE(s.at("sign_no").empty());

    // Delete the signs of one code (the history copy among them).
    int ofCode = 0;
    for (const auto& s : rows("sign")) ofCode += s.at("legend") == "R1-1";
    // One is the history row, so at least one more sign of the code must exist for the deletion to
    // cover both kinds.
    ASSERT_GE(ofCode, 2);
    const size_t all = rows("sign").size();
    prompter.then(Answer::Yes);
    whenModal([this](QWidget* m) {
        auto* f = qobject_cast<tb::signs::Delsigns*>(m);
        ASSERT_NE(f, nullptr) << m->windowTitle().toStdString();
        auto* box = f->findChild<tb::ui::TextBox*>("bmutcd");
        QApplication::setActiveWindow(f);
        box->setFocus(Qt::MouseFocusReason);
        // Typed in lower case; the message below is expected to name the code as R1-1.
        QTest::keyClicks(box, "r1-1");
        f->button("cmdcont")->click();
        f->reject();
    });
    o = run({"Maintenance", "Delete Sign Master File Records"});
    EXPECT_TRUE(o.messages().last().contains(" Sign records with MUTCD Code R1-1 "))
        << o.describe();
    EXPECT_EQ(rows("sign").size(), all - size_t(ofCode));
    expectIndexesSound(dataFolder() / "sign.dbf");
    EXPECT_TRUE(o.errors.isEmpty());
}

}  // namespace
}  // namespace e2e
