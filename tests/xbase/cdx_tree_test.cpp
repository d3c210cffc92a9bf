// The B-tree over raw (key, recno) pairs, the file layer and the key encodings.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "cdx_test_util.h"
#include "xbase/cdx_file.h"
#include "xbase/cdx_key.h"

using namespace tb::xbase;
using namespace tb::xbase::cdx;
namespace fs = std::filesystem;

namespace {

using Ref = std::set<std::pair<std::string, uint32_t>>;

// All tags get the same key expression because the tests pass finished key bytes straight to the
// tree; only the name and key length matter to them.
TagHeader header(const std::string& name, int keyLen) {
    TagHeader h;
    h.name = name;
    h.keyLen = keyLen;
    h.keyExpr = "name";
    return h;
}

// Needs len above 2, because the filler count is taken modulo len - 2. The text part is 2 to len -
// 1 characters, so at least one trailing blank is left. With len 9 there are 104 prefixes and 19
// fillers (none, or 1 to 6 of three letters), 1976 distinct keys at most, so large runs repeat
// keys under different record numbers.
std::string textKey(std::mt19937& rng, int len) {
    // Few distinct prefixes and trailing blanks, so duplicate and trailing counts vary.
    std::string k = std::string(1, char('A' + rng() % 4)) + char('a' + rng() % 26);
    k += std::string(rng() % (len - 2), char('m' + rng() % 3));
    k.resize(size_t(len), ' ');
    return k;
}

std::vector<uint32_t> recnosOf(const std::vector<Entry>& es) {
    std::vector<uint32_t> out;
    for (auto& e : es) out.push_back(e.recno);
    return out;
}

// The set orders pairs by key bytes and then by record number, which is the order demanded of the
// tree. The size is checked first so that es[i] stays in range. A failed ASSERT leaves only this
// helper; the calling test runs on.
void expectSame(Tree& t, const Ref& ref) {
    auto es = t.entries();
    ASSERT_EQ(es.size(), ref.size());
    size_t i = 0;
    for (auto& [k, r] : ref) {
        ASSERT_EQ(es[i].key, k) << i;
        ASSERT_EQ(es[i].recno, r) << i;
        ++i;
    }
}

}  // namespace

// Inserts and removes against a sorted set: leaf and interior splits, a growing root,
// leaves emptied and unlinked, record numbers that outgrow the leaf's bit widths.
TEST(CdxTree, RandomInsertRemoveMatchesSortedSet) {
    fs::path dir = cdxtest::scratchDir("tree");
    cdxtest::RemoveAtEnd cleanup{dir};
    fs::path path = dir / "t.cdx";
    std::mt19937 rng(7);
    Ref ref;
    const int len = 12;
    {
        auto f = File::create(path, false);
        TagHeader h = f->addTag(header("T", len));
        FileLock lock(*f);
        Tree t(*f, h.offset, len, ' ', "t.cdx, tag T");
        for (int i = 0; i < 20000; ++i) {
            // Below 200 entries the step always inserts, so the remove branch never meets an empty
            // set. Above that about two steps in three insert, so the tree keeps growing while it
            // is being thinned.
            bool add = ref.size() < 200 || rng() % 3 != 0;
            if (add) {
                std::string k = textKey(rng, len);
                // Small numbers first, then numbers that need wider entries.
                uint32_t r = i < 8000 ? uint32_t(1 + rng() % 250) : uint32_t(1 + rng() % 3000000);
                // The same key and record number may be drawn twice. The set refuses the second
                // one and the step is skipped, so the tree is never given an identical pair, only
                // equal keys with different record numbers.
                if (!ref.insert({k, r}).second) continue;
                t.insert(k, r);
            } else {
                auto it = ref.begin();
                std::advance(it, long(rng() % ref.size()));
                // The tree goes first: erasing from the set destroys the key that the iterator
                // refers to.
                ASSERT_TRUE(t.remove(it->first, it->second));
                ref.erase(it);
            }
            // A full comparison walks the whole tree, so it runs only now and then. A step skipped
            // as a duplicate also skips its check, which is why another comparison follows the
            // loop.
            if (i % 2500 == 0) expectSame(t, ref);
        }
        expectSame(t, ref);
        // Generated keys begin with A to D, so a key of z's is certainly absent and remove must
        // report false.
        EXPECT_FALSE(t.remove(std::string(len, 'z'), 1));
        // Seeks agree with the set.
        for (int i = 0; i < 300; ++i) {
            std::string k = textKey(rng, len);
            // Record numbers start at 1, so a pair with 0 sorts before all entries of that key.
            // The lower bound is thus the first entry with a key of k or above, and lastBelow with
            // the same pair must give the set's entry just before it.
            auto want = ref.lower_bound({k, 0});
            auto got = t.lowerBound(k, 0);
            ASSERT_EQ(got.has_value(), want != ref.end());
            if (got) {
                EXPECT_EQ(got->key, want->first);
                EXPECT_EQ(got->recno, want->second);
            }
            auto below = t.lastBelow(k, 0);
            ASSERT_EQ(below.has_value(), want != ref.begin());
            if (below) {
                EXPECT_EQ(below->recno, std::prev(want)->second);
            }
        }
    }
    // What was written reads back from a fresh handle, and the Perl reader agrees.
    auto f = File::open(path, false, true);
    // The offset is looked up again in the reopened file, so the tag directory is tested along
    // with the tree pages.
    Tree t(*f, f->tag("T")->offset, len, ' ', "T");
    expectSame(t, ref);
    if (cdxtest::haveIndexDump()) {
        EXPECT_EQ(cdxtest::indexDump(path, "T", false), recnosOf(t.entries()));
    }
}

