// A station killed at each write of an append whose index entry splits a leaf and the
// page above it: before anything mends it, every reader finds each earlier key and a walk
// meets it once; the mend a dead save's recovery runs leaves the tree in shape with every
// key findable, and each entry once when it meets a write on its way to the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_set>

#include "support/child_process.h"
#include "table_test_support.h"
#include "xbase/cdx_file.h"
#include "xbase/compound_index.h"
#include "xbase/oslock.h"

using namespace tbtest;

namespace {

// Long keys of random letters: four to a page, so splits come after a few appends.
constexpr uint32_t kKeyLen = 100;

std::string keyOf(uint32_t i) {
    std::string s(kKeyLen, ' ');
    uint64_t x = i * 0x9E3779B97F4A7C15ull + 1;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char('A' + x % 26);
    }
    return s;
}

void append(Table& t, uint32_t i) {
    Record r = t.blankRecord();
    t.set(r, 0, Value::text(keyOf(i)));
    t.append(r);
}

uint64_t sizeOf(const fs::path& f) { return fs::file_size(f); }

TB_CHILD(SplitAppend, link) {
    faults::gNoSync = true;
    const uint64_t n = std::stoull(link.arg(1));
    if (n)
        faults::killAt(n);
    else
        faults::count();
    IndexedTable t = openTable(link.arg(0), OpenMode::Shared);
    append(*t.table, t.table->recordCount() + 1);
    t.table->close();
    faults::disarm();
    link.write(std::to_string(faults::writes()));
    return 0;
}

// The tag's shape as the check sees it.
std::vector<std::string> shape(CompoundIndex& ix) {
    cdx::FileLock lock(ix.file());
    std::vector<std::string> found;
    std::unordered_set<uint32_t> pages;
    ix.file().directory().verify(found, pages);
    for (const auto& t : ix.tags())
        cdx::Tree(ix.file(), t.header.offset, t.header.keyLen, t.type.fill(), t.what)
            .verify(found, pages);
    return found;
}

// How often the walk meets each key. Every earlier key is sought first, and found by
// descent alone, as a writer's update or delete finds the entry it takes out.
std::map<std::string, int> walk(CompoundIndex& ix, uint32_t earlier, const std::string& where) {
    TagCursor c(ix, "K");
    for (uint32_t i = 1; i <= earlier; ++i)
        EXPECT_TRUE(c.seekKey(keyOf(i)) && c.recno() == i) << where << ": key " << i;
    {
        cdx::FileLock lock(ix.file());
        const auto& t = ix.tags().front();
        cdx::Tree tree(ix.file(), t.header.offset, t.header.keyLen, t.type.fill(), t.what);
        for (uint32_t i = 1; i <= earlier; ++i)
            EXPECT_TRUE(tree.contains(keyOf(i), i)) << where << ": key " << i << " by descent";
    }
    std::map<std::string, int> met;
    for (bool ok = c.first(); ok && met.size() <= earlier + 1; ok = c.next()) ++met[c.key()];
    return met;
}

// A lines table with its one tag on K and the first records records.
void createLines(const fs::path& file, uint32_t records) {
    Table::create(file, {field("K", 'C', kKeyLen)}).reset();
    IndexedTable it = openTable(file, OpenMode::Exclusive);
    TagSpec s;
    s.name = "k";
    s.keyExpr = "K";
    it.ensureIndex().createTag(s);
    for (uint32_t i = 1; i <= records; ++i) append(*it.table, i);
    it.table->close();
}

