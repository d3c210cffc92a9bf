// Damaged indexes and tables: the check reports every case, walks end, writers refuse a
// damaged free list, a reindex repairs the index; the check under concurrent writers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>

#include "support/child_process.h"
#include "table_test_support.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"

using namespace tbtest;

namespace {

constexpr uint32_t kRecords = 600;

std::string name(uint32_t i) { return "N" + std::to_string((i * 7919) % 100000); }

// A table of kRecords records with a memo and two tags (NAME spans a few leaves under
// an interior root).
fs::path makeTable(const TempDir& tmp) {
    fs::path file = tmp / "t.dbf";
    IndexedTable t{Table::create(file, {field("NAME", 'C', 12), field("NOTES", 'M')})};
    for (uint32_t i = 1; i <= kRecords; ++i) {
        Record r = t.table->blankRecord();
        t.table->set(r, 0, Value::text(name(i)));
        t.table->set(r, 1, Value::text(std::string(20 + i % 50, 'x')));
        t.table->append(r);
    }
    TagSpec a, b;
    a.name = "name";
    a.keyExpr = "name";
    b.name = "upname";
    b.keyExpr = "UPPER(name)";
    t.ensureIndex().createTags({a, b});
    return file;
}

fs::path cdxOf(const fs::path& file) { return file.parent_path() / "t.cdx"; }

// Walks the tag in order; returns the entries seen, or -1 after an Error. Never more
// steps than twice the records.
long boundedWalk(const fs::path& file) {
    try {
        IndexedTable t = openTable(file, OpenMode::ReadOnly);
        TagCursor c(*t.index, "name");
        long n = 0;
        for (bool ok = c.first(); ok && n <= 2 * long(kRecords); ok = c.next()) ++n;
        return n;
    } catch (const Error&) {
        return -1;
    }
}

std::string checkOf(const fs::path& file, bool* ok = nullptr) {
    std::ostringstream out;
    bool good = checkIndexes(file, out);
    if (ok) *ok = good;
    return out.str();
}

struct Pages {
    std::unique_ptr<cdx::File> f;
    cdx::TagHeader tag;
    cdx::Node root;
};

Pages pagesOf(const fs::path& file) {
    Pages p;
    p.f = cdx::File::open(cdxOf(file), false, false);
    p.tag = *p.f->tag("NAME");
    p.root = p.f->node(p.tag.root, p.tag.keyLen, ' ', "t");
    return p;
}

void putAt(const fs::path& f, uint64_t off, uint32_t v) {
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(static_cast<std::streamoff>(off));
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    io.write(b, 4);
}

// The reindex of the program: the table alone, a fresh index, every tag built.
void reindex(const fs::path& file) {
    auto table = Table::open(file, OpenMode::Exclusive);
    auto ix = CompoundIndex::create(*table, cdxOf(file));
    CompoundIndex& idx = *ix;
    table->attachIndex(std::move(ix));
    TagSpec a, b;
    a.name = "name";
    a.keyExpr = "name";
    b.name = "upname";
    b.keyExpr = "UPPER(name)";
    idx.createTags({a, b});
}

}  // namespace

