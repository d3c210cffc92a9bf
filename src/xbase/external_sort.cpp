#include "xbase/external_sort.h"

#include <array>
#include <atomic>
#include <exception>
#include <thread>
#include <utility>

namespace tb::xbase::extsort {

namespace {

// Sorts n items by (p0, p1), equal ones kept in the order they come: a byte at a time
// from the last, each pass a stable scatter by one byte; bytes every item shares are
// passed over. spare: room for n more.
void radixSort(SortItem* items, size_t n, std::vector<SortItem>& spare) {
    std::vector<std::array<uint32_t, 256>> counts(16);
    for (auto& c : counts) c.fill(0);
    for (size_t i = 0; i < n; ++i) {
        for (int b = 0; b < 8; ++b) {
            ++counts[size_t(b)][(items[i].p1 >> (8 * b)) & 255];
            ++counts[size_t(8 + b)][(items[i].p0 >> (8 * b)) & 255];
        }
    }
    spare.resize(std::max(spare.size(), n));
    SortItem* src = items;
    SortItem* dst = spare.data();
    for (int d = 0; d < 16; ++d) {
        std::array<uint32_t, 256>& c = counts[size_t(d)];
        if (std::find(c.begin(), c.end(), uint32_t(n)) != c.end()) continue;
        uint32_t sum = 0;
        for (uint32_t& x : c) sum += std::exchange(x, sum);
        const int shift = 8 * (d & 7);
        if (d < 8) {
            for (size_t i = 0; i < n; ++i) dst[c[(src[i].p1 >> shift) & 255]++] = src[i];
        } else {
            for (size_t i = 0; i < n; ++i) dst[c[(src[i].p0 >> shift) & 255]++] = src[i];
        }
        std::swap(src, dst);
    }
    if (src != items) std::copy(src, src + n, items);
}

}  // namespace

// Sorts keys (keyLen bytes each, n of them, in record order) by key then record number
// into space.items, whose `at` give the order: 16 key bytes at a time as two big-endian
// numbers, runs of equal ones by the next 16.
void sortItems(const std::string& keys, size_t n, size_t keyLen, SortSpace& space) {
    using Item = SortItem;
    const auto* base = reinterpret_cast<const uint8_t*>(keys.data());
    // Bytes every key holds alike do not order them: only the others are compared, so
    // keys of long runs of like bytes (names padded with blanks) sort by few loads.
    std::vector<uint16_t>& vary = space.vary;
    vary.clear();
    if (n > 1) {
        // Eight bytes at a time: the bits where each key differs from the first.
        const size_t words = (keyLen + 7) / 8, whole = keyLen / 8;
        std::vector<uint64_t> acc(words, 0);
        uint64_t* a = acc.data();
        for (size_t i = 1; i < n; ++i) {
            const uint8_t* k = base + i * keyLen;
            for (size_t w = 0; w < whole; ++w) {
                uint64_t x, y;
                std::memcpy(&x, k + 8 * w, 8);
                std::memcpy(&y, base + 8 * w, 8);
                a[w] |= x ^ y;
            }
            for (size_t b = whole * 8; b < keyLen; ++b)
                a[whole] |= uint64_t(k[b] ^ base[b]) << (8 * (b - whole * 8));
        }
        std::vector<uint8_t> differ(words * 8, 0);
        for (size_t w = 0; w < whole; ++w) std::memcpy(differ.data() + 8 * w, &a[w], 8);
        for (size_t b = whole * 8; b < keyLen; ++b)
            differ[b] = uint8_t(a[whole] >> (8 * (b - whole * 8)));
        for (size_t b = 0; b < keyLen; ++b)
            if (differ[b]) vary.push_back(uint16_t(b));
    }
    const size_t width = vary.size();
    // Sixteen of the varying bytes from the from-th on, past the last as zeros.
    auto load = [&](Item& it, size_t from) {
        const uint8_t* k = base + size_t(it.at) * keyLen;
        uint64_t p = 0, q = 0;
        for (size_t b = from; b < from + 8; ++b) p = (p << 8) | (b < width ? k[vary[b]] : 0);
        for (size_t b = from + 8; b < from + 16; ++b) q = (q << 8) | (b < width ? k[vary[b]] : 0);
        it.p0 = p;
        it.p1 = q;
    };
    auto less = [](const Item& a, const Item& b) {
        if (a.p0 != b.p0) return a.p0 < b.p0;
        if (a.p1 != b.p1) return a.p1 < b.p1;
        return a.at < b.at;
    };
    std::vector<Item>& items = space.items;
    items.resize(n);
    for (size_t i = 0; i < n; ++i) {
        items[i].at = uint32_t(i);
        load(items[i], 0);
    }
    struct Range {
        size_t lo, hi, from;
    };
    std::vector<Range> todo{{0, n, 0}};
    std::vector<Item>& spare = space.spare;
    while (!todo.empty()) {
        Range r = todo.back();
        todo.pop_back();
        // Each range is in record order (the first by making, the others as runs of
        // equal keys of a sort that keeps it), so a stable sort keeps ties that way.
        if (r.hi - r.lo > 256)
            radixSort(items.data() + r.lo, r.hi - r.lo, spare);
        else
            std::sort(items.begin() + long(r.lo), items.begin() + long(r.hi), less);
        if (r.from + 16 >= width) continue;
        for (size_t i = r.lo; i < r.hi;) {
            size_t j = i + 1;
            while (j < r.hi && items[j].p0 == items[i].p0 && items[j].p1 == items[i].p1) ++j;
            if (j - i > 1) {
                for (size_t k = i; k < j; ++k) load(items[k], r.from + 16);
                todo.push_back({i, j, r.from + 16});
            }
            i = j;
        }
    }
}

// Sorts keys and their record numbers by key then record number.
void sortKeys(std::string& keys, std::vector<uint32_t>& recnos, size_t keyLen) {
    const size_t n = recnos.size();
    SortSpace space;
    sortItems(keys, n, keyLen, space);
    std::string sorted(keys.size(), '\0');
    std::vector<uint32_t> rs(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t at = space.items[i].at;
        std::memcpy(sorted.data() + i * keyLen, keys.data() + size_t(at) * keyLen, keyLen);
        rs[i] = recnos[at];
    }
    keys.swap(sorted);
    recnos.swap(rs);
}

// Runs fn(0) .. fn(n - 1) on up to `threads` threads, this one among them; the first
// exception is rethrown after all are done.
void parallelFor(size_t n, size_t threads, const std::function<void(size_t)>& fn) {
    threads = std::min(threads, n);
    std::vector<std::exception_ptr> errors(n);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t j; (j = next++) < n;) {
            try {
                fn(j);
            } catch (...) {
                errors[j] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t k = 1; k < threads; ++k) pool.emplace_back(worker);
    worker();
    for (auto& th : pool) th.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace tb::xbase::extsort
