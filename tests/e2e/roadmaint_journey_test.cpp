// The road-maintenance lists from a started program on the demo: the crew form's F5 runs
// the whole road-maintenance dispatcher, the foreman is picked from the employees and the
// crew code has no list; an empty maintenance-code box's pop-up, as the item forms open it
// by name, lists the demo's fleet codes and fills the box.
#include "employees/crew_form.h"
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

    // An item's empty maintenance-code box: the pop-up by the name the item forms open it.
    const tb::ui::DataContext& ctx = tb::ui::programContext();
    tb::data::Cursor& raw = ctx.session->open("raw", dataFolder() / "raw.dbf");
    raw.setBuffering(tb::data::Buffering::Table);
    raw.append();
    ASSERT_TRUE(tb::ui::pickers().has("vcodepop"));
    QStringList listed;
    whenModal([&listed](QWidget* m) {
        auto* p = qobject_cast<tb::ui::Picker*>(m);
        ASSERT_NE(p, nullptr) << m->windowTitle().toStdString();
        listed << p->windowTitle();
        for (int r = 0; r < p->list()->model()->rowCount(); ++r)
            listed << p->list()->model()->index(r, 0).data().toString().trimmed();
        p->list()->setCurrentIndex(p->list()->model()->index(0, 0));
        QTest::keyClick(p->list(), Qt::Key_Return);
    });
    EXPECT_TRUE(tb::ui::openPicker("vcodepop", "raw.vcode", ctx));
    EXPECT_EQ(listed, (QStringList{"Select Maintenance Code", "BRAKE", "OILCHG", "TIRES"}));
    EXPECT_EQ(tb::data::trimRight(raw.text("vcode")), "BRAKE");
    raw.revert();
    ctx.session->close("raw");
}

}  // namespace
}  // namespace e2e
