// The road-maintenance lists from a started program on the demo: the crew form's F5 runs
// the whole road-maintenance dispatcher, the foreman is picked from the employees and the
// crew code has no list; on a new item the empty maintenance-code box opens the fleet's
// codes by itself, and the chosen one is saved with the item.
#include "employees/crew_form.h"
#include "items/raw_form.h"
#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/data_context.h"
#include "ui/dispatcher.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

TEST_F(Journey, CrewForemanFromTheRoadMaintenanceListAndTheMaintenanceCodePopUp) {
    // The crew form's dispatcher is the whole one, wherever it was registered first.
    const tb::ui::Dispatcher* nqxmpop = tb::ui::dispatchers().find("nqxmpop");
    ASSERT_NE(nqxmpop, nullptr);
    EXPECT_EQ(nqxmpop->cases().size(), 140u);

    ASSERT_EQ(run({"Data Entry", "Crew Table File Form"}).forms.size(), 1);
    auto* crew = activeForm<tb::employees::CrewForm>();
    ASSERT_NE(crew, nullptr);
    click(crew->txtbtns1->cmdAdd);
    type(crew->box("rm3crew.crew"), "WEST");
    prompter.clear();
    press(crew->box("rm3crew.crew"), Qt::Key_F5);
    EXPECT_EQ(prompter.texts(), QStringList{tb::ui::kNoPopup});
    type(crew->box("rm3crew.desc"), "West district road crew");
    pickNext("MKR");
    press(crew->box("rm3crew.foreman"), Qt::Key_F5);
    EXPECT_EQ(crew->box("rm3crew.foreman")->text().trimmed(), "ROSS,MARY K");
    click(crew->txtbtns1->cmdAdd);  // Save
    const auto crews = rows("rm3crew");
    ASSERT_FALSE(crews.empty());
    EXPECT_EQ(crews.back().at("crew"), "WEST");
    EXPECT_EQ(crews.back().at("foreman"), "ROSS,MARY K");
    expectIndexesSound(dataFolder() / "rm3crew.dbf");
    closeForms();

    // On a new item, entering the empty maintenance-code box opens the fleet's codes.
    ASSERT_EQ(
        run({"Data Entry", "Consumable Inventory", "Inventory Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::items::RawForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    type(form->box("tagnum"), "oil-5w30");
    press(form->box("tagnum"), Qt::Key_Tab);
    type(form->box("desc"), "MOTOR OIL 5W-30");
    QStringList listed;
    whenModal([&listed](QWidget* m) {
        auto* p = qobject_cast<tb::ui::Picker*>(m);
        ASSERT_NE(p, nullptr) << m->windowTitle().toStdString();
        listed << p->windowTitle();
        QAbstractItemModel* model = p->list()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            listed << model->index(r, 0).data().toString().trimmed();
        p->list()->setCurrentIndex(model->index(1, 0));
        QTest::keyClick(p->list(), Qt::Key_Return);
    });
    // The list opens from the box's focus; it gives the focus back when it closes.
    QApplication::setActiveWindow(&window());
    form->box("vcode")->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(tb::data::trimRight(form->items().text("vcode")), "OILCHG");
    EXPECT_EQ(listed, (QStringList{"Select Maintenance Code", "BRAKE", "OILCHG", "TIRES"}));
    EXPECT_EQ(form->box("vcode")->text().trimmed(), "OILCHG");
    // A box that holds a code is entered without the list.
    focus(form->box("desc"));
    focus(form->box("vcode"));
    click(form->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(form->txtbtns1->EditMode());
    bool saved = false;
    for (const auto& r : rows("raw"))
        if (r.at("tagnum") == "OIL-5W30") {
            saved = true;
            EXPECT_EQ(r.at("vcode"), "OILCHG");
        }
    EXPECT_TRUE(saved);
    expectIndexesSound(dataFolder() / "raw.dbf");
}

}  // namespace
}  // namespace e2e
