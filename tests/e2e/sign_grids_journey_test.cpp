// The sign form's detail pages through the menus of a started program on the demo: a
// material line for an item added, its quantity changed and the line removed, the item's
// on hand following in its file after each save; an inspection and a job added and their
// dates rolled up into the Summary page.
#include <QMenu>

#include "items/raw_form.h"
#include "journey.h"
#include "purchasing/material_grid.h"
#include "purchasing/usage_form.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

class SignGridJourney : public Journey {
  protected:
    // The item's on hand as the Inventory Master File form shows it.
    QString onHandShown(const char* item, const char* loc) {
        closeForms();
        if (run({"Data Entry", "Consumable Inventory", "Inventory Master File Form"})
                .forms.size() != 1)
            return "no item form";
        auto* items = activeForm<tb::items::RawForm>();
        if (!items) return "no item form";
        QString shown = "not found";
        for (int i = 0; i < 50; ++i) {
            if (items->box("tagnum")->text().trimmed() == item &&
                items->box("loc")->text().trimmed() == loc) {
                shown = items->box("qtyhand")->text().trimmed();
                break;
            }
            if (!items->txtbtns1->cmdNext->isEnabled()) break;
            click(items->txtbtns1->cmdNext);
        }
        closeForms();
        return shown;
    }
    tb::signs::SignForm* openSignForm() {
        if (run({"Data Entry", "Sign Master File Form"}).forms.size() != 1) return nullptr;
        return activeForm<tb::signs::SignForm>();
    }
    // The item's on hand (or another field) in its file.
    std::string onHand(const char* item, const char* loc, const char* field = "qtyhand") {
        for (const auto& r : rows("raw"))
            if (r.at("tagnum") == item && r.at("loc") == loc) return r.at(field);
        return "none";
    }
};

TEST_F(SignGridJourney, MaterialLineFollowedOnTheItemAndTheRollUpsOnTheSummary) {
    auto* form = openSignForm();
    ASSERT_NE(form, nullptr);
    const std::string before = onHand("POST-U-10", "MAIN");
    ASSERT_EQ(before, "40");

    click(form->txtbtns1->cmdEdit);
    form->flframe1->setCurrentIndex(3);
    tb::ui::DetailGrid* materials = form->Grid1;
    const int lines = materials->model()->rowCount();
    menu(materials, 1);  // Add Record
    ASSERT_EQ(materials->model()->rowCount(), lines + 1);
    const int row = materials->model()->rowCount() - 1;
    auto typeAt = [&](const char* field, const QString& text) {
        typeIn(materials, row, field, text);
    };
    typeAt("tagnum", "POST-U-10");
    typeAt("rcvqty", "3");
    click(form->txtbtns1->cmdAdd);  // Save
    EXPECT_EQ(onHand("POST-U-10", "MAIN"), "37");

    click(form->txtbtns1->cmdEdit);
    typeAt("rcvqty", "5");
    click(form->txtbtns1->cmdAdd);
    EXPECT_EQ(onHand("POST-U-10", "MAIN"), "35");
    EXPECT_EQ(onHandShown("POST-U-10", "MAIN").toDouble(), 35);

    // Back on the sign: the line is still its last one.
    form = openSignForm();
    ASSERT_NE(form, nullptr);
    tb::ui::TxtBtns& buttons = *form->txtbtns1;
    form->flframe1->setCurrentIndex(3);
    materials = form->Grid1;
    ASSERT_EQ(materials->model()->rowCount(), lines + 1);
    materials->setCurrentIndex(materials->model()->index(row, 0));
    prompter.then(tb::ui::Answer::Yes);
    menu(materials, 2);  // Remove Record, saved at once
    EXPECT_EQ(onHand("POST-U-10", "MAIN"), "40");
    EXPECT_EQ(materials->model()->rowCount(), lines);

    // An inspection and a job, each dated in the cell, roll up into the sign.
    click(buttons.cmdEdit);
    form->flframe1->setCurrentIndex(4);
    menu(form->Grid2, 1);
    ASSERT_GT(form->Grid2->model()->rowCount(), 0);
    const int inspRow = form->Grid2->model()->rowCount() - 1;
    typeIn(form->Grid2, inspRow, "date", "12/31/2030");
    form->flframe1->setCurrentIndex(5);
    menu(form->Grid3, 1);
    const int jobRow = form->Grid3->model()->rowCount() - 1;
    ASSERT_GE(jobRow, 0);
    typeIn(form->Grid3, jobRow, "date", "12/30/2030");
    form->flframe1->setCurrentIndex(2);
    EXPECT_EQ(form->box("sign.rdate")->text().trimmed(), "12/31/2030");
    EXPECT_EQ(form->box("sign.mantdate")->text().trimmed(), "12/30/2030");
    click(buttons.cmdAdd);
    EXPECT_FALSE(buttons.EditMode());
    const auto signs = rows("sign");
    ASSERT_FALSE(signs.empty());
    const auto jobs = rows("maint2");
    EXPECT_FALSE(jobs.back().at("maint_id").empty()) << "numbered from the counter";
    expectIndexesSound(dataFolder() / "rsal.dbf");
    expectIndexesSound(dataFolder() / "maint2.dbf");
    EXPECT_EQ(onHandShown("POST-U-10", "MAIN").toDouble(), 40);
}

