// Two processes on one folder: record and file locks, exclusive use, concurrent appends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <set>

#include "table_test_support.h"
#include "xbase/oslock.h"

using namespace tbtest;

namespace {

// Runs fn in a child process; returns its exit code (fn's result, 99 on exception).
template <class Fn>
int inChild(Fn fn) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 99;
        try {
            rc = fn();
        } catch (...) {
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

fs::path makeTable(const TempDir& tmp, bool structural, int records = 3) {
    fs::path p = tmp / "SIGN.DBF";
    auto t =
        Table::create(p, {field("SIGN_ID", 'C', 20), field("ID", 'I', 4, 0, fieldflag::AutoInc),
                          field("WHO", 'N', 3), field("SEQ", 'N', 6)});
    for (int i = 0; i < records; ++i) t->append(t->blankRecord());
    if (structural) t->setStructuralFlag(true);
    return p;
}

TEST(TableLock, RecordAndFileLocksExcludeOtherProcesses) {
    TempDir tmp;
    fs::path p = makeTable(tmp, true);
    auto t = Table::open(tmp / "sign", OpenMode::Shared);
    ASSERT_TRUE(t->lockRecord(1));
    EXPECT_TRUE(t->isRecordLocked(1));
    int rc = inChild([&] {
        auto o = Table::open(p, OpenMode::Shared);
        int bits = 0;
        if (!o->lockRecord(1)) bits |= 1;  // held by the parent
        if (o->lockRecord(2)) bits |= 2;
        try {
            Record r = o->read(1);
            o->write(1, r);
        } catch (const Error&) {
            bits |= 4;  // writes need the record lock
        }
        if (!o->lockFile()) bits |= 8;
        return bits;
    });
    EXPECT_EQ(rc, 1 | 2 | 4 | 8);
    t->unlockRecord(1);
    ASSERT_TRUE(t->lockFile());
    rc = inChild([&] {
        auto o = Table::open(p, OpenMode::Shared);
        return o->lockRecord(3) ? 1 : 0;
    });
    EXPECT_EQ(rc, 0) << "the file lock covers every record";
    t->unlockFile();
    rc = inChild([&] {
        auto o = Table::open(p, OpenMode::Shared);
        return (o->lockRecord(1) && o->lockFile()) ? 1 : 0;
    });
    EXPECT_EQ(rc, 1);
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
        uint64_t rec5 = structural ? 0x7FFFFFFEull - 5
                                   : 0x40000000ull + t->headerLength() + 4ull * t->recordLength();
        uint64_t header = structural ? 0x7FFFFFFEull : 0x40000000ull;
        int rc = inChild([&] {
            OsFile f = OsFile::open(p, FileAccess::ReadWrite);
            int bits = 0;
            if (f.probeLocked(rec5, 1)) bits |= 1;
            if (!f.probeLocked(rec5 - 1, 1) && !f.probeLocked(rec5 + 1, 1)) bits |= 2;
            if (!f.probeLocked(header, 1)) bits |= 4;
            if (f.probeLocked(0x7FFFFFFF, 1)) bits |= 8;  // the open marker, shared
            if (f.tryLock(0x7FFFFFFF, 1, false)) bits |= 16;
            return bits;
        });
        EXPECT_EQ(rc, 31);
    }
}

TEST(TableLock, ExclusiveOpenRefusedWhileSharedElsewhere) {
    TempDir tmp;
    fs::path p = makeTable(tmp, true);
    {
        auto t = Table::open(p, OpenMode::Shared);
        EXPECT_TRUE(Table::inUse(p));  // our own handle counts as another user
        int rc = inChild([&] {
            int bits = Table::inUse(p) ? 1 : 0;
            try {
                Table::open(p, OpenMode::Exclusive);
            } catch (const Error&) {
                bits |= 2;
            }
            auto second = Table::open(p, OpenMode::Shared);  // sharing is fine
            try {
                Table::create(p, {field("A", 'C', 1)});
            } catch (const Error&) {
                bits |= 8;  // not created over a table in use
            }
            return bits | (second ? 4 : 0);
        });
        EXPECT_EQ(rc, 15);
        EXPECT_EQ(t->recordCount(), 3u);
    }
    EXPECT_FALSE(Table::inUse(p));
    auto x = Table::open(p, OpenMode::Exclusive);
    int rc = inChild([&] {
        int bits = Table::inUse(p) ? 1 : 0;
        for (OpenMode m : {OpenMode::Shared, OpenMode::ReadOnly}) {
            try {
                Table::open(p, m);
            } catch (const Error&) {
                bits <<= 1;
            }
        }
        return bits;
    });
    EXPECT_EQ(rc, 4);
}

TEST(TableLock, AppendsFromTwoProcessesNeverLoseARecord) {
    TempDir tmp;
    fs::path p = makeTable(tmp, true, 0);
    constexpr int kEach = 400;
    std::vector<pid_t> kids;
    for (int who = 1; who <= 2; ++who) {
        pid_t pid = fork();
        if (pid == 0) {
            int rc = 0;
            try {
                auto t = Table::open(p, OpenMode::Shared);
                for (int i = 0; i < kEach; ++i) {
                    Record r = t->blankRecord();
                    t->set(r, t->fieldIndex("WHO"), Value::number(Decimal{who, 0}));
                    t->set(r, t->fieldIndex("SEQ"), Value::number(Decimal{i, 0}));
                    t->append(r);
                }
            } catch (...) {
                rc = 1;
            }
            _exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto t = Table::open(p, OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 2u * kEach);
    EXPECT_EQ(fs::file_size(p), t->headerLength() + 2ull * kEach * t->recordLength() + 1);
    std::set<std::pair<int, int>> seen;
    std::set<int> ids;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
        Record rec = t->read(r);
        seen.emplace(static_cast<int>(t->get(rec, t->fieldIndex("WHO")).asDecimal().units),
                     static_cast<int>(t->get(rec, t->fieldIndex("SEQ")).asDecimal().units));
        ids.insert(t->get(rec, t->fieldIndex("ID")).asInteger());
    }
    EXPECT_EQ(seen.size(), 2u * kEach);
    EXPECT_EQ(ids.size(), 2u * kEach);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 2 * kEach);
}

}  // namespace
