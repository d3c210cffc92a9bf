// The index file's page cache and its held writes: a memory bound, pages kept across
// locks while no other handle wrote, each changed page written once when a change ends,
// and a change whose write fails leaving nothing of itself in the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "cdx_test_util.h"
#include "xbase/cdx_file.h"
#include "xbase/oslock.h"
#include "xbase/value.h"

using namespace tb::xbase;
using namespace tb::xbase::cdx;
namespace fs = std::filesystem;

namespace {

using Ref = std::set<std::pair<std::string, uint32_t>>;

constexpr int kKeyLen = 12;

TagHeader header(const std::string& name) {
    TagHeader h;
    h.name = name;
    h.keyLen = kKeyLen;
    h.keyExpr = "name";
    return h;
}

std::string key(uint32_t n) {
    std::string k = "K" + std::to_string(n * 7919u % 100003u);
    k.resize(kKeyLen, ' ');
    return k;
}

Tree tagTree(File& f, const TagHeader& h) { return Tree(f, h.offset, kKeyLen, ' ', "ONE"); }

void expectEntries(File& f, const TagHeader& h, const Ref& ref) {
    FileLock lock(f);
    std::vector<Entry> es = tagTree(f, h).entries();
    ASSERT_EQ(es.size(), ref.size());
    size_t i = 0;
    for (const auto& [k, r] : ref) {
        ASSERT_EQ(es[i].key, k) << i;
        ASSERT_EQ(es[i].recno, r) << i;
        ++i;
    }
    std::vector<std::string> problems;
    std::unordered_set<uint32_t> pages;
    tagTree(f, h).verify(problems, pages);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

struct Fixture {
    fs::path dir = cdxtest::scratchDir("cache");
    cdxtest::RemoveAtEnd cleanup{dir};
    fs::path path = dir / "f.cdx";
};

// A shared file of one tag holding keys 1..3000, and the handle that wrote them.
std::unique_ptr<File> filled(const fs::path& path, TagHeader& h) {
    auto a = File::create(path, true);
    h = a->addTag(header("ONE"));
    FileLock lock(*a);
    Tree t = tagTree(*a, h);
    for (uint32_t r = 1; r <= 3000; ++r) t.insert(key(r), r);
    lock.release();
    return a;
}

bool holds(File& f, const TagHeader& h, uint32_t r) {
    FileLock lock(f);
    return tagTree(f, h).contains(key(r), r);
}

// A filled file, the handle that wrote it and a second one.
struct TwoHandles {
    Fixture fx;
    TagHeader h;
    std::unique_ptr<File> a = filled(fx.path, h);
    std::unique_ptr<File> b = File::open(fx.path, true, false);
};

struct Faults {
    ~Faults() { faults::disarm(); }
};

}  // namespace

// A tree of some thousand pages walked and changed through a cache of a few dozen: the
// cache stays near its bound, every entry is where it belongs, and a second handle reads
// the same. With room enough, a walk reads each page once and a second walk none.
TEST(CdxCache, StaysWithinItsBoundAndReadsAPageOnce) {
    Fixture fx;
    const size_t bound = size_t(64) << 10;
    const size_t before = File::setCacheLimit(bound);
    auto a = File::create(fx.path, true);
    TagHeader h = a->addTag(header("ONE"));
    Ref ref;
    {
        FileLock lock(*a);
        Tree t = tagTree(*a, h);
        for (uint32_t r = 1; r <= 30000; ++r) {
            t.insert(key(r), r);
            ref.insert({key(r), r});
            // Pages being changed and a few read last may pass the bound for a moment.
            ASSERT_LE(a->cachedBytes(), bound + (size_t(16) << 10)) << r;
        }
        for (uint32_t r = 1; r <= 30000; r += 3) {
            ASSERT_TRUE(t.remove(key(r), r)) << r;
            ref.erase({key(r), r});
        }
    }
    EXPECT_LE(a->cachedBytes(), bound + (size_t(16) << 10));
    expectEntries(*a, h, ref);
    File::setCacheLimit(before);

    auto b = File::open(fx.path, true, true);
    expectEntries(*b, h, ref);
    const uint64_t reads = b->pageReads();
    std::unordered_set<uint32_t> pages;
    {
        FileLock lock(*b);
        std::vector<std::string> problems;
        tagTree(*b, h).verify(problems, pages);
    }
    EXPECT_GT(pages.size(), 200u);
    EXPECT_LE(reads, pages.size() + 1);  // the directory's leaf besides
    expectEntries(*b, h, ref);
    EXPECT_EQ(b->pageReads(), reads);
}

// The cache outlives a shared lock while the change counter stays, and is dropped when
// another handle wrote: the reader then sees that handle's entry.
TEST(CdxCache, KeepsPagesUntilAnotherHandleWrites) {
    TwoHandles two;
    auto& [fx, h, a, b] = two;
    auto seek = [&](File& f, uint32_t r) { return holds(f, h, r); };
    EXPECT_TRUE(seek(*b, 10));
    const uint64_t warm = b->pageReads();
    for (uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(seek(*b, 10));
    EXPECT_EQ(b->pageReads(), warm);

    // b's own writes keep its cache too: it knows the counter it wrote.
    {
        FileLock lock(*b);
        tagTree(*b, h).insert(key(5000), 5000);
    }
    const uint64_t own = b->pageReads();
    EXPECT_TRUE(seek(*b, 10));
    EXPECT_TRUE(seek(*b, 5000));
    EXPECT_EQ(b->pageReads(), own);

    {
        FileLock lock(*a);
        tagTree(*a, h).insert(key(5001), 5001);
    }
    EXPECT_TRUE(seek(*a, 5000));
    EXPECT_TRUE(seek(*b, 5001));
    EXPECT_GT(b->pageReads(), own);
}

// A handle that dies after writing pages of its change, before its lock's end: the
// counter moved with its first write, so another handle that had those pages cached reads
// them again and sees its entry (and keeps it when it writes beside it).
TEST(CdxCache, AHandleDeadInItsChangeStillMovesTheCounter) {
    TwoHandles two;
    auto& [fx, h, a, b] = two;
    auto seek = [&](File& f, uint32_t r) { return holds(f, h, r); };
    EXPECT_TRUE(seek(*b, 10));
    EXPECT_FALSE(seek(*b, 5000));  // b now caches the leaf 5000 goes to
    a->lock();
    tagTree(*a, h).insert(key(5000), 5000);
    a.reset();  // gone with the lock held: the end of its lock never ran
    EXPECT_TRUE(seek(*b, 5000));
    {
        FileLock lock(*b);
        tagTree(*b, h).insert(key(5001), 5001);
    }
    auto c = File::open(fx.path, true, true);
    EXPECT_TRUE(seek(*c, 5000));
    EXPECT_TRUE(seek(*c, 5001));
}

// One write per page a change touched, made when it ends. Falling keys: while the root
// is a leaf, a key is one write; its split writes the two new pages (next to each other
// at the end of the file) in one, then the old page, then the root pointer. After that a
// key goes to the first leaf, one write; that leaf's split writes the new page, the old
// one, its right neighbour's pointer and the root, four. The first write under the lock
// moves the change counter first, one more. Another handle sees all of it.
TEST(CdxChange, WritesEachPageOnceWhenItEnds) {
    Fixture fx;
    Faults off;
    auto a = File::create(fx.path, true);
    TagHeader h = a->addTag(header("ONE"));
    auto b = File::open(fx.path, true, true);
    FileLock lock(*a);
    Tree t = tagTree(*a, h);
    const uint32_t firstRoot = a->readRoot(h.offset);
    Ref ref;
    size_t splits = 0;
    bool rootIsLeaf = true;
    for (uint32_t r = 1; r <= 400; ++r) {
        std::string k = std::to_string(1000000 - r);
        k.resize(kKeyLen, ' ');
        faults::count();
        t.insert(k, r);
        const uint64_t writes = faults::writes() - (r == 1 ? 1 : 0);
        faults::disarm();
        ref.insert({k, r});
        if (rootIsLeaf && a->readRoot(h.offset) != firstRoot) {
            rootIsLeaf = false;
            EXPECT_EQ(writes, 3u) << r;
            continue;
        }
        if (rootIsLeaf) {
            EXPECT_EQ(writes, 1u) << r;
        } else {
            EXPECT_TRUE(writes == 1 || writes == 4) << r << ": " << writes;
            splits += writes == 4;
        }
    }
    lock.release();
    ASSERT_FALSE(rootIsLeaf);
    expectEntries(*b, h, ref);
    std::unordered_set<uint32_t> pages;
    {
        FileLock readLock(*b);
        std::vector<std::string> problems;
        tagTree(*b, h).verify(problems, pages);
    }
    // The root and its leaves: every leaf after the first two came from one split.
    EXPECT_EQ(splits, pages.size() - 3);
}

// A change whose write fails: the error reaches the caller and the handle's cache holds
// none of what it changed, so what it reads next is the file.
TEST(CdxChange, AFailedWriteLeavesTheCacheAsTheFile) {
    Fixture fx;
    Faults off;
    auto a = File::create(fx.path, false);
    TagHeader h = a->addTag(header("ONE"));
    Ref ref;
    {
        FileLock lock(*a);
        Tree t = tagTree(*a, h);
        for (uint32_t r = 1; r <= 2000; ++r) {
            t.insert(key(r), r);
            ref.insert({key(r), r});
        }
    }
    // The first write of each of these inserts fails; some of them split.
    for (uint32_t r = 3000; r < 3100; ++r) {
        FileLock lock(*a);
        faults::failAt(1);
        EXPECT_THROW(tagTree(*a, h).insert(key(r), r), Error) << r;
        faults::disarm();
        ASSERT_FALSE(tagTree(*a, h).contains(key(r), r)) << r;
    }
    expectEntries(*a, h, ref);
    {
        FileLock lock(*a);
        tagTree(*a, h).insert(key(4000), 4000);
    }
    ref.insert({key(4000), 4000});
    expectEntries(*a, h, ref);
    auto b = File::open(fx.path, false, true);
    expectEntries(*b, h, ref);
}
