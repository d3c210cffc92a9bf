/*
 * Keeps the tags of a compound index in step with the records of its table. Loading compiles the
 * tag headers into expressions; a tag that cannot be kept up carries a problem text, which stops
 * writes and rebuilds before they touch a tree. Bulk builds go through Sorter, which keys the
 * records, spills sorted runs when memory runs short and merges them into pages that reach a
 * tree's root pointer last. For single records, checkAppend and checkWrite test a write, and
 * added, changed and reseat then move the entries under a FileLock. A new index lives under a
 * temporary name until commitFresh renames it, so those write paths see to that first.
 */
#include "xbase/compound_index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

#include "xbase/external_sort.h"
#include "xbase/file_set.h"

namespace tb::xbase {

namespace {

// Changes a to z only, without asking the locale, so other bytes of a name stay as they are.
// createTags stores names through it, and tag() and deleteTag look them up through it.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// The slot is the field's index in the table. Type letters without a case of their own, M and P
// among them, bind as Text.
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

// Besides giving the binding, this notes the field in bound_ and nullable_, which makeTag reads
// after compiling to learn which record bytes the tag depends on. A field named twice is listed
// twice.
std::optional<Binding> TableBinder::bind(std::string_view alias, std::string_view name) const {
    (void)alias;
    int i = table_.fieldIndex(name);
    // The full name is tried first, then its first ten characters: CUSTOMER_NUMBER also finds a
    // field stored as CUSTOMER_N.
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

// A table open for writing makes a tag that does not compile an error here; a read-only one keeps
// the tag with its problem noted. With undo, empty tags are neither waited for nor an error.
std::unique_ptr<CompoundIndex> CompoundIndex::open(Table& table, const std::filesystem::path& cdx,
                                                   bool undo) {
    bool readOnly = table.mode() == OpenMode::ReadOnly;
    auto file = cdx::File::open(cdx, table.mode() != OpenMode::Exclusive, readOnly);
    std::unique_ptr<CompoundIndex> ix(new CompoundIndex(table, std::move(file)));
    ix->loadTags(!readOnly);
    ix->findStaleTags(!readOnly && !undo, !undo);
    // The match is on the wording findStaleTags gives the problem, so the two texts must change
    // together. stale stays set, and a problem of another kind is kept.
    if (undo)
        for (Tag& t : ix->tags_)
            if (t.stale && t.problem.find("the tag is empty") != std::string::npos) t.problem.clear();
    return ix;
}

// The file is made under the name fileset::newName gives, and freshFinal_ remembers the one it is
// to get. Until commitFresh runs, nothing is changed at the final name.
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
    // An empty freshFinal_ means the index already has its name, so the write paths can call this
    // at no cost.
    if (freshFinal_.empty()) return;
    // Both values are read while file_ is still open, since it is closed for the rename and opened
    // anew afterwards. When the rename fails, the file is opened again under its old name and
    // freshFinal_ stays set, so the next call tries once more.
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

// When an expression does not compile, or gives another key length than the header states, strict
// throws. Otherwise the tag is kept with its problem set: its tree can still be walked, but
// requireMaintainable refuses to change it.
CompoundIndex::Tag CompoundIndex::makeTag(const cdx::TagHeader& h, bool strict) {
    Tag t;
    t.header = h;
    t.what = file_->path().filename().string() + ", tag " + h.name;
    const bool nullable = (h.options & cdx::opt::Nullable) != 0;
    try {
        // One binder serves the key and the FOR expression, so the reads gathered below cover the
        // fields of both.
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
        // Byte 0 of a record is the deletion mark. It belongs to no field and so is never bound,
        // which is why it is listed here for each tag.
        t.reads.push_back({0, 1});
        for (int i : binder.bound()) {
            // readsAll turns off the byte comparison in changed(), for values that can change
            // while the field's own bytes stay equal. readsMemo holds a build to one thread.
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
        // The kind matters here for the fill byte the tree's pages are decoded with. A nullable
        // tag with key length 9 gives w = 8 and is taken for a number; a plain one of length 10 is
        // taken for text.
        t.type.kind = (w == 4 || w == 8) ? Value::Kind::Double : Value::Kind::Text;
        t.type.width = w;
        t.type.nullable = nullable;
    }
    // A plan yields a key for every record it is given, with no way to say "no entry", so a tag
    // with a filter gets none. Without a plan keyFor evaluates the expression instead.
    if (t.problem.empty() && t.type.kind == Value::Kind::Text && !nullable && !t.filter) {
        try {
            t.plan = cdx::KeyPlan::make(h.keyExpr, table_, t.type.width, subs_);
        } catch (const Error&) {
            t.plan.reset();
        }
    }
    // This does not throw even when strict: such an index opens for writing, and the first write
    // or rebuild meets the problem.
    if (t.problem.empty() && !h.collation.empty())
        t.problem = t.what + ": tags in collation " + h.collation + " can not be updated";
    return t;
}

// Replaces tags_, so Tag pointers and indexes taken earlier no longer hold; generation_ goes up to
// show it. The order is that of the header offsets, whatever order the file lists the tags in.
void CompoundIndex::loadTags(bool strict) {
    std::vector<cdx::TagHeader> hs = file_->tags();
    std::sort(hs.begin(), hs.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    ++generation_;
    tags_.clear();
    // The plans made in makeTag are made against subs_, so it starts afresh together with the
    // tags.
    subs_ = cdx::SubExprs();
    for (const auto& h : hs) tags_.push_back(makeTag(h, strict));
}

// Finds tags whose tree has no entry although the table holds records. With wait on a shared file
// it looks up to 21 times with 10 ms between, about a fifth of a second, before it marks them.
void CompoundIndex::findStaleTags(bool strict, bool wait) {
    for (int attempt = 0;; ++attempt) {
        std::vector<Tag*> empty;
        uint32_t count = 0;
        {
            // The lock covers the count and the look into the trees, and ends with this block.
            // Held through the sleep below, it would keep the other station from writing the very
            // keys waited for.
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
        // An earlier problem, such as a collation, keeps its text; the tag is marked stale all the
        // same.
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

// Null when there is no such tag. The pointer holds until tags_ changes, which loadTags and
// createTags mark by raising generation_.
const CompoundIndex::Tag* CompoundIndex::tag(std::string_view name) const {
    std::string want = upper(name);
    for (const Tag& t : tags_)
        if (t.header.name == want) return &t;
    return nullptr;
}

// Callers run this over the tags they will touch before the first change, so that one tag with a
// problem stops the operation instead of falling behind the others.
void CompoundIndex::requireMaintainable(const Tag& t) const {
    if (!t.problem.empty()) throw Error(t.problem);
}

// No value means the record has no entry in this tag. The filter goes first, so the key expression
// is not evaluated for a record it excludes.
std::optional<std::string> CompoundIndex::keyOf(const Tag& t, const Record& rec, uint32_t recno) {
    RecordRow row(table_, rec, recno);
    if (t.filter && !t.filter->eval(row).asLogical()) return std::nullopt;
    return cdx::encodeKey(t.type, t.key.eval(row));
}

// The key is appended to out, which is how Sorter lays keys back to back; other callers pass an
// empty string. False leaves out as it was. subs is shared by the tags of one record, and callers
// reset it before they go on to another record or another state of the same one.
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

using namespace extsort;

cdx::Tree treeOf(cdx::File& f, const CompoundIndex::Tag& t) {
    return cdx::Tree(f, t.header.offset, t.header.keyLen, t.type.fill(), t.what);
}

// Another record holds this key already.
bool keyTaken(cdx::Tree& tree, const std::string& key, uint32_t recno) {
    // The first search finds the lowest record number with this key; if that is the record itself,
    // the second starts just past it. With entries (K,3) and (K,7), asking for 3 meets 3, searches
    // from (K,4) and finds 7: taken. With (K,3) alone, the second search meets another key or the
    // end: free.
    auto e = tree.lowerBound(key, 0);
    if (e && e->key == key && e->recno == recno) e = tree.lowerBound(key, recno + 1);
    return e && e->key == key;
}

// Bytes of keys a build holds before they are sorted into runs; its threads share them.
size_t gBuildMemory = size_t(48) << 20;
// A value above 0 is not held to eight and makes Sorter use threads for small tables too.
size_t gBuildThreads = 0;  // 0: the cores this process may run on

// The threads a build uses: the cores this process may run on (taskset narrows them),
// at most eight.
size_t buildThreads() {
    if (gBuildThreads > 0) return gBuildThreads;
    size_t n = std::thread::hardware_concurrency();
#ifdef __linux__
    // If the call fails, the count from hardware_concurrency stands. That may be 0 where it is
    // unknown, which the clamp below raises to 1.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = size_t(CPU_COUNT(&set));
#endif
    return std::clamp<size_t>(n, 1, 8);
}

}  // namespace

// Gives back the old value, so a caller can restore it. Sorter reads it once, in its constructor,
// so a build under way is not affected. With 1 byte, the smallest value, a single thread writes a
// run after each record it keys.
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
    // expected only sizes blocks and buffers; more records than that still work. runs_ is sized
    // from which_, so which_ must stay declared ahead of it.
    Sorter(CompoundIndex& ix, std::vector<size_t> which, uint32_t expected,
           std::filesystem::path beside)
        : ix_(ix), which_(std::move(which)), runs_(which_.size()), beside_(std::move(beside)) {
        size_t perRecord = 0;
        bool memo = false;
        for (size_t i : which_) {
            // The 4 bytes are the record number kept beside each key; keyRecord counts the same
            // way.
            perRecord += size_t(ix_.tags_[i].header.keyLen) + 4;
            memo = memo || ix_.tags_[i].readsMemo;
        }
        perRecord = std::max<size_t>(perRecord, 1);
        const size_t length = std::max<size_t>(ix_.table_.recordLength(), 1);
        const size_t cores = buildThreads();
        // Blocks of about 256 KB of records: with 100-byte records, 2621 of them. Threads then
        // start at 4 * 2621 = 10484 expected records, unless a thread count was set.
        blockRecords_ = std::max<size_t>(1, (size_t(256) << 10) / length);
        // Threads for tables of a few blocks at least; the memo file is read by one.
        const bool worthIt = gBuildThreads > 0 || expected >= 4 * blockRecords_;
        threads_ = memo || !worthIt ? 1 : cores;
        // Smaller tables get smaller blocks, about four for each thread, so that the work spreads.
        // 10484 records on 8 threads give 10484 / 32 + 1 = 328 records a block; the size found
        // above remains the upper limit.
        blockRecords_ =
            std::clamp<size_t>(size_t(expected) / (4 * threads_) + 1, 1, blockRecords_);
        share_ = std::max<size_t>(1, gBuildMemory / threads_);
        // A thread looks at its share after a whole block, so its keys can pass the share by one
        // block. The reserve is the smaller of that and an even part of the table with a quarter
        // to spare, which keeps the key buffers from growing over and over.
        const size_t fits = share_ / perRecord + blockRecords_;
        const size_t each = size_t(expected) / threads_ + size_t(expected) / (4 * threads_) +
                            blockRecords_;
        const size_t reserve = std::min(fits, each);
        workers_ = std::vector<Worker>(threads_);
        for (Worker& w : workers_) {
            // Each thread has its own copy, since keying a record writes to it.
            w.subs = ix_.subs_;
            w.keys.resize(which_.size());
            w.recnos.resize(which_.size());
            for (size_t j = 0; j < which_.size(); ++j) {
                w.keys[j].reserve(reserve * keyLen(j));
                w.recnos[j].reserve(reserve);
            }
        }
        if (threads_ == 1) return;
        // The number of blocks is fixed: when the threads fall behind, add() waits for a free one,
        // which bounds the records held in memory.
        for (size_t b = 0; b < 3 * threads_; ++b) {
            auto block = std::make_unique<Block>();
            block->recs.resize(blockRecords_);
            block->recnos.resize(blockRecords_);
            free_.push_back(std::move(block));
        }
        // The threads start last, because they hold references into workers_, which must not be
        // resized from here on.
        for (Worker& w : workers_) w.thread = std::thread([this, &w] { work(w); });
    }
    // After a finish that ran to its end the threads are already joined, and this changes nothing.
    // Otherwise they must end here, before the members they use go away.
    ~Sorter() {
        {
            std::lock_guard<std::mutex> g(m_);
            failed_ = true;  // a build cut short: the blocks left are not keyed
        }
        freed_.notify_all();
        stop();
    }

    // Called by one thread, in record order. filling_ belongs to that thread until pass() hands it
    // over, so it is filled without the lock.
    void add(uint32_t recno, const Record& rec) {
        if (threads_ == 1) {
            Worker& w = workers_[0];
            keyRecord(w, recno, rec);
            if (w.held >= share_) spill(w);
            return;
        }
        if (!filling_) {
            std::unique_lock<std::mutex> g(m_);
            // Waiting for a free block alone could last for ever once the threads have ended on an
            // error, so failed_ wakes it too. error_ is then read after stop() has joined them.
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
        // The record is copied, since a thread keys it after add() has returned. Assigning into
        // the block's old record reuses its buffer.
        b.recs[b.count].bytes.assign(rec.bytes);
        b.recnos[b.count] = recno;
        if (++b.count == blockRecords_) pass();
    }

    // Writes each tag's tree into f at the tag headers given.
    void finish(cdx::File& f, const std::vector<uint32_t>& headers) {
        // The last block is usually not full and is passed on as it is. stop() lets the threads
        // empty the queue before they end, so after it each record is keyed or error_ is set.
        if (threads_ > 1) {
            if (filling_ && filling_->count > 0) pass();
            stop();
            if (error_) std::rethrow_exception(error_);
        }
        // A scratch file exists once one thread has spilled. mergeOne then reads runs and nothing
        // else, so keys still in memory must become runs as well.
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
            // One job for each pair of thread and tag: with 3 tags, at = 7 is worker 2, tag 1.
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

    // A record number is added only together with its key, so entry i of recnos always belongs to
    // the key at i * keyLen.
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
            // The move leaves filling_ null, which makes the next add() fetch a free block.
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
                    // After a failure the blocks still queued are dropped. closed_ alone ends the
                    // thread only when the queue is empty.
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
                // The spill comes after the block has gone back, so the reading thread can fill it
                // while this one sorts and writes.
                if (w.held >= share_) spill(w);
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(m_);
            // The first error is the one reported. Both conditions are signalled: filled_ ends the
            // other threads, freed_ wakes an add() that waits for a block.
            if (!error_) error_ = std::current_exception();
            failed_ = true;
            filled_.notify_all();
            freed_.notify_all();
        }
    }

    // May be called more than once, as a failed add() followed by the destructor does: a joined
    // thread is no longer joinable and is passed over.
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
        // The runs' places are set aside under the lock, then sorting and writing go on without
        // it, since no two spills share a byte range of the scratch file.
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
                // For 1000 keys of 10 bytes, the keys get 10000 + 2000 bytes, the record numbers
                // start 12000 past end_, and end_ moves on by 16000.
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
                // Stopping at len - trail keeps shared and trailing bytes from overlapping, and
                // with keys of at most 240 bytes both counts fit a byte. With spaces as fill and
                // 10-byte keys, SMYTHE after SMITH has 4 trailing and 2 shared bytes: the counts
                // and YTHE are written, 6 bytes for 10. The first key of a run shares nothing, so
                // it can be read on its own.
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
            // The record numbers are put in the order of the sorted keys, so the two parts of a
            // run are read in step.
            for (size_t i = 0; i < n; ++i) w.sortedRecnos[i] = rs[order[i].at];
            out.writeAt(made[j].recnosAt, w.sortedRecnos.data(), 4 * n);
            // clear() keeps the buffers for this thread's next run.
            w.keys[j].clear();
            rs.clear();
        }
        w.held = 0;
        // The runs are listed once their bytes are written.
        std::lock_guard<std::mutex> g(m_);
        for (size_t j = 0; j < which_.size(); ++j) runs_[j].push_back(made[j]);
    }

    // A tag's entries merged in order into its pages, handed to sink; the root's offset.
    uint32_t mergeOne(size_t j, const cdx::TreeBuilder::Sink& sink) {
        const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
        const size_t len = keyLen(j);
        // Both kinds hold one entry a key. A Unique tag keeps the first the merge gives and skips
        // the rest; a Candidate tag ends the build with an error.
        const bool unique = t.header.options & (cdx::opt::Unique | cdx::opt::Candidate);
        const bool candidate = t.header.options & cdx::opt::Candidate;
        cdx::TreeBuilder b(int(len), t.type.fill(), sink);
        std::vector<RunReader> readers;
        readers.reserve(runs_[j].size() + workers_.size());
        // A merge holds about 1 MB of its runs at a time, 4 to 64 KB of each.
        const size_t piece = std::clamp<size_t>(
            (size_t(1) << 20) / std::max<size_t>(1, runs_[j].size()), 4u << 10, 64u << 10);
        // With 100 runs, each reader takes 10485 bytes at a time; with 1000 the lower limit of
        // 4096 applies, and the merge holds about 4 MB.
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
            // A copy, since next() moves the reader on and its key with it.
            if (unique) last.assign(r.key(), len);
            any = true;
        }
        const uint32_t root = b.finish();
        if (!scratch_)
            for (Worker& w : workers_) {
                // Swapping with an empty value gives the memory back, which clear() would not.
                // Only this tag's buffers are touched, so other tags can merge from the same
                // workers meanwhile.
                std::string().swap(w.keys[j]);
                std::vector<uint32_t>().swap(w.recnos[j]);
            }
        return root;
    }

    // Pages go to the tag's tree as they come, relocated past the file's end.
    void mergeInto(cdx::File& f, uint32_t header, size_t j) {
        // The tag's description comes from the index the records were keyed for, while header is
        // an offset in f, which is another file when Builder calls.
        const CompoundIndex::Tag& t = ix_.tags_[which_[j]];
        cdx::Tree tree(f, header, t.header.keyLen, t.type.fill(), t.what);
        // The builder counts its page offsets from 0, and writePieces adds base to them: with a
        // base of 10240, a link to 512 becomes 10752. The root pointer is set by endWrite, after
        // the last page is written.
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
            // Flushing before the buffer would pass its capacity keeps it from growing. Pages
            // enter whole, and writePieces needs whole pages.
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
        // The tag's number in the name keeps the scratch files of merges that run together apart.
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
        // Tag 0 is left to the calling thread, which alone writes to f. With 5 tags and 8 threads,
        // 4 more threads share tags 1 to 4.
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
                // Set after a failure too, since the calling thread waits for this flag and looks
                // at errors[j] after it.
                ready[j] = 1;
                cv.notify_all();
            }
        };
        std::vector<std::thread> pool;
        for (size_t k = 0; k < std::min(threads_, n - 1); ++k) pool.emplace_back(worker);
        std::exception_ptr failure;
        try {
            mergeInto(f, headers[0], 0);
            // One megabyte is 2048 pages, so no page is divided between two reads.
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
                // Lets go of this tag's scratch file before the next tag is copied.
                pages[j] = Pages();
            }
        } catch (...) {
            // The error is held back until the pool has been joined, because its threads use the
            // locals of this function. stop keeps them from taking further tags; a merge already
            // begun runs to its end.
            failure = std::current_exception();
            stop = true;
        }
        for (auto& th : pool) th.join();
        if (failure) std::rethrow_exception(failure);
    }

