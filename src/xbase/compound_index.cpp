#include "xbase/compound_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

#include "xbase/file_set.h"

namespace tb::xbase {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

Binding bindingOf(const FieldDef& f, int slot) {
    Binding b;
    b.slot = slot;
    b.width = f.length;
    b.decimals = f.decimals;
    switch (f.type) {
        case 'N':
        case 'F':
            b.kind = Value::Kind::Number;
            break;
        case 'B':
            b.kind = Value::Kind::Double;
            break;
        case 'I':
            b.kind = Value::Kind::Integer;
            break;
        case 'Y':
            b.kind = Value::Kind::Currency;
            break;
        case 'D':
            b.kind = Value::Kind::Date;
            break;
        case 'T':
            b.kind = Value::Kind::DateTime;
            break;
        case 'L':
            b.kind = Value::Kind::Logical;
            break;
        case 'G':
        case 'W':
        case 'Q':
            b.kind = Value::Kind::Binary;
            break;
        default:
            b.kind = Value::Kind::Text;
    }
    return b;
}

}  // namespace

std::optional<Binding> TableBinder::bind(std::string_view alias, std::string_view name) const {
    (void)alias;
    int i = table_.fieldIndex(name);
    if (i < 0 && name.size() > 10) i = table_.fieldIndex(name.substr(0, 10));
    if (i < 0) return std::nullopt;
    const FieldDef& f = table_.fields()[size_t(i)];
    if (f.flags & fieldflag::Nullable) nullable_ = true;
    bound_.push_back(i);
    return bindingOf(f, i);
}

// ---- CompoundIndex -------------------------------------------------------------------

CompoundIndex::CompoundIndex(Table& table, std::unique_ptr<cdx::File> file)
    : table_(table), file_(std::move(file)) {}

CompoundIndex::~CompoundIndex() = default;

const std::filesystem::path& CompoundIndex::path() const { return file_->path(); }

std::unique_ptr<CompoundIndex> CompoundIndex::open(Table& table, const std::filesystem::path& cdx,
                                                   bool undo) {
    bool readOnly = table.mode() == OpenMode::ReadOnly;
    auto file = cdx::File::open(cdx, table.mode() != OpenMode::Exclusive, readOnly);
    std::unique_ptr<CompoundIndex> ix(new CompoundIndex(table, std::move(file)));
    ix->loadTags(!readOnly);
    ix->findStaleTags(!readOnly && !undo, !undo);
    if (undo)
        for (Tag& t : ix->tags_)
            if (t.stale && t.problem.find("the tag is empty") != std::string::npos) t.problem.clear();
    return ix;
}

std::unique_ptr<CompoundIndex> CompoundIndex::create(Table& table,
                                                     const std::filesystem::path& cdx) {
    if (table.mode() == OpenMode::ReadOnly)
        throw Error(table.path().string() + ": table is open read-only");
    auto file = cdx::File::create(fileset::newName(cdx), table.mode() == OpenMode::Shared);
    std::unique_ptr<CompoundIndex> ix(new CompoundIndex(table, std::move(file)));
    ix->freshFinal_ = cdx;
    return ix;
}

// The new index takes its name, then the table's flag says it is there: a kill in between
// leaves a table without an index flag, which a reindex builds again.
void CompoundIndex::commitFresh() {
    if (freshFinal_.empty()) return;
    const bool shared = file_->shared();
    const std::filesystem::path built = file_->path();
    file_.reset();
    std::error_code ec;
    std::filesystem::rename(built, freshFinal_, ec);
    if (ec) {
        file_ = cdx::File::open(built, shared, false);
        throw Error(freshFinal_.string() + ": cannot put the new index in place (" +
                    ec.message() + ")");
    }
    file_ = cdx::File::open(freshFinal_, shared, false);
    freshFinal_.clear();
    loadTags(true);
    table_.setStructuralFlag(true);
}

