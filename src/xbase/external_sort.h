// The external sort of an index build: keys radix-sorted in memory, sorted runs written
// to a scratch file and read back a piece at a time, the runs merged through a tree of
// losers, and the work spread over threads. Internal to the engine.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "xbase/oslock.h"
#include "xbase/value.h"

namespace tb::xbase::extsort {

// Eight bytes as a big-endian number, so numbers compare as the bytes do.
inline uint64_t bigEndian64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Sixteen key bytes as two big-endian numbers and where the key is.
struct SortItem {
    uint64_t p0, p1;
    uint32_t at;
};

// Room for sorting, kept from one sort to the next.
struct SortSpace {
    std::vector<SortItem> items, spare;
    std::vector<uint16_t> vary;  // the byte positions where keys differ
};

// Sorts keys (keyLen bytes each, n of them, in record order) by key then record number
// into space.items, whose `at` give the order: 16 key bytes at a time as two big-endian
// numbers, runs of equal ones by the next 16.
void sortItems(const std::string& keys, size_t n, size_t keyLen, SortSpace& space);

// Sorts keys and their record numbers by key then record number.
void sortKeys(std::string& keys, std::vector<uint32_t>& recnos, size_t keyLen);

// Runs fn(0) .. fn(n - 1) on up to `threads` threads, this one among them; the first
// exception is rethrown after all are done.
void parallelFor(size_t n, size_t threads, const std::function<void(size_t)>& fn);

// A scratch file beside the index for one build. Where an open file can be removed it
// goes at once, so a build cut short leaves nothing behind; elsewhere when done.
class ScratchFile {
  public:
    explicit ScratchFile(std::filesystem::path p) : path_(std::move(p)), f_(OsFile::create(path_)) {
#ifndef _WIN32
        std::error_code ec;
        std::filesystem::remove(path_, ec);
#endif
    }
    ~ScratchFile() {
        f_.close();
#ifdef _WIN32
        std::error_code ec;
        std::filesystem::remove(path_, ec);
#endif
    }
    OsFile& file() { return f_; }

  private:
    std::filesystem::path path_;
    OsFile f_;
};

// Bytes written to a file at its end through a buffer.
class Appender {
  public:
    // hint: about how many bytes will come.
    Appender(OsFile& f, uint64_t at, size_t hint)
        : f_(f), at_(at), limit_(std::clamp<size_t>(hint, 4096, kSize)) {
        buf_.reserve(limit_);
    }
    void put(const void* p, size_t n) {
        if (buf_.size() + n > limit_) flush();
        buf_.append(static_cast<const char*>(p), n);
    }
    void flush() {
        if (buf_.empty()) return;
        f_.writeAt(at_, buf_.data(), buf_.size());
        at_ += buf_.size();
        buf_.clear();
    }
    uint64_t at() const { return at_ + buf_.size(); }

  private:
    static constexpr size_t kSize = 1 << 20;
    OsFile& f_;
    uint64_t at_;
    size_t limit_;
    std::string buf_;
};

// One sorted run of a tag in the scratch file: its keys, each as the count of bytes it
// shares with the one before, the count of fill bytes that end it and the bytes between,
// then its record numbers.
struct Run {
    uint64_t keysAt = 0, keyBytes = 0, recnosAt = 0;
    uint32_t count = 0;
};

// A sorted run of one tag read in order: from the scratch file a piece at a time, or
// from memory.
class RunReader {
  public:
    // bytes: about how many key bytes to hold at a time; fill: the tag's fill byte.
    RunReader(const OsFile& f, const Run& run, size_t keyLen, size_t bytes, char fill)
        : file_(&f),
          run_(run),
          len_(keyLen),
          fill_(fill),
          chunk_(std::max<size_t>(bytes, 2 * (keyLen + 2))),
          count_(run.count),
          cur_(keyLen, fill) {
        fileAt_ = run.keysAt;
        if (done()) return;
        readRecnos();
        decode();
        setHead();
    }
    RunReader(const std::string& keys, const std::vector<uint32_t>& recnos, size_t keyLen)
        : len_(keyLen),
          count_(uint32_t(recnos.size())),
          keys_(keys.data()),
          recnos_(recnos.data()) {
        if (!done()) setHead();
    }
    bool done() const { return pos_ >= count_; }
    const char* key() const { return file_ ? cur_.data() : keys_ + size_t(pos_) * len_; }
    uint32_t recno() const { return file_ ? recBuf_[pos_ - recStart_] : recnos_[pos_]; }
    void next() {
        if (++pos_ >= count_) return;
        if (file_) {
            if (pos_ - recStart_ == recBuf_.size()) readRecnos();
            decode();
        }
        setHead();
    }
    // Whether this entry comes before o's: the first sixteen bytes as numbers, then the
    // rest, then the record number.
    bool before(const RunReader& o) const {
        if (h0_ != o.h0_) return h0_ < o.h0_;
        if (h1_ != o.h1_) return h1_ < o.h1_;
        if (len_ > 16) {
            // Eight bytes at a time past the head, as numbers where they differ.
            const char* a = key();
            const char* b = o.key();
            size_t i = 16;
            for (; i + 8 <= len_; i += 8) {
                const uint64_t x = bigEndian64(a + i), y = bigEndian64(b + i);
                if (x != y) return x < y;
            }
            if (i < len_) {
                const int c = std::memcmp(a + i, b + i, len_ - i);
                if (c != 0) return c < 0;
            }
        }
        return recno() < o.recno();
    }

