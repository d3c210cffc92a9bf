// The item browses over the item form's raw: the on-hand bounds rounded to two decimals,
// the base conditions and Active?, Clear Filter on road stock, the modes with their
// editable columns and layouts, the viewer keys bound only while the window is open (F4
// on road stock once a viewer has closed), deletion in the editable window, and a changed
// item number or location that another item has refused.
#include "items/brsraw.h"

#include <QPushButton>

#include "items/history.h"
#include "items/item_rules.h"
#include "items_fixture.h"
#include "ui/prompter.h"

using namespace tb;
using namespace tb::items;


namespace {

using data::Value;

// Each test runs the real selection form but replaces its window with a callback. SetUp stores
// nine items, A to I; browse then builds the form, lets the test set variables and start the
// filter, and returns what the callback saw. The item letters recur in every expected string, so
// changing one item's values shifts several tables at once.
class Brsraw : public itemtest::ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // The defaults describe an active item that is not road stock and has alternate supplier
        // 0, so it passes the item browse's base conditions. Each item below spells out only where
        // it departs from that.
        auto qty = [](const char* tag, const char* q, const char* acode = "Y",
                      const char* road = "N", const char* altsup = "0") {
            return item(tag, "MAIN", acode,
                        {{"QTYHAND", q}, {"ANOTHERI", road}, {"ALTSUP", altsup}});
        };
        items({qty("A", "-1000000"), qty("B", "-5"), qty("C", "10.004"), qty("D", "10.006"),
               qty("E", "-2.35"), qty("F", "3", "N", "Y"), qty("G", "4", " ", "Y"),
               qty("H", "6", "Y", "y"), qty("I", "7", "Y", "Y", "-1")});
        raw = &open("raw", "raw");
    }
    // The item numbers the window lists, "|"-joined; act sets values and presses a button.
    std::string browse(bool road, const std::function<void(ui::BrowseSelectionForm&)>& act) {
        std::string rows;
        ui::BrowseSelectionForm screen(brsrawSelection(road), ctx, nullptr);
        // The callback runs before act returns, while the form still exists. Testing eof first
        // keeps an empty result from reading a row, and skip returning false ends the walk.
        screen.openWindow = [&](const ui::BrowseView& v) {
            view = v;
            for (bool ok = !v.rows->eof(); ok; ok = v.rows->skip(1))
                rows += (rows.empty() ? "" : "|") + data::trimRight(v.rows->text("tagnum"));
        };
        act(screen);
        return rows;
    }
    // An empty bound is not set at all, so the form's own value stays in force. "All" keeps the
    // active code out of the result; without it F and G would drop out whatever the bounds.
    static std::function<void(ui::BrowseSelectionForm&)> numbers(const char* from, const char* to) {
        return [from, to](ui::BrowseSelectionForm& s) {
            data::Decimal d;
            if (*from && data::Decimal::parse(from, d)) s.context().vars->setNumber("bqtyhandB", d);
            if (*to && data::Decimal::parse(to, d)) s.context().vars->setNumber("eqtyhandB", d);
            s.context().vars->setText("incactm", "All");
            s.newFilter();
        };
    }
    data::Cursor* raw = nullptr;
    // A copy, because the form it came from is gone once browse returns and the modes test still
    // builds a grid from it.
    ui::BrowseView view;
};

TEST_F(Brsraw, OnHandBoundsAreRoundedToTwoDecimalsAndTheFieldIsNot) {
    struct Case {
        const char* from;
        const char* to;
        const char* rows;
    } cases[] = {
        {"-999999.999", "", "A|B|C|D|E|F|G|H"},  // the default: no lower bound
        {"-999999.998", "", "A|B|C|D|E|F|G|H"},  // -1000000.00 admits -1000000
        {"-999999.99", "", "B|C|D|E|F|G|H"},
        {"-5", "", "B|C|D|E|F|G|H"},
        {"", "10.004", "A|B|E|F|G|H"},  // 10.00: 10.004 is left out
        {"", "10.006", "A|B|C|D|E|F|G|H"},
        {"-2.347", "0", "E"},  // -2.35
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        EXPECT_EQ(browse(false, numbers(c.from, c.to)), c.rows);
    }
}

