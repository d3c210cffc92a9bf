// The road history grid: its shortcut menu and the add, remove and duplicate operations
// (each followed by the form's save), and the column layout kept in ROADGRID.
#include "roads/roaddet.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include "data/commit.h"
#include "pick_fixture.h"

using namespace tb::roads;
using roadtest::RoadTest;
using tb::data::Date;

namespace {

// Holds the grid, the record numbers gridpop reports and the host that ties them to the session.
// The host points at the other members, so it must not outlive them.
class RoadHistory : public RoadTest {
  protected:
    void SetUp() override {
        RoadTest::SetUp();
        addRows("rdhist", {{{"recnum", "1"}, {"comments", "OTHER SECTION"}},
                           {{"recnum", "2"},
                            {"date", "20130630"},
                            {"adt", "450"},
                            {"accident", "3"},
                            {"inspector", "JQ"},
                            {"project", "P-7"},
                            {"comments", "CRACKS"}}});
        auto& road = session.open("rdmast", data("rdmast.dbf"));
        road.setBuffering(tb::data::Buffering::Table);
        auto& hist = session.open("rdhist", data("rdhist.dbf"));
        hist.setBuffering(tb::data::Buffering::Table);
        // The road stands on section 2 before the grid starts following it. Opening rdhist moved
        // the selection, so rdmast is selected again afterwards.
        road.go(2);
        session.select("rdmast");
        grid.followSection(road, hist);
        // Fixes the program's date, which an added history row takes as its own; the expected
        // 20140630 comes from here.
        vars.setDate("cfsysdate", Date::fromYmd(2014, 6, 30));
        // The callback is the form's save: it commits the pending rows of the whole session, so
        // road edits are stored along with the history.
        host = {ctx, &grid, &headrec, &detrec,
                [this] { return tb::data::UpdateRows(session, &tb::ui::prompts()); }};
    }
    // Stored rows of the section, as "date|adt|inspector|project|comments".
    QStringList storedRows() {
        // Reads through a session of its own, so rows still pending in the test's buffers do not
        // show up.
        QStringList out;
        tb::data::Session other("reader");
        auto& c = other.open("rdhist", data("rdhist.dbf"));
        c.scan([&out](tb::data::Cursor& r) {
            if (r.get("recnum").asDouble() != 2) return true;
            // Fields come padded with blanks. simplified shrinks each run to one blank and replace
            // removes the one before a bar, so an empty inspector, project and comment give
            // "20140630|0|||".
            out << QString::fromStdString(
                       r.date("date").dtos() + "|" + r.number("adt").rescaled(0).toString() + "|" +
                       r.text("inspector") + "|" + r.text("project") + "|" + r.text("comments"))
                       .simplified()
                       .replace(" |", "|");
            return true;
        });
        return out;
    }
    // Also reads past the test's buffers. The text keeps its padding, so the caller trims it.
    std::string storedToloc() {
        tb::data::Session other("reader");
        auto& c = other.open("rdmast", data("rdmast.dbf"));
        c.go(2);
        return c.text("toloc");
    }
    tb::data::Cursor& hist() { return session.cursor("rdhist"); }

    Roaddet grid;
    int64_t headrec = 0, detrec = 0;
    RoadGridHost host;
};

TEST_F(RoadHistory, MenuOffersTheThreeEntriesInOrder) {
    std::vector<int> bars;
    grid.gridpop = [&bars](int bar) { bars.push_back(bar); };
    // Created without a parent, the menu has no Qt owner to delete it, so the test holds it
    // itself.
    std::unique_ptr<QMenu> menu(grid.shortcutMenu(nullptr));
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Add Record", "Remove Record", "Duplicate This Record"}));
    // Entries are passed on by their position counted from 1: action 2 reports bar 3 and action 0
    // reports bar 1.
    menu->actions()[2]->trigger();
    menu->actions()[0]->trigger();
    EXPECT_EQ(bars, (std::vector<int>{3, 1}));
    EXPECT_EQ(grid.objectName(), "Roaddet1");
}

TEST_F(RoadHistory, ShowsTheRowsOfTheCurrentSectionOnly) {
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->index(0, 5).data().toString().trimmed(), "CRACKS");
    // Moving the road is followed by refreshGrid, which reads the section anew. Section 3 has no
    // history and must give an empty grid, not the previous rows.
    session.cursor("rdmast").go(1);
    grid.refreshGrid();
    ASSERT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->index(0, 5).data().toString().trimmed(), "OTHER SECTION");
    EXPECT_EQ(hist().recno(), 1);  // the history follows the section
    session.cursor("rdmast").go(3);
    grid.refreshGrid();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < 6; ++c) headers << grid.cursorModel()->columns()[size_t(c)].controlSource;
    EXPECT_EQ(headers, (QStringList{"rdhist.date", "rdhist.adt", "rdhist.accident",
                                    "rdhist.inspector", "rdhist.project", "rdhist.comments"}));
}

