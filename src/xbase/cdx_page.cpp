/*
 * Converts index nodes between their packed page form and flat in-memory arrays, and works out
 * whether a node fits its page. Interior pages hold fixed-size entries, so a count settles the
 * fit. Leaf pages grow from both ends: bit-packed entries run up from the header while key bytes
 * run down from the page end, leaving out what a key shares with its predecessor and its trailing
 * fill. The packing counts drive both leafBytes and encodePage, so the size estimate and the
 * written page agree. decodePage rebuilds keys in order, since each may need the one before it.
 */
#include "xbase/cdx_page.h"

#include <algorithm>

#include "xbase/value.h"

namespace tb::xbase::cdx {

int bitsFor(uint32_t n) {
    int b = 0;
    while (n) {
        ++b;
        n >>= 1;
    }
    return b;
}

// Keys compare as unsigned bytes and the record number breaks ties, so equal keys of different
// records still have a definite order.
int Node::compare(size_t i, std::string_view k, uint32_t recno) const {
    int c = std::memcmp(keys.data() + i * size_t(keyLen), k.data(), size_t(keyLen));
    if (c != 0) return c < 0 ? -1 : 1;
    uint32_t r = recnos[i];
    return r < recno ? -1 : (r > recno ? 1 : 0);
}

// The arrays run in parallel, so entry i must be added to each. A leaf ignores child and its
// children stay empty.
void Node::insert(size_t i, std::string_view k, uint32_t recno, uint32_t child) {
    keys.insert(i * size_t(keyLen), k.data(), size_t(keyLen));
    recnos.insert(recnos.begin() + long(i), recno);
    if (!leaf()) children.insert(children.begin() + long(i), child);
}

void Node::erase(size_t i) {
    keys.erase(i * size_t(keyLen), size_t(keyLen));
    recnos.erase(recnos.begin() + long(i));
    if (!leaf()) children.erase(children.begin() + long(i));
}

void Node::moveTail(size_t from, Node& other) {
    other.keys.append(keys, from * size_t(keyLen), std::string::npos);
    keys.resize(from * size_t(keyLen));
    other.recnos.insert(other.recnos.end(), recnos.begin() + long(from), recnos.end());
    recnos.resize(from);
    if (!leaf()) {
        other.children.insert(other.children.end(), children.begin() + long(from), children.end());
        children.resize(from);
    }
}

// Binary search over entries sorted by key, then record number. Returns size() when every entry is
// smaller, so callers must check before reading that entry.
size_t lowerIndex(const Node& n, std::string_view key, uint32_t recno) {
    size_t lo = 0, hi = n.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (n.compare(mid, key, recno) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Both counts can reach keyLen, so each gets bitsFor(keyLen) bits and the record number takes the
// rest of the entry. For keyLen 10 the counts take 4 bits each: one byte leaves nothing, two leave
// 8 bits for records up to 255, and record 300 needs three bytes.
LeafWidths leafWidths(int keyLen, uint32_t maxRecno) {
    LeafWidths w;
    w.dupBits = w.trailBits = bitsFor(uint32_t(keyLen));
    for (int e = 1; e <= 8; ++e) {
        int r = 8 * e - w.dupBits - w.trailBits;
        if (r < 1) continue;
        // The r >= 32 test comes first because shifting a 32-bit value by 32 is undefined.
        if (r >= 32 || maxRecno < (uint32_t(1) << r)) {
            w.recBits = std::min(r, 32);
            w.entryBytes = e;
            // Spare bits beyond 32 record bits go unused.
            return w;
        }
    }
    w.recBits = 32;
    w.entryBytes = (32 + w.dupBits + w.trailBits + 7) / 8;
    return w;
}

namespace {

struct Packing {
    int dup = 0, trail = 0;
};

// Duplicate and trailing counts of entry i against entry i-1.
inline Packing packing(const Node& n, size_t i, char fill) {
    const int len = n.keyLen;
    const char* k = n.keys.data() + i * size_t(len);
    Packing p;
    p.trail = int(trailingFill(k, size_t(len), fill));
    if (i > 0) {
        // Trailing fill of the previous key is not stored, so it can not be shared.
        const char* prev = k - len;
        const int prevLen = len - int(trailingFill(prev, size_t(len), fill));
        // Stopping at len - p.trail keeps the two counts from overlapping, so dup + trail never
        // exceeds the key length.
        const int limit = std::min(len - p.trail, prevLen);
        p.dup = int(sharedPrefix(prev, k, size_t(limit)));
    }
    return p;
}

uint32_t maxRecno(const Node& n) {
    uint32_t m = 0;
    for (uint32_t r : n.recnos) m = std::max(m, r);
    return m;
}

}  // namespace

// One large record number widens every entry of the leaf. With keyLen 10, records 1 and 2 and
// space fill, SMITH and SMYTH take 2 bytes of entry each, 5 key bytes for the first and 3 for the
// second, which shares SM: 12 in all.
size_t leafBytes(const Node& n, char fill) {
    LeafWidths w = leafWidths(n.keyLen, maxRecno(n));
    size_t total = n.size() * size_t(w.entryBytes);
    for (size_t i = 0; i < n.size(); ++i) {
        Packing p = packing(n, i, fill);
        total += size_t(n.keyLen - p.dup - p.trail);
    }
    return total;
}

bool leafFits(const Node& n, char fill) { return leafBytes(n, fill) <= kPageSize - kLeafHeader; }

// Each entry is the key plus a 4-byte record number and a 4-byte child offset; keyLen 10 gives 500
// / 18 = 27 entries.
size_t interiorCapacity(int keyLen) { return (kPageSize - kNodeHeader) / size_t(keyLen + 8); }

bool nodeFits(const Node& n, char fill) {
    return n.leaf() ? leafFits(n, fill) : n.size() <= interiorCapacity(n.keyLen);
}

Node decodePage(const uint8_t* page, uint32_t offset, int keyLen, char fill,
                const std::string& what) {
    Node n;
    decodePage(page, offset, keyLen, fill, what, n);
    return n;
}

// The buffers are resized, not replaced, so a node can be reused from page to page. If this
// throws, n is left partly filled.
void decodePage(const uint8_t* page, uint32_t offset, int keyLen, char fill,
                const std::string& what, Node& n) {
    auto broken = [&](const char* why) {
        return Error(what + ": broken index page at offset " + std::to_string(offset) + " (" + why +
                     ")");
    };
    n.children.clear();
    n.offset = offset;
    n.keyLen = keyLen;
    n.attributes = getLe16(page);
    size_t count = getLe16(page + 2);
    n.left = getLe32(page + 4);
    n.right = getLe32(page + 8);
    n.keys.resize(count * size_t(keyLen));
    n.recnos.resize(count);
    if (!n.leaf()) {
        if (count > interiorCapacity(keyLen)) throw broken("too many keys");
        n.children.resize(count);
        const uint8_t* p = page + kNodeHeader;
        for (size_t i = 0; i < count; ++i, p += keyLen + 8) {
            std::memcpy(n.keys.data() + i * size_t(keyLen), p, size_t(keyLen));
            // Record numbers and child offsets of interior entries are big-endian, unlike the
            // little-endian page header.
            n.recnos[i] = getBe32(p + keyLen);
            n.children[i] = getBe32(p + keyLen + 4);
            if (n.children[i] % kPageSize != 0) throw broken("child offset");
        }
        return;
    }
    const int r = page[20], d = page[21], t = page[22], e = page[23];
    // These limits keep an entry within the 64-bit v and the shifts below in range.
    if (e < 1 || e > 8 || r + d + t > 8 * e || r > 32 || d > 8 || t > 8) throw broken("bit widths");
    if (count * size_t(e) > kPageSize - kLeafHeader) throw broken("too many keys");
    // The masks are derived from the bit widths; the ones stored in bytes 14 to 19 are not read.
    const uint64_t recMask = r >= 32 ? 0xFFFFFFFFull : ((uint64_t(1) << r) - 1);
    const uint64_t dupMask = (uint64_t(1) << d) - 1;
    const uint64_t trailMask = (uint64_t(1) << t) - 1;
    // Entries end at low, and key bytes are taken downwards from top, which must never pass below
    // low.
    size_t low = kLeafHeader + count * size_t(e);
    size_t top = kPageSize;
    const uint8_t* ent = page + kLeafHeader;
    char* out = n.keys.data();
    for (size_t i = 0; i < count; ++i, ent += e, out += keyLen) {
        uint64_t v = 0;
        for (int b = e - 1; b >= 0; --b) v = (v << 8) | ent[b];
        n.recnos[i] = uint32_t(v & recMask);
        // The first entry has no predecessor to copy from, so its shared count is ignored.
        int dup = i == 0 ? 0 : int((v >> r) & dupMask);
        int trail = int((v >> (r + d)) & trailMask);
        if (dup + trail > keyLen) throw broken("key counts");
        size_t fresh = size_t(keyLen - dup - trail);
        if (top < low + fresh) throw broken("key data");
        top -= fresh;
        // The previous key is already fully rebuilt at out - keyLen, so its prefix can be copied
        // directly.
        if (dup) std::memcpy(out, out - keyLen, size_t(dup));
        std::memcpy(out + dup, page + top, fresh);
        std::memset(out + dup + fresh, fill, size_t(trail));
    }
}

namespace {

// Callers must have cleared the page and written the 12-byte common header; packingOf supplies the
// counts for entry i.
template <class PackingOf>
bool encodeLeafWith(const Node& n, uint8_t* page, PackingOf packingOf) {
    const int len = n.keyLen;
    LeafWidths w = leafWidths(len, maxRecno(n));
    const uint32_t recMask = w.recBits >= 32 ? 0xFFFFFFFFu : ((uint32_t(1) << w.recBits) - 1);
    putLe32(page + 14, recMask);
    page[18] = uint8_t((1u << w.dupBits) - 1);
    page[19] = uint8_t((1u << w.trailBits) - 1);
    page[20] = uint8_t(w.recBits);
    page[21] = uint8_t(w.dupBits);
    page[22] = uint8_t(w.trailBits);
    page[23] = uint8_t(w.entryBytes);
    uint8_t* ent = page + kLeafHeader;
    const size_t low = kLeafHeader + n.size() * size_t(w.entryBytes);
    // Tested before the loop because top - low is unsigned and would wrap if the entries alone
    // overran the page.
    if (low > kPageSize) return false;
    size_t top = kPageSize;
    for (size_t i = 0; i < n.size(); ++i, ent += w.entryBytes) {
        const Packing p = packingOf(i);
        size_t fresh = size_t(len - p.dup - p.trail);
        if (fresh > top - low) return false;
        // The record number sits in the low bits, then dup, then trail. With widths 8, 4 and 4,
        // record 2 with dup 2 and trail 5 gives 0x5202, stored as 02 52.
        uint64_t v = uint64_t(n.recnos[i]) | (uint64_t(p.dup) << w.recBits) |
                     (uint64_t(p.trail) << (w.recBits + w.dupBits));
        for (int b = 0; b < w.entryBytes; ++b) ent[b] = uint8_t(v >> (8 * b));
        top -= fresh;
        std::memcpy(page + top, n.keys.data() + i * size_t(len) + p.dup, fresh);
    }
    // Records the free bytes left between the entries and the key bytes.
    putLe16(page + 12, uint16_t(top - low));
    return true;
}

}  // namespace

bool encodePage(const Node& n, char fill, uint8_t* page) {
    std::memset(page, 0, kPageSize);
    putLe16(page, n.attributes);
    putLe16(page + 2, uint16_t(n.size()));
    putLe32(page + 4, n.left);
    putLe32(page + 8, n.right);
    const int len = n.keyLen;
    if (!n.leaf()) {
        if (n.size() > interiorCapacity(len)) return false;
        uint8_t* p = page + kNodeHeader;
        for (size_t i = 0; i < n.size(); ++i, p += len + 8) {
            std::memcpy(p, n.keys.data() + i * size_t(len), size_t(len));
            putBe32(p + len, n.recnos[i]);
            putBe32(p + len + 4, n.children[i]);
        }
        return true;
    }
    return encodeLeafWith(n, page, [&](size_t i) { return packing(n, i, fill); });
}

// dups and trails need one count per entry, computed by the same rules as packing. They are used
// unchecked, which spares comparing the keys again.
bool encodeLeaf(const Node& n, const uint8_t* dups, const uint8_t* trails, uint8_t* page) {
    std::memset(page, 0, kPageSize);
    putLe16(page, n.attributes);
    putLe16(page + 2, uint16_t(n.size()));
    putLe32(page + 4, n.left);
    putLe32(page + 8, n.right);
    return encodeLeafWith(n, page, [&](size_t i) { return Packing{dups[i], trails[i]}; });
}

}  // namespace tb::xbase::cdx
