// Leaves packed the way the other engine of the family packs them (a key shares the
// previous key's trailing blanks) take our inserts: pointer changes leave their bytes
// alone, a leaf re-encoded our way splits when it no longer fits.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "cdx_test_util.h"
#include "xbase/cdx_file.h"

using namespace tb::xbase;
using namespace tb::xbase::cdx;
namespace fs = std::filesystem;

namespace {

constexpr int kLen = 10;

// Encodes a leaf as the other engine does: the duplicate count runs into the previous
// key's trailing blanks.
void encodeTight(const Node& n, uint8_t* page) {
    std::memset(page, 0, kPageSize);
    putLe16(page, n.attributes);
    putLe16(page + 2, uint16_t(n.size()));
    putLe32(page + 4, n.left);
    putLe32(page + 8, n.right);
    uint32_t maxRec = 0;
    for (uint32_t r : n.recnos) maxRec = std::max(maxRec, r);
    LeafWidths w = leafWidths(kLen, maxRec);
    putLe32(page + 14, (1u << w.recBits) - 1);
    page[18] = uint8_t((1u << w.dupBits) - 1);
    page[19] = uint8_t((1u << w.trailBits) - 1);
    page[20] = uint8_t(w.recBits);
    page[21] = uint8_t(w.dupBits);
    page[22] = uint8_t(w.trailBits);
    page[23] = uint8_t(w.entryBytes);
    size_t top = kPageSize;
    for (size_t i = 0; i < n.size(); ++i) {
        std::string_view k = n.key(i);
        int trail = 0, dup = 0;
        while (trail < kLen && k[size_t(kLen - 1 - trail)] == ' ') ++trail;
        if (i > 0)
            while (dup < kLen - trail && n.key(i - 1)[size_t(dup)] == k[size_t(dup)]) ++dup;
        uint64_t v = uint64_t(n.recnos[i]) | (uint64_t(dup) << w.recBits) |
                     (uint64_t(trail) << (w.recBits + w.dupBits));
        for (int b = 0; b < w.entryBytes; ++b)
            page[kLeafHeader + i * size_t(w.entryBytes) + size_t(b)] = uint8_t(v >> (8 * b));
        size_t fresh = size_t(kLen - dup - trail);
        top -= fresh;
        std::memcpy(page + top, k.data() + dup, fresh);
    }
    ASSERT_GE(top, kLeafHeader + n.size() * size_t(w.entryBytes));
    putLe16(page + 12, uint16_t(top - kLeafHeader - n.size() * size_t(w.entryBytes)));
}

// "<p>ab       " then "<p>ab      Z": the second shares 9 bytes the other engine's way,
// only 3 ours.
std::string pairKey(char prefix, int i, bool second) {
    std::string k{prefix, char('a' + i / 26), char('a' + i % 26)};
    k.resize(kLen, ' ');
    if (second) k[kLen - 1] = 'Z';
    return k;
}

Node leafOf(char prefix, int pairs, uint32_t& recno) {
    Node n;
    n.keyLen = kLen;
    n.attributes = attr::Leaf;
    for (int i = 0; i < pairs; ++i)
        for (bool second : {false, true}) n.insert(n.size(), pairKey(prefix, i, second), recno++);
    return n;
}

std::string readPage(const fs::path& p, uint32_t off) {
    std::ifstream in(p, std::ios::binary);
    std::string s(kPageSize, '\0');
    in.seekg(off);
    in.read(s.data(), kPageSize);
    return s;
}

}  // namespace

TEST(CdxForeignLeaf, TightLeavesTakeOurInsertsAndSplits) {
    fs::path dir = cdxtest::scratchDir("foreign");
    fs::path path = dir / "f.cdx";
    using Ref = std::set<std::pair<std::string, uint32_t>>;
    Ref ref;
    uint32_t left, middle, right;
    {
        auto f = File::create(path, false);
        TagHeader h;
        h.name = "T";
        h.keyLen = kLen;
        h.keyExpr = "name";
        h = f->addTag(h);
        FileLock lock(*f);
        uint32_t recno = 1;
        // Left and right leaves packed tight (ours would need twice the room), the
        // middle one ours and nearly full.
        Node l = leafOf('A', 45, recno), m = leafOf('M', 18, recno), r = leafOf('T', 60, recno);
        EXPECT_FALSE(leafFits(l, ' '));
        EXPECT_FALSE(leafFits(r, ' '));
        ASSERT_TRUE(leafFits(m, ' '));
        left = l.offset = f->allocPage();
        middle = m.offset = f->allocPage();
        right = r.offset = f->allocPage();
        l.right = r.left = middle;
        m.left = left;
        m.right = right;
        Node root;
        root.keyLen = kLen;
        root.attributes = attr::Root;
        root.offset = f->allocPage();
        for (const Node* n : {&l, &m, &r}) {
            root.insert(root.size(), n->key(n->size() - 1), n->recnos.back(), n->offset);
            for (size_t i = 0; i < n->size(); ++i)
                ref.insert({std::string(n->key(i)), n->recnos[i]});
        }
        uint8_t page[kPageSize];
        encodeTight(l, page);
        f->writeRaw(left, page, kPageSize);
        encodeTight(r, page);
        f->writeRaw(right, page, kPageSize);
        f->writeNode(m, ' ');
        f->writeNode(root, ' ');
        f->writeRoot(h.offset, root.offset);
    }
    const std::string rightBefore = readPage(path, right);
    {
        auto f = File::open(path, false, false);
        TagHeader h = *f->tag("T");
        FileLock lock(*f);
        Tree t(*f, h.offset, kLen, ' ', "f.cdx, tag T");
        // Our inserts into the middle leaf split it: the right leaf's left pointer changes.
        uint32_t recno = 1000;
        for (int i = 0; i < 80; ++i) {
            std::string k = pairKey('M', i % 17, false);
            k[3] = char('b' + i / 17);  // between the middle leaf's keys
            t.insert(k, recno);
            ref.insert({k, recno++});
        }
        EXPECT_NE(getLe32(reinterpret_cast<const uint8_t*>(readPage(path, right).data()) + 4),
                  middle);
        // The right leaf is byte for byte the other engine's, but for that pointer.
        std::string rightAfter = readPage(path, right);
        EXPECT_EQ(rightAfter.substr(0, 4), rightBefore.substr(0, 4));
        EXPECT_EQ(rightAfter.substr(8), rightBefore.substr(8));
        // Removing from a tight leaf or inserting into one re-encodes it our way: it splits
        // into pages that fit.
        auto gone = *ref.lower_bound({pairKey('T', 10, true), 0});
        ASSERT_TRUE(t.remove(gone.first, gone.second));
        ref.erase(gone);
        std::string k = pairKey('A', 5, false);
        k[kLen - 2] = 'Q';
        t.insert(k, recno);
        ref.insert({k, recno++});
        auto es = t.entries();
        ASSERT_EQ(es.size(), ref.size());
        size_t i = 0;
        for (auto& [k, r] : ref) {
            EXPECT_EQ(es[i].key, k) << i;
            EXPECT_EQ(es[i].recno, r) << i;
            ++i;
        }
        std::vector<std::string> problems;
        std::unordered_set<uint32_t> pages;
        t.verify(problems, pages);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_GE(pages.size(), 7u);  // root, three leaves, three more from the splits
    }
    if (cdxtest::haveIndexDump()) {
        std::vector<uint32_t> want;
        for (auto& e : ref) want.push_back(e.second);
        EXPECT_EQ(cdxtest::indexDump(path, "T", false), want);
    }
    fs::remove_all(dir);
}