    CompoundIndex& ix_;
    std::vector<size_t> which_;
    // For each tag of which_, in that order, the runs in the scratch file. Spilling threads add to
    // it under m_.
    std::vector<std::vector<Run>> runs_;
    std::filesystem::path beside_;
    std::unique_ptr<ScratchFile> scratch_;
    std::vector<Worker> workers_;
    size_t threads_ = 1, blockRecords_ = 1, share_ = 1;
    // Where the next run goes in the scratch file; moved on under m_.
    uint64_t end_ = 0;
    // Blocks between the reading thread and the keying threads.
    std::mutex m_;
    std::condition_variable filled_, freed_;
    std::deque<std::unique_ptr<Block>> free_, full_;
    std::unique_ptr<Block> filling_;
    // closed_ says that no more blocks will come and the queued ones are still to be keyed;
    // failed_ says to give up at once.
    bool closed_ = false, failed_ = false;
    std::exception_ptr error_;
};

// The lock is held from the count to the last root pointer. The tags are keyed in one pass over
// the table, and their old trees stay in use until the merge.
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

// Checks the structure of the file, builds the broken tags again from the table and gives back
// their names. rebuild takes the lock a second time inside this one.
std::vector<std::string> CompoundIndex::mendShape() {
    cdx::FileLock lock(*file_);
    cdx::File& f = *file_;
    auto shape = [&](std::vector<size_t>* broken) {
        std::vector<std::string> found;
        // live collects the pages in use. The file's first two pages and the two at each tag
        // header go in beforehand, so a tree or free list that leads to one of them shows up as
        // damage.
        std::unordered_set<uint32_t> live{0, cdx::kPageSize};
        for (const Tag& t : tags_) {
            live.insert(t.header.offset);
            live.insert(t.header.offset + cdx::kPageSize);
        }
        f.directory().verify(found, live);
        // Damage to the directory ends the mending, since it is what leads to the tags.
        if (!found.empty()) throw Error(found.front());
        for (size_t i = 0; i < tags_.size(); ++i) {
            const Tag& t = tags_[i];
            const size_t before = found.size();
            cdx::Tree(f, t.header.offset, t.header.keyLen, t.type.fill(), t.what)
                .verify(found, live);
            // verify adds to found when something is wrong, so growth across the call marks this
            // tag as broken.
            if (found.size() > before && broken) broken->push_back(i);
        }
        std::string problem;
        bool freeSound = true;
        for (uint32_t page : f.freeList(problem)) freeSound = freeSound && !live.count(page);
        return freeSound && problem.empty();
    };
    std::vector<size_t> broken;
    bool freeSound = shape(&broken);
    std::vector<std::string> names;
    if (!broken.empty()) {
        rebuild(broken);
        for (size_t i : broken) names.push_back(tags_[i].header.name);
        // The rebuild has changed which pages are in use, so the free list is judged again against
        // the new trees.
        freeSound = shape(nullptr);
    }
    // A list that names a page in use would hand it out for new entries, over the data it holds,
    // so it is given up.
    if (!freeSound) f.forgetFreeList();
    lock.release();
    return names;
}

