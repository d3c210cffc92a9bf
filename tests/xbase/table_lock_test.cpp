// Two processes on one folder: record and file locks, exclusive use, concurrent appends.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/child_process.h"
#include "table_test_support.h"
#include "xbase/oslock.h"

using namespace tbtest;

namespace {

// The structural flag decides where the lock bytes lie, so callers choose it. The records are
// blank except for ID, which the append fills from its counter.
fs::path makeTable(const TempDir& tmp, bool structural, int records = 3) {
    fs::path p = tmp / "SIGN.DBF";
    auto t =
        Table::create(p, {field("SIGN_ID", 'C', 20), field("ID", 'I', 4, 0, fieldflag::AutoInc),
                          field("WHO", 'N', 3), field("SEQ", 'N', 6)});
    for (int i = 0; i < records; ++i) t->append(t->blankRecord());
    if (structural) t->setStructuralFlag(true);
    return p;
}

// Runs in a second process and returns one bit per outcome, so that a single exit code tells the
// parent which check failed. All four together give 15.
TB_CHILD(LockWhileParentHoldsRecord1, link) {
    auto o = Table::open(link.arg(0), OpenMode::Shared);
    int bits = 0;
    if (!o->lockRecord(1)) bits |= 1;  // held by the parent
    if (o->lockRecord(2)) bits |= 2;
    try {
        Record r = o->read(1);
        o->write(1, r);
    } catch (const Error&) {
        bits |= 4;  // writes need the record lock
    }
    // The parent's lock on one record is enough to refuse the lock on the whole file.
    if (!o->lockFile()) bits |= 8;
    return bits;
}

// The table is a temporary, so the handle and its lock last only for this statement.
TB_CHILD(LockRecord3, link) {
    return Table::open(link.arg(0), OpenMode::Shared)->lockRecord(3) ? 1 : 0;
}

TB_CHILD(LockRecord1AndFile, link) {
    auto o = Table::open(link.arg(0), OpenMode::Shared);
    // A process's own record lock must not stand in the way of its file lock.
    return (o->lockRecord(1) && o->lockFile()) ? 1 : 0;
}

// Goes through three states: one record locked, the whole file locked, nothing locked. The last
// child succeeds only if both unlock calls really released their locks to other processes.
TEST(TableLock, RecordAndFileLocksExcludeOtherProcesses) {
    TempDir tmp;
    fs::path p = makeTable(tmp, true);
    auto t = Table::open(tmp / "sign", OpenMode::Shared);
    ASSERT_TRUE(t->lockRecord(1));
    EXPECT_TRUE(t->isRecordLocked(1));
    EXPECT_EQ(runChild("LockWhileParentHoldsRecord1", {p.string()}), 1 | 2 | 4 | 8);
    t->unlockRecord(1);
    ASSERT_TRUE(t->lockFile());
    EXPECT_EQ(runChild("LockRecord3", {p.string()}), 0) << "the file lock covers every record";
    t->unlockFile();
    EXPECT_EQ(runChild("LockRecord1AndFile", {p.string()}), 1);
}

TB_CHILD(ProbeLockBytes, link) {
    OsFile f = OsFile::open(link.arg(0), FileAccess::ReadWrite);
    uint64_t rec5 = std::stoull(link.arg(1)), header = std::stoull(link.arg(2));
    int bits = 0;
    if (f.probeLocked(rec5, 1)) bits |= 1;
    // The neighbouring bytes must be free, so the lock is exactly one byte wide. With a structural
    // index they belong to records 6 and 4, as the offsets run downwards.
    if (!f.probeLocked(rec5 - 1, 1) && !f.probeLocked(rec5 + 1, 1)) bits |= 2;
    if (!f.probeLocked(header, 1)) bits |= 4;
    if (f.probeLocked(0x7FFFFFFF, 1)) bits |= 8;  // the open marker, shared
    // The byte is seen as locked, yet a shared lock on it succeeds, so the parent holds it shared.
    // That is how several shared opens can coexist.
    if (f.tryLock(0x7FFFFFFF, 1, false)) bits |= 16;
    return bits;
}

// Lock bytes the other engines probe: 0x7FFFFFFE - n with a structural index,
// 0x40000000 + record offset without one.
TEST(TableLock, LockOffsetsFollowTheHeaderFlag) {
    for (bool structural : {true, false}) {
        SCOPED_TRACE(structural);
        TempDir tmp;
        fs::path p = makeTable(tmp, structural, 6);
        auto t = Table::open(p, OpenMode::Shared);
        ASSERT_TRUE(t->lockRecord(5));
        // With the flag, record 5 locks 0x7FFFFFFE - 5 = 0x7FFFFFF9. Without it, the offset is
        // that of the record's first byte, which follows the header and four whole records.
        uint64_t rec5 = structural ? 0x7FFFFFFEull - 5
                                   : 0x40000000ull + t->headerLength() + 4ull * t->recordLength();
        uint64_t header = structural ? 0x7FFFFFFEull : 0x40000000ull;
        EXPECT_EQ(
            runChild("ProbeLockBytes", {p.string(), std::to_string(rec5), std::to_string(header)}),
            31);
    }
}

TB_CHILD(OpenWhileSharedElsewhere, link) {
    fs::path p = link.arg(0);
    int bits = Table::inUse(p) ? 1 : 0;
    try {
        Table::open(p, OpenMode::Exclusive);
    } catch (const Error&) {
        bits |= 2;
    }
    auto second = Table::open(p, OpenMode::Shared);  // sharing is fine
    try {
        // The parent checks afterwards that its table still has three records, so a refused create
        // must not have emptied the file.
        Table::create(p, {field("A", 'C', 1)});
    } catch (const Error&) {
        bits |= 8;  // not created over a table in use
    }
    return bits | (second ? 4 : 0);
}

TB_CHILD(OpenWhileExclusiveElsewhere, link) {
    fs::path p = link.arg(0);
    int bits = Table::inUse(p) ? 1 : 0;
    // Each refused open shifts the mask left by one. Starting from 1 for a table in use, two
    // refusals give 4. One open that succeeds gives 2, and a table not reported in use stays at 0.
    for (OpenMode m : {OpenMode::Shared, OpenMode::ReadOnly}) {
        try {
            Table::open(p, m);
        } catch (const Error&) {
            bits <<= 1;
        }
    }
    return bits;
}

TEST(TableLock, ExclusiveOpenRefusedWhileSharedElsewhere) {
    TempDir tmp;
    fs::path p = makeTable(tmp, true);
    {
        auto t = Table::open(p, OpenMode::Shared);
        EXPECT_TRUE(Table::inUse(p));  // our own handle counts as another user
        EXPECT_EQ(runChild("OpenWhileSharedElsewhere", {p.string()}), 15);
        EXPECT_EQ(t->recordCount(), 3u);
    }
    // The handle has gone out of scope, and its mark of use must have gone with it, or the
    // exclusive open below would be refused.
    EXPECT_FALSE(Table::inUse(p));
    auto x = Table::open(p, OpenMode::Exclusive);
    EXPECT_EQ(runChild("OpenWhileExclusiveElsewhere", {p.string()}), 4);
}

// Takes no lock itself, so keeping two writers apart is left to append. WHO and SEQ together
// identify each record for the parent.
TB_CHILD(Append, link) {
    auto t = Table::open(link.arg(0), OpenMode::Shared);
    const int who = link.intArg(1), n = link.intArg(2);
    for (int i = 0; i < n; ++i) {
        Record r = t->blankRecord();
        t->set(r, t->fieldIndex("WHO"), Value::number(Decimal{who, 0}));
        t->set(r, t->fieldIndex("SEQ"), Value::number(Decimal{i, 0}));
        t->append(r);
    }
    return 0;
}

TEST(TableLock, AppendsFromTwoProcessesNeverLoseARecord) {
    TempDir tmp;
    fs::path p = makeTable(tmp, true, 0);
    constexpr int kEach = 400;
    std::vector<std::unique_ptr<ChildProcess>> kids;
    // Both children are started before either is waited for. Waiting inside this loop would run
    // them one after the other and test nothing concurrent.
    for (int who = 1; who <= 2; ++who)
        kids.push_back(std::make_unique<ChildProcess>(
            "Append",
            std::vector<std::string>{p.string(), std::to_string(who), std::to_string(kEach)}));
    for (auto& k : kids) EXPECT_EQ(k->wait(), 0);
    auto t = Table::open(p, OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 2u * kEach);
    // Room for exactly 800 records and the closing byte, so no append left a gap or an extra
    // record.
    EXPECT_EQ(fs::file_size(p), t->headerLength() + 2ull * kEach * t->recordLength() + 1);
    std::set<std::pair<int, int>> seen;
    std::set<int> ids;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
        Record rec = t->read(r);
        seen.emplace(static_cast<int>(t->get(rec, t->fieldIndex("WHO")).asDecimal().units),
                     static_cast<int>(t->get(rec, t->fieldIndex("SEQ")).asDecimal().units));
        ids.insert(t->get(rec, t->fieldIndex("ID")).asInteger());
    }
    // 800 different pairs in 800 records mean that no append overwrote another.
    EXPECT_EQ(seen.size(), 2u * kEach);
    EXPECT_EQ(ids.size(), 2u * kEach);
    // 800 different numbers from 1 to 800 leave no room for a gap or a repeat in the counter.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 2 * kEach);
}

}  // namespace