  private:
    void setHead() {
        const char* k = key();
        if (len_ >= 16) {
            h0_ = bigEndian64(k);
            h1_ = bigEndian64(k + 8);
            return;
        }
        uint8_t b[16] = {};
        std::memcpy(b, k, len_);
        h0_ = bigEndian64(b);
        h1_ = bigEndian64(b + 8);
    }
    [[noreturn]] void broken() const {
        throw Error(file_->path().string() + ": index build: scratch file is short");
    }
    void readRecnos() {
        recStart_ = pos_;
        const size_t n = std::min<size_t>(std::max<size_t>(1, chunk_ / 4), count_ - pos_);
        recBuf_.resize(n);
        if (file_->readAt(run_.recnosAt + uint64_t(pos_) * 4, recBuf_.data(), n * 4) < n * 4)
            broken();
    }
    // The next key into cur_, the bytes it shares with the one before kept.
    void decode() {
        if (keyEnd_ - keyPos_ < len_ + 2) {
            // The bytes left move to the front and the next piece follows them.
            keyBuf_.erase(keyBuf_.begin(), keyBuf_.begin() + long(keyPos_));
            keyEnd_ -= keyPos_;
            keyPos_ = 0;
            const uint64_t end = run_.keysAt + run_.keyBytes;
            const size_t want = size_t(std::min<uint64_t>(chunk_, end - fileAt_));
            keyBuf_.resize(keyEnd_ + want);
            if (file_->readAt(fileAt_, keyBuf_.data() + keyEnd_, want) < want) broken();
            fileAt_ += want;
            keyEnd_ += want;
        }
        if (keyEnd_ - keyPos_ < 2) broken();
        const auto* p = reinterpret_cast<const uint8_t*>(keyBuf_.data() + keyPos_);
        const size_t dup = p[0], trail = p[1];
        if (dup + trail > len_ || keyEnd_ - keyPos_ < 2 + len_ - dup - trail) broken();
        const size_t fresh = len_ - dup - trail;
        std::memcpy(cur_.data() + dup, p + 2, fresh);
        std::memset(cur_.data() + dup + fresh, fill_, trail);
        keyPos_ += 2 + fresh;
    }

    const OsFile* file_ = nullptr;
    Run run_;
    size_t len_;
    char fill_ = ' ';
    size_t chunk_ = 0;
    uint32_t count_ = 0, pos_ = 0, recStart_ = 0;
    uint64_t h0_ = 0, h1_ = 0;
    const char* keys_ = nullptr;
    const uint32_t* recnos_ = nullptr;
    std::string cur_;  // the current key of a run in the file
    std::vector<char> keyBuf_;
    size_t keyPos_ = 0, keyEnd_ = 0;
    uint64_t fileAt_ = 0;
    std::vector<uint32_t> recBuf_;
};

// The entries of sorted runs in order, through a tree of losers: each step compares the
// next entry of the run that gave the last one with one entry per level.
class RunMerge {
  public:
    explicit RunMerge(std::vector<RunReader>& runs)
        : r_(runs), k_(runs.size()), tree_(std::max<size_t>(1, k_), 0) {
        if (k_ < 2) return;
        std::vector<size_t> win(2 * k_);
        for (size_t i = 0; i < k_; ++i) win[k_ + i] = i;
        for (size_t n = k_ - 1; n >= 1; --n) {
            size_t a = win[2 * n], b = win[2 * n + 1];
            if (less(b, a)) std::swap(a, b);
            win[n] = a;
            tree_[n] = b;
        }
        tree_[0] = win[1];
    }
    bool done() const { return k_ == 0 || r_[tree_[0]].done(); }
    const RunReader& top() const { return r_[tree_[0]]; }
    void next() {
        size_t s = tree_[0];
        r_[s].next();
        for (size_t n = (s + k_) / 2; n >= 1; n /= 2)
            if (less(tree_[n], s)) std::swap(tree_[n], s);
        tree_[0] = s;
    }

  private:
    bool less(size_t a, size_t b) const {
        if (r_[a].done()) return false;
        if (r_[b].done()) return true;
        return r_[a].before(r_[b]);
    }
    std::vector<RunReader>& r_;
    size_t k_;
    std::vector<size_t> tree_;  // [0] the run whose entry is next, then the losers
};

}  // namespace tb::xbase::extsort
