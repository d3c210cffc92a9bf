// Inspections through the menus of a started program on the demo: a sign inspected on the
// inspection form, its inspector picked and priced, its rating rolled up into the sign on
// Save; then a drive-by over one road stamping that road's signs and writing the inspection
// on the drive-by log record.
#include <QComboBox>

#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "upkeep/brsjobs.h"
#include "upkeep/driveby.h"
#include "upkeep/insp_form.h"

namespace e2e {
namespace {

class InspJourney : public Journey {
  protected:
    // Chooses a list's entry as the user does, then leaves the list.
    void choose(QComboBox* list, const QString& entry) {
        focus(list);
        const int i = list->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
        QTest::keyClick(list, Qt::Key_Tab);
        settle();
    }
    std::map<std::string, std::string> sign(const char* id) {
        for (const auto& r : rows("sign"))
            if (tb::data::trim(r.at("sign_id")) == id) return r;
        return {};
    }
};

TEST_F(InspJourney, InspectASignThenDriveByItsRoad) {
    ASSERT_EQ(run({"Data Entry", "Sign Inspection File Form"}).forms, QStringList{"INSP2"});
    auto* form = activeForm<tb::upkeep::InspForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    prompter.clear();
    type(form->box("insp2.sign_id"), "2");
    press(form->box("insp2.sign_id"), Qt::Key_Tab);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.shown.back().text.startsWith("SIGN 2-R2-1-SPEED LIMIT-"));
    type(form->box("insp2.date"), "07/01/2030");
    pickNext("JDS");
    press(form->box("insp2.inspector"), Qt::Key_F5);
    EXPECT_EQ(form->box("insp2.inspector")->text().trimmed(), "JDS");
    type(form->box("insp2.hours"), "2");
    press(form->box("insp2.hours"), Qt::Key_Tab);
    choose(form->list("insp2.cond_1"), "Poor");
    choose(form->list("insp2.cond_3"), "Fair");
    click(form->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(form->txtbtns1->EditMode());
    const auto inspected = sign("2");
    ASSERT_FALSE(inspected.empty());
    EXPECT_EQ(inspected.at("cond"), "Poor");
    EXPECT_EQ(inspected.at("visi"), "Fair");
    EXPECT_EQ(sign("1").at("cond"), "Good");  // as its last inspection left it
    const auto insps = rows("insp2");
    ASSERT_FALSE(insps.empty());
    EXPECT_EQ(insps.back().at("inspector"), "JDS");
    EXPECT_GT(std::stoll(insps.back().at("labor")), 0) << "priced from the picked inspector";
    expectIndexesSound(dataFolder() / "insp2.dbf");
    closeForms();

    // A drive-by over Mill Creek Road: its two signs and the log record, not Birch Hollow.
    whenModal([this](QWidget* m) {
        auto* d = qobject_cast<tb::upkeep::Driveby*>(m);
        ASSERT_NE(d, nullptr) << m->windowTitle().toStdString();
        for (const char* name : {"roadnameb2", "roadnamee2"}) {
            auto* b = d->findChild<tb::ui::TextBox*>(name);
            b->setFocus();
            b->selectAll();
            QTest::keyClicks(b, "mill creek road");
            QTest::keyClick(b, Qt::Key_Tab);
        }
        auto* inspector = d->findChild<tb::ui::TextBox*>("inspectorb2");
        inspector->setFocus();
        QTest::keyClicks(inspector, "MKR");
        QTest::keyClick(inspector, Qt::Key_Tab);
        auto* cond = d->findChild<QComboBox*>("condb2");
        cond->setFocus();
        cond->setCurrentIndex(cond->findText("Unknown"));
        emit cond->activated(cond->currentIndex());
        d->button("cmdcont")->click();
        d->button("cmdexit")->click();
    });
    const Outcome o = run({"Data Entry", "Drive By Inspection Form"});
    EXPECT_EQ(o.dialogs, QStringList{"Drive By Inspection Entry"});
    EXPECT_TRUE(o.messages().contains(tb::upkeep::kDriveByMade)) << o.describe();
    EXPECT_EQ(sign("1").at("cond"), "Unknown");
    EXPECT_EQ(sign("2").at("cond"), "Unknown");
    EXPECT_EQ(sign("3").at("cond"), "GOOD");
    int logs = 0;
    for (const auto& r : rows("sign")) logs += r.at("sign_id") == tb::upkeep::kDriveBySignId;
    EXPECT_EQ(logs, 1);
    const auto after = rows("insp2");
    ASSERT_EQ(after.size(), insps.size() + 1);
    EXPECT_EQ(after.back().at("sign_id"), tb::upkeep::kDriveBySignId);
    EXPECT_EQ(after.back().at("rectype"), "DRIVEBY");
    EXPECT_EQ(after.back().at("inspector"), "MKR");
    expectIndexesSound(dataFolder() / "sign.dbf");
}

}  // namespace
}  // namespace e2e