TEST_F(RoadHistory, AddAndDuplicateAreSavedAndShownAtOnce) {
    gridpop(1, host);
    EXPECT_EQ(storedRows(), (QStringList{"20130630|450|JQ|P-7|CRACKS", "20140630|0|||"}));
    EXPECT_FALSE(hist().hasChanges());
    // detrec receives the record number of the new history row and headrec that of the road
    // section it belongs to.
    EXPECT_EQ(detrec, 3);
    EXPECT_EQ(headrec, 2);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    // The view must move to the added row, as later menu operations act on the grid's current row.
    EXPECT_EQ(grid.cursorModel()->recnoAt(grid.currentIndex().row()), 3);
    EXPECT_EQ(session.selectedAlias(), "rdhist");

    // The grid's current row is the one duplicated: it keeps its own date.
    grid.setCurrentIndex(grid.model()->index(0, 2));
    gridpop(3, host);
    EXPECT_EQ(storedRows(), (QStringList{"20130630|450|JQ|P-7|CRACKS", "20140630|0|||",
                                         "20130630|450|JQ|P-7|CRACKS"}));
    EXPECT_EQ(detrec, 4);
    EXPECT_EQ(grid.model()->rowCount(), 3);
}

TEST_F(RoadHistory, RemoveAnsweredNoDeletesNothingButSavesTheSection) {
    // Leaves a pending road edit, so that the save after a declined removal has something visible
    // to store.
    session.cursor("rdmast").replace("toloc", tb::xbase::Value::text("NEW END"));
    prompter.then(tb::ui::Answer::No);
    gridpop(2, host);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kDeleteHistory);
    EXPECT_EQ(prompter.shown[0].title, "Delete Warning");
    EXPECT_EQ(prompter.shown[0].buttons, tb::ui::Buttons::YesNo);
    EXPECT_EQ(prompter.shown[0].icon, tb::ui::Icon::Question);
    EXPECT_EQ(storedRows(), (QStringList{"20130630|450|JQ|P-7|CRACKS"}));
    EXPECT_FALSE(session.cursor("rdmast").hasChanges());
    EXPECT_EQ(QString::fromStdString(storedToloc()).trimmed(), "NEW END");

    // The answer is queued before the call, because the question is asked while gridpop runs.
    prompter.then(tb::ui::Answer::Yes);
    gridpop(2, host);
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // With no row left, a second removal has nothing to delete.
    prompter.then(tb::ui::Answer::Yes);
    // Both calls run on an empty grid: removing and duplicating must cope with having no current
    // row and must not create one.
    EXPECT_NO_THROW(gridpop(2, host));
    EXPECT_NO_THROW(gridpop(3, host));
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(RoadHistory, LayoutSurvivesARestartAfterAColumnWasDragged) {
    EXPECT_FALSE(gridorder(grid, ctx));  // nothing saved yet: the designed layout
    // moveSection takes screen positions, not column numbers, hence visualIndex. Column 4
    // (project) goes to the front and pushes column 0 (date) to second place.
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(4), 0);
    grid.setColumnWidth(4, 222);
    ASSERT_EQ(grid.displayOrder(4), 1);
    gridsave(grid, ctx);
    EXPECT_TRUE(std::filesystem::exists(root / tb::ui::fromQ(kRoadGridFile)));

    // A new run: new variables, a new grid over the same rows.
    tb::data::Variables fresh;
    tb::ui::DataContext again{&session, &fresh, paths.get()};
    Roaddet next;
    next.bindHistory(hist());
    // A newly bound grid has the designed layout, with column 4 in fifth place; the change that
    // follows therefore comes from gridorder and not from the old grid.
    EXPECT_EQ(next.displayOrder(4), 5);
    EXPECT_TRUE(gridorder(next, again));
    EXPECT_EQ(next.displayOrder(4), 1);
    EXPECT_EQ(next.columnWidth(4), 222);
    EXPECT_EQ(next.displayOrder(0), 2);
    // The variables count columns from 1, so column 4 is kept under number 5: its place in
    // rdgridO5 and its width in rdgridW5.
    EXPECT_EQ(fresh.number("rdgridO5").rescaled(0).units, 1);
    EXPECT_EQ(fresh.number("rdgridW5").rescaled(0).units, 222);
}

}  // namespace