// Removing everything leaves an empty root leaf that takes keys again.
TEST(CdxTree, EmptiedTreeStaysUsable) {
    fs::path dir = cdxtest::scratchDir("empty");
    cdxtest::RemoveAtEnd cleanup{dir};
    auto f = File::create(dir / "e.cdx", false);
    TagHeader h = f->addTag(header("E", 8));
    FileLock lock(*f);
    Tree t(*f, h.offset, 8, '\0', "E");
    // The 3000 records share 97 keys, 30 or 31 records each, so order within a key rests on the
    // record number. The tree is given '\0' here where the text tests give a blank, as these keys
    // are binary.
    for (uint32_t r = 1; r <= 3000; ++r) t.insert(doubleKey(double(r % 97)), r);
    // Removal follows record numbers, not key order, so consecutive removals move from key to key
    // instead of emptying the tree from one end.
    for (uint32_t r = 1; r <= 3000; ++r) ASSERT_TRUE(t.remove(doubleKey(double(r % 97)), r));
    EXPECT_FALSE(t.first());
    EXPECT_FALSE(t.last());
    t.insert(doubleKey(5), 9);
    ASSERT_TRUE(t.first());
    EXPECT_EQ(t.first()->recno, 9u);
}

// Bulk build: leaves keep room for a key or two (24 to 96 of 488 bytes) and no more,
// every level linked, Perl reads the same order.
TEST(CdxTree, BulkBuildFillsLeavesAndReadsBack) {
    fs::path dir = cdxtest::scratchDir("bulk");
    cdxtest::RemoveAtEnd cleanup{dir};
    fs::path path = dir / "b.cdx";
    std::mt19937 rng(11);
    Ref ref;
    const int len = 9;
    // Record numbers are unique, so all 40000 pairs go in even though many keys are equal.
    for (uint32_t r = 1; r <= 40000; ++r) ref.insert({textKey(rng, len), r});
    std::string keys;
    std::vector<uint32_t> recnos;
    for (auto& [k, r] : ref) {
        // Keys are joined without separators: entry i is the 9 bytes from i * 9 and belongs to
        // recnos[i]. Both lists must be in tree order, which walking the set provides.
        keys += k;
        recnos.push_back(r);
    }
    {
        auto f = File::create(path, false);
        TagHeader h = f->addTag(header("B", len));
        FileLock lock(*f);
        Tree t(*f, h.offset, len, ' ', "B");
        t.build(keys, recnos);
        expectSame(t, ref);
    }
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), {});
    int leaves = 0, roomy = 0, full = 0;
    for (size_t off = 1024 + 3 * kPageSize; off + kPageSize <= raw.size(); off += kPageSize) {
        const auto* p = reinterpret_cast<const uint8_t*>(raw.data() + off);  // after the tag header
        // The last leaf holds whatever remained and may be nearly empty, so only leaves with a
        // right neighbour are measured.
        if (!(getLe16(p) & attr::Leaf) || getLe32(p + 8) == kNone) continue;  // not last
        if (getLe16(p + 2) == 0) continue;
        ++leaves;
        size_t free = getLe16(p + 12);
        // One more entry costs at most a full key plus the entry size in byte 23. With 3-byte
        // entries the limit is 96 + 9 + 3 = 108 free bytes: a leaf with 108 or more could have
        // taken another key and still kept 96 free.
        if (free >= size_t(96 + len + p[23])) ++roomy;
        if (free < 24) ++full;
    }
    EXPECT_GT(leaves, 100);
    EXPECT_EQ(roomy, 0);
    EXPECT_EQ(full, 0);
    auto f = File::open(path, false, true);
    Tree t(*f, f->tag("B")->offset, len, ' ', "B");
    auto lb = t.lowerBound(ref.begin()->first, 0);
    ASSERT_TRUE(lb);
    EXPECT_EQ(lb->recno, ref.begin()->second);
    if (cdxtest::haveIndexDump()) {
        EXPECT_EQ(cdxtest::indexDump(path, "B", false), recnos);
    }
}

