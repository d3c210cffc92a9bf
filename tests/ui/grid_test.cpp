// The grid over a cursor: rows on demand, moved columns and F5, edits into the buffer,
// and the layout file.
#include "ui/grid.h"

#include <QHeaderView>
#include <QPushButton>

#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/txtbtns.h"
#include "ui_fixture.h"

using namespace tb::ui;
using tb::xbase::field;
using tbtest::UiTest;

namespace {

// 600 records are enough that a grid fetching by need holds only part of the table. No index order
// is set, so row i shows record i + 1, and the tests rely on that offset.
class GridTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        std::vector<std::vector<std::string>> rows;
        // Record i holds T followed by i, and LOC followed by i % 7, so a cell's text tells which
        // record it came from: record 4 gives LOC4, record 7 gives LOC0.
        for (int i = 1; i <= 600; ++i)
            rows.push_back({"T" + std::to_string(i), "LOC" + std::to_string(i % 7), "d"});
        tbtest::makeTable(
            dataFile("rsal.dbf"),
            {field("TAGNUM", 'C', 18), field("LOC", 'C', 10), field("DESC1", 'C', 30)}, rows);
    }
    // The control sources name the alias, so the table has to be open as rsal before these columns
    // are bound.
    std::vector<GridColumn> columns() {
        return {{.controlSource = "rsal.tagnum", .header = "Item", .width = 90},
                {.controlSource = "rsal.loc", .header = "Location", .width = 70},
                {.controlSource = "rsal.desc1", .header = "Description", .width = 120}};
    }
};

TEST_F(GridTest, ReadsRowsOnDemandAndFollowsTheCursor) {
    auto& c = session.open("rsal", dataFile("rsal.dbf"));
    Grid g;
    g.bind(c, columns());
    EXPECT_LT(g.model()->rowCount(), 600);  // not everything at once
    // The cursor is moved without the grid knowing. refreshGrid has to bring in rows as far as
    // record 550 and make that row current.
    c.go(550);
    g.refreshGrid();
    EXPECT_EQ(g.cursorModel()->recnoAt(g.currentIndex().row()), 550);
    // Selecting a row moves the cursor.
    g.setCurrentIndex(g.model()->index(3, 1));
    // Row 3 counts from 0, so it is record 4, and 4 % 7 gives the LOC4 read below.
    EXPECT_EQ(c.recno(), 4);
    EXPECT_EQ(g.model()->data(g.model()->index(3, 1)).toString().trimmed(), "LOC4");

    // Reading cells between fetches does not disturb the walk through the rows.
    Grid fresh;
    fresh.bind(c, columns());
    for (int i = 0; i < 5; ++i) fresh.model()->data(fresh.model()->index(i * 40, 0));
    while (fresh.model()->canFetchMore({})) {
        // Reads the last row held just before each fetch. A fetch that went on from wherever a
        // read had left the cursor would skip or repeat records.
        fresh.model()->data(fresh.model()->index(fresh.model()->rowCount() - 1, 0));
        fresh.model()->fetchMore({});
    }
    ASSERT_EQ(fresh.model()->rowCount(), 600);
    // The count alone could be right with one record doubled and another lost, so each row is
    // compared with its record.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(fresh.cursorModel()->recnoAt(i), i + 1) << i;
}

TEST_F(GridTest, EditsGoIntoTheBufferOfTheRowsRecord) {
    auto& c = session.open("rsal", dataFile("rsal.dbf"));
    // Table buffering keeps the edit pending, which is what hasChanges reports below.
    c.setBuffering(tb::data::Buffering::Table);
    Grid g;
    g.bind(c, columns());
    ASSERT_TRUE(g.model()->setData(g.model()->index(1, 0), "NEWTAG", Qt::EditRole));
    EXPECT_EQ(c.recno(), 2);
    // The buffer holds the text at the full field width: six letters and twelve blanks for 18.
    EXPECT_EQ(c.text("tagnum"), "NEWTAG            ");
    EXPECT_TRUE(c.hasChanges());
}