// One line on two forms: the sign form's Materials line typed from 1 to 2 and left unsaved
// while the usage form saves the same line as 5; the sign form's Save, answered Yes, leaves
// the item at what the stored line says.
TEST_F(SignGridJourney, ALineSavedOnTheUsageFormMeanwhilePostsFromTheLineAsStored) {
    auto* form = openSignForm();
    ASSERT_NE(form, nullptr);
    auto stock = [&](const char* field) {
        const std::string v = onHand("POST-U-10", "MAIN", field);
        return v == "none" ? -1.0 : std::stod(v);
    };
    const double hand = stock("qtyhand"), used = stock("sellqty");
    click(form->txtbtns1->cmdEdit);
    form->flframe1->setCurrentIndex(3);
    tb::ui::DetailGrid* materials = form->Grid1;
    menu(materials, 1);  // Add Record
    const int row = materials->model()->rowCount() - 1;
    typeIn(materials, row, "tagnum", "POST-U-10");
    typeIn(materials, row, "rcvqty", "1");
    click(form->txtbtns1->cmdAdd);  // Save
    ASSERT_EQ(stock("qtyhand"), hand - 1);
    const tb::data::RecNo line = form->context().session->cursor("rsal").recno();

    click(form->txtbtns1->cmdEdit);
    typeIn(materials, row, "rcvqty", "2");  // left unsaved

    ASSERT_EQ(
        run({"Data Entry", "Consumable Inventory", "Inventory Usage Transaction File Form"}).forms,
        QStringList{"RSAL"});
    auto* usage = activeForm<tb::purchasing::UsageForm>();
    ASSERT_NE(usage, nullptr);
    ASSERT_TRUE(usage->context().session->cursor("rsal").go(line));
    usage->txtbtns1->NavRefresh();
    click(usage->txtbtns1->cmdEdit);
    type(usage->box("rcvqty"), "5");
    click(usage->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(usage->txtbtns1->EditMode());
    EXPECT_EQ(stock("qtyhand"), hand - 5);
    click(usage->txtbtns1->cmdExit);

    form->activateWindow();
    settle();
    prompter.then(tb::ui::Answer::Yes);  // overwrite
    click(form->txtbtns1->cmdAdd);       // Save
    EXPECT_FALSE(form->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(tb::data::kOverwriteQuestion)));
    const auto lines = rows("rsal");
    ASSERT_GE(lines.size(), size_t(line));
    EXPECT_EQ(lines[size_t(line) - 1].at("rcvqty"), "2");
    EXPECT_EQ(stock("qtyhand"), hand - 2);
    EXPECT_EQ(stock("sellqty"), used + 2);
    closeForms();
}

}  // namespace
}  // namespace e2e