// The base holds the records before the append that splits: the first append that adds
// two pages once more than `after` records are there.
uint32_t buildBase(const fs::path& base, const fs::path& run, uint32_t after) {
    fs::remove_all(base);
    fs::create_directories(base);
    createLines(base / "lines.dbf", 0);
    for (uint32_t earlier = 0; earlier < 400; ++earlier) {
        fs::remove_all(run);
        fs::copy(base, run);
        {
            IndexedTable t = openTable(run / "lines.dbf", OpenMode::Shared);
            append(*t.table, earlier + 1);
            t.table->close();
        }
        if (earlier >= after &&
            sizeOf(run / "lines.cdx") >= sizeOf(base / "lines.cdx") + 2 * cdx::kPageSize)
            return earlier;
        fs::remove_all(base);
        fs::copy(run, base);
    }
    ADD_FAILURE() << "no append splits two levels";
    return 0;
}

// A table of cases: the root leaf splitting under a new root, and a leaf splitting with
// the interior page above it.
TEST(SplitCrash, KilledAtEveryWriteOfASplitLeavesAnIndexEveryReaderWalksAndTheMendMakesWhole) {
    faults::gNoSync = true;
    for (uint32_t after : {0u, 16u}) {
        TempDir tmp;
        const fs::path base = tmp / "base", run = tmp / "run";
        const uint32_t earlier = buildBase(base, run, after);
        if (HasFailure()) break;
        fs::remove_all(run);
        fs::copy(base, run);
        uint64_t total = 0;
        {
            ChildProcess counting("SplitAppend", {(run / "lines.dbf").string(), "0"});
            total = std::stoull(counting.readAll());
            ASSERT_EQ(counting.wait(), 0);
        }
        ASSERT_GT(total, 3u);
        size_t outOfShape = 0;
        for (uint64_t n = 1; n <= total; ++n) {
            const std::string where =
                "killed at write " + std::to_string(n) + " of " + std::to_string(total);
            fs::remove_all(run);
            fs::copy(base, run);
            {
                ChildProcess writer("SplitAppend",
                                    {(run / "lines.dbf").string(), std::to_string(n)});
                writer.readAll();
                ASSERT_EQ(writer.wait(), 128 + 9) << where;
            }
            const fs::path lines = run / "lines.dbf";
            try {
                IndexedTable t = openTable(lines, OpenMode::ReadOnly);
                std::map<std::string, int> met = walk(*t.index, earlier, where);
                for (uint32_t i = 1; i <= earlier; ++i)
                    EXPECT_EQ(met[keyOf(i)], 1) << where << ": key " << i;
                met.erase(keyOf(earlier + 1));
                EXPECT_EQ(met.size(), earlier) << where << ": keys of no record";
                outOfShape += !shape(*t.index).empty();
            } catch (const Error& e) {
                ADD_FAILURE() << where << ": " << e.what();
            }
            try {
                IndexedTable t = openTable(lines, OpenMode::Shared);
                t.index->mendShape();
                EXPECT_EQ(shape(*t.index), std::vector<std::string>{}) << where;
                const uint32_t count = t.table->recordCount();
                std::map<std::string, int> met = walk(*t.index, earlier, where);
                for (uint32_t i = 1; i <= earlier; ++i)
                    EXPECT_EQ(met[keyOf(i)], 1) << where << ": key " << i;
                // The new record's entry, once its row is there, only when the kill came
                // before the tree was touched.
                const int fresh = met[keyOf(earlier + 1)];
                EXPECT_LE(fresh, count > earlier ? 1 : 0) << where;
                t.table->close();
            } catch (const Error& e) {
                ADD_FAILURE() << where << ": " << e.what();
            }
            if (HasFailure()) break;
        }
        EXPECT_GT(outOfShape, 0u) << "no kill landed inside the split of " << after;
        if (HasFailure()) break;
    }
    faults::gNoSync = false;
}

// A tree of its own: entries keyOf(i), i; the child takes one out ("remove i") or counts
// its writes first.
// The file's one tag, K, on the key field.
void addTagK(cdx::File& f) {
    cdx::TagHeader h;
    h.name = "K";
    h.keyLen = int(kKeyLen);
    h.keyExpr = "K";
    f.addTag(h);
}

cdx::TagHeader treeTag(cdx::File& f) { return *f.tag("K"); }