TEST(CdxDamage, CheckReportsWalksEndReindexRepairs) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* report;
        bool walkComplete;  // the in-order walk still yields every entry
    };
    const Case cases[] = {
        {"leaf whose right sibling is itself",
         [](const fs::path& file) {
             Pages p = pagesOf(file);
             uint32_t leaf = p.root.children[1];
             putAt(cdxOf(file), leaf + 8, leaf);
         },
         "sibling", false},
        {"split killed before the parent was written",
         [](const fs::path& file) {
             Pages p = pagesOf(file);
             cdx::FileLock lock(*p.f);
             cdx::Node left = p.f->node(p.root.children[0], p.tag.keyLen, ' ', "t");
             cdx::Node right;
             right.keyLen = left.keyLen;
             right.attributes = cdx::attr::Leaf;
             right.offset = p.f->allocPage();
             left.moveTail(left.size() / 2, right);
             right.left = left.offset;
             right.right = left.right;
             left.right = right.offset;
             p.f->writeNode(right, ' ');
             p.f->writeNode(left, ' ');
         },
         "parent's entry", true},
        {"free-list head on a live leaf",
         [](const fs::path& file) {
             Pages p = pagesOf(file);
             putAt(cdxOf(file), 4, p.root.children[0]);
         },
         "is in use", true},
        {"interior entry pointing at its neighbour's leaf",
         [](const fs::path& file) {
             Pages p = pagesOf(file);
             cdx::FileLock lock(*p.f);
             p.root.children[0] = p.root.children[1];
             p.f->writeNode(p.root, ' ');
         },
         "reached twice", false},
        {"tag left empty by a killed rebuild",
         [](const fs::path& file) {
             Pages p = pagesOf(file);
             cdx::FileLock lock(*p.f);
             cdx::Node empty;
             empty.keyLen = p.tag.keyLen;
             empty.attributes = cdx::attr::Root | cdx::attr::Leaf;
             empty.offset = p.f->allocPage();
             p.f->writeNode(empty, ' ');
             p.f->writeRoot(p.tag.offset, empty.offset);
         },
         "reindex", false},
    };
    fs::path tool = fs::path(TB_BINARY_DIR) / "tbdbf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        fs::path file = makeTable(tmp);
        bool ok = false;
        std::string sound = checkOf(file, &ok);
        ASSERT_TRUE(ok) << sound;
        c.damage(file);
        std::string report = checkOf(file, &ok);
        EXPECT_FALSE(ok) << report;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        long seen = boundedWalk(file);
        if (c.walkComplete)
            EXPECT_EQ(seen, long(kRecords));
        else
            EXPECT_TRUE(seen == -1 || seen <= long(kRecords)) << seen;
        if (fs::exists(tool)) {
            int st = 0;
            std::string out = run(tool.string() + " check " + file.string() + " 2>&1", &st);
            EXPECT_EQ(exitCodeOf(st), 1) << out;
        }
        reindex(file);
        std::string repaired = checkOf(file, &ok);
        EXPECT_TRUE(ok) << repaired;
    }
}

// Appends and updates refuse a free list whose head is a live page, before anything is
// written; the tag is unchanged.
TEST(CdxDamage, WritersRefuseADamagedFreeList) {
    TempDir tmp;
    fs::path file = makeTable(tmp);
    uint32_t leaf;
    {
        Pages p = pagesOf(file);
        leaf = p.root.children[0];
    }
    putAt(cdxOf(file), 4, leaf);
    auto bytes = [&] {
        std::ifstream in(cdxOf(file), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string before = bytes();
    for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
        IndexedTable t = openTable(file, mode);
        Record r = t.table->blankRecord();
        t.table->set(r, 0, Value::text("N1"));
        try {
            t.table->append(r);
            FAIL() << "append went through";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("t.cdx: broken free page list"), std::string::npos)
                << e.what();
        }
        Record one = t.table->read(1);
        t.table->set(one, 0, Value::text("N2"));
        EXPECT_THROW(t.table->write(1, one), Error);
        EXPECT_EQ(t.table->recordCount(), kRecords);
    }
    EXPECT_EQ(bytes(), before);
}

// A tag without FOR clause that is empty on a table with records: opening for writing
// fails naming the tag, read-only the tag is marked and walking it fails; an empty FOR
// tag is fine.
TEST(CdxDamage, EmptyTagOnATableWithRecordsIsReported) {
    TempDir tmp;
    fs::path file = makeTable(tmp);
    {
        IndexedTable t = openTable(file, OpenMode::Exclusive);
        TagSpec none;
        none.name = "none";
        none.keyExpr = "name";
        none.forExpr = "name = 'nobody'";
        t.index->createTag(none);
    }
    {
        Pages p = pagesOf(file);
        cdx::FileLock lock(*p.f);
        cdx::Node empty;
        empty.keyLen = p.tag.keyLen;
        empty.attributes = cdx::attr::Root | cdx::attr::Leaf;
        empty.offset = p.f->allocPage();
        p.f->writeNode(empty, ' ');
        p.f->writeRoot(p.tag.offset, empty.offset);
    }
    for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
        try {
            openTable(file, mode);
            FAIL() << "opened";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("tag NAME: the tag is empty"), std::string::npos)
                << e.what();
        }
    }
    IndexedTable t = openTable(file, OpenMode::ReadOnly);
    EXPECT_TRUE(t.index->tag("name")->stale);
    EXPECT_FALSE(t.index->tag("none")->stale);
    EXPECT_THROW(TagCursor(*t.index, "name"), Error);
    TagCursor none(*t.index, "none");
    EXPECT_FALSE(none.first());
}