TEST_F(GridTest, DropDownColumnStoresItsBoundValue) {
    auto& c = session.open("rsal", dataFile("rsal.dbf"));
    c.setBuffering(tb::data::Buffering::Table);
    auto cols = columns();
    // Each list row has a text to show and a text to store. The final argument, 1, counts from 0
    // and picks the second, so North shed is stored as NORTH.
    cols[1].editor = [](QWidget* parent) {
        auto* d = new DropDown(parent);
        d->setRowTexts({{"Main yard", "YARD"}, {"North shed", "NORTH"}}, {100, 50}, 1);
        return d;
    };
    Grid g;
    g.bind(c, cols);
    g.show();
    QModelIndex cell = g.model()->index(4, 1);
    g.setCurrentIndex(cell);
    g.edit(cell);
    auto* dd = g.findChild<DropDown*>();
    ASSERT_NE(dd, nullptr);
    dd->setCurrentIndex(1);
    // Sends the signal a delegate gives when an editor is done, so the value is written while the
    // editor stays open.
    emit g.itemDelegate()->commitData(dd);
    EXPECT_EQ(c.recno(), 5);
    EXPECT_EQ(c.text("loc"), "NORTH     ");
}

TEST_F(GridTest, F5InAGridWithMovedColumnsUsesTheColumnUnderTheCursor) {
    FlForm form(ctx);
    form.tables = {{"rsal", "rsal.dbf"}};
    std::vector<QString> asked;
    Dispatcher d({PopupCase::name("rsal.tagnum", [&](const QString& n) { asked.push_back(n); }),
                  PopupCase::name("rsal.loc", [&](const QString& n) { asked.push_back(n); })});
    form.popup1 = &d;
    auto* g = new Grid(form.body);
    ASSERT_TRUE(form.openTables());
    g->bind(form.context().session->cursor("rsal"), columns());
    // The user drags Location to the front.
    g->horizontalHeader()->moveSection(1, 0);
    ASSERT_TRUE(tbtest::activate(&form));
    form.txtbtns1->cmdEdit->click();
    g->setFocus();
    // The cell at display position 0 is the Location column.
    g->setCurrentIndex(g->model()->index(0, g->horizontalHeader()->logicalIndex(0)));
    QTest::keyClick(g, Qt::Key_F5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "rsal.loc");
    // Display position 1 is now model column 0, Item. Looking the source up by display position
    // would ask for rsal.loc here.
    g->setCurrentIndex(g->model()->index(0, g->horizontalHeader()->logicalIndex(1)));
    QTest::keyClick(g, Qt::Key_F5);
    EXPECT_EQ(asked.back(), "rsal.tagnum");
}

TEST_F(GridTest, LayoutIsSavedAndRestoredByColumnNumber) {
    auto& c = session.open("rsal", dataFile("rsal.dbf"));
    std::string file = (root / "NQXBG1").string();
    {
        Grid g;
        g.bind(c, columns());
        g.horizontalHeader()->moveSection(2, 0);  // Description first
        // Column numbers here are the model's, so this widens Location, which now stands last.
        g.setColumnWidth(1, 155);
        g.saveLayout(QString::fromStdString(file), "BGRID1O", "BGRID1W");
    }
    tb::data::Variables read;
    read.restore(file);
    // The name ends in the model column counted from 1 and the value is the display position, also
    // from 1. Description, column 3, stands first, so BGRID1O3 is 1.
    EXPECT_EQ(read.number("BGRID1O3").rescaled(0).units, 1);
    EXPECT_EQ(read.number("BGRID1O1").rescaled(0).units, 2);
    EXPECT_EQ(read.number("BGRID1W2").rescaled(0).units, 155);

    Grid fresh;
    fresh.bind(c, columns());
    ASSERT_TRUE(fresh.restoreLayout(QString::fromStdString(file), "BGRID1O", "BGRID1W", vars));
    // displayOrder takes the model column from 0 and answers the position from 1.
    EXPECT_EQ(fresh.displayOrder(2), 1);
    EXPECT_EQ(fresh.displayOrder(0), 2);
    EXPECT_EQ(fresh.displayOrder(1), 3);
    EXPECT_EQ(fresh.columnWidth(1), 155);
    EXPECT_TRUE(vars.exists("BGRID1W2"));  // added to the variables

    Grid missing;
    missing.bind(c, columns());
    EXPECT_FALSE(missing.restoreLayout("/nonexistent/NQXBG9", "X", "Y", vars));
    // A layout that cannot be read leaves the columns as bound, with the third still third.
    EXPECT_EQ(missing.displayOrder(2), 3);
}

}  // namespace
