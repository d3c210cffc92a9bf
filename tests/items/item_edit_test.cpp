// The edit forms over a picker's view: SAVE stores every changed record at once through
// the conflict-checked commit and stays open with the edits when a record is held
// elsewhere; REVERT restores every box; the key check counts the whole table.
#include "items/item_edit.h"

#include "data/record_store.h"
#include "items/item_rules.h"
#include "items_fixture.h"

using namespace tb::items;
using itemtest::buttonOf;
using tb::data::trim;
using tb::data::Value;

namespace {

class ItemEditTest : public itemtest::ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        items({item("A1", "MAIN", "Y", {{"DESC", "OLD ONE"}}), item("A1", "NORTH"),
               item("B2", "MAIN", "Y", {{"DESC", "OLD TWO"}})});
        view = &open("rawpop", "raw", "rtag");
        view->goTop();
    }
    tb::data::Cursor* view = nullptr;
};

TEST_F(ItemEditTest, SaveStoresEveryChangedRecordAndRevertNone) {
    for (bool save : {false, true}) {
        ItemEdit form(EditForm::Raw3, ctx);
        EXPECT_EQ(form.windowTitle(), "RAW3");
        EXPECT_EQ(view->buffering(), tb::data::Buffering::Table);
        view->go(1);
        view->replace("desc", Value::text("NEW ONE"));
        view->replace("units", Value::text("BOX"));
        view->go(3);
        view->replace("desc", Value::text("NEW TWO"));
        buttonOf(form, save ? "End Edit/SAVE" : "End Edit/REVERT")->click();
        EXPECT_EQ(form.result(), save ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(view->hasChanges());
        EXPECT_EQ(trim(stored("raw", 1, "DESC")), save ? "NEW ONE" : "OLD ONE");
        EXPECT_EQ(trim(stored("raw", 1, "UNITS")), save ? "BOX" : "");
        EXPECT_EQ(trim(stored("raw", 3, "DESC")), save ? "NEW TWO" : "OLD TWO");
    }
}

TEST_F(ItemEditTest, SaveOfARecordHeldElsewhereStaysOpenWithTheEdits) {
    ItemEdit form(EditForm::Raw3, ctx);
    itemtest::activate(&form);
    view->go(1);
    view->replace("desc", Value::text("MINE"));
    // Another workstation holds the record.
    auto other = tb::data::TableStore::openPrivate(dataFile("raw.dbf"));
    ASSERT_TRUE(other->lock(1));
    buttonOf(form, "End Edit/SAVE")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(prompter.showed("Failed to update table: Record in use by another user"));
    EXPECT_EQ(view->recno(), 1);
    EXPECT_EQ(trim(view->text("desc")), "MINE");
    EXPECT_EQ(trim(stored("raw", 1, "DESC")), "OLD ONE");
    // Released, the same SAVE goes through.
    other->unlock(1);
    buttonOf(form, "End Edit/SAVE")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(trim(stored("raw", 1, "DESC")), "MINE");
}

TEST_F(ItemEditTest, KeyCheckCountsRecordsOutsideThePickersView) {
    // The picker shows MAIN only; the item at NORTH is still a duplicate.
    view->setFilter({[](const tb::data::Cursor& c) { return trim(c.text("loc")) == "MAIN"; },
                     "MAIN"});
    view->go(3);  // B2 MAIN
    ItemEdit form(EditForm::Raw3, ctx);
    ASSERT_TRUE(itemtest::activate(&form));
    form.box("tagnum")->setFocus();
    form.box("tagnum")->selectAll();
    QTest::keyClicks(form.box("tagnum"), "A1");
    QTest::keyClick(form.box("tagnum"), Qt::Key_Tab);
    EXPECT_TRUE(prompter.showed(kItemExistsShort));
    EXPECT_EQ(QApplication::focusWidget(), form.box("tagnum"));
    QApplication::processEvents();
    prompter.clear();
    form.box("loc")->setFocus();
    form.box("loc")->selectAll();
    QTest::keyClicks(form.box("loc"), "NORTH");
    QTest::keyClick(form.box("loc"), Qt::Key_Tab);
    EXPECT_TRUE(prompter.showed(kItemExistsShort));
}

TEST_F(ItemEditTest, LinkedEditLeavesTheStoreToItsOpener) {
    auto& raw = open("raw", "raw");
    raw.setBuffering(tb::data::Buffering::Table);
    for (bool save : {false, true}) {
        raw.go(1);
        vars.setLogical("keepedit", !save);
        ItemEdit form(EditForm::Rawa, ctx);
        EXPECT_EQ(form.windowTitle(), "RAWA");
        raw.replace("desc", Value::text("CHANGED"));
        buttonOf(form, save ? "End Edit/SAVE" : "End Edit/REVERT")->click();
        EXPECT_EQ(vars.logical("keepedit"), save);
        EXPECT_EQ(trim(raw.text("desc")), save ? "CHANGED" : "OLD ONE");
        EXPECT_EQ(trim(stored("raw", 1, "DESC")), "OLD ONE");  // stored by the opener only
    }
    // REVERT discards the current record's changes; the opener's others are its own.
    raw.revert();
    raw.go(2);
    raw.replace("desc", Value::text("OTHER"));
    raw.go(1);
    raw.replace("desc", Value::text("CHANGED"));
    {
        ItemEdit form(EditForm::Rawa, ctx);
        buttonOf(form, "End Edit/REVERT")->click();
    }
    EXPECT_EQ(raw.recno(), 1);
    EXPECT_EQ(trim(raw.text("desc")), "OLD ONE");
    ASSERT_NE(raw.pending(2), nullptr);
    raw.go(2);
    EXPECT_EQ(trim(raw.text("desc")), "OTHER");
}

}  // namespace