// The table part of the check: a header count below the records in the file, a memo
// next-free block that lies where memos are.
TEST(CdxDamage, CheckReportsCountAndMemoNextFree) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* report;
    };
    const Case cases[] = {
        {"header count 100 of 600", [](const fs::path& file) { putAt(file, 4, 100); },
         "bytes after the last record"},
        {"memo next-free block 8",
         [](const fs::path& file) {
             std::fstream io(file.parent_path() / "t.fpt",
                             std::ios::in | std::ios::out | std::ios::binary);
             const char next[4] = {0, 0, 0, 8};
             io.write(next, 4);
         },
         "memo next-free block 8 lies before the end of the memo file"},
        {"memo next-free block past the end",
         [](const fs::path& file) {
             std::fstream io(file.parent_path() / "t.fpt",
                             std::ios::in | std::ios::out | std::ios::binary);
             const char next[4] = {0, 0x10, 0, 0};
             io.write(next, 4);
         },
         "lies past the end of the memo file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        fs::path file = makeTable(tmp);
        std::ostringstream sound;
        ASSERT_EQ(checkTable(file, sound), 0) << sound.str();
        c.damage(file);
        std::ostringstream out;
        EXPECT_GT(checkTable(file, out), 0) << out.str();
        EXPECT_NE(out.str().find(c.report), std::string::npos) << out.str();
    }
}

// A killed exclusive writer leaves zeros it allocated ahead past its records: a note,
// not damage; anything else there is.
TEST(CdxDamage, CheckNotesTheZerosAnExclusiveWriterAllocatedAhead) {
    TempDir tmp;
    fs::path file = makeTable(tmp);
    const uint64_t size = fs::file_size(file);
    fs::resize_file(file, size + 64 * 1024);
    std::ostringstream out;
    EXPECT_EQ(checkTable(file, out), 0) << out.str();
    EXPECT_NE(out.str().find("zeros allocated ahead"), std::string::npos) << out.str();
    {
        std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(static_cast<std::streamoff>(size + 4000));
        io.write("x", 1);
    }
    std::ostringstream bad;
    EXPECT_GT(checkTable(file, bad), 0) << bad.str();
    EXPECT_NE(bad.str().find("bytes after the last record"), std::string::npos) << bad.str();
}

// The other workstation: appends and updates (keys and memos) until the parent says
// stop; says when it has the table open.
TB_CHILD(WriteWhileChecked, link) {
    IndexedTable t = openTable(link.arg(0), OpenMode::Shared);
    link.send();
    for (uint32_t i = 0; !link.pending(); ++i) {
        try {
            if (i % 2 == 0) {
                Record r = t.table->blankRecord();
                t.table->set(r, 0, Value::text(name(i)));
                t.table->set(r, 1, Value::text(std::string(i % 300, 'a')));
                t.table->append(r);
            } else {
                uint32_t recno = 1 + i % kRecords;
                if (!t.table->lockRecord(recno)) continue;
                Record r = t.table->read(recno);
                t.table->set(r, 0, Value::text(name(i * 3)));
                t.table->set(r, 1, Value::text(std::string(i % 200, 'u')));
                t.table->write(recno, r);
                t.table->unlockRecord(recno);
            }
        } catch (const Error&) {
            // A lock held by the check too long: try the next one.
        }
    }
    return 0;
}

// Another process appends and updates while the check runs again and again: it never
// reports damage. The writer goes on until it has made kAppends appends and kChecks checks
// have run after its first one, however slowly either of them runs.
TEST(CdxDamage, CheckWhileOthersWriteFindsNothing) {
    TempDir tmp;
    fs::path file = makeTable(tmp);
    ChildProcess writer("WriteWhileChecked", {file.string()});
    ASSERT_EQ(writer.receive(), 'x');
    constexpr uint32_t kAppends = 300;
    constexpr int kChecks = 20;
    auto appended = [&] { return Table::open(file, OpenMode::ReadOnly)->recordCount() - kRecords; };
    int checks = 0, checksWhileWriting = 0;
    std::string failure;
    while (writer.running() && (appended() < kAppends || checksWhileWriting < kChecks)) {
        const bool writing = appended() > 0;
        std::ostringstream out;
        if (checkTable(file, out) != 0 && failure.empty()) failure = out.str();
        ++checks;
        if (writing) ++checksWhileWriting;
    }
    writer.send();  // stop
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_GE(checksWhileWriting, kChecks) << checks << " checks in all";
    EXPECT_EQ(failure, "");
    auto t = Table::open(file, OpenMode::ReadOnly);
    EXPECT_GE(t->recordCount(), kRecords + kAppends);  // every append the writer made is there
    std::ostringstream out;
    EXPECT_EQ(checkTable(file, out), 0) << out.str();
}
