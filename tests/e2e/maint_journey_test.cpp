// The Sign Maintenance form through the menus of a started program on the demo: a job
// added to a sign, its labour priced from the employee picked, a material line added on
// its Materials page, saved; the sign's maintenance date and the item's on hand follow.
#include <QMenu>

#include "journey.h"
#include "purchasing/material_grid.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

class MaintJourney : public Journey {
  protected:
    std::string onHand(const char* item, const char* loc) {
        for (const auto& r : rows("raw"))
            if (r.at("tagnum") == item && r.at("loc") == loc) return r.at("qtyhand");
        return "none";
    }
    void leave(QWidget* w) {
        QTest::keyClick(w, Qt::Key_Tab);
        settle();
    }
};

TEST_F(MaintJourney, JobWithLabourAndAMaterialLineFromTheMenus) {
    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1u);
    auto* form = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(form, nullptr);
    const std::string before = onHand("POST-U-10", "MAIN");
    ASSERT_EQ(before, "40");
    tb::ui::TxtBtns& buttons = *form->txtbtns1;

    click(buttons.cmdAdd);
    ASSERT_TRUE(buttons.EditMode());
    type(form->box("maint2.sign_id"), "                   1");  // full: it moves on
    settle();
    // The demo's sign numbers are right-aligned, and the sign line keeps them so.
    EXPECT_EQ(prompter.texts().filter("SIGN " + QString(19, ' ') + "1-R1-1-STOP-").size(), 1)
        << prompter.texts().join("|").toStdString();
    type(form->box("maint2.date"), "07/15/2030");
    leave(form->box("maint2.date"));
    focus(form->box("maint2.employee"));
    pickNext("JDS");
    QTest::keyClick(form->box("maint2.employee"), Qt::Key_F5);
    settle();
    leave(form->box("maint2.employee"));
    type(form->box("maint2.hours"), "02.00");
    leave(form->box("maint2.hours"));

    form->flframe1->setCurrentIndex(1);
    settle();
    tb::purchasing::MaterialGrid* g = form->Grid1;
    menu(g, 1);  // Add Record, saved at once
    ASSERT_EQ(g->model()->rowCount(), 1);
    typeIn(g, 0, "tagnum", "POST-U-10");
    typeIn(g, 0, "rcvqty", "3");
    click(buttons.cmdAdd);  // Save
    EXPECT_FALSE(buttons.EditMode());

    EXPECT_EQ(onHand("POST-U-10", "MAIN"), "37");
    const auto jobs = rows("maint2");
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().at("employee"), "JDS");
    EXPECT_NE(jobs.back().at("labor"), "0") << "priced from the employee's rate";
    auto signs = Table::open(dataFolder() / "sign.dbf", OpenMode::ReadOnly);
    bool seen = false;
    for (uint32_t r = 1; r <= signs->recordCount(); ++r) {
        const tb::xbase::Record rec = signs->read(r);
        if (tb::data::trim(signs->get(rec, signs->fieldIndex("sign_id")).asText()) != "1") continue;
        seen = true;
        EXPECT_EQ(signs->get(rec, signs->fieldIndex("mantdate")).asDate().dtos(), "20300715");
    }
    EXPECT_TRUE(seen);
    expectIndexesSound(dataFolder() / "rsal.dbf");
    expectIndexesSound(dataFolder() / "maint2.dbf");
}

}  // namespace
}  // namespace e2e
