// The master–detail grid as the sign form's grids configure it: a text link under
// another name in the parent, a fourth menu bar, and which bars are followed by the save.
#include "ui/detail_grid.h"

#include <QAction>
#include <QMenu>

#include "data/commit.h"
#include "ui_fixture.h"
#include "xbase/compound_index.h"

using namespace tb::ui;
using tb::xbase::field;
using tbtest::UiTest;

namespace {

// The fixture writes a two-record parent and a four-record child to disk, opens both by alias and
// points the grid at parent record 2. Its host joins the grid to a save callback and to two
// record-number slots, so a test drives a menu bar and then reads the counters, the cursors and
// the displayed rows.
class DetailGridTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        tbtest::makeTable(dataFile("sign.dbf"), {field("SIGN_ID", 'C', 10)}, {{"A1"}, {"B2"}});
        // The link is 6 wide here, 10 in sign: trailing blanks do not count.
        tbtest::makeTable(dataFile("rsal.dbf"), {field("SIGNNUM", 'C', 6), field("TAGNUM", 'C', 8)},
                          {{"B2", "T1"}, {"A1", "T2"}, {"B2", "T3"}, {"A", "T4"}});
        {
            // The inner block ends the exclusive opening before the session below opens the same
            // file. The tag is created after the rows are written, so it covers all four.
            auto t = tb::xbase::Table::open(dataFile("rsal.dbf"), tb::xbase::OpenMode::Exclusive);
            auto cdx = tb::xbase::CompoundIndex::create(*t, dataFile("rsal.cdx"));
            tb::xbase::TagSpec bySign;
            bySign.name = "signnum";
            bySign.keyExpr = "SIGNNUM";
            cdx->createTags({bySign});
            cdx->close();
        }
        // Table buffering holds appended and changed rows back until the save, which is what gives
        // the save callback something to commit.
        for (const char* t : {"sign", "rsal"})
            session.open(t, dataFile(std::string(t) + ".dbf"))
                .setBuffering(tb::data::Buffering::Table);
        DetailGridConfig cfg{.name = QStringLiteral("Grid1"),
                             .child = "rsal",
                             .parent = "sign",
                             .childField = "signnum",
                             .parentField = "sign_id",
                             .childTag = "signnum",
                             .columns = {{"tagnum", QStringLiteral("Item"), 90}}};
        // The grid brings three bars of its own, so this text becomes bar 4.
        cfg.menu << QStringLiteral("Edit This Record");
        grid = std::make_unique<DetailGrid>(cfg);
        // Record 2 is B2, which links to child rows T1 and T3. The parent is placed first so that
        // the grid starts on those rows.
        sign().go(2);
        grid->follow(sign(), rsal());
        // The host keeps raw pointers to the grid and to the two counters of this fixture. The
        // callback counts before it updates, so a save that fails still counts.
        host = {ctx, grid.get(), &headrec, &matrec, [this] {
                    ++saves;
                    return tb::data::UpdateRows(session, &prompts());
                }};
    }
    tb::data::Cursor& sign() { return session.cursor("sign"); }
    tb::data::Cursor& rsal() { return session.cursor("rsal"); }
    // Reads column 0, the item field, row by row. Trimming removes the padding to 8 characters and
    // turns a blank item into an empty string.
    QStringList shown() {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString().trimmed();
        return out;
    }

    std::unique_ptr<DetailGrid> grid;
    DetailHost host;
    int64_t headrec = 0, matrec = 0;
    int saves = 0;
};

TEST_F(DetailGridTest, ShowsTheParentsRowsAndFollowsItsMoves) {
    EXPECT_EQ(grid->objectName(), "Grid1");
    EXPECT_EQ(shown(), (QStringList{"T1", "T3"}));
    sign().go(1);
    grid->refreshGrid();
    EXPECT_EQ(shown(), QStringList{"T2"});  // "A" is not "A1"
    // The menu is made without a parent, so the test has to own and delete it.
    std::unique_ptr<QMenu> menu(grid->shortcutMenu(nullptr));
    std::vector<int> bars;
    // The callback receives the bar number counted from 1: the action at index 3 reports bar 4.
    grid->gridpop = [&bars](int bar) { bars.push_back(bar); };
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[3]->text(), "Edit This Record");
    menu->actions()[3]->trigger();
    EXPECT_EQ(bars, std::vector<int>{4});
}

TEST_F(DetailGridTest, OperationsSaveExceptTheEditAndAMissingOne) {
    int edits = 0;
    // The duplicate operation is left unset on purpose. The remove lambda only drops the parent
    // cursor, which removeDetailRow does not take.
    DetailOps ops{.add = appendLinkedRow,
                  .remove = [](DetailHost& h, tb::data::Cursor& c,
                               tb::data::Cursor&) { removeDetailRow(h, c); },
                  .edit = [&edits](DetailHost&, tb::data::Cursor&, tb::data::Cursor&) { ++edits; }};
    detailGridpop(1, host, ops);
    EXPECT_EQ(saves, 1);
    // The add reports the parent's record, 2, and the new child record, 5, as it follows the four
    // existing ones.
    EXPECT_EQ(headrec, 2);
    EXPECT_EQ(matrec, 5);
    // The link value is copied from the parent into the new row, so the row belongs to B2 and
    // shows up in the grid.
    EXPECT_EQ(tb::data::trimRight(rsal().text("signnum")), "B2");
    EXPECT_FALSE(rsal().hasChanges());
    EXPECT_EQ(shown(), (QStringList{"T1", "T3", ""}));

    detailGridpop(3, host, ops);  // no duplicate operation: nothing, not even the save
    detailGridpop(4, host, ops);  // the edit saves or discards by itself
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(edits, 1);

    // The answer is queued first because the question is asked and answered inside the call.
    prompter.then(Answer::No);
    detailGridpop(2, host, ops);  // declined: the save runs all the same
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(prompter.shown.back().text, kDeleteDetail);
    EXPECT_EQ(shown().size(), 3);
}

}  // namespace
