// File > Exit with forms open, one of them with an edit pending: the question comes before
// any form closes; Cancel leaves every form open with its edit, No reverts and ends the run.
#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

TEST_F(Journey, FileExitAsksAboutPendingEditsBeforeClosingAnyForm) {
    const std::vector<QStringList> bars = {
        {"Data Entry", "Sign Master File Form"},
        {"Data Entry", "Sign Maintenance File Form"},
        {"Data Entry", "Consumable Inventory", "Inventory Master File Form"},
    };
    for (const QStringList& b : bars) ASSERT_EQ(run(b).forms.size(), 1) << b.join(" > ").toStdString();
    ASSERT_EQ(window().mdi()->subWindowList().size(), 3);
    // The form in the middle: an edit typed and not saved.
    QMdiSubWindow* pendingSub = window().mdi()->subWindowList()[1];
    window().mdi()->setActiveSubWindow(pendingSub);
    auto* pending = qobject_cast<tb::ui::FlForm*>(pendingSub->widget());
    ASSERT_NE(pending, nullptr);
    pending->txtbtns1->clickEdit();
    ASSERT_TRUE(pending->txtbtns1->EditMode());
    const auto before = rows("maint2");
    type(pending->box("maint2.rectype"), "PENDING");
    // The clerk's view in front: the question is asked on the pending form.
    window().mdi()->setActiveSubWindow(window().mdi()->subWindowList()[2]);

    prompter.then(tb::ui::Answer::Cancel);
    const Outcome cancelled = run({"File", "Exit"});
    EXPECT_FALSE(cancelled.endedRun);
    EXPECT_EQ(cancelled.messages(), QStringList{tb::ui::kSaveOnClose}) << cancelled.describe();
    EXPECT_EQ(window().mdi()->subWindowList().size(), 3) << "a form closed";
    EXPECT_EQ(window().mdi()->activeSubWindow(), pendingSub);
    EXPECT_TRUE(pending->txtbtns1->EditMode());
    EXPECT_EQ(pending->box("maint2.rectype")->text().trimmed().toStdString(), "PENDING");

    prompter.then(tb::ui::Answer::No);
    const Outcome reverted = run({"File", "Exit"}, true);
    EXPECT_TRUE(reverted.endedRun) << reverted.describe();
    EXPECT_EQ(reverted.messages(), QStringList{tb::ui::kSaveOnClose});
    EXPECT_TRUE(window().mdi()->subWindowList().isEmpty());
    EXPECT_EQ(rows("maint2"), before) << "the edit was reverted";
}

}  // namespace
}  // namespace e2e