CompoundIndex::Tag CompoundIndex::makeTag(const cdx::TagHeader& h, bool strict) {
    Tag t;
    t.header = h;
    t.what = file_->path().filename().string() + ", tag " + h.name;
    const bool nullable = (h.options & cdx::opt::Nullable) != 0;
    try {
        TableBinder binder(table_);
        t.key = Expr::compile(h.keyExpr, binder);
        t.type = cdx::keyTypeFor(t.key.kind(), t.key.width(), nullable);
        if (t.type.keyLength() != h.keyLen)
            throw Error("key length " + std::to_string(h.keyLen) +
                        " does not match its expression \"" + h.keyExpr + "\" (" +
                        std::to_string(t.type.keyLength()) + ")");
        if (!h.forExpr.empty()) t.filter = Expr::compile(h.forExpr, binder);
        // What a change must touch to move the tag's key.
        t.readsAll = binder.boundNullable();
        t.reads.push_back({0, 1});
        for (int i : binder.bound()) {
            const FieldDef& f = table_.fields()[size_t(i)];
            if (f.type == 'M' || f.type == 'G' || f.type == 'W' || f.type == 'B')
                t.readsAll = true;  // the value is in the memo file (B in older tables)
            if (f.type == 'M' || f.type == 'G' || f.type == 'W' || f.type == 'P')
                t.readsMemo = true;
            if (f.nullBit >= 0 || f.lengthBit >= 0) t.readsAll = true;  // bits elsewhere
            t.reads.push_back({f.offset, f.length});
        }
    } catch (const Error& e) {
        t.problem = t.what + ": " + e.what();
        if (strict) throw Error(t.problem);
        // Walkable still: guess the fill from the key length.
        int w = h.keyLen - (nullable ? 1 : 0);
        t.type.kind = (w == 4 || w == 8) ? Value::Kind::Double : Value::Kind::Text;
        t.type.width = w;
        t.type.nullable = nullable;
    }
    if (t.problem.empty() && t.type.kind == Value::Kind::Text && !nullable && !t.filter) {
        try {
            t.plan = cdx::KeyPlan::make(h.keyExpr, table_, t.type.width, subs_);
        } catch (const Error&) {
            t.plan.reset();
        }
    }
    if (t.problem.empty() && !h.collation.empty())
        t.problem = t.what + ": tags in collation " + h.collation + " can not be updated";
    return t;
}