// Tag directory, free list and the change counter seen through a second handle.
TEST(CdxFile, TagsFreePagesAndChangeCounter) {
    fs::path dir = cdxtest::scratchDir("file");
    cdxtest::RemoveAtEnd cleanup{dir};
    fs::path path = dir / "f.cdx";
    auto a = File::create(path, true);
    auto b = File::open(path, true, false);
    TagHeader h = a->addTag(header("ONE", 4));
    // Handle b was opened before the tag existed, so it must pick up the new directory. The lookup
    // also ignores case.
    EXPECT_TRUE(b->tag("one"));
    uint32_t before;
    {
        FileLock lock(*b);
        before = b->changeCounter();
        // b reads the tree while it is empty. If it went on using that page, the entry count after
        // a's inserts would come out wrong.
        Tree tb(*b, h.offset, 4, '\0', "ONE");
        EXPECT_FALSE(tb.first());
    }
    {
        FileLock lock(*a);
        Tree ta(*a, h.offset, 4, '\0', "ONE");
        // There are 200 distinct 4-byte keys with 10 records each. The explicit length 3 is needed
        // because the prefix contains zero bytes, which would otherwise end the string early.
        for (uint32_t r = 1; r <= 2000; ++r)
            ta.insert(std::string("\x80\0\0", 3) + char(r % 200), r);
    }
    {
        FileLock lock(*b);
        EXPECT_NE(b->changeCounter(), before);
        Tree tb(*b, h.offset, 4, '\0', "ONE");
        EXPECT_EQ(tb.entries().size(), 2000u);
    }
    // Taken while the first tag still owns its pages. The second tag stores the same 2000 entries,
    // so it should fit in the pages the first one gives back.
    uint64_t size = fs::file_size(path);
    a->dropTag("ONE");
    EXPECT_FALSE(b->tag("ONE"));
    TagHeader h2 = a->addTag(header("TWO", 4));
    {
        FileLock lock(*a);
        Tree ta(*a, h2.offset, 4, '\0', "TWO");
        for (uint32_t r = 1; r <= 2000; ++r)
            ta.insert(std::string("\x80\0\0", 3) + char(r % 200), r);
    }
    // Freed pages were used again (only the new 2-page tag header is added).
    EXPECT_LE(fs::file_size(path), size + 2 * kPageSize);
    EXPECT_EQ(b->tags().size(), 1u);
}