// Out of shape, so a mend rebuilds the tag: its root leaf gets a right sibling.
void putOutOfShape(const fs::path& cdxFile) {
    auto f = cdx::File::open(cdxFile, true, false);
    cdx::FileLock lock(*f);
    const uint32_t root = treeTag(*f).root;
    f->patchLink(root, true, root);
    lock.release();
}

cdx::Tree treeOf(cdx::File& f) {
    const cdx::TagHeader t = treeTag(f);
    return cdx::Tree(f, t.offset, t.keyLen, ' ', "t.cdx, tag K");
}

// The tag in shape, holding each record's entry once and nothing else.
void expectEachRecordsEntryOnce(const fs::path& file, const std::string& where) {
    IndexedTable t = openTable(file, OpenMode::ReadOnly);
    EXPECT_EQ(shape(*t.index), std::vector<std::string>{}) << where;
    std::vector<std::pair<std::string, uint32_t>> want, have;
    for (uint32_t i = 1; i <= t.table->recordCount(); ++i)
        want.push_back({t.table->get(t.table->read(i), 0).asText(), i});
    cdx::FileLock lock(t.index->file());
    for (const cdx::Entry& e : treeOf(t.index->file()).entries()) have.push_back({e.key, e.recno});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(have, want) << where;
}

TB_CHILD(TreeRemove, link) {
    faults::gNoSync = true;
    const uint64_t n = std::stoull(link.arg(1));
    auto f = cdx::File::open(link.arg(0), true, false);
    if (n)
        faults::killAt(n);
    else
        faults::count();
    {
        cdx::FileLock lock(*f);
        treeOf(*f).remove(keyOf(uint32_t(std::stoul(link.arg(2)))),
                          uint32_t(std::stoul(link.arg(2))));
        lock.release();
    }
    faults::disarm();
    link.write(std::to_string(faults::writes()));
    return 0;
}

// A page emptied by a removal leaves the tree: killed at each write of that, every entry
// left is found by descent, a seek anywhere (the removed key too) finds its place and a
// walk meets each entry once; the page goes to the free list only after nothing points
// at it.
TEST(SplitCrash, KilledAtEveryWriteOfAnEmptiedPageLeavesATreeEveryReaderWalks) {
    faults::gNoSync = true;
    TempDir tmp;
    const fs::path base = tmp / "base.cdx", run = tmp / "t.cdx";
    std::vector<uint32_t> live;
    uint32_t last = 0;
    {
        auto f = cdx::File::create(base, true);
        addTagK(*f);
        cdx::FileLock lock(*f);
        cdx::Tree t = treeOf(*f);
        for (uint32_t i = 1; i <= 40; ++i) t.insert(keyOf(i), i);
        // The second leaf from the left keeps one entry: its removal empties it.
        uint32_t page = treeTag(*f).root;
        for (;;) {
            const cdx::Node& n = f->node(page, int(kKeyLen), ' ', "t");
            if (n.leaf()) break;
            page = n.children[0];
        }
        const cdx::Node second =
            f->node(f->node(page, int(kKeyLen), ' ', "t").right, int(kKeyLen), ' ', "t");
        ASSERT_FALSE(second.right == cdx::kNone) << "too few leaves";
        for (size_t i = 0; i + 1 < second.size(); ++i)
            t.remove(std::string(second.key(i)), second.recnos[i]);
        last = second.recnos.back();
        for (uint32_t i = 1; i <= 40; ++i)
            if (t.contains(keyOf(i), i) && i != last) live.push_back(i);
        lock.release();
    }
    auto child = [&](uint64_t n) {
        ChildProcess c("TreeRemove", {run.string(), std::to_string(n), std::to_string(last)});
        const std::string said = c.readAll();
        return std::make_pair(c.wait(), said);
    };
    // Removed and copied: the Windows library refuses to copy over an existing file.
    auto fresh = [&] {
        fs::remove(run);
        fs::copy_file(base, run);
    };
    fresh();
    const auto [status, said] = child(0);
    ASSERT_EQ(status, 0);
    const uint64_t total = std::stoull(said);
    ASSERT_GT(total, 2u);
    for (uint64_t n = 1; n <= total; ++n) {
        const std::string where =
            "killed at write " + std::to_string(n) + " of " + std::to_string(total);
        fresh();
        ASSERT_EQ(child(n).first, 128 + 9) << where;
        try {
            auto f = cdx::File::open(run, true, true);
            cdx::FileLock lock(*f);
            cdx::Tree t = treeOf(*f);
            for (uint32_t i : live) EXPECT_TRUE(t.contains(keyOf(i), i)) << where << ": key " << i;
            for (uint32_t i = 1; i <= 40; ++i) t.lowerBound(keyOf(i), 0);
            std::map<std::string, int> met;
            for (const cdx::Entry& e : t.entries()) ++met[e.key];
            met.erase(keyOf(last));
            EXPECT_EQ(met.size(), live.size()) << where;
            for (uint32_t i : live) EXPECT_EQ(met[keyOf(i)], 1) << where << ": key " << i;
            std::string problem;
            std::unordered_set<uint32_t> free;
            for (uint32_t page : f->freeList(problem)) free.insert(page);
            EXPECT_EQ(problem, "") << where;
            std::vector<std::string> found;
            std::unordered_set<uint32_t> pages;
            t.verify(found, pages);
            for (uint32_t page : pages)
                EXPECT_EQ(free.count(page), 0u) << where << ": page " << page << " in use and free";
        } catch (const Error& e) {
            ADD_FAILURE() << where << ": " << e.what();
        }
        if (HasFailure()) break;
    }
    faults::gNoSync = false;
}