// Adds the tags to the file one by one, then fills them in a single pass over the table. When a
// step throws, the tags listed in which are dropped and the error goes on to the caller.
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
            // Both expressions are compiled before addTag, so one that does not compile leaves no
            // header of its own in the file.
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
            // The header that comes back is the one to keep: its offset says where the tag lies in
            // the file.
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
                // The names come from tags_, so this runs before loadTags replaces it. An error in
                // dropping is passed over, so that the one that ended the build is reported.
                file_->dropTag(tags_[i].header.name);
            } catch (const Error&) {
            }
        }
        // Not strict, since an error from another tag here would take the place of the one
        // rethrown below.
        loadTags(false);
        throw;
    }
    // A newly created file gets its final name only now, with its tags filled.
    commitFresh();
}

void CompoundIndex::deleteTag(std::string_view name) {
    if (table_.mode() == OpenMode::ReadOnly)
        throw Error(table_.path().string() + ": table is open read-only");
    file_->dropTag(upper(name));
    // Not strict, so that a bad expression in a remaining tag does not fail a delete already made
    // in the file.
    loadTags(false);
}

void CompoundIndex::deleteAllTags() {
    for (const std::string& n : tagNames()) file_->dropTag(n);
    loadTags(false);
}

// A rewrite takes the index lock before its record changes, so that a reader holding the
// lock meets a record and its entries as one. An append needs no such wait: it holds the
// header byte, which a check of the index takes first; with no candidate key to look up and
// a free list already found sound, there is nothing to read (the append's own lock reads
// the list again before a split takes from it).
void CompoundIndex::checkAppend(uint32_t recno, const Record& rec) {
    const bool candidates = std::any_of(tags_.begin(), tags_.end(), [](const Tag& t) {
        return (t.header.options & cdx::opt::Candidate) != 0;
    });
    // A file still under its temporary name takes the full check as well, which puts it in place.
    if (candidates || !freshFinal_.empty() || !file_->freeListSound()) return checkWrite(recno, rec);
    for (const Tag& t : tags_) requireMaintainable(t);
}

