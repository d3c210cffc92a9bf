/*
 * Checks the commit hook that posts a receiving line's quantity to the item it names. In most
 * tests a buffered line cursor is edited and saved through UpdateRows, which runs the hook, and
 * the item store is then read back directly. Each step of a sequence builds on the balances the
 * previous save left, so the steps can't be reordered. The last test runs two child processes on
 * real table files to show that postings add up when both have read the item first.
 */
#include "data/posting.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/session.h"
#include "support.h"
#include "xbase/compound_index.h"

namespace tb::data::test {
namespace {

// TAGNUM and LOC have the same widths here as in itemFields, so the two parts of the line's key
// line up with the item's.
std::vector<FieldDef> lineFields() {
    return {xbase::field("TAGNUM", 'C', 18),    xbase::field("LOC", 'C', 10),
            xbase::field("RCVQTY", 'N', 12, 3), xbase::field("RCVDATE", 'D', 8),
            xbase::field("COST", 'N', 10, 3),   xbase::field("SUPNUM", 'N', 7),
            xbase::field("UNITS", 'C', 5)};
}

// The tests read items by position (2 on hand, 3 used, 4 date, 5 last quantity, 6 supplier, 7
// cost, 9 units), so a field added in the middle shifts those indexes.
std::vector<FieldDef> itemFields() {
    return {xbase::field("TAGNUM", 'C', 18),     xbase::field("LOC", 'C', 10),
            xbase::field("QTYHAND", 'N', 12, 3), xbase::field("SELLQTY", 'N', 12, 3),
            xbase::field("SELLDATE", 'D', 8),    xbase::field("LASTQTY", 'N', 12, 3),
            xbase::field("SUPNUM", 'N', 7),      xbase::field("ACOST", 'N', 10, 3),
            xbase::field("COST", 'N', 10, 3),    xbase::field("UNITS", 'C', 5)};
}

Value qty(int v) { return num(v, 0); }

// Leaves itemTag at its default, which suits the memory store. The child process below sets it,
// because its items are in an indexed file.
PostingRule usageRule(std::shared_ptr<RecordStore> items) {
    PostingRule r;
    r.lineKey = {"tagnum", "loc"};
    r.quantity = "rcvqty";
    r.items = std::move(items);
    return r;
}

struct ItemState {
    int hand, used;
};

// The casts drop decimals, so this suits only the whole quantities these tests post.
ItemState state(RecordStore& items, uint32_t rec) {
    StoredRow row = items.read(rec);
    return {static_cast<int>(items.value(row, 2).asDecimal().toDouble()),
            static_cast<int>(items.value(row, 3).asDecimal().toDouble())};
}

class Posting : public ::testing::Test {
  protected:
    void SetUp() override {
        // Item A has no date, cost, supplier or units, so a first posting has blanks to fill. Item
        // B already has a cost of 1.500, which a posting must leave alone.
        items->append({txt("A"), txt("M"), qty(100), qty(0)});
        items->append({txt("B"), txt("M"), qty(50), qty(0), Value(), Value(), qty(0), num(1500, 3),
                       num(1500, 3), txt("EA")});
        lines.setBuffering(Buffering::Table);
        addCommitHook(lines, makePostingHook(usageRule(items)));
    }
    // A fatal assertion in a helper returns from the helper alone: a failed save is recorded, but
    // the calling test runs on.
    void save() { ASSERT_TRUE(UpdateRows(session, &prompts)); }