// A root split cut short by another build leaves the root pointer at a page without its
// root flag: the next split of that page makes a new root rather than looking for a parent.
TEST(SplitCrash, ARootPageWithoutItsFlagSplitsAsTheRoot) {
    TempDir tmp;
    const fs::path file = tmp / "t.cdx";
    auto f = cdx::File::create(file, false);
    addTagK(*f);
    const uint32_t root = treeTag(*f).root;
    f.reset();
    {
        OsFile os = OsFile::open(file, FileAccess::ReadWrite);
        uint8_t attr[2];
        cdx::putLe16(attr, cdx::attr::Leaf);
        os.writeAt(root, attr, 2);
    }
    f = cdx::File::open(file, false, false);
    cdx::Tree t = treeOf(*f);
    for (uint32_t i = 1; i <= 12; ++i) t.insert(keyOf(i), i);
    EXPECT_NE(treeTag(*f).root, root);
    for (uint32_t i = 1; i <= 12; ++i) EXPECT_TRUE(t.contains(keyOf(i), i)) << i;
}

// Another program's recovery: mends the table's index and tells the tags it rebuilt. With
// "probe", it first tells whether the index lock was free ('f') or held ('h').
TB_CHILD(MendIndex, link) {
    if (link.argCount() > 1) {
        OsFile os = OsFile::open(fs::path(link.arg(0)).replace_extension(".cdx"),
                                 FileAccess::ReadWrite);
        const bool free = os.tryLock(cdx::kLockOffset, 1, true);
        if (free) os.unlock(cdx::kLockOffset, 1);
        link.send(free ? 'f' : 'h');
    }
    IndexedTable t = openTable(link.arg(0), OpenMode::Shared);
    std::string names;
    for (const std::string& n : t.index->mendShape()) names += n + " ";
    t.table->close();
    link.write(names);
    return 0;
}