// A broken page is an Error naming file and tag; so is a file that is no index.
TEST(CdxFile, DamageIsReportedWithFileAndTag) {
    fs::path dir = cdxtest::scratchDir("bad");
    cdxtest::RemoveAtEnd cleanup{dir};
    fs::path path = dir / "bad.cdx";
    uint32_t root;
    {
        auto f = File::create(path, false);
        TagHeader h = f->addTag(header("KEYS", 8));
        FileLock lock(*f);
        Tree t(*f, h.offset, 8, '\0', "bad.cdx, tag KEYS");
        for (uint32_t r = 1; r <= 10; ++r) t.insert(doubleKey(r), r);
        // Read after the inserts, because a growing tree can change its root. Ten 8-byte keys fit
        // in one leaf, so this root is a leaf and has the entry size at byte 23.
        root = f->readRoot(h.offset);
    }
    {
        // Opening for both input and output keeps the existing contents, so just one byte changes.
        // An entry size of 127 cannot be right: ten entries would take 1270 bytes, and a leaf has
        // 488.
        std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(root + 23);
        io.put(char(0x7F));  // entry size
    }
    auto f = File::open(path, false, true);
    TagHeader h = *f->tag("KEYS");
    FileLock lock(*f);
    Tree t(*f, h.offset, 8, '\0', "bad.cdx, tag KEYS");
    try {
        t.first();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.cdx, tag KEYS"), std::string::npos) << e.what();
    }
    // The temporary stream is closed at the end of this statement, so the junk is on disk before
    // File::open reads it.
    std::ofstream(dir / "junk.cdx") << std::string(1024, 'x');
    EXPECT_THROW(File::open(dir / "junk.cdx", false, true), Error);
}

TEST(CdxKey, EncodingsSortAsValues) {
    auto hex = [](const std::string& s) {
        std::string out;
        char b[4];
        // The unsigned type matters: a negative char would be widened and print as eight digits,
        // which do not fit the buffer.
        for (unsigned char c : s) {
            snprintf(b, sizeof b, "%02x", c);
            out += b;
        }
        return out;
    };
    KeyType num = keyTypeFor(Value::Kind::Number, 10, false);
    struct Case {
        Value v;
        std::string hex;
    };
    // Keys are big-endian doubles. Values from zero up have the sign bit flipped, so 1 goes from
    // 3ff0... to bff0...; negative ones have all bits inverted, so -1 goes from bff0... to
    // 400f.... Negative zero must share the key of zero.
    const Case numbers[] = {
        {Value::dbl(0), "8000000000000000"},
        {Value::dbl(-0.0), "8000000000000000"},
        {Value::dbl(1), "bff0000000000000"},
        {Value::dbl(-1), "400fffffffffffff"},
        {Value::dbl(2.5), "c004000000000000"},
        {Value::dbl(-2.5), "3ffbffffffffffff"},
        {Value::number(Decimal{10000, 2}), "c059000000000000"},
    };
    for (const Case& c : numbers) EXPECT_EQ(hex(encodeKey(num, c.v)), c.hex);
    KeyType date = keyTypeFor(Value::Kind::Date, 8, true);
    // With the last keyTypeFor argument true, a key has nine bytes: 80 and then the day number as
    // a double. Null is all zeros, so it sorts before the empty date, which sorts before real
    // dates.
    EXPECT_EQ(hex(encodeKey(date, Value::date(Date{2450269}))), "80c142b1ae80000000");
    EXPECT_EQ(hex(encodeKey(date, Value::date(Date{}))), "808000000000000000");
    EXPECT_EQ(hex(encodeKey(date, Value::null())), "000000000000000000");
    KeyType in = keyTypeFor(Value::Kind::Integer, 4, false);
    EXPECT_EQ(hex(encodeKey(in, Value::integer(2))), "80000002");
    EXPECT_EQ(hex(encodeKey(in, Value::integer(-1))), "7fffffff");
    KeyType text = keyTypeFor(Value::Kind::Text, 5, false);
    // Stored text keys are padded or cut to 5 bytes, while a seek key keeps its shorter length.
    EXPECT_EQ(encodeKey(text, Value::text("AB")), "AB   ");
    EXPECT_EQ(encodeKey(text, Value::text("ABCDEFG")), "ABCDE");
    EXPECT_EQ(seekKey(text, Value::text("AB")), "AB");
    // Byte order is value order across signs and magnitudes.
    std::vector<double> vals = {-1e9, -2.5, -1, -0.001, 0, 0.001, 1, 2.5, 1e9};
    for (size_t i = 1; i < vals.size(); ++i)
        EXPECT_LT(doubleKey(vals[i - 1]), doubleKey(vals[i])) << vals[i];
    EXPECT_EQ(doubleFromKey(doubleKey(-2.5)), -2.5);
}
