/*
 * Walks, seeks, range queries and buffered saves over index tags, run against a real table of five
 * records built afresh for each test. The rows are written out of key order, so a list of record
 * numbers shows whether the tag or the file order was followed. Changes go through a session's
 * cursor, and the results are checked by where the cursor lands or what a walk returns.
 */
#include <gtest/gtest.h>

#include "data/commit.h"
#include "data/query.h"
#include "data/session.h"
#include "support.h"
#include "xbase/compound_index.h"

namespace tb::data::test {
namespace {

class TagOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        makeTable(dir / "sign.dbf", {xbase::field("ROUTE_NO", 'C', 7), xbase::field("QTY", 'N', 6)},
                  {{txt("R30"), num(1)},
                   {txt("R10"), num(2)},
                   {txt("R20"), num(3)},
                   {txt("R10"), num(4)},
                   {txt("R40"), num(5)}});
        // The tags are built through a separate exclusive handle, gone when SetUp returns and so
        // before a test's session opens the file.
        auto t = xbase::openTable(dir / "sign.dbf", xbase::OpenMode::Exclusive);
        xbase::TagSpec route, qty;
        route.name = "route_no";
        route.keyExpr = "ROUTE_NO";
        qty.name = "qty";
        qty.keyExpr = "QTY";
        t.ensureIndex().createTags({route, qty});
    }

    std::vector<RecNo> walk(Cursor& c) {
        std::vector<RecNo> out;
        c.scan([&](Cursor& x) {
            out.push_back(x.recno());
            return true;
        });
        return out;
    }

    TempDir dir;
};

TEST_F(TagOrderTest, WalkSeekAndRangeOverATag) {
    Session s;
    Cursor& c = s.open("sign", dir / "sign.dbf");
    EXPECT_EQ(c.store().tags().size(), 2u);
    EXPECT_THROW(c.setOrder("nosuch"), xbase::Error);
    c.setOrder("ROUTE_NO");
    // R10 is in records 2 and 4, which come in record order; R20, R30 and R40 follow as 3, 1 and
    // 5.
    EXPECT_EQ(walk(c), (std::vector<RecNo>{2, 4, 3, 1, 5}));
    c.goBottom();
    EXPECT_TRUE(c.skip(-1));
    EXPECT_EQ(c.recno(), 1);

    c.go(4);
    c.markDeleted();
    EXPECT_TRUE(c.seek(txt("R10")));
    EXPECT_EQ(c.recno(), 2);
    EXPECT_TRUE(c.skip(1));
    EXPECT_EQ(c.recno(), 3) << "the deleted record is hidden in tag order too";
    EXPECT_FALSE(c.seek(txt("R1")));
    // No key equals R1, but Shorter accepts it as the beginning of R10.
    EXPECT_TRUE(c.seek(txt("R1"), TextCompare::Shorter));
    // R25 is absent, so the result is false, yet with the last argument true the cursor stops on
    // the next higher key, R30 in record 1.
    EXPECT_FALSE(c.seek(txt("R25"), TextCompare::Exact, true));
    EXPECT_EQ(c.recno(), 1);

    c.setOrder("qty");
    EXPECT_TRUE(c.seek(num(3)));
    EXPECT_EQ(c.recno(), 3);

    c.setOrder("route_no");
    SelectSpec q;
    q.source = &c;
    // Both ends belong to the range: R10, R20 and R30 give three rows, since the second R10
    // (record 4) was deleted above.
    q.orderRange = Range{"route_no", txt("R10"), txt("R30")};
    auto rows = selectRows(q);
    ASSERT_EQ(rows->count(), 3u);
    EXPECT_EQ(rows->read(3).values[0], txt("R30    "));
}

TEST_F(TagOrderTest, BufferedEditsKeepTheIndexInStep) {
    Session s;
    Cursor& c = s.open("sign", dir / "sign.dbf");
    c.setOrder("route_no");
    c.setBuffering(Buffering::Table);
    c.go(5);
    // Record 5 moves from last (R40) to first (R00), and the appended record 6 goes between R10
    // and R20.
    c.replace("route_no", txt("R00"));
    c.append();
    c.replace("route_no", txt("R15"));
    ScriptedPrompts p;
    ASSERT_TRUE(UpdateRows(s, &p));
    EXPECT_EQ(walk(c), (std::vector<RecNo>{5, 2, 4, 6, 3, 1}));
}

TEST_F(TagOrderTest, EngineRefusalIsReportedAndTheTableReverted) {
    {
        auto t = xbase::openTable(dir / "sign.dbf", xbase::OpenMode::Exclusive);
        xbase::TagSpec unique;
        unique.name = "qty_c";
        unique.keyExpr = "QTY";
        unique.candidate = true;
        t.ensureIndex().createTags({unique});
    }
    Session s;
    Cursor& c = s.open("sign", dir / "sign.dbf");
    c.setBuffering(Buffering::Table);
    c.append();
    c.replace("qty", num(3));  // record 3 already has 3
    ScriptedPrompts p;
    EXPECT_FALSE(UpdateRows(s, &p));
    EXPECT_EQ(p.messages,
              std::vector<std::string>{"Failed to update table: Unique index violation"});
    EXPECT_FALSE(c.hasChanges());
    EXPECT_EQ(c.recordCount(), 5u);
}

}  // namespace
}  // namespace tb::data::test