// A mend rebuilds a tag from the table while a write's index entries are still to come
// (a record is written before its entries): the entry the rebuild made already is not
// made a second time. An append between its count and its entries, and a rewrite between
// its record and its entries, each meeting a mend there.
TEST(SplitCrash, AMendBetweenARecordAndItsIndexEntriesLeavesEachEntryOnce) {
    for (const bool appends : {true, false}) {
        const std::string where = appends ? "append" : "rewrite";
        TempDir tmp;
        const fs::path file = tmp / "lines.dbf";
        createLines(file, 3);
        IndexedTable w = openTable(file, OpenMode::Shared);
        putOutOfShape(tmp / "lines.cdx");
        std::string mended;
        auto mend = [&] {
            ChildProcess c("MendIndex", {file.string()});
            mended = c.readAll();
            EXPECT_EQ(c.wait(), 0) << where;
        };
        Record r = w.table->blankRecord();
        w.table->set(r, 0, Value::text(keyOf(4)));
        if (appends) {
            struct Watch : AppendWatch {
                std::function<void()> then;
                void taking(uint32_t, const Record&) override {}
                void counted(uint32_t) noexcept override { then(); }
            } watch;
            watch.then = mend;
            EXPECT_EQ(w.table->append(r, &watch), 4u);
        } else {
            // A rewrite's two steps as the table takes them.
            const Record before = w.table->read(2);
            Table::open(file, OpenMode::Shared)->write(2, r);
            mend();
            w.index->changed(2, before, r);
        }
        EXPECT_EQ(mended, "K ") << where;
        w.table->close();
        expectEachRecordsEntryOnce(file, where);
    }
}

// The index of a table that forwards to its compound index and runs a hook after an undo's
// entries are seated, before the table's next step.
struct HookedIndex : TableIndex {
    std::unique_ptr<CompoundIndex> ix;
    std::function<void()> afterReseat;
    void check(uint32_t n, const Record& r) override { ix->check(n, r); }
    void checkAppend(uint32_t n, const Record& r) override { ix->checkAppend(n, r); }
    void added(uint32_t n, const Record& r) override { ix->added(n, r); }
    void changed(uint32_t n, const Record& b, const Record& a) override { ix->changed(n, b, a); }
    void reseat(uint32_t n, const std::vector<Record>& was, const Record* now) override {
        ix->reseat(n, was, now);
        if (afterReseat) afterReseat();
    }
    void lock() override { ix->lock(); }
    void unlock() override { ix->unlock(); }
    fs::path filePath() const override { return ix->filePath(); }
    std::unique_ptr<IndexRebuild> rebuildBeside() override { return ix->rebuildBeside(); }
    void reload() override { ix->reload(); }
    void close() override { ix->close(); }
};

// A take-back of the last record removes its entries, then lowers the count: a mend by
// another station's recovery between the two would rebuild the record's entries from a
// count that still holds it. It waits for both instead.
TEST(SplitCrash, AMendDuringATakeBackOfTheLastRecordLeavesNoEntryPastTheRecords) {
    TempDir tmp;
    const fs::path file = tmp / "lines.dbf";
    createLines(file, 3);
    auto table = Table::open(file, OpenMode::Shared);
    auto hooked = std::make_unique<HookedIndex>();
    hooked->ix = CompoundIndex::open(*table, tmp / "lines.cdx");
    std::unique_ptr<ChildProcess> mend;
    hooked->afterReseat = [&] {
        mend = std::make_unique<ChildProcess>("MendIndex",
                                              std::vector<std::string>{file.string(), "probe"});
        // Held, the mend waits for the take-back; free, it runs to its end here.
        if (mend->receive() == 'f') mend->wait();
    };
    table->attachIndex(std::move(hooked));
    putOutOfShape(tmp / "lines.cdx");
    EXPECT_TRUE(table->takeBack(3, {table->read(3)}));
    ASSERT_TRUE(mend);
    EXPECT_EQ(mend->readAll(), "K ");
    EXPECT_EQ(mend->wait(), 0);
    table->close();
    EXPECT_EQ(openTable(file, OpenMode::ReadOnly).table->recordCount(), 2u);
    expectEachRecordsEntryOnce(file, "take-back");
}

}  // namespace
