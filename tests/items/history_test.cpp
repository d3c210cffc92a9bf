// The item history viewers through the keys an item browse binds: the rows of the item
// (and location) in their order, F2 doing nothing inside F1, the road browse's three keys,
// read-only columns, Esc dropping only the cell being edited and Ctrl+W keeping it.
#include "items/history.h"

#include <QLineEdit>
#include <QSettings>
#include <filesystem>

#include "items_fixture.h"

using namespace tb::items;
using itemtest::whenShown;
using tb::data::trim;

namespace {

// The cell editor open now (an old one may still wait for its deletion).
QLineEdit* editorOf(HistoryWindow& w) {
    for (auto* e : w.grid()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

QStringList column(HistoryWindow& w, int c) {
    auto* m = w.grid()->model();
    while (m->canFetchMore({})) m->fetchMore({});
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString().trimmed();
    return out;
}

class HistoryTest : public itemtest::ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        items({item("A1", "MAIN"), item("B2", "MAIN")});
        using R = tbtest::Row;
        auto line = [](const char* tag, const char* loc, const char* date, const char* cost) {
            return R{{"TAGNUM", tag}, {"LOC", loc}, {"RCVDATE", date}, {"RCVQTY", "5"},
                     {"COST", cost}};
        };
        addRows("rrcp", {line("A1", "MAIN", "20250110", "2"), line("A1", "NORTH", "20250201", "9"),
                         line("A1", "MAIN", "20250305", "3"), line("B2", "MAIN", "20250401", "4")});
        addRows("rsal", {line("A1", "MAIN", "20250305", "3"), line("A1", "MAIN", "20250110", "2"),
                         line("A1", "NORTH", "20250120", "2")});
        addRows("radj", {line("A1", "MAIN", "20250601", "1"), line("B2", "MAIN", "20250101", "1")});
        tbtest::makeTable(root / "data", rawpartsTable(),
                          {{{"TAGNUM", "A1"}, {"TAGNUM2", "MFG-2"}},
                           {{"TAGNUM", "B2"}, {"TAGNUM2", "OTHER"}},
                           {{"TAGNUM", "A1"}, {"TAGNUM2", "MFG-1"}}});
        auto& raw = open("raw", "raw");
        raw.go(1);
        ASSERT_TRUE(itemtest::activate(&browse));
    }
    // A key pressed in the item browse.
    void press(int key) { QTest::keyClick(&browse, Qt::Key(key)); }
    QWidget browse;
};

TEST_F(HistoryTest, EachKeyListsTheItemsRowsInItsOrder) {
    HistoryKeys keys({Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}, ctx);
    struct Case {
        int key;
        const char* title;
        int column;
        QStringList rows;
    } cases[] = {
        {Qt::Key_F1, "RECEIPT ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE", 5,
         {"03/05/2025", "01/10/2025"}},  // newest first, this location only
        {Qt::Key_F2, "USAGE ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE", 2,
         {"01/10/2025", "03/05/2025"}},  // oldest first
        {Qt::Key_F3, "ADJUSTMENT ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE", 4,
         {"06/01/2025"}},
        {Qt::Key_F4, "MANUFACTURER PARTS - PRESS ESC TO QUIT or CTRL+W TO SAVE", 0,
         {"MFG-1", "MFG-2"}},  // whatever the location
    };
    for (const Case& c : cases) {
        QString title;
        QStringList rows;
        bool innerKeyOpened = true;
        whenShown<HistoryWindow>([&](HistoryWindow& w) {
            title = w.windowTitle();
            rows = column(w, c.column);
            // Inside a viewer the keys do nothing.
            innerKeyOpened = historyKeyBound(Qt::Key_F2);
            QTest::keyClick(w.grid(), Qt::Key_F2);
            QTest::keyClick(w.grid(), Qt::Key_Escape);
        });
        press(c.key);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(rows, c.rows) << c.title;
        EXPECT_FALSE(innerKeyOpened);
        EXPECT_TRUE(historyKeyBound(c.key));  // bound again after
    }
    EXPECT_EQ(session.selectedAlias(), "raw");
    EXPECT_FALSE(session.isOpen("rrcpview"));
    // The viewers' layouts went to the test run's own settings, not the user's.
    const std::string settings = QSettings().fileName().toStdString();
    EXPECT_TRUE(settings.starts_with(std::filesystem::temp_directory_path().string())) << settings;
}

TEST_F(HistoryTest, RoadBrowseBindsThreeKeysAndAllAreReleasedWithIt) {
    {
        HistoryKeys keys({Qt::Key_F1, Qt::Key_F2, Qt::Key_F3}, ctx);
        EXPECT_TRUE(historyKeyBound(Qt::Key_F3));
        EXPECT_FALSE(historyKeyBound(Qt::Key_F4));
        press(Qt::Key_F4);  // nothing opens (a window would wait for a handler)
        EXPECT_TRUE(prompter.shown.empty());
    }
    for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) EXPECT_FALSE(historyKeyBound(k));
}

