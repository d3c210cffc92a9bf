// The usage journey through the menus of a started program on the demo: 6 posts issued
// from the main garage on a new usage line, the item and the vendor picked with F5, then
// saved; the item's stock and the line read back
// from the files.
#include "journey.h"
#include "purchasing/usage_form.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

TEST_F(Journey, UsageLineIssuesUnitsOfAnItem) {
    double before = -1;
    for (const auto& r : rows("raw"))
        if (r.at("tagnum") == "POST-U-10" && r.at("loc") == "MAIN") before = std::stod(r.at("qtyhand"));
    ASSERT_GT(before, 6);
    const size_t lines = rows("rsal").size();

    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Usage Transaction File Form"})
                  .forms,
              QStringList{"RSAL"});
    auto* form = activeForm<tb::purchasing::UsageForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    ASSERT_TRUE(form->txtbtns1->EditMode());

    // F5 in the item box: the item picker, at the main garage.
    pickNext("POST-U-10");
    press(form->box("tagnum"), Qt::Key_F5);
    settle();
    EXPECT_EQ(form->box("tagnum")->text().trimmed(), "POST-U-10");
    EXPECT_EQ(form->box("loc")->text().trimmed(), "MAIN");
    type(form->box("rcvqty"), "6");
    // F5 in the vendor box: the vendor picker fills number and name.
    pickNext("42");
    press(form->box("supnum"), Qt::Key_F5);
    settle();
    EXPECT_EQ(form->box("supnum")->text().trimmed(), "42");
    focus(form->box("supname"));
    EXPECT_EQ(form->box("supname")->text().trimmed(), "ACME SIGN SUPPLY");
    click(form->txtbtns1->cmdAdd);
    EXPECT_FALSE(form->txtbtns1->EditMode());

    const auto usage = rows("rsal");
    ASSERT_EQ(usage.size(), lines + 1);
    EXPECT_EQ(usage.back().at("tagnum"), "POST-U-10");
    EXPECT_EQ(usage.back().at("loc"), "MAIN");
    EXPECT_EQ(usage.back().at("rcvqty"), "6");
    EXPECT_EQ(usage.back().at("supname"), "ACME SIGN SUPPLY");
    double after = -1;
    for (const auto& r : rows("raw"))
        if (r.at("tagnum") == "POST-U-10" && r.at("loc") == "MAIN") after = std::stod(r.at("qtyhand"));
    EXPECT_EQ(after, before - 6);
    expectIndexesSound(dataFolder() / "raw.dbf");
    expectIndexesSound(dataFolder() / "rsal.dbf");
}

}  // namespace
}  // namespace e2e