    Session session;
    std::shared_ptr<MemoryStore> items = std::make_shared<MemoryStore>("raw", itemFields());
    std::shared_ptr<MemoryStore> lineStore = std::make_shared<MemoryStore>("rsal", lineFields());
    // Initialized from session and lineStore, so it must stay declared after both.
    Cursor& lines = session.open("rsal", lineStore);
    ScriptedPrompts prompts;
};

TEST_F(Posting, WorkedSequenceOfOneLine) {
    Date day = Date::fromYmd(2026, 3, 4);
    lines.append();
    lines.replace("tagnum", txt("A"));
    lines.replace("loc", txt("M"));
    lines.replace("rcvqty", qty(5));
    lines.replace("rcvdate", Value::date(day));
    lines.replace("cost", num(2250, 3));
    lines.replace("supnum", qty(77));
    lines.replace("units", txt("BOX"));
    save();
    EXPECT_EQ(state(*items, 1).hand, 95);
    EXPECT_EQ(state(*items, 1).used, 5);
    StoredRow a = items->read(1);
    EXPECT_EQ(a.values[4], Value::date(day)) << "first posting sets the last usage";
    // The last quantity has three decimals: 5000 with 3 is 5.000.
    EXPECT_EQ(a.values[5], num(5000, 3));
    EXPECT_EQ(a.values[7], num(2250, 3)) << "empty cost takes the line's";
    EXPECT_EQ(a.values[6], num(77, 0));
    EXPECT_EQ(a.values[9], txt("BOX  "));

    // Only the difference is posted: going from 5 to 3 gives 2 back, so 95 becomes 97 on hand and
    // 5 becomes 3 used.
    lines.replace("rcvqty", qty(3));
    save();
    EXPECT_EQ(state(*items, 1).hand, 97);
    EXPECT_EQ(state(*items, 1).used, 3);
    EXPECT_EQ(items->read(1).values[5], num(5000, 3)) << "not a first posting";

    // Changing the key undoes the posting at the old item and makes it at the new one: A gets its
    // 3 back, and B goes from 50 to 47.
    lines.replace("tagnum", txt("B"));
    save();
    EXPECT_EQ(state(*items, 1).hand, 100);
    EXPECT_EQ(state(*items, 1).used, 0);
    EXPECT_EQ(state(*items, 2).hand, 47);
    EXPECT_EQ(state(*items, 2).used, 3);
    EXPECT_EQ(items->read(2).values[7], num(1500, 3)) << "a cost already set stays";

    // The line shows 9 when deleted but only ever posted 3: give back what it posted.
    lines.replace("rcvqty", qty(9));
    lines.markDeleted();
    save();
    EXPECT_EQ(state(*items, 2).hand, 50);
    EXPECT_EQ(state(*items, 2).used, 0);
}

TEST_F(Posting, UsedTotalNeverBelowZeroAndMissingItemStillSaves) {
    // Appended straight to the store, past the hook, so the item still has 100 on hand although
    // the line already counts as 5 posted.
    lineStore->append({txt("A"), txt("M"), qty(5)});
    items->writeForeign(1, 3, qty(1));  // the used total was reset meanwhile
    lines.goTop();
    lines.replace("rcvqty", qty(3));
    save();
    // Going from 5 to 3 gives back 2. The used total of 1 would become -1 and is held at 0, while
    // the quantity on hand still gets the full 2.
    EXPECT_EQ(state(*items, 1).used, 0);
    EXPECT_EQ(state(*items, 1).hand, 102);

    // No item matches the new key, so nothing is taken anywhere. The old item still gets its 3
    // back, 102 to 105.
    lines.replace("loc", txt("NOWHERE"));
    save();
    EXPECT_EQ(state(*items, 1).hand, 105) << "moved away: the whole quantity goes back";
    EXPECT_EQ(lineStore->read(1).values[1], txt(padRight("NOWHERE", 10)));
}

TEST_F(Posting, ItemHeldElsewhereFailsTheLineTable) {
    items->holdForeignLock(1, true);
    lines.append();
    lines.replace("tagnum", txt("A"));
    lines.replace("loc", txt("M"));
    lines.replace("rcvqty", qty(5));
    EXPECT_FALSE(UpdateRows(session, &prompts));
    EXPECT_EQ(prompts.messages,
              (std::vector<std::string>{"Failed to update table: Record in use by another user"}));
    EXPECT_EQ(lineStore->count(), 0u) << "the line is not saved without its posting";
    EXPECT_EQ(state(*items, 1).hand, 100);
}

// Reads the item, enters a line of the amount given, says so, and saves when told to.
TB_CHILD(PostUsage, link) {
    fs::path dir = link.arg(0);
    Session s;
    auto raw = ownStore(dir / "raw.dbf");
    Cursor& item = s.open("raw", raw);
    // The cursor reads the item before the parent is signalled, so both children hold the quantity
    // of 100 when they save.
    item.setBuffering(Buffering::Table);
    item.goTop();  // the form shows the item as it stood
    Cursor& line = s.open("rsal", ownStore(dir / "rsal.dbf"));
    line.setBuffering(Buffering::Table);
    PostingRule rule = usageRule(raw);
    rule.itemTag = "rtag";
    addCommitHook(line, makePostingHook(rule));
    line.append();
    line.replace("tagnum", txt("A"));
    line.replace("loc", txt("M"));
    line.replace("rcvqty", qty(link.intArg(1)));
    link.send();
    // The exit code tells the parent what happened: 2 when receive gives 0, 1 when the save fails,
    // 0 when it succeeds.
    if (link.receive() == 0) return 2;
    ScriptedPrompts p;
    return UpdateRows(s, &p) ? 0 : 1;
}

// Two workstations post +3 and +5 to one item; both had read the item before either
// saved. The item ends 8 lower.
TEST(PostingShared, TwoProcessesBothCount) {
    TempDir dir;
    // Item A is deliberately record 2, so a posting that took the first record instead of looking
    // up the key would change B.
    makeTable(dir / "raw.dbf", itemFields(),
              {{txt("B"), txt("M"), qty(7), qty(0)}, {txt("A"), txt("M"), qty(100), qty(0)}});
    {
        // The block ends the exclusive open before the children start and open the same table.
        auto t = xbase::openTable(dir / "raw.dbf", xbase::OpenMode::Exclusive);
        xbase::TagSpec rtag;
        rtag.name = "rtag";
        rtag.keyExpr = "TAGNUM+LOC";
        t.ensureIndex().createTags({rtag});
    }
    makeTable(dir / "rsal.dbf", lineFields(), {});
    auto post = [&](int amount) {
        return std::make_unique<ChildProcess>(
            "PostUsage", std::vector<std::string>{dir.path().string(), std::to_string(amount)});
    };
    auto a = post(3);
    auto b = post(5);
    ASSERT_EQ(a->receive(), 'x');
    ASSERT_EQ(b->receive(), 'x');  // both have read the item
    a->send();
    EXPECT_EQ(a->wait(), 0);
    b->send();  // saves after a did
    EXPECT_EQ(b->wait(), 0);
    auto raw = ownStore(dir / "raw.dbf");
    // 100 - 3 - 5 = 92. A posting worked out from the quantity read at the start would leave 95,
    // losing the first child's 3.
    EXPECT_EQ(state(*raw, 2).hand, 92);
    EXPECT_EQ(state(*raw, 2).used, 8);
    EXPECT_EQ(state(*raw, 1).hand, 7);
    EXPECT_EQ(ownStore(dir / "rsal.dbf")->count(), 2u);
}

}  // namespace
}  // namespace tb::data::test