TEST_F(Brsraw, BaseConditionsActiveChoiceAndClearFilter) {
    auto with = [](const char* active) {
        return [active](ui::BrowseSelectionForm& s) {
            s.context().vars->setText("incactm", active);
            s.newFilter();
        };
    };
    auto clear = [](ui::BrowseSelectionForm& s) {
        s.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    };
    struct Case {
        bool road;
        std::function<void(ui::BrowseSelectionForm&)> act;
        const char* rows;
    } cases[] = {
        {false, with("Active"), "A|B|C|D|E|H"},  // I has a negative alternate supplier
        {false, with("Inactive"), "F"},
        {false, with("All"), "A|B|C|D|E|F|G|H"},
        {false, clear, "A|B|C|D|E|F|G|H|I"},
        {true, with("Active"), "I"},  // road stock is "Y" exactly
        {true, with("All"), "F|G|I"},
        {true, clear, "F|G|I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(browse(c.road, c.act), c.rows);
    }
}

TEST_F(Brsraw, ModesChooseTheEditableColumnsAndTheLayout) {
    struct Case {
        bool road;
        const char* edit;
        const char* onHand;
        bool editable;
        bool onHandEditable;
        const char* layout;
    } cases[] = {
        {false, "No", "Yes", false, false, "rawNE"},
        {false, "Yes", "No", true, false, "raw"},
        {false, "Yes", "Yes", true, true, "rawVW"},
        {true, "No", "No", false, false, "rawNE"},
        {true, "Yes", "No", true, true, "raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road ? "road " : "") + c.edit + "/" + c.onHand);
        browse(c.road, [&](ui::BrowseSelectionForm& s) {
            s.context().vars->setText("brsed1", c.edit);
            // The on-hand choice is set only where the form has that variable. The last road case
            // expects an editable quantity although its choice reads "No".
            if (s.context().vars->exists("chgqoh")) s.context().vars->setText("chgqoh", c.onHand);
            s.newFilter();
        });
        EXPECT_EQ(view.editable, c.editable);
        EXPECT_EQ(view.layout, c.layout);
        EXPECT_EQ(view.deletable, true);
        EXPECT_EQ(view.title, c.road ? kRoadBrowseTitle : kItemBrowseTitle);
        raw->goTop();
        // The grid is built without a parent, so the test has to own it.
        std::unique_ptr<ui::Grid> grid(ui::browseGrid(nullptr, view));
        ui::CursorModel& m = *grid->cursorModel();
        ASSERT_EQ(m.columnCount(), 30);
        EXPECT_EQ(bool(m.flags(m.index(0, 2)) & Qt::ItemIsEditable), c.onHandEditable);
        EXPECT_EQ(bool(m.flags(m.index(0, 3)) & Qt::ItemIsEditable), c.editable);  // cost
    }
}

TEST_F(Brsraw, ViewerKeysAreBoundOnlyWhileTheWindowIsOpen) {
    struct Case {
        bool road;
        std::vector<int> bound;
    } cases[] = {{false, {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}},
                 {true, {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3}}};
    for (const Case& c : cases) {
        std::vector<int> inside;
        ui::BrowseSelectionForm screen(brsrawSelection(c.road), ctx, nullptr);
        // The keys are sampled from inside the callback, the only time the window counts as open.
        // The checks before newFilter show that building the form binds nothing yet.
        screen.openWindow = [&](const ui::BrowseView&) {
            for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
                if (historyKeyBound(k)) inside.push_back(k);
        };
        for (int k : {Qt::Key_F1, Qt::Key_F4}) EXPECT_FALSE(historyKeyBound(k));
        screen.newFilter();
        EXPECT_EQ(inside, c.bound);
        for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) EXPECT_FALSE(historyKeyBound(k));
    }
}

TEST_F(Brsraw, F4OnRoadStockOpensOnlyOnceAViewerHasClosed) {
    QWidget window;
    ASSERT_TRUE(itemtest::activate(&window));
    // Both flags start at the opposite of what is expected, so the test fails if the callback
    // never runs.
    bool f4Before = true, f4After = false;
    ui::BrowseSelectionForm screen(brsrawSelection(true), ctx, nullptr);
    screen.openWindow = [&](const ui::BrowseView& v) {
        v.rows->goTop();
        f4Before = historyKeyBound(Qt::Key_F4);
        // The handler must be set before the key is pressed: F1 does not return until the viewer
        // is closed, and f4After is read right after it.
        itemtest::whenShown<HistoryWindow>([](HistoryWindow& w) { w.leave(false); });
        QTest::keyClick(&window, Qt::Key_F1);  // the receipts viewer, left at once
        f4After = historyKeyBound(Qt::Key_F4);
    };
    screen.clearFilter();
    EXPECT_FALSE(f4Before);
    EXPECT_TRUE(f4After);
    EXPECT_FALSE(historyKeyBound(Qt::Key_F4));  // released with the window
}

TEST_F(Brsraw, EditableWindowDeletesRowsAndRefusesAnItemKeyAnotherItemHas) {
    session.close("raw");
    items({item("B", "NORTH")});
    // The pointer from SetUp belonged to the alias just closed, so it is taken again.
    raw = &open("raw", "raw");
    raw->setBuffering(data::Buffering::Table);
    // The row numbers below depend on this order, which puts B at MAIN directly before B at NORTH.
    raw->setOrder("rtag");
    raw->goTop();
    ui::BrowseView v{raw, {}, itemBrowseColumns(*raw), true, true, "raw", {}, true};
    std::unique_ptr<ui::Grid> grid(ui::browseGrid(nullptr, v));
    ui::CursorModel& m = *grid->cursorModel();
    auto setCell = [&](int row, int column, const char* value) {
        return m.setData(m.index(row, column), QString::fromLatin1(value), Qt::EditRole);
    };
    while (m.canFetchMore({})) m.fetchMore({});
    // Ctrl+T's deletion: the row is marked deleted and the grid goes on at the next one.
    grid->setCurrentIndex(m.index(0, 0));
    ui::deleteBrowseRow(*grid);
    EXPECT_EQ(data::trimRight(raw->text("tagnum")), "B");
    // The row number stays 0 because A has left the listing and B has moved up into its place.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Row 0 is now B at MAIN, row 1 B at NORTH.
    EXPECT_FALSE(setCell(1, 4, "MAIN"));
    // C already exists at MAIN, so row 0 cannot take that number; Z is free and goes through.
    EXPECT_FALSE(setCell(0, 0, "C"));
    EXPECT_TRUE(setCell(0, 0, "Z"));
    EXPECT_FALSE(setCell(0, 18, "y"));  // Another Inventory? takes Y or N only
    EXPECT_TRUE(setCell(0, 18, "Y"));
    // One message for each of the three refusals; the accepted values show none.
    ASSERT_EQ(prompter.shown.size(), 3u);
    EXPECT_EQ(prompter.shown[0].text, kItemExists);
    EXPECT_EQ(prompter.shown[2].text, kMustBeYN);
    // go takes a record number, not a grid row, so it still reaches A, which is marked deleted but
    // present.
    ASSERT_TRUE(raw->go(1));
    EXPECT_TRUE(raw->deleted());
}

}  // namespace
