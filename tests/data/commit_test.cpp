/*
 * Checks how UpdateRows saves the buffered edits of a session's cursors into their stores. An edit
 * waits in its cursor together with the values as read; on saving, the records are locked, the
 * values as read are compared with the stored ones, and a difference leads to a question whose
 * answer decides between writing and reverting. Tables succeed or fail one by one, and the result
 * is true if none failed. The conflict tests depend on order: the cursor must read a record before
 * writeForeign changes it. Row buffering saves without UpdateRows, when the cursor moves on.
 */
#include "data/commit.h"

#include <gtest/gtest.h>

#include "data/session.h"
#include "support.h"

namespace tb::data::test {
namespace {

std::vector<FieldDef> itemFields() {
    return {xbase::field("CODE", 'C', 6), xbase::field("QTY", 'N', 8, 2)};
}

// Record i gets code "C" plus i and quantity i.00, since the second argument of num is the number
// of decimals: num(200, 2) is 2.00. Record numbers start at 1.
std::shared_ptr<MemoryStore> items(std::string name, int n) {
    auto s = std::make_shared<MemoryStore>(std::move(name), itemFields());
    for (int i = 1; i <= n; ++i) s->append({txt("C" + std::to_string(i)), num(i * 100, 2)});
    return s;
}

// Two buffered tables in one session, record 1 of each changed.
struct TwoTables {
    // Members are initialised in the order they are declared, so the session and the stores must
    // stay above the cursors opened on them.
    Session session;
    std::shared_ptr<MemoryStore> a = items("a", 3), b = items("b", 3);
    Cursor& ca = session.open("a", a);
    Cursor& cb = session.open("b", b);
    ScriptedPrompts prompts;

