/*
 * Exercises the cursor over an in-memory store and the session that opens cursors by alias. A
 * cursor passes over deleted records and can stand past the end, where its fields read as empty.
 * Without buffering an edit goes straight to the store; with it the edit is seen through the
 * cursor alone until it is saved or reverted, and the values as read are kept beside it. An order,
 * a filter and a relation are laid over the same movement calls, so those calls follow key order,
 * skip what the filter rejects and pull a child cursor along.
 */
#include <gtest/gtest.h>

#include "data/navigate.h"
#include "data/session.h"
#include "support.h"

namespace tb::data::test {
namespace {

// Names become records 1, 2, 3 and so on in the order given. The second list holds record numbers,
// not positions in the vector.
std::shared_ptr<MemoryStore> letters(std::vector<std::string> names,
                                     std::vector<int> deleted = {}) {
    auto s = std::make_shared<MemoryStore>(
        "letters",
        std::vector<FieldDef>{xbase::field("NAME", 'C', 5), xbase::field("QTY", 'N', 8, 2)});
    for (size_t i = 0; i < names.size(); ++i) s->append({txt(names[i]), num(0, 2)});
    for (int d : deleted) s->setDeleted(d, true);
    return s;
}

// The expected position and flags are those after the last step, so a case can also show that a
// later step clears a flag set by an earlier one.
struct NavCase {
    const char* name;
    std::vector<const char*> steps;
    RecNo recno;  // 0: past the end
    bool topFile, endFile;
};

class NavigateTest : public ::testing::TestWithParam<NavCase> {};

// B is deleted, so A is record 1 and its next visible neighbour C is record 3. The ends behave
// differently: NEXT on C moves past the end, while PREV on A stays on A. Arriving on C by NEXT
// does not set endFile; END or a further NEXT does.
TEST_P(NavigateTest, FlagsAndPosition) {
    const NavCase& c = GetParam();
    Session s;
    Cursor& cur = s.open("letters", letters({"A", "B", "C"}, {2}));  // B is deleted
    // One flags object serves all steps, as it would for a form, so a flag left over from an
    // earlier step would be caught.
    NavFlags f;
    for (const char* step : c.steps) ASSERT_TRUE(navigate(&cur, step, f));
    EXPECT_EQ(f.topFile, c.topFile);
    EXPECT_EQ(f.endFile, c.endFile);
    if (c.recno == 0) {
        EXPECT_TRUE(cur.eof());
        EXPECT_EQ(cur.text("name"), "     ") << "past the end shows an empty record";
    } else {
        EXPECT_FALSE(cur.eof());
        EXPECT_EQ(cur.recno(), c.recno);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigateTest,
    ::testing::Values(NavCase{"top", {"TOP"}, 1, true, false},
                      NavCase{"end", {"cmdEnd"}, 3, false, true},
                      NavCase{"next skips deleted", {"TOP", "next"}, 3, false, false},
                      NavCase{"next on last moves past", {"TOP", "NEXT", "NEXT"}, 0, false, true},
                      NavCase{"next past end stays", {"END", "NEXT", "NEXT"}, 0, false, true},
                      NavCase{"prev from past end", {"END", "NEXT", "PREV"}, 3, false, false},
                      NavCase{"prev before first", {"TOP", "PREV"}, 1, true, false},
                      NavCase{"prev before first stays", {"TOP", "PREV", "PREV"}, 1, true, false},
                      NavCase{"prev then next", {"END", "PREV", "NEXT"}, 3, false, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and these
        // names contain blanks. The cast is needed because isalnum is undefined for negative char
        // values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// In an empty table TOP reports both ends at once, as there is no record to stand on. A null
// cursor is answered with false.
TEST(Navigate, EmptyTableAndNoCursor) {
    Session s;
    Cursor& cur = s.open("empty", letters({}));
    NavFlags f;
    navigate(&cur, "TOP", f);
    EXPECT_TRUE(f.topFile);
    EXPECT_TRUE(f.endFile);
    EXPECT_TRUE(cur.eof());
    EXPECT_FALSE(navigate(nullptr, "TOP", f));
}

TEST(Cursor, DeletingLastAndOnlyRecord) {
    Session s;
    Cursor& cur = s.open("letters", letters({"A", "B"}));
    cur.goBottom();
    cur.markDeleted();
    // After the delete the cursor still stands on record 2, which is now hidden. Skipping forward
    // finds nothing and ends past the end; skipping back from there lands on the last visible
    // record.
    EXPECT_FALSE(cur.skip(1));
    EXPECT_TRUE(cur.eof());
    EXPECT_TRUE(cur.skip(-1));
    EXPECT_EQ(cur.recno(), 1) << "moves to the new last record";
    cur.markDeleted();
    EXPECT_FALSE(cur.skip(1));
    EXPECT_FALSE(cur.skip(-1));
    EXPECT_TRUE(cur.eof()) << "no visible record left: past the end";
    EXPECT_EQ(cur.recordCount(), 2u) << "the count includes deleted records";
    cur.setShowDeleted(true);
    // Both records are still in the table, so once deleted ones are shown there is a first record
    // again.
    EXPECT_TRUE(cur.goTop());
}

// Three stored and two added records make a count of 5. The added ones keep -1 and -2 while the
// cursor moves about.
TEST(Cursor, RevertOfAnAddAndProvisionalNumbers) {
    Session s;
    Cursor& cur = s.open("letters", letters({"A", "B", "C"}));
    cur.setBuffering(Buffering::Table);
    cur.go(2);
    RecNo a = cur.append();
    cur.replace("name", txt("X"));
    RecNo b = cur.append();
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(cur.recordCount(), 5u);
    EXPECT_EQ(cur.recordState(), RecordState::Added);
    ASSERT_TRUE(cur.go(a)) << "provisional numbers stay stable";
    EXPECT_EQ(cur.text("name"), "X    ");
    cur.goBottom();
    EXPECT_EQ(cur.recno(), b) << "added records follow the stored ones";
    cur.go(a);
    // The call is made while standing on the first added record, yet it drops the second one too,
    // taking the count from 5 back to 3. Compare revertRecord, which takes back the changes of one
    // record.
    cur.revert();
    EXPECT_EQ(cur.recordCount(), 3u);
    EXPECT_FALSE(cur.exists(a));
    EXPECT_FALSE(cur.go(a));
    EXPECT_EQ(cur.recno(), 1) << "the reverted add leaves the cursor on the first record";
    EXPECT_FALSE(cur.hasChanges());
}

TEST(Cursor, FieldAndRecordStateKeepValuesAsRead) {
    Session s;
    auto store = letters({"A", "B"});
    Cursor& cur = s.open("letters", store);
    cur.setBuffering(Buffering::Table);
    cur.go(1);
    cur.replace("qty", num(1250, 3));  // rounded to the field's 2 decimals
    // 1250 with three decimals is 1.250, held as 1.25 in a field with two. Rounding happens on
    // replace, not on saving.
    EXPECT_EQ(cur.number("qty"), (Decimal{125, 2}));
    EXPECT_EQ(cur.fieldState(1), FieldState::Changed);
    EXPECT_EQ(cur.fieldState(0), FieldState::Unchanged);
    EXPECT_EQ(cur.recordState(), RecordState::Changed);
    EXPECT_EQ(cur.oldValue(1), num(0, 2));
    // The field holds "A" padded to five characters, so the shorter text must be padded before it
    // is compared, or this would count as a change.
    cur.replace("name", txt("A"));  // same as read: not a change
    EXPECT_EQ(cur.fieldState(0), FieldState::Unchanged);
    EXPECT_EQ(store->read(1).values[1], num(0, 2)) << "nothing written before the commit";
    cur.go(2);
    cur.markDeleted();
    EXPECT_EQ(cur.changedRecords(), (std::vector<RecNo>{1, 2}));
    // The cursor stands on record 2 here; the record is chosen by number, and the pending delete
    // of record 2 is kept.
    cur.revertRecord(1);
    EXPECT_EQ(cur.changedRecords(), (std::vector<RecNo>{2}));
    cur.go(1);
    // The field reads 0.00 and Decimal{} has no decimals given, so the comparison goes by value.
    EXPECT_EQ(cur.number("qty"), Decimal{});
}

// At two decimals 40.625 becomes 40.63 and -40.625 becomes -40.63; rounding halves to even would
// give 40.62. 12.3456 becomes 12.346 at three decimals, and 40.625 fits there unchanged.
TEST(Cursor, NumericFieldsRoundHalfAwayFromZero) {
    Session s;
    auto store = std::make_shared<MemoryStore>(
        "rsal", std::vector<FieldDef>{xbase::field("PRICE", 'N', 10, 2),
                                      xbase::field("RCVQTY", 'N', 12, 3)});
    store->append({});
    Cursor& c = s.open("rsal", store);
    Decimal product = Decimal{125, 1} * Decimal{325, 2};  // 12.5 x 3.25 = 40.625
    struct Case {
        Decimal in;
        int field;
        Decimal stored;
    };
    for (const Case& k : {Case{product, 0, {4063, 2}}, Case{Decimal{} - product, 0, {-4063, 2}},
                          Case{Decimal{123456, 4}, 1, {12346, 3}}, Case{product, 1, {40625, 3}}}) {
        c.replace(k.field, Value::number(k.in));
        EXPECT_EQ(c.get(k.field).asDecimal(), k.stored) << k.in.toString();
    }
}

// No buffering is set, so replace writes at once and has to take the lock itself. If another user
// holds it, the call throws and the stored value stays as it was.
TEST(Cursor, UnbufferedReplaceWritesAndRespectsForeignLocks) {
    Session s;
    auto store = letters({"A"});
    Cursor& cur = s.open("letters", store);
    cur.replace("name", txt("Z"));
    EXPECT_EQ(store->read(1).values[0], txt("Z    "));
    store->holdForeignLock(1, true);
    EXPECT_THROW(cur.replace("name", txt("Y")), xbase::Error);
    EXPECT_EQ(store->read(1).values[0], txt("Z    "));
}

// In file order the records are DD, a deleted BB, AA, CC and BB; by name the visible ones are 3,
// 5, 4, 1. The later steps rely on this order.
TEST(Cursor, OrderSeekFilterAndRelation) {
    Session s;
    auto store = letters({"DD", "BB", "AA", "CC", "BB"}, {2});
    Cursor& cur = s.open("letters", store);
    cur.setOrder("name", fieldKey({"name"}));
    std::vector<RecNo> seen;
    cur.scan([&](Cursor& c) {
        seen.push_back(c.recno());
        return true;
    });
    EXPECT_EQ(seen, (std::vector<RecNo>{3, 5, 4, 1})) << "key order, deleted hidden";

    EXPECT_TRUE(cur.seek(txt("BB")));
    EXPECT_EQ(cur.recno(), 5) << "the deleted match is passed over";
    EXPECT_FALSE(cur.seek(txt("BC")));
    EXPECT_TRUE(cur.eof());
    // A soft seek still returns false when the key is missing, so the caller must look at the
    // position and not at the result to use the next key.
    EXPECT_FALSE(cur.seek(txt("BC"), TextCompare::Exact, true));
    EXPECT_EQ(cur.recno(), 4) << "a soft seek stands on the next key";
    // This comparison stops at the length of the key sought, so "C" matches "CC".
    EXPECT_TRUE(cur.seek(txt("C"), TextCompare::Shorter));
    EXPECT_EQ(cur.recno(), 4);

    cur.setFilter({[](const Cursor& c) { return c.text("name") != "CC   "; }, "name <> 'CC'"});
    // CC would be the first match in key order but is hidden by the filter, so the search goes on
    // to DD, record 1.
    EXPECT_TRUE(cur.locate([](const Cursor& c) { return c.text("name")[0] >= 'C'; }));
    EXPECT_EQ(cur.recno(), 1);

    // A child follows its parent by keyed look-up.
    auto kids = std::make_shared<MemoryStore>(
        "kids", std::vector<FieldDef>{xbase::field("PARENT", 'C', 5)});
    kids->append({txt("DD")});
    kids->append({txt("AA")});
    Cursor& child = s.open("kids", kids);
    // The relation finds the child by key, so the child needs an order on the field that holds the
    // parent's value.
    child.setOrder("parent", fieldKey({"parent"}));
    // The filter is taken off so that the steps below move over all visible parents again.
    cur.clearFilter();
    cur.setRelation(child, [](const Cursor& p) { return p.get("name"); });
    cur.goTop();  // AA
    EXPECT_EQ(child.recno(), 2);
    cur.skip(1);  // BB: no child
    EXPECT_TRUE(child.eof());
    // Closing the parent does not close the child, whose reference is still used on the next line.
    s.close("letters");
    EXPECT_TRUE(child.eof());
}

// Aliases are matched without regard to case and kept in lower case, so "Sign" becomes "sign".
// Opening a table selects it; closing the selected one leaves nothing selected, although sign2 is
// still open.
TEST(Session, AliasesSelectionAndCommon) {
    Session s;
    s.open("Sign", letters({"A"}));
    auto shared = letters({"B"});
    s.open("sign2", shared);
    EXPECT_EQ(s.selectedAlias(), "sign2");
    s.select("SIGN");
    EXPECT_EQ(s.selected()->alias(), "sign");
    EXPECT_THROW(s.select("nothere"), xbase::Error);
    s.close("sign");
    EXPECT_EQ(s.selected(), nullptr);
    EXPECT_EQ(s.cursors().size(), 1u);
    EXPECT_EQ(&Session::common(), &Session::common());
    Cursor& c = s.cursor("SIGN2");
    // A field may be qualified with its alias, by a dot or an arrow and in either case. The alias
    // has to be the cursor's own, or the field counts as not found.
    EXPECT_EQ(c.fieldIndex("sign2.qty"), 1);
    EXPECT_EQ(c.fieldIndex("SIGN2->NAME"), 0);
    EXPECT_EQ(c.fieldIndex("sign.qty"), -1) << "another alias's field";
}

}  // namespace
}  // namespace tb::data::test
