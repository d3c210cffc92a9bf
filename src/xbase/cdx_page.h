// Pages of a compound index file: 512-byte interior and leaf nodes, decoded into
// flat key arrays, and the leaf compression with its per-leaf bit widths.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tb::xbase::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kNone = 0xFFFFFFFFu;  // no sibling
constexpr int kMaxKeyLength = 240;
constexpr uint32_t kLeafHeader = 24;
constexpr uint32_t kNodeHeader = 12;

namespace attr {
constexpr uint16_t Root = 0x01;
constexpr uint16_t Leaf = 0x02;
}  // namespace attr

inline uint16_t getLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t getBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// Number of bits needed to write n (keylen 10 -> 4, 16 -> 5).
int bitsFor(uint32_t n);

// How many bytes a and b share from the start, at most limit.
inline size_t sharedPrefix(const char* a, const char* b, size_t limit) {
    size_t i = 0;
    for (; i + 8 <= limit; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            const uint64_t d = x ^ y;
            if constexpr (std::endian::native == std::endian::little)
                return i + size_t(std::countr_zero(d)) / 8;
            else
                return i + size_t(std::countl_zero(d)) / 8;
        }
    }
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}

// How many fill bytes end the len bytes at k.
inline size_t trailingFill(const char* k, size_t len, char fill) {
    const uint64_t all = 0x0101010101010101ull * uint8_t(fill);
    size_t t = 0;
    for (; t + 8 <= len; t += 8) {
        uint64_t x;
        std::memcpy(&x, k + len - t - 8, 8);
        if (x != all) break;
    }
    while (t < len && k[len - 1 - t] == fill) ++t;
    return t;
}

// A decoded node. Keys are stored back to back, keyLen bytes each.
struct Node {
    uint32_t offset = 0;
    uint16_t attributes = 0;
    uint32_t left = kNone;
    uint32_t right = kNone;
    int keyLen = 0;
    std::string keys;
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children;  // interior only

    bool leaf() const { return (attributes & attr::Leaf) != 0; }
    bool root() const { return (attributes & attr::Root) != 0; }
    size_t size() const { return recnos.size(); }
    std::string_view key(size_t i) const {
        return std::string_view(keys).substr(i * size_t(keyLen), size_t(keyLen));
    }
    // Three-way comparison of entry i with (key, recno); key may be shorter (prefix).
    int compare(size_t i, std::string_view k, uint32_t recno) const;
    void insert(size_t i, std::string_view k, uint32_t recno, uint32_t child = 0);
    void erase(size_t i);
    // Moves entries [from, size) to the end of other.
    void moveTail(size_t from, Node& other);
};

// First index whose entry is >= (key, recno); key is full length.
size_t lowerIndex(const Node& n, std::string_view key, uint32_t recno);

// Bytes the entries would take in a leaf (entries and fragments), and whether they fit.
size_t leafBytes(const Node& n, char fill);
bool leafFits(const Node& n, char fill);
size_t interiorCapacity(int keyLen);
bool nodeFits(const Node& n, char fill);

// Decoding throws Error with `what` naming the file and tag.
Node decodePage(const uint8_t* page, uint32_t offset, int keyLen, char fill,
                const std::string& what);
// The same into n, whose buffers are kept.
void decodePage(const uint8_t* page, uint32_t offset, int keyLen, char fill,
                const std::string& what, Node& n);
// Encodes into a 512-byte page; false (the page half written) when the node does not fit.
[[nodiscard]] bool encodePage(const Node& n, char fill, uint8_t* page);
// As encodePage for a leaf whose entries' shared and trailing fill counts are known
// (dups[0] is 0).
[[nodiscard]] bool encodeLeaf(const Node& n, const uint8_t* dups, const uint8_t* trails,
                              uint8_t* page);

// Bit widths of a leaf: the smallest entry size whose record bits hold maxRecno.
struct LeafWidths {
    int recBits = 0, dupBits = 0, trailBits = 0, entryBytes = 0;
};
LeafWidths leafWidths(int keyLen, uint32_t maxRecno);

}  // namespace tb::xbase::cdx