    // Both tables get two pending edits, 999 in record 1 and 777 in record 2. Buffering must be
    // set before the first replace, which would otherwise write at once. It has to be table
    // buffering, because with row buffering go(2) would already save record 1.
    TwoTables() {
        for (Cursor* c : {&ca, &cb}) {
            c->setBuffering(Buffering::Table);
            c->go(1);
            c->replace("qty", num(999, 0));
            c->go(2);
            c->replace("qty", num(777, 0));
        }
        session.select("b");
    }
};

TEST(Commit, LockHeldElsewhereFailsOnlyThatTable) {
    TwoTables t;
    t.a->holdForeignLock(2, true);
    std::vector<TableOutcome> out;
    EXPECT_FALSE(UpdateRows(t.session, &t.prompts, {}, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].ok);
    EXPECT_EQ(out[0].reason, "Record in use by another user");
    EXPECT_TRUE(out[1].ok);
    EXPECT_EQ(t.prompts.messages,
              (std::vector<std::string>{"Failed to update table: Record in use by another user"}));
    EXPECT_FALSE(t.ca.hasChanges()) << "the failed table's changes are reverted";
    EXPECT_EQ(t.a->read(1).values[1], num(100, 2)) << "nothing of the failed table written";
    EXPECT_EQ(t.b->read(2).values[1], num(77700, 2));
    EXPECT_EQ(t.session.selectedAlias(), "b");
    // Every lock taken by the failed table is released again.
    t.a->holdForeignLock(2, false);
    EXPECT_TRUE(t.a->lock(1));
}

struct ConflictCase {
    const char* name;
    bool answer;
};

class CommitConflict : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(CommitConflict, AsksOncePerTable) {
    TwoTables t;
    // Another user changed both records of a and one of b since they were read.
    t.a->writeForeign(1, 0, txt("OTHER1"));
    t.a->writeForeign(2, 1, num(1, 0));
    // The other user changed the code and the edit changed the quantity, yet b still leads to a
    // question. A conflict is judged for the record as a whole, not just for the edited fields.
    t.b->writeForeign(1, 0, txt("OTHERB"));
    // The questions come in table order: the first answer is for a and varies, the second is for b
    // and is Yes. The overall result therefore equals the first answer.
    t.prompts.answers = {GetParam().answer, true};
    bool ok = UpdateRows(t.session, &t.prompts);
    ASSERT_EQ(t.prompts.questions.size(), 2u) << "one question per table, not per record";
    EXPECT_EQ(t.prompts.questions[0],
              "Data has been changed by another user. Overwrite changes with your edits?");
    EXPECT_EQ(ok, GetParam().answer);
    EXPECT_TRUE(t.prompts.messages.empty()) << "No reverts without a further message";
    if (GetParam().answer) {
        EXPECT_EQ(t.a->read(2).values[1], num(77700, 2)) << "Yes overwrites";
        EXPECT_EQ(t.a->read(1).values[0], txt("OTHER1")) << "fields not edited stay theirs";
    } else {
        // num(100, 2) is the 1.00 written by the other user; the record started out with 2.00, so
        // the value also shows that the original was not put back.
        EXPECT_EQ(t.a->read(2).values[1], num(100, 2)) << "No keeps the other user's value";
        EXPECT_FALSE(t.ca.hasChanges());
    }
    EXPECT_EQ(t.b->read(1).values[1], num(99900, 2)) << "the other table still commits";
}

INSTANTIATE_TEST_SUITE_P(Answers, CommitConflict,
                         ::testing::Values(ConflictCase{"Yes", true}, ConflictCase{"No", false}),
                         [](const auto& i) { return std::string(i.param.name); });

// The values to compare with are taken when the record is read by go(1), not when it is edited, so
// a change made in between counts as a conflict.
TEST(Commit, ValuesAsReadAreThoseTheCursorShowed) {
    Session s;
    auto a = items("a", 1);
    Cursor& c = s.open("a", a);
    c.setBuffering(Buffering::Table);
    c.go(1);
    a->writeForeign(1, 0, txt("THEIRS"));  // after the record was shown, before the edit
    c.replace("qty", num(3, 0));
    ScriptedPrompts p;
    // No answer has been scripted here, and the question then has the effect of a No: the save
    // fails.
    EXPECT_FALSE(UpdateRows(s, &p));
    EXPECT_EQ(p.questions.size(), 1u);

    c.refresh();  // read again: the other user's value is now the one edited from
    c.replace("qty", num(4, 0));
    EXPECT_TRUE(UpdateRows(s, &p));
    // The count is still 1 from the first save, so the second one went through without asking.
    EXPECT_EQ(p.questions.size(), 1u);
    EXPECT_EQ(a->read(1).values[1], num(400, 2));
}

// The other user changed the quantity, which would lead to a question for an edit. For a record
// marked deleted the save goes ahead without one.
TEST(Commit, PendingDeleteOfCurrentRecordSkipsTheCheck) {
    Session s;
    auto a = items("a", 2);
    Cursor& c = s.open("a", a);
    c.setBuffering(Buffering::Table);
    c.go(2);
    c.markDeleted();
    a->writeForeign(2, 1, num(5, 0));
    ScriptedPrompts p;
    EXPECT_TRUE(UpdateRows(s, &p));
    EXPECT_TRUE(p.questions.empty());
    EXPECT_TRUE(a->read(2).deleted);
}

TEST(Commit, AddedRecordsGetStoredNumbersAndNoChangesMeansNoMessage) {
    Session s;
    auto a = items("a", 2);
    Cursor& c = s.open("a", a);
    c.setBuffering(Buffering::Table);
    ScriptedPrompts p;
    EXPECT_TRUE(UpdateRows(s, &p)) << "nothing to save";
    // Added records get provisional numbers that count down from -1, so they cannot clash with
    // stored numbers, which start at 1.
    EXPECT_EQ(c.append(), -1);
    c.replace("code", txt("NEW"));
    EXPECT_EQ(c.append(), -2);
    c.markDeleted();
    EXPECT_TRUE(UpdateRows(s, &p));
    // The cursor stood on -2, which was deleted before the save and so has no stored number to
    // move to; it falls back to the first record. Record -1 was stored as number 3.
    EXPECT_EQ(c.recno(), 1) << "the record it stood on was never stored";
    EXPECT_EQ(a->count(), 3u) << "an added record deleted again is not stored";
    c.go(3);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(c.text("code"), "NEW   ");
    RecNo next = c.append();
    EXPECT_EQ(next, -3) << "provisional numbers are never reused";
    c.replace("code", txt("LAST"));
    EXPECT_TRUE(UpdateRows(s, &p));
    EXPECT_EQ(c.recno(), 4) << "the provisional number became the stored one";
}

// The edit is held back while the cursor stays on the record, so the store still has 1.00, and
// skip(1) is what writes the 5.00.
TEST(Commit, RowBufferingCommitsWhenThePointerLeaves) {
    Session s;
    auto a = items("a", 2);
    Cursor& c = s.open("a", a);
    c.setBuffering(Buffering::Row);
    c.go(1);
    c.replace("qty", num(5, 0));
    EXPECT_EQ(a->read(1).values[1], num(100, 2));
    c.skip(1);
    EXPECT_EQ(a->read(1).values[1], num(500, 2));
    EXPECT_FALSE(c.hasChanges());
}

// A code may map to an empty text, as 1585 does. A code without a text of its own, such as 42,
// gives the second argument after "Error: ".
TEST(Commit, EngineErrorMessages) {
    EXPECT_EQ(engineErrorMessage(1884), "Unique index violation");
    EXPECT_EQ(engineErrorMessage(1700), "Record in use by another user");
    EXPECT_EQ(engineErrorMessage(1585), "");
    EXPECT_EQ(engineErrorMessage(42, "disk full"), "Error: disk full");
}

}  // namespace
}  // namespace tb::data::test
