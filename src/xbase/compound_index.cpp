#include "xbase/compound_index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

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

// Sorts keys (keyLen bytes each, in record order) by key then record number: 16 key
// bytes at a time as two big-endian numbers, runs of equal bytes by the next 16.
void sortKeys(std::string& keys, std::vector<uint32_t>& recnos, size_t keyLen) {
    struct Item {
        uint64_t p0, p1;
        uint32_t at;
    };
    const size_t n = recnos.size();
    const auto* base = reinterpret_cast<const uint8_t*>(keys.data());
    auto load = [&](Item& it, size_t from) {
        const uint8_t* k = base + size_t(it.at) * keyLen;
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
    std::string sorted(keys.size(), '\0');
    std::vector<uint32_t> rs(n);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(sorted.data() + i * keyLen, base + size_t(items[i].at) * keyLen, keyLen);
        rs[i] = recnos[items[i].at];
    }
    keys.swap(sorted);
    recnos.swap(rs);
}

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

void CompoundIndex::rebuild(const std::vector<size_t>& which) {
    if (which.empty()) return;
    for (size_t i : which) requireMaintainable(tags_[i]);
    cdx::FileLock lock(*file_);
    std::vector<std::string> keys(which.size());
    std::vector<std::vector<uint32_t>> recnos(which.size());
    uint32_t count = table_.recordCount();
    for (size_t j = 0; j < which.size(); ++j) {
        keys[j].reserve(size_t(count) * size_t(tags_[which[j]].header.keyLen));
        recnos[j].reserve(count);
    }
    table_.scan(1, count, [&](uint32_t recno, const Record& rec) {
        subs_.reset();
        for (size_t j = 0; j < which.size(); ++j)
            if (keyFor(tags_[which[j]], rec, recno, keys[j])) recnos[j].push_back(recno);
    });
    std::vector<uint32_t> headers;
    for (size_t i : which) headers.push_back(tags_[i].header.offset);
    writeSorted(*file_, which, headers, keys, recnos, count);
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
    std::vector<std::optional<std::string>> kbs, kas;
    subs_.reset();
    for (const Tag& t : tags_) {
        std::string k;
        kbs.push_back(keyFor(t, before, recno, k) ? std::optional(k) : std::nullopt);
    }
    subs_.reset();
    for (const Tag& t : tags_) {
        std::string k;
        kas.push_back(keyFor(t, after, recno, k) ? std::optional(k) : std::nullopt);
    }
    for (size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = tags_[i];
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
    explicit Builder(CompoundIndex& ix)
        : ix_(ix), keys_(ix.tags_.size()), recnos_(ix.tags_.size()) {
        for (size_t i = 0; i < ix.tags_.size(); ++i) {
            ix.requireMaintainable(ix.tags_[i]);
            which_.push_back(i);
        }
    }
    void add(uint32_t recno, const Record& rec) override {
        ix_.subs_.reset();
        for (size_t j = 0; j < which_.size(); ++j)
            if (ix_.keyFor(ix_.tags_[j], rec, recno, keys_[j])) recnos_[j].push_back(recno);
        ++count_;
    }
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
        ix_.writeSorted(*f, which_, headers, keys_, recnos_, count_);
        lock.release();
    }

  private:
    CompoundIndex& ix_;
    std::vector<size_t> which_;
    std::vector<std::string> keys_;
    std::vector<std::vector<uint32_t>> recnos_;
    uint32_t count_ = 0;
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
