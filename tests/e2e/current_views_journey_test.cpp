// Views that stay current, through the menus of a started program on the demo: the
// Inventory Master File form left open while the sign form gives stock back, and while
// another station changes the item, shows the item as stored when it becomes active again
// and when Edit is pressed, and its Save asks nothing about another user; an edit in
// progress keeps what was typed. A usage line added through the sign form's Materials
// menu and reverted leaves no line in the file.
#include <QMdiSubWindow>

#include "data/record_store.h"
#include "items/raw_form.h"
#include "journey.h"
#include "purchasing/material_grid.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

using tb::data::trim;

class CurrentViews : public Journey {
  protected:
    // The item shown on the Inventory Master File form, walked to with Next.
    tb::items::RawForm* openItem(const char* item, const char* loc) {
        if (run({"Data Entry", "Consumable Inventory", "Inventory Master File Form"})
                .forms.size() != 1)
            return nullptr;
        auto* form = activeForm<tb::items::RawForm>();
        for (int i = 0; form && i < 50; ++i) {
            if (form->box("tagnum")->text().trimmed() == item &&
                form->box("loc")->text().trimmed() == loc)
                return form;
            if (!form->txtbtns1->cmdNext->isEnabled()) break;
            click(form->txtbtns1->cmdNext);
        }
        return nullptr;
    }
    // The sign form on the sign holding the demo's usage line of item.
    tb::signs::SignForm* openSignWithLine(const char* item) {
        std::string id;
        for (const auto& r : rows("rsal"))
            if (r.at("tagnum") == item) id = trim(r.at("signnum"));
        if (id.empty() || run({"Data Entry", "Sign Master File Form"}).forms.size() != 1)
            return nullptr;
        auto* form = activeForm<tb::signs::SignForm>();
        for (int i = 0; form && i < 50; ++i) {
            if (trim(form->context().session->cursor("sign").text("sign_id")) == id) return form;
            if (!form->txtbtns1->cmdNext->isEnabled()) break;
            click(form->txtbtns1->cmdNext);
        }
        return nullptr;
    }
    // The Materials line of item set to qty and saved.
    void setLineQty(tb::signs::SignForm* sign, const char* item, const QString& qty) {
        activate(sign);
        click(sign->txtbtns1->cmdEdit);
        ASSERT_TRUE(sign->txtbtns1->EditMode());
        sign->flframe1->setCurrentIndex(3);
        tb::ui::DetailGrid* g = sign->Grid1;
        int row = -1;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->model()->index(r, g->columnOf("tagnum")).data().toString().trimmed() == item)
                row = r;
        ASSERT_GE(row, 0) << item;
        typeIn(g, row, "rcvqty", qty);
        click(sign->txtbtns1->cmdAdd);  // Save
        ASSERT_FALSE(sign->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    }
    void activate(QWidget* form) {
        window().mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        settle();
    }
    std::string stored(const char* item, const char* loc, const char* field) {
        for (const auto& r : rows("raw"))
            if (r.at("tagnum") == item && r.at("loc") == loc) return r.at(field);
        return "none";
    }
    // Another station stores qtyhand on the item's record.
    void otherStationSets(const char* item, double qtyhand) {
        auto store = tb::data::TableStore::openPrivate(dataFolder() / "raw.dbf");
        const int tag = store->fieldIndex("tagnum"), qty = store->fieldIndex("qtyhand");
        for (uint32_t r = 1; r <= store->count(); ++r)
            if (trim(store->value(store->read(r), tag).asText()) == item) {
                ASSERT_TRUE(store->lock(r));
                store->write(r, {qty}, {tb::data::Value::dbl(qtyhand)});
                store->unlock(r);
            }
    }
    static double shown(tb::items::RawForm* f, const char* field) {
        return f->box(field)->text().trimmed().toDouble();
    }
    // The usage lines not deleted.
    size_t liveLines() {
        auto t = Table::open(dataFolder() / "rsal.dbf", OpenMode::ReadOnly);
        size_t n = 0;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) n += t->read(r).deleted() ? 0 : 1;
        return n;
    }
    bool askedAboutAnotherUser() const {
        for (const QString& t : prompter.texts())
            if (t.contains(QStringLiteral("another user"))) return true;
        return false;
    }
};

