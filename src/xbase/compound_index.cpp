#include "xbase/compound_index.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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

bool CompoundIndex::keyFor(const Tag& t, const Record& rec, uint32_t recno, std::string& out) {
    if (t.plan) {
        RecordRow row(table_, rec, recno);
        t.plan->build(rec, row, subs_, out);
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

// The order of keys (keyLen bytes each, n of them, in record order) sorted by key then
// record number: 16 key bytes at a time as two big-endian numbers, runs of equal bytes
// by the next 16.
std::vector<uint32_t> sortOrder(const std::string& keys, size_t n, size_t keyLen) {
    struct Item {
        uint64_t p0, p1;
        uint32_t at;
    };
    const auto* base = reinterpret_cast<const uint8_t*>(keys.data());
    auto load = [&](Item& it, size_t from) {
        const uint8_t* k = base + size_t(it.at) * keyLen;
        if (from + 16 <= keyLen) {
            it.p0 = bigEndian64(k + from);
            it.p1 = bigEndian64(k + from + 8);
            return;
        }
        uint64_t p = 0, q = 0;
        for (size_t b = from; b < from + 8; ++b) p = (p << 8) | (b < keyLen ? k[b] : 0);
        for (size_t b = from + 8; b < from + 16; ++b) q = (q << 8) | (b < keyLen ? k[b] : 0);
        it.p0 = p;
        it.p1 = q;
    };
    auto less = [](const Item& a, const Item& b) {
        if (a.p0 != b.p0) return a.p0 < b.p0;
        if (a.p1 != b.p1) return a.p1 < b.p1;
        return a.at < b.at;
    };
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        items[i].at = uint32_t(i);
        load(items[i], 0);
    }
    struct Range {
        size_t lo, hi, from;
    };
    std::vector<Range> todo{{0, n, 0}};
    while (!todo.empty()) {
        Range r = todo.back();
        todo.pop_back();
        std::sort(items.begin() + long(r.lo), items.begin() + long(r.hi), less);
        if (r.from + 16 >= keyLen) continue;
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
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = items[i].at;
    return order;
}

// Sorts keys and their record numbers by key then record number.
void sortKeys(std::string& keys, std::vector<uint32_t>& recnos, size_t keyLen) {
    const size_t n = recnos.size();
    const std::vector<uint32_t> order = sortOrder(keys, n, keyLen);
    std::string sorted(keys.size(), '\0');
    std::vector<uint32_t> rs(n);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(sorted.data() + i * keyLen, keys.data() + size_t(order[i]) * keyLen, keyLen);
        rs[i] = recnos[order[i]];
    }
    keys.swap(sorted);
    recnos.swap(rs);
}

// Runs fn(0) .. fn(n - 1) on up to eight threads (on this one when there is one core,
// one item or little work); the first exception is rethrown after all are done.
void parallelFor(size_t n, bool little, const std::function<void(size_t)>& fn) {
    const size_t threads =
        little ? 1
               : std::min<size_t>(n, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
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

// One sorted run of a tag in the scratch file: its keys, then its record numbers.
struct Run {
    uint64_t keysAt = 0, recnosAt = 0;
    uint32_t count = 0;
};

// Reads a run a piece at a time.
class RunReader {
  public:
    // bytes: about how many key bytes to hold at a time.
    RunReader(const OsFile& f, const Run& run, size_t keyLen, size_t bytes)
        : f_(f), run_(run), len_(keyLen), chunk_(std::max<size_t>(1, bytes / keyLen)) {
        fill();
        setHead();
    }
    bool done() const { return pos_ >= run_.count; }
    const char* key() const { return keys_.data() + (pos_ - start_) * len_; }
    uint32_t recno() const { return recnos_[pos_ - start_]; }
    // The current key's first bytes as a number, compared before the rest.
    uint64_t head() const { return head_; }
    void next() {
        if (++pos_ - start_ == recnos_.size()) fill();
        setHead();
    }
    // Whether this entry comes after other's.
    bool after(const RunReader& o) const {
        if (head_ != o.head_) return head_ > o.head_;
        const size_t from = std::min<size_t>(8, len_);
        int c = std::memcmp(key() + from, o.key() + from, len_ - from);
        return c != 0 ? c > 0 : recno() > o.recno();
    }

  private:
    void setHead() {
        if (done()) return;
        uint8_t b[8] = {};
        std::memcpy(b, key(), std::min<size_t>(8, len_));
        head_ = bigEndian64(b);
    }
    void fill() {
        start_ = pos_;
        const size_t n = std::min<size_t>(chunk_, run_.count - pos_);
        keys_.resize(n * len_);
        recnos_.resize(n);
        if (n == 0) return;
        if (f_.readAt(run_.keysAt + uint64_t(pos_) * len_, keys_.data(), n * len_) < n * len_ ||
            f_.readAt(run_.recnosAt + uint64_t(pos_) * 4, recnos_.data(), n * 4) < n * 4)
            throw Error(f_.path().string() + ": index build: scratch file is short");
    }

    const OsFile& f_;
    Run run_;
    size_t len_, chunk_;
    uint32_t pos_ = 0, start_ = 0;
    uint64_t head_ = 0;
    std::string keys_;
    std::vector<uint32_t> recnos_;
};

// Bytes of keys a build holds before they become a run; while one run sorts the next
// fills, so a build holds up to twice this.
size_t gBuildMemory = size_t(12) << 20;

// Keeps the first record of each key; a candidate tag refuses duplicates.
void keepFirst(std::string& keys, std::vector<uint32_t>& recnos, size_t len, bool candidate,
               const std::string& name) {
    size_t out = 0;
    for (size_t i = 0; i < recnos.size(); ++i) {
        if (out > 0 &&
            std::memcmp(keys.data() + (out - 1) * len, keys.data() + i * len, len) == 0) {
            if (candidate) throw Error("Uniqueness of index " + name + " is violated");
            continue;
        }
        std::memmove(keys.data() + out * len, keys.data() + i * len, len);
        recnos[out++] = recnos[i];
    }
    keys.resize(out * len);
    recnos.resize(out);
}

}  // namespace

size_t CompoundIndex::setBuildMemory(size_t bytes) {
    return std::exchange(gBuildMemory, std::max<size_t>(bytes, 1));
}

// The keys of a build in record order. While they fit in the build's memory they stay
// there and are sorted whole; past it they are sorted into runs in a scratch file, and
// the runs of each tag are merged into its pages.
class CompoundIndex::Sorter {
  public:
    Sorter(CompoundIndex& ix, std::vector<size_t> which, uint32_t expected,
           std::filesystem::path beside)
        : ix_(ix), which_(std::move(which)), keys_(which_.size()), recnos_(which_.size()),
          runs_(which_.size()), beside_(std::move(beside)) {
        size_t perRecord = 0;
        for (size_t i : which_) perRecord += size_t(ix_.tags_[i].header.keyLen) + 4;
        const size_t fits = gBuildMemory / std::max<size_t>(perRecord, 1) + 1;
        reserve_ = std::min<size_t>(expected, fits);
        reserve(keys_, recnos_);
    }
    ~Sorter() {
        if (sorting_.joinable()) sorting_.join();
    }

    void add(uint32_t recno, const Record& rec) {
        ix_.subs_.reset();
        for (size_t j = 0; j < which_.size(); ++j) {
            const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
            if (ix_.keyFor(t, rec, recno, keys_[j])) {
                recnos_[j].push_back(recno);
                held_ += size_t(t.header.keyLen) + 4;
            }
        }
        ++count_;
        if (held_ >= gBuildMemory) spill();
    }

    // Writes each tag's tree into f at the tag headers given.
    void finish(cdx::File& f, const std::vector<uint32_t>& headers) {
        if (!scratch_) {
            ix_.writeSorted(f, which_, headers, keys_, recnos_, count_);
            return;
        }
        if (held_ > 0) spill();
        waitForSort();
        merge(f, headers);
    }

  private:
    // Keys and record numbers of one piece of the table, per tag.
    struct Batch {
        std::vector<std::string> keys;
        std::vector<std::vector<uint32_t>> recnos;
        std::vector<Run> runs;
        bool little = false;
    };

    size_t keyLen(size_t j) const { return size_t(ix_.tags_[which_[j]].header.keyLen); }
    void reserve(std::vector<std::string>& keys, std::vector<std::vector<uint32_t>>& recnos) {
        keys.resize(which_.size());
        recnos.resize(which_.size());
        for (size_t j = 0; j < which_.size(); ++j) {
            keys[j].reserve(reserve_ * keyLen(j));
            recnos[j].reserve(reserve_);
        }
    }

    // The keys held so far become a sorted run per tag, sorted and written on other
    // threads while the table is read on: at most one piece sorts beside the one filling.
    void spill() {
        if (!scratch_) {
            std::filesystem::path p = beside_;
            p += ".srt";
            scratch_ = std::make_unique<ScratchFile>(p);
        }
        waitForSort();
        std::unique_ptr<Batch> b = spare_ ? std::move(spare_) : std::make_unique<Batch>();
        b->keys.swap(keys_);
        b->recnos.swap(recnos_);
        reserve(keys_, recnos_);
        b->runs.assign(which_.size(), Run{});
        for (size_t j = 0; j < which_.size(); ++j) {
            Run& r = b->runs[j];
            r.count = uint32_t(b->recnos[j].size());
            r.keysAt = end_;
            r.recnosAt = end_ + b->keys[j].size();
            end_ = r.recnosAt + 4 * uint64_t(b->recnos[j].size());
            runs_[j].push_back(r);
        }
        b->little = held_ < (size_t(1) << 20);
        held_ = 0;
        sortingBatch_ = std::move(b);
        Batch* batch = sortingBatch_.get();
        if (batch->little) {
            sortBatch(*batch);  // not worth a thread
            return;
        }
        sorting_ = std::thread([this, batch] {
            try {
                sortBatch(*batch);
            } catch (...) {
                sortError_ = std::current_exception();
            }
        });
    }

    void sortBatch(Batch& b) {
        OsFile& out = scratch_->file();
        parallelFor(which_.size(), b.little, [&](size_t j) {
            const size_t len = keyLen(j), n = b.recnos[j].size();
            const std::vector<uint32_t> order = sortOrder(b.keys[j], n, len);
            Appender k(out, b.runs[j].keysAt, std::min<size_t>(b.keys[j].size(), 256u << 10));
            for (uint32_t at : order) k.put(b.keys[j].data() + size_t(at) * len, len);
            k.flush();
            Appender r(out, b.runs[j].recnosAt, std::min<size_t>(4 * n, 256u << 10));
            for (uint32_t at : order) r.put(&b.recnos[j][at], 4);
            r.flush();
        });
    }

    // The piece being sorted is done; its buffers are kept for the next.
    void waitForSort() {
        if (sorting_.joinable()) sorting_.join();
        if (sortingBatch_) {
            for (auto& k : sortingBatch_->keys) k.clear();
            for (auto& r : sortingBatch_->recnos) r.clear();
            spare_ = std::move(sortingBatch_);
        }
        if (sortError_) std::rethrow_exception(std::exchange(sortError_, nullptr));
    }

    // A tag's runs merged into its pages, in a scratch file of its own.
    struct Pages {
        std::unique_ptr<ScratchFile> file;
        uint64_t bytes = 0;
        uint32_t root = 0;
    };
    Pages mergeOne(size_t j) {
        const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
        const size_t len = keyLen(j);
        const bool unique = t.header.options & (cdx::opt::Unique | cdx::opt::Candidate);
        const bool candidate = t.header.options & cdx::opt::Candidate;
        Pages out;
        std::filesystem::path p = beside_;
        p += ".p" + std::to_string(j);
        out.file = std::make_unique<ScratchFile>(p);
        Appender pages(out.file->file(), 0, size_t(1) << 20);
        cdx::TreeBuilder b(int(len), t.type.fill(),
                           [&](const uint8_t* page, size_t n) { pages.put(page, n); });
        std::vector<RunReader> readers;
        readers.reserve(runs_[j].size());
        // A merge holds about 2 MB of its runs at a time, 4 to 64 KB of each.
        const size_t piece = std::clamp<size_t>((size_t(2) << 20) / std::max<size_t>(1, runs_[j].size()),
                                                4u << 10, 64u << 10);
        for (const Run& r : runs_[j]) readers.emplace_back(scratch_->file(), r, len, piece);
        // A heap of the readers by their current entry, the smallest on top.
        auto after = [&](size_t x, size_t y) { return readers[x].after(readers[y]); };
        std::vector<size_t> heap;
        for (size_t i = 0; i < readers.size(); ++i)
            if (!readers[i].done()) heap.push_back(i);
        std::make_heap(heap.begin(), heap.end(), after);
        std::string last;
        bool any = false;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), after);
            RunReader& r = readers[heap.back()];
            if (unique && any && std::memcmp(last.data(), r.key(), len) == 0) {
                if (candidate) throw Error("Uniqueness of index " + t.header.name + " is violated");
            } else {
                b.add(r.key(), r.recno());
                if (unique) last.assign(r.key(), len);
                any = true;
            }
            r.next();
            if (r.done())
                heap.pop_back();
            else
                std::push_heap(heap.begin(), heap.end(), after);
        }
        out.root = b.finish();
        pages.flush();
        out.bytes = pages.at();
        return out;
    }

    // Tags merge side by side; their pages go into the index in tag order, each tag's as
    // soon as it and those before it are done.
    void merge(cdx::File& f, const std::vector<uint32_t>& headers) {
        const size_t n = which_.size();
        std::vector<Pages> pages(n);
        std::vector<std::exception_ptr> errors(n);
        std::vector<char> ready(n, 0);
        std::mutex m;
        std::condition_variable cv;
        std::atomic<size_t> next{0};
        std::atomic<bool> stop{false};
        auto worker = [&] {
            for (size_t j; !stop && (j = next++) < n;) {
                try {
                    pages[j] = mergeOne(j);
                } catch (...) {
                    errors[j] = std::current_exception();
                }
                std::lock_guard<std::mutex> g(m);
                ready[j] = 1;
                cv.notify_all();
            }
        };
        const size_t threads =
            std::min<size_t>(n, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
        std::vector<std::thread> pool;
        if (threads > 1)
            for (size_t k = 0; k < threads; ++k) pool.emplace_back(worker);
        std::exception_ptr failure;
        std::vector<uint8_t> buf(size_t(1) << 20);
        for (size_t j = 0; j < n; ++j) {
            if (pool.empty()) {
                worker();  // one core: the tags one after another, here
            } else {
                std::unique_lock<std::mutex> g(m);
                cv.wait(g, [&] { return ready[j] != 0; });
            }
            if (!failure && errors[j]) failure = errors[j];
            if (!failure) {
                try {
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
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (failure) stop = true;
            pages[j] = Pages();
        }
        for (auto& th : pool) th.join();
        if (failure) std::rethrow_exception(failure);
    }

    CompoundIndex& ix_;
    std::vector<size_t> which_;
    std::vector<std::string> keys_;
    std::vector<std::vector<uint32_t>> recnos_;
    std::vector<std::vector<Run>> runs_;
    std::filesystem::path beside_;
    std::unique_ptr<ScratchFile> scratch_;
    std::unique_ptr<Batch> sortingBatch_, spare_;
    std::thread sorting_;
    std::exception_ptr sortError_;
    uint64_t end_ = 0;
    size_t held_ = 0, reserve_ = 0;
    uint32_t count_ = 0;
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

void CompoundIndex::writeSorted(cdx::File& f, const std::vector<size_t>& which,
                                const std::vector<uint32_t>& headers,
                                std::vector<std::string>& keys,
                                std::vector<std::vector<uint32_t>>& recnos, uint32_t count) {
    // Sorting runs in parallel, one tag per thread; pages are written in tag order.
    std::vector<std::string> errors(which.size());
    std::vector<cdx::Tree::Prepared> pages(which.size());
    auto sortOne = [&](size_t j) {
        const Tag& t = tags_[which[j]];
        const size_t len = size_t(t.header.keyLen);
        try {
            sortKeys(keys[j], recnos[j], len);
            if (t.header.options & (cdx::opt::Unique | cdx::opt::Candidate))
                keepFirst(keys[j], recnos[j], len, t.header.options & cdx::opt::Candidate,
                          t.header.name);
            pages[j] = cdx::Tree::prepare(keys[j], recnos[j], t.header.keyLen, t.type.fill());
            std::string().swap(keys[j]);
            std::vector<uint32_t>().swap(recnos[j]);
        } catch (const std::exception& e) {
            errors[j] = e.what();
        }
    };
    const size_t threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    std::mutex m;
    std::condition_variable cv;
    std::vector<char> sorted(which.size(), 0);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t j; (j = next++) < which.size();) {
            sortOne(j);
            std::lock_guard<std::mutex> g(m);
            sorted[j] = 1;
            cv.notify_all();
        }
    };
    if (count >= 20000 && which.size() > 1 && threads > 1)
        for (size_t k = 0; k < std::min(threads, which.size()); ++k) pool.emplace_back(worker);
    else
        worker();
    // Pages are written in tag order while later tags are still being sorted.
    std::string failure;
    for (size_t j = 0; j < which.size(); ++j) {
        {
            std::unique_lock<std::mutex> g(m);
            cv.wait(g, [&] { return sorted[j] != 0; });
        }
        if (failure.empty() && !errors[j].empty()) failure = errors[j];
        if (failure.empty()) {
            try {
                const Tag& t = tags_[which[j]];
                cdx::Tree(f, headers[j], t.header.keyLen, t.type.fill(), t.what).write(pages[j]);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        pages[j] = cdx::Tree::Prepared();
    }
    for (auto& th : pool) th.join();
    if (!failure.empty()) throw Error(failure);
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
        // Already right: one entry of the wanted key and none of the others.
        if (want[i] && gone[i].size() == 1 && gone[i][0] == *want[i]) continue;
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