TEST_F(HistoryTest, EscDropsOnlyTheCellBeingEditedAndCtrlWKeepsIt) {
    HistoryKeys keys({Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}, ctx);
    auto editCell = [](HistoryWindow& w, int row, int col, const QString& text) {
        QModelIndex idx = w.grid()->model()->index(row, col);
        w.grid()->setCurrentIndex(idx);
        w.grid()->edit(idx);
        auto* e = editorOf(w);
        if (!e) return false;
        e->selectAll();
        QTest::keyClicks(e, text);
        return true;
    };
    QString total;
    bool qtyEditable = true, tagEditable = true;
    whenShown<HistoryWindow>([&](HistoryWindow& w) {
        auto* m = w.grid()->model();
        qtyEditable = m->flags(m->index(0, 3)) & Qt::ItemIsEditable;
        tagEditable = m->flags(m->index(0, 0)) & Qt::ItemIsEditable;
        // Row 1 (the older receipt): its cost changed and left; row 0: a cost being typed.
        EXPECT_TRUE(editCell(w, 1, 2, "7"));
        QTest::keyClick(editorOf(w), Qt::Key_Return);
        QApplication::processEvents();  // the delegate stores it once the loop turns
        total = m->index(1, 4).data().toString().trimmed();
        EXPECT_TRUE(editCell(w, 0, 2, "8"));
        QTest::keyClick(editorOf(w), Qt::Key_Escape);
    });
    press(Qt::Key_F1);
    EXPECT_FALSE(qtyEditable);
    EXPECT_FALSE(tagEditable);
    EXPECT_EQ(total, "35.000");
    EXPECT_EQ(stored("rrcp", 1, "COST"), "7");  // the row left: kept
    EXPECT_EQ(stored("rrcp", 3, "COST"), "3");  // the cell being edited: dropped

    whenShown<HistoryWindow>([&](HistoryWindow& w) {
        EXPECT_TRUE(editCell(w, 0, 2, "8"));
        QTest::keyClick(editorOf(w), Qt::Key_W,
                        Qt::ControlModifier);
    });
    press(Qt::Key_F1);
    EXPECT_EQ(stored("rrcp", 3, "COST"), "8");
    // The item itself is untouched.
    EXPECT_EQ(stored("raw", 1, "ACOST"), "0");
}

TEST_F(HistoryTest, ChargedDirectlyTakesOnlyYOrN) {
    HistoryKeys keys({Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}, ctx);
    const int chg = 23;
    whenShown<HistoryWindow>([&](HistoryWindow& w) {
        QModelIndex idx = w.grid()->model()->index(0, chg);
        w.grid()->setCurrentIndex(idx);
        w.grid()->edit(idx);
        auto* e = editorOf(w);
        ASSERT_NE(e, nullptr);
        QTest::keyClicks(e, "x");
        QTest::keyClick(e, Qt::Key_W, Qt::ControlModifier);  // refused: stays
        EXPECT_TRUE(w.isVisible());
        e->selectAll();
        QTest::keyClicks(e, "y");
        QTest::keyClick(e, Qt::Key_W, Qt::ControlModifier);
    });
    press(Qt::Key_F2);
    EXPECT_TRUE(prompter.showed(kMustBeYN));
    EXPECT_EQ(trim(stored("rsal", 2, "CHG_DIR")), "Y");
}

}  // namespace
