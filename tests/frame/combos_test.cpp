// The township drop-down over the rows of an open table.
#include "frame/combos.h"

#include <gtest/gtest.h>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/frame_fixture.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;
using xbase::field;
using xbase::Value;

class TownshipCombo : public testing::TempFolderTest {
  protected:
    // Each row lists its text in the order of the fields, and a short row leaves the remaining
    // fields as the blank record has them. The table is closed before its path is returned, so the
    // session opens a finished file.
    fs::path table(const std::string& name, std::vector<xbase::FieldDef> fields,
                   const std::vector<std::vector<std::string>>& rows) {
        fs::path file = dir / (name + ".dbf");
        auto t = xbase::Table::create(file, std::move(fields));
        for (const auto& row : rows) {
            xbase::Record r = t->blankRecord();
            for (size_t i = 0; i < row.size(); ++i)
                t->set(r, static_cast<int>(i), Value::text(row[i]));
            t->append(std::move(r));
        }
        t->close();
        return file;
    }
    // Picks a row as the user would and leaves the control.
    static void pick(Township& t, int row) {
        // Qt sends activated for a user's choice and not for setCurrentIndex, so it is emitted by
        // hand. Rows count from 0.
        t.setCurrentIndex(row);
        emit t.activated(row);
        EXPECT_TRUE(t.ctl->commit());
    }

    data::Variables vars;
    data::Session session;
    // Holds the addresses of the two members above, so a control made from it must not outlive the
    // fixture.
    ui::DataContext ctx{&session, &vars, nullptr};
};

TEST_F(TownshipCombo, ShowsTheTownshipsAndStoresTheUnit) {
    session.open("town", table("town", {field("UNIT", 'C', 4), field("TNAME", 'C', 20)},
                               {{"T01", "Ash Township"}, {"T02", "Birch Township"}}));
    // One blank row, because the pick needs a current record to write its unit into.
    session.open("oh1", table("oh1", {field("UNIT", 'C', 4)}, {{""}}));
    Township t(ctx);
    t.requery();
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.columnCount(), 2);
    EXPECT_FALSE(t.isEditable());
    EXPECT_EQ(t.ctl->controlSource(), "oh1.unit");
    pick(t, 1);
    EXPECT_EQ(data::trimRight(session.cursor("oh1").text("unit")), "T02");

    // Getting the focus stands on the first township; leaving it selects oh1 again.
    session.cursor("town").goBottom();
    t.ctl->gotFocus();
    EXPECT_EQ(session.selectedAlias(), "town");
    // goBottom had left the table on record 2, so a 1 here shows that gotFocus moved it.
    EXPECT_EQ(session.cursor("town").recno(), 1);
    t.ctl->lostFocus();
    EXPECT_EQ(session.selectedAlias(), "oh1");
}

TEST_F(TownshipCombo, InstancesOverOtherTablesStoreTheirFirstColumn) {
    session.open("tabcause", table("tabcause", {field("REP_CAUSE", 'C', 20)},
                                   {{"KNOCKED DOWN"}, {"FADED"}, {"STOLEN"}}));
    session.open("raw",
                 table("raw",
                       {field("TAGNUM", 'C', 10), field("LOC", 'C', 4), field("LOC2", 'C', 4),
                        field("QTYHAND", 'C', 6), field("DESC", 'C', 20), field("ACOST", 'C', 8),
                        field("UNITS", 'C', 4), field("TYPE", 'C', 2)},
                       {{"R1-1", "A", "1", "5", "Stop sign", "12", "EA", "S"},
                        {"W3-1", "B", "2", "3", "Warning", "9", "EA", "S"}}));
    session.open("maint2", table("maint2", {field("REP_CAUSE1", 'C', 20)}, {{""}}));
    session.open("rsal", table("rsal", {field("TAGNUM", 'C', 10)}, {{""}}));

    struct Case {
        const char* source;
        std::vector<const char*> fields;
        const char* bound;
        int rows;
        int pick;
        const char* stored;
    };
    // pick counts from 0: 2 is the third cause, STOLEN, and 1 is the second raw row, of whose
    // eight columns just tagnum, W3-1, is stored.
    for (const Case& c :
         {Case{"tabcause", {"rep_cause"}, "maint2.rep_cause1", 3, 2, "STOLEN"},
          Case{"raw",
               {"tagnum", "loc", "loc2", "qtyhand", "desc", "acost", "units", "type"},
               "rsal.tagnum",
               2,
               1,
               "W3-1"}}) {
        // A new combo starts out bound to oh1.unit, so each case replaces both the control source
        // and the row source. setRowSource is enough to fill the list; no requery is called before
        // the count.
        Township t(ctx);
        t.ctl->setControlSource(c.bound);
        std::vector<ui::DropDown::Column> cols;
        for (const char* f : c.fields) cols.push_back({f, 75});
        t.setRowSource(c.source, cols);
        EXPECT_EQ(t.count(), c.rows) << c.source;
        EXPECT_EQ(t.columnCount(), static_cast<int>(c.fields.size())) << c.source;
        pick(t, c.pick);
        // The value is read back through the same alias.field name the combo was bound to, so the
        // check covers where the pick landed as well as what was stored.
        auto target = ui::Target::resolve(c.bound, ctx);
        ASSERT_TRUE(target);
        EXPECT_EQ(data::trimRight(target->read().asText()), c.stored) << c.source;
    }
}

}  // namespace
}  // namespace tb::frame