void CompoundIndex::checkWrite(uint32_t recno, const Record& rec) {
    commitFresh();
    for (const Tag& t : tags_) requireMaintainable(t);
    cdx::FileLock lock(*file_);
    file_->checkFreeList(1);  // a split would take pages from it
    checkCandidates(recno, rec);
    lock.release();
}

// Callers hold the index lock. Unique tags are not looked at: a second record with the same key is
// allowed there and simply gets no entry.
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
    // Looked up again even after checkWrite, which let go of its lock, so another station may have
    // added the key since.
    checkCandidates(recno, rec);  // before any tag changes
    subs_.reset();
    for (const Tag& t : tags_) {
        // Starts as an empty string rather than no value, since keyFor appends to it.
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
    // Done before the first entry moves, so a violation leaves the index as it was.
    checkCandidates(recno, after);
    // A tag none of whose bytes changed keeps its key.
    std::vector<char> same(tags_.size(), 0);
    for (size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = tags_[i];
        if (t.readsAll || before.bytes.size() != after.bytes.size()) continue;
        bool eq = true;
        // An unchanged tag costs a few comparisons and no evaluation. For a tag on one field,
        // rewriting another field leaves both of its ranges equal, while setting the deletion mark
        // changes byte 0 and has the key worked out again.
        for (const auto& [off, len] : t.reads)
            eq = eq && off + len <= after.bytes.size() &&
                 std::memcmp(before.bytes.data() + off, after.bytes.data() + off, len) == 0;
        same[i] = eq;
    }
    // The keys of both states are worked out before a tree is touched, so an expression that
    // throws leaves the entries as they were.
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
        // Also true when neither state has a key, as for a record the filter leaves out before and
        // after.
        if (kb == ka) continue;
        cdx::Tree tree = treeOf(*file_, t);
        // The old entry may be missing, as in a Unique tag where another record held the key
        // first, so the result is not looked at.
        if (kb) tree.remove(*kb, recno);
        if (!ka) continue;
        if ((t.header.options & (cdx::opt::Unique | cdx::opt::Candidate)) &&
            keyTaken(tree, *ka, recno))
            continue;
        tree.insert(*ka, recno);
    }
    lock.release();
}