TEST_F(CurrentViews, AFormShowsItsRecordAsStoredOnActivationAndEditUnlessItHoldsAnEdit) {
    // The demo's first usage line of a stocked item, and that item's on hand.
    std::string tag, loc;
    int qty = 0;
    for (const auto& r : rows("rsal")) {
        if (!tag.empty() || r.at("tagnum").empty()) continue;
        if (stored(r.at("tagnum").c_str(), r.at("loc").c_str(), "qtyhand") == "none") continue;
        tag = r.at("tagnum");
        loc = r.at("loc");
        qty = std::stoi(r.at("rcvqty"));
    }
    ASSERT_FALSE(tag.empty());
    const char* name = tag.c_str();
    const char* at = loc.c_str();
    const int onHand = std::stoi(stored(name, at, "qtyhand"));
    auto* sign = openSignWithLine(name);
    ASSERT_NE(sign, nullptr);
    setLineQty(sign, name, QString::number(qty + 2));  // two more taken
    ASSERT_EQ(stored(name, at, "qtyhand"), std::to_string(onHand - 2));
    auto* item = openItem(name, at);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(shown(item, "qtyhand"), onHand - 2);

    // The sign form gives the two back; the item form, active again, shows them.
    setLineQty(sign, name, QString::number(qty));
    ASSERT_EQ(stored(name, at, "qtyhand"), std::to_string(onHand));
    activate(item);
    EXPECT_EQ(shown(item, "qtyhand"), onHand);

    // Another station stores 15 while the form stays active: Edit shows it, Save writes
    // the clerk's change without asking.
    otherStationSets(name, 15);
    prompter.clear();
    click(item->txtbtns1->cmdEdit);
    ASSERT_TRUE(item->txtbtns1->EditMode());
    EXPECT_EQ(shown(item, "qtyhand"), 15);
    type(item->box("desc"), "EDITED AT THE DESK");
    click(item->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(item->txtbtns1->EditMode());
    EXPECT_FALSE(askedAboutAnotherUser()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored(name, at, "desc"), "EDITED AT THE DESK");
    EXPECT_EQ(stored(name, at, "qtyhand"), "15");

    // An edit in progress keeps what was typed when the form becomes active again; its
    // Revert shows the record as stored.
    click(item->txtbtns1->cmdEdit);
    type(item->box("desc"), "PENDING");
    otherStationSets(name, 20);
    activate(sign);
    activate(item);
    EXPECT_TRUE(item->txtbtns1->EditMode());
    EXPECT_EQ(item->box("desc")->text().trimmed(), "PENDING");
    EXPECT_EQ(shown(item, "qtyhand"), 15);
    click(item->txtbtns1->cmdEdit);  // Revert
    EXPECT_EQ(item->box("desc")->text().trimmed(), "EDITED AT THE DESK");
    EXPECT_EQ(shown(item, "qtyhand"), 20);
    expectIndexesSound(dataFolder() / "raw.dbf");
    closeForms();
}

TEST_F(CurrentViews, AMaterialsLineAddedAndRevertedLeavesNoLine) {
    const std::string first = rows("rsal").front().at("tagnum");
    auto* sign = openSignWithLine(first.c_str());
    ASSERT_NE(sign, nullptr);
    const size_t lines = liveLines();
    const std::string onHand = stored("POST-U-10", "MAIN", "qtyhand");
    tb::ui::DetailGrid* g = sign->Grid1;
    // Added and reverted at once; added, given an item and reverted; added, then the
    // form's window closed and its question answered No.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        click(sign->txtbtns1->cmdEdit);
        ASSERT_TRUE(sign->txtbtns1->EditMode());
        sign->flframe1->setCurrentIndex(3);
        const int shownRows = g->model()->rowCount();
        menu(g, 1);  // Add Record
        ASSERT_EQ(g->model()->rowCount(), shownRows + 1);
        ASSERT_EQ(liveLines(), lines + 1) << "the menu saves at once";
        if (pass == 1) typeIn(g, shownRows, "tagnum", "POST-U-10");
        if (pass == 2) {
            prompter.then(tb::ui::Answer::No);
            tb::ui::closeForm(sign);
            settle();
            ASSERT_TRUE(prompter.showed(tb::ui::kSaveOnClose));
            sign = openSignWithLine(first.c_str());
            ASSERT_NE(sign, nullptr);
            g = sign->Grid1;
        } else {
            click(sign->txtbtns1->cmdEdit);  // Revert
        }
        EXPECT_FALSE(sign->txtbtns1->EditMode());
        EXPECT_EQ(liveLines(), lines);
        EXPECT_EQ(g->model()->rowCount(), shownRows);
        EXPECT_EQ(stored("POST-U-10", "MAIN", "qtyhand"), onHand);
    }
    expectIndexesSound(dataFolder() / "rsal.dbf");
    closeForms();
}

}  // namespace
}  // namespace e2e
