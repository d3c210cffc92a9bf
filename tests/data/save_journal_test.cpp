// A save among stations on one folder: it does not write while a save cut short by a
// program that is gone is unfinished, whoever is finishing it, and passes over the journals
// of saves still being written.
#include <gtest/gtest.h>

#include "data/commit.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "support.h"
#include "xbase/oslock.h"

namespace tb::data::test {
namespace {

class DeadSave : public ::testing::Test {
  protected:
    void SetUp() override {
        makeTable(dir / "a.dbf", {xbase::field("CODE", 'C', 6), xbase::field("QTY", 'N', 8, 2)},
                  {{txt("ONE"), num(100, 2)}, {txt("TWO"), num(200, 2)}});
    }

    Value qty(uint32_t rec) {
        auto store = ownStore(dir / "a.dbf");
        return store->value(store->read(rec), 1);
    }

    fs::path journal() {
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == kJournalExt) return e.path();
        return {};
    }

    // Sets record rec's quantity in a buffered session and saves it.
    TableOutcome save(uint32_t rec, int64_t q, Session& s, ScriptedPrompts& p) {
        Cursor& c = s.open("a", ownStore(dir / "a.dbf"));
        c.setBuffering(Buffering::Table);
        c.go(rec);
        c.replace("qty", num(q, 0));
        CommitOptions opts;
        opts.keepOnFailure = true;
        return commitCursor(c, &p, opts);
    }

    TempDir dir;
};

// Saves record 1's quantity as 7 and is killed before the save's last write: the row is
// written, the journal not ended.
TB_CHILD(KilledAtTheEnd, link) {
    xbase::faults::gNoSync = true;
    Session s;
    Cursor& c = s.open("a", ownStore(link.arg(0)));
    c.setBuffering(Buffering::Table);
    c.go(1);
    c.replace("qty", num(7, 0));
    xbase::faults::count();
    if (link.argCount() > 1) xbase::faults::killAt(std::stoull(link.arg(1)));
    TableOutcome o = commitCursor(c, nullptr);
    link.write(std::to_string(xbase::faults::writes()) + (o.ok ? " ok" : " failed"));
    return 0;
}

// Another station finishing the dead save: holds the journal's lock until told.
TB_CHILD(HoldsTheJournal, link) {
    xbase::OsFile f = xbase::OsFile::open(link.arg(0), xbase::FileAccess::ReadWrite);
    if (!f.tryLock(0x7FFFFFFF, 1, true)) return 1;
    link.send();
    link.receive();
    return 0;
}

// A save being written at another station: its journal stays until told.
TB_CHILD(SavesSlowly, link) {
    Session s;
    Cursor& c = s.open("a", ownStore(link.arg(0)));
    c.setBuffering(Buffering::Table);
    c.go(2);
    c.replace("qty", num(9, 0));
    // Its row written, the save waits in its hook until told.
    struct Wait : CommitHook {
        const tbtest::ChildLink* link = nullptr;
        bool prepare(Cursor&, std::string&) override { return true; }
        void write(Cursor&) override {
            link->send();
            link->receive();
        }
        void release() override {}
    };
    auto hook = std::make_shared<Wait>();
    hook->link = &link;
    addCommitHook(c, hook);
    return commitCursor(c, nullptr).ok ? 0 : 1;
}

TEST_F(DeadSave, ASaveWaitsForTheStationFinishingItAndThenFinishesItFirst) {
    const fs::path a = dir / "a.dbf";
    uint64_t writes = 0;
    {
        ChildProcess c("KilledAtTheEnd", {a.string()});
        writes = std::stoull(c.readAll());
        c.wait();
        // Undone by hand: the count was the aim.
        auto store = ownStore(a);
        store->write(1, {1}, {num(100, 2)});
    }
    ASSERT_GT(writes, 2u);
    ChildProcess killed("KilledAtTheEnd", {a.string(), std::to_string(writes)});
    killed.readAll();
    killed.wait();
    ASSERT_EQ(qty(1), num(7, 0)) << "the dead save's row is written";
    const fs::path j = journal();
    ASSERT_FALSE(j.empty());
    EXPECT_TRUE(unfinishedSaveIn(dir.path()));

    // While another station holds it, a save of another record waits, then fails with
    // its edit kept and nothing written.
    ChildProcess holder("HoldsTheJournal", {j.string()});
    ASSERT_EQ(holder.receive(), 'x');
    {
        Session s;
        ScriptedPrompts p;
        TableOutcome o = save(2, 5, s, p);
        EXPECT_FALSE(o.ok);
        EXPECT_NE(o.reason.find(j.filename().string()), std::string::npos) << o.reason;
        EXPECT_NE(o.reason.find("in use"), std::string::npos) << o.reason;
        EXPECT_TRUE(s.cursor("a").hasChanges()) << "the edit is kept";
        EXPECT_EQ(qty(2), num(200, 2)) << "nothing written while the dead save is unfinished";
        EXPECT_EQ(qty(1), num(7, 0));
    }
    holder.send();
    EXPECT_EQ(holder.wait(), 0);
    // Let go: the save finishes the dead one first, then writes.
    Session s;
    ScriptedPrompts p;
    EXPECT_TRUE(save(2, 5, s, p).ok);
    EXPECT_EQ(qty(1), num(100, 2)) << "the dead save undone";
    EXPECT_EQ(qty(2), num(5, 0));
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(unfinishedSaveIn(dir.path()));
}

TEST_F(DeadSave, AJournalOfASaveBeingWrittenIsNoUnfinishedSave) {
    ChildProcess writer("SavesSlowly", {(dir / "a.dbf").string()});
    ASSERT_EQ(writer.receive(), 'x');
    ASSERT_FALSE(journal().empty());
    EXPECT_FALSE(unfinishedSaveIn(dir.path()));
    Session s;
    ScriptedPrompts p;
    EXPECT_TRUE(save(1, 3, s, p).ok) << "a save goes on beside one being written";
    EXPECT_EQ(qty(1), num(3, 0));
    writer.send();
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(qty(2), num(9, 0));
}

}  // namespace
}  // namespace tb::data::test