void CompoundIndex::loadTags(bool strict) {
    std::vector<cdx::TagHeader> hs = file_->tags();
    std::sort(hs.begin(), hs.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    ++generation_;
    tags_.clear();
    subs_ = cdx::SubExprs();
    for (const auto& h : hs) tags_.push_back(makeTag(h, strict));
}

void CompoundIndex::findStaleTags(bool strict, bool wait) {
    for (int attempt = 0;; ++attempt) {
        std::vector<Tag*> empty;
        uint32_t count = 0;
        {
            cdx::FileLock lock(*file_);
            count = table_.recordCount();
            if (count == 0) return;
            for (Tag& t : tags_) {
                if (!t.header.forExpr.empty()) continue;  // a FOR clause may exclude every record
                if (!cdx::Tree(*file_, t.header.offset, t.header.keyLen, t.type.fill(), t.what)
                         .first())
                    empty.push_back(&t);
            }
        }
        if (empty.empty()) return;
        // Another station's append writes the count before its keys: give it a moment.
        if (wait && file_->shared() && attempt < 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        for (Tag* t : empty) {
            t->stale = true;
            if (t->problem.empty())
                t->problem = t->what + ": the tag is empty but the table holds " +
                             std::to_string(count) + " records; reindex the table";
        }
        if (strict) throw Error(empty.front()->problem);
        return;
    }
}

std::vector<std::string> CompoundIndex::tagNames() const {
    std::vector<std::string> out;
    for (const Tag& t : tags_) out.push_back(t.header.name);
    return out;
}

const CompoundIndex::Tag* CompoundIndex::tag(std::string_view name) const {
    std::string want = upper(name);
    for (const Tag& t : tags_)
        if (t.header.name == want) return &t;
    return nullptr;
}

void CompoundIndex::requireMaintainable(const Tag& t) const {
    if (!t.problem.empty()) throw Error(t.problem);
}

std::optional<std::string> CompoundIndex::keyOf(const Tag& t, const Record& rec, uint32_t recno) {
    RecordRow row(table_, rec, recno);
    if (t.filter && !t.filter->eval(row).asLogical()) return std::nullopt;
    return cdx::encodeKey(t.type, t.key.eval(row));
}

bool CompoundIndex::keyFor(const Tag& t, const Record& rec, uint32_t recno, std::string& out,
                           cdx::SubExprs& subs) {
    if (t.plan) {
        RecordRow row(table_, rec, recno);
        t.plan->build(rec, row, subs, out);
        return true;
    }
    std::optional<std::string> k = keyOf(t, rec, recno);
    if (k) out += *k;
    return k.has_value();
}

namespace {

cdx::Tree treeOf(cdx::File& f, const CompoundIndex::Tag& t) {
    return cdx::Tree(f, t.header.offset, t.header.keyLen, t.type.fill(), t.what);
}

// Another record holds this key already.
bool keyTaken(cdx::Tree& tree, const std::string& key, uint32_t recno) {
    auto e = tree.lowerBound(key, 0);
    if (e && e->key == key && e->recno == recno) e = tree.lowerBound(key, recno + 1);
    return e && e->key == key;
}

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

// Room for sorting, kept from one sort to the next.
struct SortSpace {
    std::vector<SortItem> items, spare;
    std::vector<uint16_t> vary;  // the byte positions where keys differ
};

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

// Bytes of keys a build holds before they are sorted into runs; its threads share them.
size_t gBuildMemory = size_t(48) << 20;
size_t gBuildThreads = 0;  // 0: the cores this process may run on

// The threads a build uses: the cores this process may run on (taskset narrows them),
// at most eight.
size_t buildThreads() {
    if (gBuildThreads > 0) return gBuildThreads;
    size_t n = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = size_t(CPU_COUNT(&set));
#endif
    return std::clamp<size_t>(n, 1, 8);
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
        : file_(&f), run_(run), len_(keyLen), fill_(fill),
          chunk_(std::max<size_t>(bytes, 2 * (keyLen + 2))), count_(run.count),
          cur_(keyLen, fill) {
        fileAt_ = run.keysAt;
        if (done()) return;
        readRecnos();
        decode();
        setHead();
    }
    RunReader(const std::string& keys, const std::vector<uint32_t>& recnos, size_t keyLen)
        : len_(keyLen), count_(uint32_t(recnos.size())), keys_(keys.data()),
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

}  // namespace

size_t CompoundIndex::setBuildMemory(size_t bytes) {
    return std::exchange(gBuildMemory, std::max<size_t>(bytes, 1));
}

size_t CompoundIndex::setBuildThreads(size_t threads) {
    return std::exchange(gBuildThreads, threads);
}

// The keys of a build. The records come in blocks that threads key side by side, each
// thread into keys of its own; a thread whose keys pass its share of the build's memory
// sorts them into a run per tag in a scratch file. At the end the runs of each tag (or,
// when nothing was written, each thread's keys sorted in memory) are merged into its
// pages.
class CompoundIndex::Sorter {
  public:
    Sorter(CompoundIndex& ix, std::vector<size_t> which, uint32_t expected,
           std::filesystem::path beside)
        : ix_(ix), which_(std::move(which)), runs_(which_.size()), beside_(std::move(beside)) {
        size_t perRecord = 0;
        bool memo = false;
        for (size_t i : which_) {
            perRecord += size_t(ix_.tags_[i].header.keyLen) + 4;
            memo = memo || ix_.tags_[i].readsMemo;
        }
        perRecord = std::max<size_t>(perRecord, 1);
        const size_t length = std::max<size_t>(ix_.table_.recordLength(), 1);
        const size_t cores = buildThreads();
        blockRecords_ = std::max<size_t>(1, (size_t(256) << 10) / length);
        // Threads for tables of a few blocks at least; the memo file is read by one.
        const bool worthIt = gBuildThreads > 0 || expected >= 4 * blockRecords_;
        threads_ = memo || !worthIt ? 1 : cores;
        blockRecords_ =
            std::clamp<size_t>(size_t(expected) / (4 * threads_) + 1, 1, blockRecords_);
        share_ = std::max<size_t>(1, gBuildMemory / threads_);
        const size_t fits = share_ / perRecord + blockRecords_;
        const size_t each = size_t(expected) / threads_ + size_t(expected) / (4 * threads_) +
                            blockRecords_;
        const size_t reserve = std::min(fits, each);
        workers_ = std::vector<Worker>(threads_);
        for (Worker& w : workers_) {
            w.subs = ix_.subs_;
            w.keys.resize(which_.size());
            w.recnos.resize(which_.size());
            for (size_t j = 0; j < which_.size(); ++j) {
                w.keys[j].reserve(reserve * keyLen(j));
                w.recnos[j].reserve(reserve);
            }
        }
        if (threads_ == 1) return;
        for (size_t b = 0; b < 3 * threads_; ++b) {
            auto block = std::make_unique<Block>();
            block->recs.resize(blockRecords_);
            block->recnos.resize(blockRecords_);
            free_.push_back(std::move(block));
        }
        for (Worker& w : workers_) w.thread = std::thread([this, &w] { work(w); });
    }
    ~Sorter() {
        {
            std::lock_guard<std::mutex> g(m_);
            failed_ = true;  // a build cut short: the blocks left are not keyed
        }
        freed_.notify_all();
        stop();
    }

    void add(uint32_t recno, const Record& rec) {
        if (threads_ == 1) {
            Worker& w = workers_[0];
            keyRecord(w, recno, rec);
            if (w.held >= share_) spill(w);
            return;
        }
        if (!filling_) {
            std::unique_lock<std::mutex> g(m_);
            freed_.wait(g, [&] { return !free_.empty() || failed_; });
            if (failed_) {
                g.unlock();
                stop();
                std::rethrow_exception(error_);
            }
            filling_ = std::move(free_.front());
            free_.pop_front();
        }
        Block& b = *filling_;
        b.recs[b.count].bytes.assign(rec.bytes);
        b.recnos[b.count] = recno;
        if (++b.count == blockRecords_) pass();
    }

    // Writes each tag's tree into f at the tag headers given.
    void finish(cdx::File& f, const std::vector<uint32_t>& headers) {
        if (threads_ > 1) {
            if (filling_ && filling_->count > 0) pass();
            stop();
            if (error_) std::rethrow_exception(error_);
        }
        if (scratch_) {
            parallelFor(workers_.size(), threads_, [&](size_t k) {
                if (workers_[k].held > 0) spill(workers_[k]);
            });
            // The merge needs none of the keying's memory.
            free_.clear();
            for (Worker& w : workers_) w = Worker();
        } else {
            // Everything fits: each thread's keys sorted where they are.
            const size_t n = which_.size();
            parallelFor(workers_.size() * n, threads_, [&](size_t at) {
                Worker& w = workers_[at / n];
                sortKeys(w.keys[at % n], w.recnos[at % n], keyLen(at % n));
            });
        }
        merge(f, headers);
    }

  private:
    // Records handed to the threads, with their record numbers.
    struct Block {
        std::vector<Record> recs;
        std::vector<uint32_t> recnos;
        size_t count = 0;
    };
    // One thread's keys since its last run, per tag: keys back to back and their
    // record numbers, in record order.
    struct Worker {
        cdx::SubExprs subs;
        std::vector<std::string> keys;
        std::vector<std::vector<uint32_t>> recnos;
        size_t held = 0;
        SortSpace space;
        std::string out;  // a run on its way to the scratch file
        std::vector<uint32_t> sortedRecnos;
        std::thread thread;
    };

    size_t keyLen(size_t j) const { return size_t(ix_.tags_[which_[j]].header.keyLen); }

    void keyRecord(Worker& w, uint32_t recno, const Record& rec) {
        w.subs.reset();
        for (size_t j = 0; j < which_.size(); ++j) {
            if (ix_.keyFor(ix_.tags_[which_[j]], rec, recno, w.keys[j], w.subs)) {
                w.recnos[j].push_back(recno);
                w.held += keyLen(j) + 4;
            }
        }
    }

    // The block being filled goes to the threads.
    void pass() {
        {
            std::lock_guard<std::mutex> g(m_);
            full_.push_back(std::move(filling_));
        }
        filled_.notify_one();
    }

    // A thread takes blocks in the order they were filled, so its keys stay in record
    // order.
    void work(Worker& w) {
        try {
            for (;;) {
                std::unique_ptr<Block> b;
                {
                    std::unique_lock<std::mutex> g(m_);
                    filled_.wait(g, [&] { return !full_.empty() || closed_ || failed_; });
                    if (failed_ || full_.empty()) return;
                    b = std::move(full_.front());
                    full_.pop_front();
                }
                for (size_t i = 0; i < b->count; ++i) keyRecord(w, b->recnos[i], b->recs[i]);
                b->count = 0;
                {
                    std::lock_guard<std::mutex> g(m_);
                    free_.push_back(std::move(b));
                }
                freed_.notify_one();
                if (w.held >= share_) spill(w);
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(m_);
            if (!error_) error_ = std::current_exception();
            failed_ = true;
            filled_.notify_all();
            freed_.notify_all();
        }
    }

    void stop() {
        {
            std::lock_guard<std::mutex> g(m_);
            closed_ = true;
        }
        filled_.notify_all();
        for (Worker& w : workers_)
            if (w.thread.joinable()) w.thread.join();
    }

    // A thread's keys become a sorted run per tag in the scratch file.
    void spill(Worker& w) {
        std::vector<Run> made(which_.size());
        {
            std::lock_guard<std::mutex> g(m_);
            if (!scratch_) {
                std::filesystem::path p = beside_;
                p += ".srt";
                scratch_ = std::make_unique<ScratchFile>(p);
            }
            for (size_t j = 0; j < which_.size(); ++j) {
                // Room for the keys as they are and two bytes each; what the packing
                // saves stays a hole in the file.
                Run& r = made[j];
                r.count = uint32_t(w.recnos[j].size());
                r.keysAt = end_;
                r.recnosAt = end_ + w.keys[j].size() + 2 * uint64_t(r.count);
                end_ = r.recnosAt + 4 * uint64_t(r.count);
            }
        }
        OsFile& out = scratch_->file();
        constexpr size_t kPiece = size_t(256) << 10;
        for (size_t j = 0; j < which_.size(); ++j) {
            const size_t len = keyLen(j), n = w.recnos[j].size();
            sortItems(w.keys[j], n, len, w.space);
            const SortItem* order = w.space.items.data();
            const char fill = ix_.tags_[which_[j]].type.fill();
            uint64_t at = made[j].keysAt;
            w.out.clear();
            const char* prev = nullptr;
            for (size_t i = 0; i < n; ++i) {
                const char* k = w.keys[j].data() + size_t(order[i].at) * len;
                const size_t trail = cdx::trailingFill(k, len, fill);
                const size_t dup = prev ? cdx::sharedPrefix(prev, k, len - trail) : 0;
                w.out.push_back(char(dup));
                w.out.push_back(char(trail));
                w.out.append(k + dup, len - dup - trail);
                prev = k;
                if (w.out.size() >= kPiece) {
                    out.writeAt(at, w.out.data(), w.out.size());
                    at += w.out.size();
                    w.out.clear();
                }
            }
            if (!w.out.empty()) out.writeAt(at, w.out.data(), w.out.size());
            at += w.out.size();
            made[j].keyBytes = at - made[j].keysAt;
            std::vector<uint32_t>& rs = w.recnos[j];
            w.sortedRecnos.resize(n);
            for (size_t i = 0; i < n; ++i) w.sortedRecnos[i] = rs[order[i].at];
            out.writeAt(made[j].recnosAt, w.sortedRecnos.data(), 4 * n);
            w.keys[j].clear();
            rs.clear();
        }
        w.held = 0;
        std::lock_guard<std::mutex> g(m_);
        for (size_t j = 0; j < which_.size(); ++j) runs_[j].push_back(made[j]);
    }

    // A tag's entries merged in order into its pages, handed to sink; the root's offset.
    uint32_t mergeOne(size_t j, const cdx::TreeBuilder::Sink& sink) {
        const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
        const size_t len = keyLen(j);
        const bool unique = t.header.options & (cdx::opt::Unique | cdx::opt::Candidate);
        const bool candidate = t.header.options & cdx::opt::Candidate;
        cdx::TreeBuilder b(int(len), t.type.fill(), sink);
        std::vector<RunReader> readers;
        readers.reserve(runs_[j].size() + workers_.size());
        // A merge holds about 1 MB of its runs at a time, 4 to 64 KB of each.
        const size_t piece = std::clamp<size_t>(
            (size_t(1) << 20) / std::max<size_t>(1, runs_[j].size()), 4u << 10, 64u << 10);
        for (const Run& r : runs_[j])
            readers.emplace_back(scratch_->file(), r, len, piece, t.type.fill());
        if (!scratch_)
            for (Worker& w : workers_) readers.emplace_back(w.keys[j], w.recnos[j], len);
        RunMerge merged(readers);
        std::string last;
        bool any = false;
        for (; !merged.done(); merged.next()) {
            const RunReader& r = merged.top();
            if (unique && any && std::memcmp(last.data(), r.key(), len) == 0) {
                if (candidate) throw Error("Uniqueness of index " + t.header.name + " is violated");
                continue;
            }
            b.add(r.key(), r.recno());
            if (unique) last.assign(r.key(), len);
            any = true;
        }
        const uint32_t root = b.finish();
        if (!scratch_)
            for (Worker& w : workers_) {
                std::string().swap(w.keys[j]);
                std::vector<uint32_t>().swap(w.recnos[j]);
            }
        return root;
    }

    // Pages go to the tag's tree as they come, relocated past the file's end.
    void mergeInto(cdx::File& f, uint32_t header, size_t j) {
        const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
        cdx::Tree tree(f, header, t.header.keyLen, t.type.fill(), t.what);
        const uint32_t base = tree.beginWrite();
        std::vector<uint8_t> buf;
        buf.reserve(size_t(256) << 10);
        uint32_t at = 0;
        auto flush = [&] {
            tree.writePieces(base, at, buf.data(), buf.size());
            at += uint32_t(buf.size());
            buf.clear();
        };
        const uint32_t root = mergeOne(j, [&](const uint8_t* page, size_t n) {
            if (buf.size() + n > buf.capacity()) flush();
            buf.insert(buf.end(), page, page + n);
        });
        if (!buf.empty()) flush();
        tree.endWrite(base, root);
    }

    // A tag's pages merged on another thread, in a scratch file of its own.
    struct Pages {
        std::unique_ptr<ScratchFile> file;
        uint64_t bytes = 0;
        uint32_t root = 0;
    };
    Pages mergeApart(size_t j) {
        Pages out;
        std::filesystem::path p = beside_;
        p += ".p" + std::to_string(j);
        out.file = std::make_unique<ScratchFile>(p);
        Appender pages(out.file->file(), 0, size_t(256) << 10);
        out.root = mergeOne(j, [&](const uint8_t* page, size_t n) { pages.put(page, n); });
        pages.flush();
        out.bytes = pages.at();
        return out;
    }

    // Tags merge side by side; their pages go into the index in tag order: the first
    // straight from its merge, the others copied from where they merged apart.
    void merge(cdx::File& f, const std::vector<uint32_t>& headers) {
        const size_t n = which_.size();
        if (threads_ == 1 || n == 1) {
            for (size_t j = 0; j < n; ++j) mergeInto(f, headers[j], j);
            return;
        }
        std::vector<Pages> pages(n);
        std::vector<std::exception_ptr> errors(n);
        std::vector<char> ready(n, 0);
        std::mutex m;
        std::condition_variable cv;
        std::atomic<size_t> next{1};
        std::atomic<bool> stop{false};
        auto worker = [&] {
            for (size_t j; !stop && (j = next++) < n;) {
                try {
                    pages[j] = mergeApart(j);
                } catch (...) {
                    errors[j] = std::current_exception();
                }
                std::lock_guard<std::mutex> g(m);
                ready[j] = 1;
                cv.notify_all();
            }
        };
        std::vector<std::thread> pool;
        for (size_t k = 0; k < std::min(threads_, n - 1); ++k) pool.emplace_back(worker);
        std::exception_ptr failure;
        try {
            mergeInto(f, headers[0], 0);
            std::vector<uint8_t> buf(size_t(1) << 20);
            for (size_t j = 1; j < n; ++j) {
                {
                    std::unique_lock<std::mutex> g(m);
                    cv.wait(g, [&] { return ready[j] != 0; });
                }
                if (errors[j]) std::rethrow_exception(errors[j]);
                const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
                cdx::Tree tree(f, headers[j], t.header.keyLen, t.type.fill(), t.what);
                const uint32_t base = tree.beginWrite();
                for (uint64_t at = 0; at < pages[j].bytes; at += buf.size()) {
                    const size_t len = size_t(std::min<uint64_t>(buf.size(), pages[j].bytes - at));
                    if (pages[j].file->file().readAt(at, buf.data(), len) < len)
                        throw Error(f.path().string() + ": index build: scratch file is short");
                    tree.writePieces(base, uint32_t(at), buf.data(), len);
                }
                tree.endWrite(base, pages[j].root);
                pages[j] = Pages();
            }
        } catch (...) {
            failure = std::current_exception();
            stop = true;
        }
        for (auto& th : pool) th.join();
        if (failure) std::rethrow_exception(failure);
    }

    CompoundIndex& ix_;
    std::vector<size_t> which_;
    std::vector<std::vector<Run>> runs_;
    std::filesystem::path beside_;
    std::unique_ptr<ScratchFile> scratch_;
    std::vector<Worker> workers_;
    size_t threads_ = 1, blockRecords_ = 1, share_ = 1;
    uint64_t end_ = 0;
    // Blocks between the reading thread and the keying threads.
    std::mutex m_;
    std::condition_variable filled_, freed_;
    std::deque<std::unique_ptr<Block>> free_, full_;
    std::unique_ptr<Block> filling_;
    bool closed_ = false, failed_ = false;
    std::exception_ptr error_;
};

void CompoundIndex::rebuild(const std::vector<size_t>& which) {
    if (which.empty()) return;
    for (size_t i : which) requireMaintainable(tags_[i]);
    cdx::FileLock lock(*file_);
    const uint32_t count = table_.recordCount();
    Sorter sorter(*this, which, count, file_->path());
    table_.scan(1, count, [&](uint32_t recno, const Record& rec) { sorter.add(recno, rec); });
    std::vector<uint32_t> headers;
    for (size_t i : which) headers.push_back(tags_[i].header.offset);
    sorter.finish(*file_, headers);
    lock.release();
}

void CompoundIndex::createTags(const std::vector<TagSpec>& defs) {
    std::vector<size_t> which;
    try {
        for (const TagSpec& s : defs) {
            cdx::TagHeader h;
            h.name = upper(s.name);
            h.keyExpr = s.keyExpr;
            h.forExpr = s.forExpr;
            h.descending = s.descending;
            TableBinder binder(table_);
            Expr key = Expr::compile(s.keyExpr, binder);
            if (!s.forExpr.empty()) Expr::compile(s.forExpr, binder);
            cdx::KeyType type = cdx::keyTypeFor(key.kind(), key.width(), binder.boundNullable());
            if (type.width < 1 || type.keyLength() > cdx::kMaxKeyLength)
                throw Error(file_->path().filename().string() + ", tag " + h.name +
                            ": key length " + std::to_string(type.keyLength()) + " is not allowed");
            h.keyLen = type.keyLength();
            h.options = uint8_t((s.unique ? cdx::opt::Unique : 0) |
                                (s.candidate ? cdx::opt::Candidate : 0) |
                                (type.nullable ? cdx::opt::Nullable : 0));
            h = file_->addTag(h);
            tags_.push_back(makeTag(h, true));
            ++generation_;
            which.push_back(tags_.size() - 1);
        }
        rebuild(which);
    } catch (...) {
        // A tag that could not be built leaves the file.
        for (size_t i : which) {
            try {
                file_->dropTag(tags_[i].header.name);
            } catch (const Error&) {
            }
        }
        loadTags(false);
        throw;
    }
    commitFresh();
}

void CompoundIndex::deleteTag(std::string_view name) {
    if (table_.mode() == OpenMode::ReadOnly)
        throw Error(table_.path().string() + ": table is open read-only");
    file_->dropTag(upper(name));
    loadTags(false);
}

void CompoundIndex::deleteAllTags() {
    for (const std::string& n : tagNames()) file_->dropTag(n);
    loadTags(false);
}

void CompoundIndex::checkWrite(uint32_t recno, const Record& rec) {
    commitFresh();
    for (const Tag& t : tags_) requireMaintainable(t);
    cdx::FileLock lock(*file_);
    file_->checkFreeList(1);  // a split would take pages from it
    checkCandidates(recno, rec);
    lock.release();
}

void CompoundIndex::checkCandidates(uint32_t recno, const Record& rec) {
    for (const Tag& t : tags_) {
        if (!(t.header.options & cdx::opt::Candidate)) continue;
        std::optional<std::string> k = keyOf(t, rec, recno);
        cdx::Tree tree = treeOf(*file_, t);
        if (k && keyTaken(tree, *k, recno))
            throw Error("Uniqueness of index " + t.header.name + " is violated");
    }
}

void CompoundIndex::added(uint32_t recno, const Record& rec) {
    commitFresh();
    for (const Tag& t : tags_) requireMaintainable(t);
    cdx::FileLock lock(*file_);
    checkCandidates(recno, rec);  // before any tag changes
    subs_.reset();
    for (const Tag& t : tags_) {
        std::optional<std::string> k(std::in_place);
        if (!keyFor(t, rec, recno, *k)) continue;
        cdx::Tree tree = treeOf(*file_, t);
        if ((t.header.options & (cdx::opt::Unique | cdx::opt::Candidate)) &&
            keyTaken(tree, *k, recno))
            continue;
        tree.insert(*k, recno);
    }
    lock.release();
}

void CompoundIndex::changed(uint32_t recno, const Record& before, const Record& after) {
    commitFresh();
    for (const Tag& t : tags_) requireMaintainable(t);
    cdx::FileLock lock(*file_);
    checkCandidates(recno, after);
    // A tag none of whose bytes changed keeps its key.
    std::vector<char> same(tags_.size(), 0);
    for (size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = tags_[i];
        if (t.readsAll || before.bytes.size() != after.bytes.size()) continue;
        bool eq = true;
        for (const auto& [off, len] : t.reads)
            eq = eq && off + len <= after.bytes.size() &&
                 std::memcmp(before.bytes.data() + off, after.bytes.data() + off, len) == 0;
        same[i] = eq;
    }
    std::vector<std::optional<std::string>> kbs(tags_.size()), kas(tags_.size());
    subs_.reset();
    for (size_t i = 0; i < tags_.size(); ++i) {
        std::string k;
        if (!same[i] && keyFor(tags_[i], before, recno, k)) kbs[i] = std::move(k);
    }
    subs_.reset();
    for (size_t i = 0; i < tags_.size(); ++i) {
        std::string k;
        if (!same[i] && keyFor(tags_[i], after, recno, k)) kas[i] = std::move(k);
    }
    for (size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = tags_[i];
        if (same[i]) continue;
        const std::optional<std::string>& kb = kbs[i];
        const std::optional<std::string>& ka = kas[i];
        if (kb == ka) continue;
        cdx::Tree tree = treeOf(*file_, t);
        if (kb) tree.remove(*kb, recno);
        if (!ka) continue;
        if ((t.header.options & (cdx::opt::Unique | cdx::opt::Candidate)) &&
            keyTaken(tree, *ka, recno))
            continue;
        tree.insert(*ka, recno);
    }
    lock.release();
}

void CompoundIndex::reseat(uint32_t recno, const std::vector<Record>& was, const Record* now) {
    commitFresh();
    for (const Tag& t : tags_) requireMaintainable(t);
    cdx::FileLock lock(*file_);
    std::vector<std::vector<std::string>> gone(tags_.size());
    for (const Record& r : was) {
        subs_.reset();
        for (size_t i = 0; i < tags_.size(); ++i) {
            std::string k;
            if (keyFor(tags_[i], r, recno, k) &&
                std::find(gone[i].begin(), gone[i].end(), k) == gone[i].end())
                gone[i].push_back(k);
        }
    }
    std::vector<std::optional<std::string>> want(tags_.size());
    if (now) {
        subs_.reset();
        for (size_t i = 0; i < tags_.size(); ++i) {
            std::string k;
            if (keyFor(tags_[i], *now, recno, k)) want[i] = k;
        }
    }
    for (size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = tags_[i];
        cdx::Tree tree = treeOf(*file_, t);
        // Already right: one entry of the wanted key and none of the others (an append
        // cut short in its index entries may lack it).
        if (want[i] && gone[i].size() == 1 && gone[i][0] == *want[i] &&
            tree.contains(*want[i], recno))
            continue;
        for (const std::string& k : gone[i])
            for (int n = 0; n < 4 && tree.remove(k, recno); ++n) {
            }
        if (!want[i]) continue;
        if ((t.header.options & (cdx::opt::Unique | cdx::opt::Candidate)) &&
            keyTaken(tree, *want[i], recno))
            continue;
        tree.insert(*want[i], recno);
    }
    lock.release();
}

std::filesystem::path CompoundIndex::filePath() const {
    return freshFinal_.empty() ? file_->path() : freshFinal_;
}

// Keys in record order for every tag, then a new file with the same tags beside this one.
class CompoundIndex::Builder : public IndexRebuild {
  public:
    explicit Builder(CompoundIndex& ix) : ix_(ix) {
        for (size_t i = 0; i < ix.tags_.size(); ++i) {
            ix.requireMaintainable(ix.tags_[i]);
            which_.push_back(i);
        }
        sorter_ = std::make_unique<Sorter>(ix, which_, ix.table_.cachedRecordCount(),
                                           ix.file_->path());
    }
    void add(uint32_t recno, const Record& rec) override { sorter_->add(recno, rec); }
    void finish() override {
        auto f = cdx::File::create(fileset::newName(ix_.file_->path()), false);
        std::vector<uint32_t> headers;
        for (const Tag& t : ix_.tags_) {
            cdx::TagHeader h;
            h.name = t.header.name;
            h.keyExpr = t.header.keyExpr;
            h.forExpr = t.header.forExpr;
            h.descending = t.header.descending;
            h.keyLen = t.header.keyLen;
            h.options = uint8_t(t.header.options & ~cdx::opt::HasFor);
            headers.push_back(f->addTag(h).offset);
        }
        cdx::FileLock lock(*f);
        sorter_->finish(*f, headers);
        lock.release();
    }

  private:
    CompoundIndex& ix_;
    std::vector<size_t> which_;
    std::unique_ptr<Sorter> sorter_;
};

std::unique_ptr<IndexRebuild> CompoundIndex::rebuildBeside() {
    commitFresh();
    return std::make_unique<Builder>(*this);
}

void CompoundIndex::reload() {
    const std::filesystem::path p = file_->path();
    const bool shared = file_->shared(), readOnly = file_->readOnly();
    file_.reset();
    file_ = cdx::File::open(p, shared, readOnly);
    loadTags(!readOnly);
}

void CompoundIndex::close() {
    try {
        commitFresh();
    } catch (...) {
        file_.reset();
        throw;
    }
    file_.reset();
}

}  // namespace tb::xbase