// Makes the entries of one record fit now, whatever was left by the earlier states in was. A null
// now means the record is to have no entries at all.
void CompoundIndex::reseat(uint32_t recno, const std::vector<Record>& was, const Record* now) {
    commitFresh();
    for (const Tag& t : tags_) requireMaintainable(t);
    cdx::FileLock lock(*file_);
    // The different keys the earlier states give, for each tag; a key they share is listed once.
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
        // remove takes out one entry a call, so repeating it clears up to four copies of the same
        // entry; the loop ends at the first call that finds none.
        for (const std::string& k : gone[i])
            for (int n = 0; n < 4 && tree.remove(k, recno); ++n) {
            }
        if (!want[i]) continue;
        // A key held by another record is passed over here, for a Candidate tag as well, where
        // added() and changed() throw.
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
    // The positions in which_ are used until finish(), so the index must not load its tags anew in
    // between. The cached record count serves as an estimate for sizing.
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
        // The headers go in the order of tags_, the same as which_, so headers[j] belongs to the
        // sorter's tag j.
        for (const Tag& t : ix_.tags_) {
            cdx::TagHeader h;
            h.name = t.header.name;
            h.keyExpr = t.header.keyExpr;
            h.forExpr = t.header.forExpr;
            h.descending = t.header.descending;
            h.keyLen = t.header.keyLen;
            // HasFor is left out, and the FOR text goes along in forExpr, as in createTags.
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

// The index gets its final name first, since the new file's name is made from the path it has.
std::unique_ptr<IndexRebuild> CompoundIndex::rebuildBeside() {
    commitFresh();
    return std::make_unique<Builder>(*this);
}

// Opens the file at the same path again, so one put in its place since is picked up. Path and
// modes are read before the old file is closed.
void CompoundIndex::reload() {
    const std::filesystem::path p = file_->path();
    const bool shared = file_->shared(), readOnly = file_->readOnly();
    file_.reset();
    file_ = cdx::File::open(p, shared, readOnly);
    loadTags(!readOnly);
}

// The file is closed even when it cannot get its final name, and the error then goes on to the
// caller. With file_ null, the methods that use it must not be called any more.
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
