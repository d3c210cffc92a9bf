// Two processes on one data folder: what a save does when the other one holds a record or
// has changed it since it was read.
#include <gtest/gtest.h>

#include "data/commit.h"
#include "data/session.h"
#include "support.h"

namespace tb::data::test {
namespace {

class SharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* n : {"a.dbf", "b.dbf"})
            makeTable(dir / n, {xbase::field("CODE", 'C', 6), xbase::field("QTY", 'N', 8, 2)},
                      {{txt("ONE"), num(100, 2)}, {txt("TWO"), num(200, 2)}});
    }

    // Opens both tables buffered in a session and changes record 1 of each.
    void editBoth(Session& s) {
        for (const char* n : {"a", "b"}) {
            Cursor& c = s.open(n, ownStore(dir / (std::string(n) + ".dbf")));
            c.setBuffering(Buffering::Table);
            c.go(1);
            c.replace("qty", num(5, 0));
        }
    }

    Value stored(const char* table, uint32_t rec, int field) {
        auto store = ownStore(dir / table);
        return store->value(store->read(rec), field);
    }

    TempDir dir;
};

// Holds record 1 of the table until the parent says so.
TB_CHILD(HoldRecord1, link) {
    auto a = ownStore(link.arg(0));
    if (!a->lock(1)) return 1;
    link.send();
    link.receive();
    return 0;
}

TEST_F(SharedFolder, RecordHeldByTheOtherProcess) {
    ChildProcess child("HoldRecord1", {(dir / "a.dbf").string()});
    ASSERT_EQ(child.receive(), 'x');
    Session s;
    editBoth(s);
    ScriptedPrompts p;
    std::vector<TableOutcome> out;
    EXPECT_FALSE(UpdateRows(s, &p, {}, &out));
    child.send();
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(p.messages,
              (std::vector<std::string>{"Failed to update table: Record in use by another user"}));
    EXPECT_FALSE(s.cursor("a").hasChanges());
    EXPECT_EQ(stored("a.dbf", 1, 1), num(100, 2)) << "the held table is reverted";
    EXPECT_EQ(stored("b.dbf", 1, 1), num(500, 2)) << "the other table still commits";
}

TB_CHILD(ChangeRecords1And2, link) {
    Session other;
    Cursor& c = other.open("a", ownStore(link.arg(0)));
    c.go(1);
    c.replace("qty", num(7, 0));
    c.go(2);
    c.replace("qty", num(8, 0));
    return 0;
}

class SharedConflict : public SharedFolder, public ::testing::WithParamInterface<bool> {};

TEST_P(SharedConflict, ChangedSinceReadAsksOncePerTable) {
    Session s;
    editBoth(s);
    s.cursor("a").go(2);
    s.cursor("a").replace("qty", num(6, 0));
    // The other workstation changes both edited records of a after they were read.
    ASSERT_EQ(runChild("ChangeRecords1And2", {(dir / "a.dbf").string()}), 0);
    ScriptedPrompts p;
    p.answers = {GetParam()};
    EXPECT_EQ(UpdateRows(s, &p), GetParam());
    EXPECT_EQ(p.questions.size(), 1u) << "one question for table a; b was not changed by others";
    if (GetParam()) {
        EXPECT_EQ(stored("a.dbf", 1, 1), num(500, 2));
        EXPECT_EQ(stored("a.dbf", 2, 1), num(600, 2));
    } else {
        EXPECT_EQ(stored("a.dbf", 1, 1), num(700, 2)) << "No keeps the other user's values";
        EXPECT_EQ(stored("a.dbf", 2, 1), num(800, 2));
    }
    EXPECT_EQ(stored("b.dbf", 1, 1), num(500, 2)) << "No reverts that table only";
}

INSTANTIATE_TEST_SUITE_P(Answer, SharedConflict, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "Yes" : "No"; });

TB_CHILD(LockRecord1ThroughASession, link) {
    Session other;
    Cursor& c = other.open("a", link.arg(0));
    return c.store().lock(1) ? 1 : 0;
}

TEST_F(SharedFolder, CursorsOnOneFileShareOneTable) {
    Session s;
    Cursor& one = s.open("a", dir / "a.dbf");
    Cursor& two = s.open("a2", dir / "a.dbf");
    EXPECT_EQ(&one.store(), &two.store());
    one.go(1);
    two.go(2);
    EXPECT_EQ(one.recno(), 1);
    EXPECT_EQ(two.recno(), 2);

    // A child process never reuses the parent's handle: its lock must exclude the parent's.
    ASSERT_TRUE(one.store().lock(1));
    EXPECT_EQ(runChild("LockRecord1ThroughASession", {(dir / "a.dbf").string()}), 0);
    one.store().unlock(1);
}

}  // namespace
}  // namespace tb::data::test

namespace tb::data::test {
namespace {

// Two forms' sessions over one file: one table, no alias taken from the other, and each
// save commits only its own session's cursors.
TEST_F(SharedFolder, SessionsShareTheTableAndNeverTakeAnAliasFromEachOther) {
    Session road("Road Master File");
    Session sign("Sign Master File");
    Cursor& mine = road.open("a", dir / "a.dbf");
    Cursor& theirs = sign.open("a", dir / "a.dbf");
    EXPECT_EQ(&mine.store(), &theirs.store()) << "the file is opened once";
    EXPECT_EQ(Session::holderOf("A"), "Road Master File");
    EXPECT_EQ(Session::holderOf("b"), "");

    // Opened again in the same session: refused, naming both, the cursor kept.
    try {
        road.open("A", dir / "b.dbf", xbase::OpenMode::Shared, "roadname picker");
        ADD_FAILURE() << "opened twice";
    } catch (const xbase::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Road Master File"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("roadname picker"), std::string::npos) << e.what();
    }
    EXPECT_EQ(road.find("a"), &mine);
    EXPECT_EQ(&road.reuse("a", dir / "a.dbf"), &mine) << "asked for: the same cursor";
    EXPECT_THROW(road.reuse("a", dir / "b.dbf"), xbase::Error) << "another file";

    // A pending edit in one session; the other saves its own.
    mine.setBuffering(Buffering::Table);
    theirs.setBuffering(Buffering::Table);
    mine.go(1);
    mine.replace("qty", num(7, 0));
    theirs.go(2);
    theirs.replace("qty", num(9, 0));
    ASSERT_TRUE(UpdateRows(sign, nullptr));
    EXPECT_EQ(stored("a.dbf", 2, 1).asDouble(), 9);
    EXPECT_EQ(stored("a.dbf", 1, 1).asDouble(), 1) << "the other session's edit is not written";
    EXPECT_TRUE(mine.hasChanges());
    mine.go(2);
    EXPECT_EQ(mine.number("qty").toDouble(), 9) << "saved writes are seen at once";

    // The other session gone: the cursor still reads, and holds the table alone.
    sign.closeAll();
    mine.go(1);
    EXPECT_EQ(mine.number("qty").toDouble(), 7);
    EXPECT_EQ(Session::holderOf("a"), "Road Master File");
}

}  // namespace
}  // namespace tb::data::test
