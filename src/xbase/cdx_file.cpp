#include "xbase/cdx_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "xbase/value.h"

namespace tb::xbase::cdx {

namespace {

// The file header and each tag header take two pages, so no tree page starts below this offset.
constexpr uint32_t kHeaderSize = 1024;
// Tag names are the directory's keys, padded with blanks to this length.
constexpr int kDirKeyLen = 10;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The page cache's bound: a decoded leaf takes some four times its 512 bytes, an
// interior page a little more than its own; this holds the interior pages of a table of
// a million rows and fourteen tags, and the leaves used last.
std::atomic<size_t> gCacheLimit{size_t(128) << 20};
// Pages kept whatever the bound: the ones a walk holds while it reads the next.
constexpr size_t kKeepPages = 16;
// A page's rounds of the clock before it goes: interior pages, which every walk below
// them passes, stay longer than leaves.
constexpr uint8_t kFree = 0x40, kHeld = 0x80;
// The result is a slot's starting mark. Marks below kFree count the rounds left; kFree marks an
// empty slot and kHeld a pinned page, and the clock passes over both.
uint8_t rounds(const Node& n) { return n.leaf() ? 1 : 3; }

}  // namespace

// Returns the old limit. A File copies the limit when it is made, so only those opened afterwards
// follow the new one.
size_t File::setCacheLimit(size_t bytes) { return gCacheLimit.exchange(bytes); }

File::File() : cacheLimit_(gCacheLimit.load()) {}

File::~File() {
    // A handle destroyed while locked still gives the lock byte back.
    if (lockDepth_ > 0 && shared_ && os_.isOpen()) os_.unlock(kLockOffset, 1);
}

void File::readAt(uint64_t off, uint8_t* buf, size_t len) {
    // A short read throws, so callers can decode the buffer without checking how much of it was
    // filled.
    if (os_.readAt(off, buf, len) != len)
        throw Error(path_.string() + ": index file is shorter than expected (offset " +
                    std::to_string(off) + ")");
}

void File::writeRaw(uint32_t offset, const uint8_t* data, size_t len) {
    requireWritable();
    if (lockDepth_ > 0 && !counted_) countChange();
    os_.writeAt(offset, data, len);
    dirty_ = true;
    if (sizeKnown_) size_ = std::max<uint64_t>(size_, uint64_t(offset) + len);
}

// The change counter moves before the first write under the lock, so a handle that dies
// half way through its change still leaves others a counter that says their cached pages
// may be stale; the lock's end writes the free list's head only if it moved since.
void File::countChange() {
    uint8_t h[8];
    putLe32(h, freeHead_);
    putBe32(h + 4, counter_ + 1);
    os_.writeAt(4, h, sizeof h);
    ++counter_;
    counted_ = true;
    fileHead_ = freeHead_;
    dirty_ = true;
}

// Only this handle changes the file while the change counter stays: the size is asked
// for once, and again after another process wrote.
uint64_t File::fileSize() {
    if (!sizeKnown_) {
        size_ = os_.size();
        sizeKnown_ = true;
    }
    return size_;
}

void File::requireWritable() {
    // Asked before a method changes anything and again in writeRaw(), so a read-only handle fails
    // before the first byte goes out.
    if (readOnly_) throw Error(path_.string() + ": index file is open read-only");
}

std::unique_ptr<File> File::open(const std::filesystem::path& path, bool shared, bool readOnly) {
    std::unique_ptr<File> f(new File());
    f->path_ = path;
    f->shared_ = shared;
    f->readOnly_ = readOnly;
    f->os_ = OsFile::open(path, readOnly ? FileAccess::Read : FileAccess::ReadWrite);
    uint64_t size = f->fileSize();
    // The file must hold at least the header and consist of whole pages: 1536 bytes pass, 1500
    // don't.
    if (size < kHeaderSize || size % kPageSize != 0)
        throw Error(path.string() + ": not a compound index file (bad size)");
    uint8_t h[16];
    f->readAt(0, h, sizeof h);
    // The directory's key length and the three top option bits, which create() sets too, tell an
    // index file from other files of a fitting size.
    if (getLe16(h + 12) != kDirKeyLen || (h[14] & 0xE0) != 0xE0)
        throw Error(path.string() + ": not a compound index file (bad header)");
    FileLock lock(*f);
    f->readHeader();
    return f;
}

// Lays out a file of three pages: the header, whose root pointer says 1024, and the empty
// directory leaf at 1024.
std::unique_ptr<File> File::create(const std::filesystem::path& path, bool shared) {
    std::unique_ptr<File> f(new File());
    f->path_ = path;
    f->os_ = OsFile::create(path);
    f->shared_ = shared;
    // File header (2 pages) and an empty directory leaf.
    std::vector<uint8_t> buf(kHeaderSize + kPageSize, 0);
    putLe32(buf.data(), kHeaderSize);
    putLe16(buf.data() + 12, kDirKeyLen);
    buf[14] = opt::Directory | opt::Compound | opt::Compact;
    buf[15] = 1;
    putLe16(buf.data() + 506, 1);
    putLe16(buf.data() + 510, 1);
    Node dir;
    dir.offset = kHeaderSize;
    dir.attributes = attr::Root | attr::Leaf;
    dir.keyLen = kDirKeyLen;
    (void)encodePage(dir, ' ', buf.data() + kHeaderSize);  // empty: always fits
    // Marks the file dirty before the lock is taken, so the release below writes the header with
    // counter 1.
    f->writeRaw(0, buf.data(), buf.size());
    FileLock lock(*f);
    f->readHeader();
    lock.release();
    return f;
}

void File::readHeader() {
    uint8_t h[12];
    readAt(0, h, sizeof h);
    uint32_t freeHead = getLe32(h + 4);
    if (freeHead == kNone) freeHead = 0;
    uint32_t counter = getBe32(h + 8);
    // Another process changed the file: cached pages and roots may be stale.
    if (freeHead != freeHead_ || counter != counter_) {
        clearCache();
        roots_.clear();
        soundHead_ = 0;
        sizeKnown_ = false;
    }
    freeHead_ = fileHead_ = freeHead;
    counter_ = counter;
}

// Locks nest: only the outermost call takes the lock byte and rereads the header. A handle that
// isn't shared just counts the depth, since it expects no other writer.
void File::lock() {
    if (lockDepth_++ > 0) return;
    if (!shared_) return;
    using namespace std::chrono;
    // A busy lock is tried again every 200 microseconds for about ten seconds before it becomes an
    // Error.
    auto until = steady_clock::now() + seconds(10);
    while (!os_.tryLock(kLockOffset, 1, !readOnly_)) {
        if (steady_clock::now() > until) {
            // The depth is taken back, or the next call would believe the lock was held.
            --lockDepth_;
            throw Error(path_.string() + ": the index is locked by another user");
        }
        std::this_thread::sleep_for(microseconds(200));
    }
    try {
        // Until the header is read under the lock, nothing in the cache may be used: another
        // process may have written since the last release.
        readHeader();
    } catch (...) {
        os_.unlock(kLockOffset, 1);
        --lockDepth_;
        throw;
    }
}

void File::unlock() {
    if (lockDepth_ == 0 || --lockDepth_ > 0) return;
    try {
        if (dirty_ && !counted_) {
            countChange();
        } else if (dirty_ && freeHead_ != fileHead_) {
            uint8_t h[4];
            putLe32(h, freeHead_);
            os_.writeAt(4, h, sizeof h);
            fileHead_ = freeHead_;
        }
        dirty_ = counted_ = false;
    } catch (...) {
        // What this handle holds in memory may no longer be what the file says.
        dirty_ = counted_ = false;
        clearCache();
        roots_.clear();
        sizeKnown_ = false;
        if (shared_) os_.unlock(kLockOffset, 1);
        throw;
    }
    if (shared_) os_.unlock(kLockOffset, 1);
}

uint32_t File::endOfFile() {
    // Rounded up to a whole page: 1500 bytes give 1536. The limit keeps pages clear of the lock
    // byte's offset.
    uint64_t size = (fileSize() + kPageSize - 1) / kPageSize * kPageSize;
    if (size >= kLockOffset - kPageSize) throw Error(path_.string() + ": index file is full");
    return uint32_t(size);
}

// ---- page cache ----------------------------------------------------------------------

void File::measure(Slot& s) {
    const Node& n = s.node;
    // Counts two buckets for each page because the hash table is kept at most half full.
    // Capacities are used rather than sizes, since a reused node keeps its buffers.
    const size_t bytes = sizeof(Slot) + sizeof(Bucket) * 2 + n.keys.capacity() +
                         4 * (n.recnos.capacity() + n.children.capacity());
    // The difference may be negative; unsigned arithmetic wraps, and the sum still comes out
    // right.
    cacheBytes_ += bytes - s.bytes;
    s.bytes = bytes;
}

size_t File::bucketOf(uint32_t offset) const {
    // Multiplies the page number and takes the top bits, which spreads neighbouring pages. The
    // buckets must not be empty: with bucketBits_ at 0 the shift would be by 64, which is
    // undefined, so slotOf() returns early.
    return size_t((uint64_t(offset / kPageSize) * 0x9E3779B97F4A7C15ull) >> (64 - bucketBits_));
}

uint32_t File::slotOf(uint32_t offset) const {
    if (buckets_.empty()) return kNone;
    const size_t mask = buckets_.size() - 1;
    // Linear probing ends at the first empty bucket, and there is one because at most half are
    // used. Offset 0 can mark an empty bucket, as it belongs to the file header and is no tree
    // page.
    for (size_t i = bucketOf(offset);; i = (i + 1) & mask) {
        const Bucket& b = buckets_[i];
        if (b.offset == offset) return b.slot;
        if (b.offset == 0) return kNone;
    }
}

File::Slot* File::find(uint32_t offset) {
    const uint32_t i = slotOf(offset);
    return i == kNone ? nullptr : &slots_[i];
}

void File::index(uint32_t offset, uint32_t slot) {
    // Starts at 64 buckets and doubles when more than half would be used: the 33rd page gives 66 >
    // 64 and makes 128. The entries are placed anew, since their place depends on bucketBits_. The
    // offset must not be indexed already.
    if ((live_ + 1) * 2 > buckets_.size()) {
        std::vector<Bucket> old = std::move(buckets_);
        bucketBits_ = std::max(bucketBits_ + 1, 6);
        buckets_.assign(size_t(1) << bucketBits_, Bucket{});
        const size_t mask = buckets_.size() - 1;
        for (const Bucket& b : old) {
            if (b.offset == 0) continue;
            size_t i = bucketOf(b.offset);
            while (buckets_[i].offset != 0) i = (i + 1) & mask;
            buckets_[i] = b;
        }
    }
    const size_t mask = buckets_.size() - 1;
    size_t i = bucketOf(offset);
    while (buckets_[i].offset != 0) i = (i + 1) & mask;
    buckets_[i] = Bucket{offset, slot};
    ++live_;
}

// Removes offset, moving back the entries after it that would no longer be found.
void File::unindex(uint32_t offset) {
    const size_t mask = buckets_.size() - 1;
    // The offset must be in the table, as this search has no other end.
    size_t i = bucketOf(offset);
    while (buckets_[i].offset != offset) i = (i + 1) & mask;
    for (size_t j = i;;) {
        j = (j + 1) & mask;
        if (buckets_[j].offset == 0) break;
        const size_t home = bucketOf(buckets_[j].offset);
        // An entry may stay if its home lies after the hole and up to where it stands. With the
        // hole at 5 and the entry at 7, home 6 stays, while home 4 has to move to 5, or a search
        // from 4 would stop at the hole. The second form is the same test when the stretch wraps
        // past the end of the table.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        buckets_[i] = buckets_[j];
        i = j;
    }
    buckets_[i] = Bucket{};
    --live_;
}

uint32_t File::freeSlot() {
    if (!freeSlots_.empty()) {
        uint32_t i = freeSlots_.back();
        freeSlots_.pop_back();
        return i;
    }
    // Slots and marks grow together, so one index serves both. The new mark is kFree, and the
    // clock leaves the slot alone until a page is in it.
    slots_.emplace_back();
    marks_.push_back(kFree);
    return uint32_t(slots_.size() - 1);
}

// The slot's node keeps its buffers for the next page read into it.
void File::release(uint32_t slot) {
    Slot& s = slots_[slot];
    // Comes first, while the node still holds the offset it is indexed by.
    unindex(s.node.offset);
    cacheBytes_ -= s.bytes;
    s.bytes = 0;
    s.live = s.pinned = false;
    marks_[slot] = kFree;
    // Only about kKeepPages free slots keep their buffers; further ones are emptied, or memory no
    // longer counted in cacheBytes_ would pile up.
    if (freeSlots_.size() >= kKeepPages) s.node = Node();
    freeSlots_.push_back(slot);
    if (last_ == slot) last_ = kNone;
}

// Puts a node in the cache under this offset, in place of the one already there if any. A pinned
// page keeps its mark and so stays held.
File::Slot& File::store(uint32_t offset, Node&& n) {
    uint32_t i = slotOf(offset);
    if (i == kNone) {
        i = freeSlot();
        slots_[i].live = true;
        index(offset, i);
    }
    Slot& s = slots_[i];
    s.node = std::move(n);
    s.node.offset = offset;
    if (!s.pinned) marks_[i] = rounds(s.node);
    measure(s);
    return s;
}

// A pinned page can't be evicted until its change ends. pinned_ lists each such offset once, so
// that commit and abandon can find them.
void File::pin(Slot& s) {
    if (s.pinned) return;
    s.pinned = true;
    marks_[slotOf(s.node.offset)] = kHeld;
    pinned_.push_back(s.node.offset);
}

void File::drop(uint32_t offset) {
    const uint32_t i = slotOf(offset);
    if (i == kNone) return;
    // Taken off the list as well, so that pinned_ names only pages that are in the cache.
    if (slots_[i].pinned) pinned_.erase(std::find(pinned_.begin(), pinned_.end(), offset));
    release(i);
}

// Ends every Node reference handed out before, so callers must fetch their pages again after it.
void File::clearCache() {
    slots_.clear();
    marks_.clear();
    freeSlots_.clear();
    buckets_.clear();
    bucketBits_ = 0;
    live_ = 0;
    hand_ = 0;
    last_ = kNone;
    pinned_.clear();
    cacheBytes_ = 0;
}

// A clock over the slots: a page used since the hand last passed gets its rounds
// again; pages being changed and the one read last stay.
void File::evict() {
    // Four passes are enough for an interior page: three count its mark of 3 down to 0 and the
    // fourth releases it. The bound also ends the loop when all that is left is pinned and the
    // cache stays over its limit.
    for (size_t steps = 4 * marks_.size();
         cacheBytes_ > cacheLimit_ && live_ > kKeepPages && steps > 0; --steps) {
        // The hand keeps its place between calls, so each eviction goes on where the last one
        // stopped.
        if (hand_ >= marks_.size()) hand_ = 0;
        const uint32_t i = uint32_t(hand_++);
        uint8_t& m = marks_[i];
        if (m >= kFree || i == last_) continue;
        if (m > 0) {
            --m;
            continue;
        }
        release(i);
    }
}

File::Slot& File::cache(uint32_t offset) {
    Slot* s = find(offset);
    // Pinning works on a decoded page, so asking for one that isn't cached is an error rather than
    // a read.
    if (!s)
        throw Error(path_.string() + ": index page " + std::to_string(offset) + " is not read");
    return *s;
}

// Returns the cached page or reads and decodes it. The page returned last is spared by evict(); a
// caller that holds an earlier one across further reads relies on the clock and on kKeepPages, or
// pins it with editing().
Node& File::node(uint32_t offset, int keyLen, char fill, const std::string& what) {
    const uint32_t at = slotOf(offset);
    Slot* s = at == kNone ? nullptr : &slots_[at];
    // A page decoded with another key length doesn't count as a hit, because its keys would be cut
    // at the wrong places.
    if (s && s->node.keyLen == keyLen) {
        if (marks_[at] < kFree) marks_[at] = rounds(s->node);
        last_ = at;
        return s->node;
    }
    // Catches a broken pointer before the read. Inside a change endOfFile() counts pages that are
    // allocated but not yet written, so their offsets pass.
    if (offset % kPageSize != 0 || offset < kHeaderSize || offset >= endOfFile())
        throw Error(what + ": broken index page pointer " + std::to_string(offset));
    uint8_t page[kPageSize];
    readAt(offset, page, kPageSize);
    ++pageReads_;
    if (s) {
        // Asked for with another key length (a probe): read again in its place, or aside
        // when the page is being changed.
        Node& into = s->pinned ? probe_ : s->node;
        into = decodePage(page, offset, keyLen, fill, what);
        measure(*s);
        return into;
    }
    // Makes room before the slot is taken: the new page can't be the victim, and a slot just
    // released can be used at once.
    evict();
    const uint32_t i = freeSlot();
    Slot& fresh = slots_[i];
    try {
        decodePage(page, offset, keyLen, fill, what, fresh.node);
    } catch (...) {
        // The slot isn't indexed yet, so release() could not find it; it goes straight back to the
        // free ones.
        freeSlots_.push_back(i);
        throw;
    }
    fresh.live = true;
    marks_[i] = rounds(fresh.node);
    index(offset, i);
    measure(fresh);
    last_ = i;
    return fresh.node;
}

// To be called before a cached node is changed in place inside a change. The pin keeps the altered
// node from being evicted and read back in its old form.
void File::editing(uint32_t offset) {
    if (changing_) pin(cache(offset));
}

void File::writeNode(Node& n, char fill) {
    if (!tryWriteNode(n, fill))
        throw Error(path_.string() + ": index page at offset " + std::to_string(n.offset) +
                    " would overflow");
}

bool File::tryWriteNode(Node& n, char fill) {
    uint8_t page[kPageSize];
    // When the node doesn't fit in a page nothing is written, queued or cached, and the caller
    // decides what to do.
    if (!encodePage(n, fill, page)) return false;
    if (changing_)
        queue(n.offset, page, kPageSize);
    else
        writeRaw(n.offset, page, kPageSize);
    // The cached node itself was changed in place: nothing to copy.
    Slot* cached = find(n.offset);
    // The caller may pass the cached node itself or a node of its own; only the latter is copied
    // into the cache.
    Slot& s = cached && &cached->node == &n ? *cached : store(n.offset, Node(n));
    measure(s);
    if (changing_) pin(s);
    return true;
}

void File::writeNode(Node&& n, char fill) {
    uint8_t page[kPageSize];
    if (!encodePage(n, fill, page))
        throw Error(path_.string() + ": index page at offset " + std::to_string(n.offset) +
                    " would overflow");
    // Read before n is moved from below.
    const uint32_t offset = n.offset;
    if (changing_)
        queue(offset, page, kPageSize);
    else
        writeRaw(offset, page, kPageSize);
    Slot* cached = find(offset);
    Slot& s = cached && &cached->node == &n ? *cached : store(offset, std::move(n));
    if (changing_) pin(s);
}

// Changes one sibling link, 4 bytes at offset 4 for left or 8 for right, without encoding the page
// again.
void File::patchLink(uint32_t offset, bool right, uint32_t to) {
    uint8_t b[4];
    putLe32(b, to);
    const uint32_t at = offset + (right ? 8 : 4);
    if (changing_) {
        // Into the page's own write when the change writes it anyway.
        auto p = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& w) {
            return w.offset == offset && w.len == kPageSize;
        });
        // Patching the queued page matters for the order too. Pages that aren't fresh go out last
        // made first, so a separate patch would be written before the older whole page, which
        // would then bring the old link back.
        if (p != pending_.end())
            std::memcpy(p->bytes + (at - offset), b, 4);
        else
            queue(at, b, 4);
    } else {
        writeRaw(at, b, 4);
    }
    // The cached copy follows, or a walk along the leaves would still take the old link.
    if (Slot* s = find(offset)) (right ? s->node.right : s->node.left) = to;
}

// ---- changes ---------------------------------------------------------------------------

File::Change::Change(File& f) : f_(f), outer_(!f.changing_) {
    // A Change made while another is open joins it: outer_ is false, and its commit and its end do
    // nothing. The outermost one alone decides over all the writes.
    if (outer_) f_.changing_ = true;
}

File::Change::~Change() {
    // After a commit changing_ is already false. It is still true when an exception or an early
    // return skipped the commit, and then the change is undone in memory.
    if (outer_ && f_.changing_) f_.abandonChange();
}

void File::Change::commit() {
    if (outer_) f_.commitChange();
}

void File::queue(uint32_t offset, const uint8_t* data, uint32_t len) {
    // A second write of the same place replaces the queued bytes but keeps the first one's
    // position in the queue, so a page changed ten times is written once.
    for (Pending& p : pending_)
        if (p.offset == offset && p.len == len) {
            std::memcpy(p.bytes, data, len);
            return;
        }
    Pending& p = pending_.emplace_back();
    p.offset = offset;
    p.len = len;
    // Remembers whether the page was allocated in this change; flushPending() sends such pages
    // first.
    p.fresh = len == kPageSize && std::find(fresh_.begin(), fresh_.end(), offset) != fresh_.end();
    std::memcpy(p.bytes, data, len);
}

// The held writes go out; the change stays open.
void File::flushPending() {
    if (pending_.empty()) return;
    std::vector<const Pending*> order;
    order.reserve(pending_.size());
    for (const Pending& p : pending_)
        if (p.fresh) order.push_back(&p);
    // New pages go out before the rest, since the pages that will point to them are still queued.
    // Sorting them by offset lets neighbours share a write.
    std::sort(order.begin(), order.end(),
              [](const Pending* a, const Pending* b) { return a->offset < b->offset; });
    // The others from the last made to the first: a change is made from the leaf up, so
    // a page's parent goes out before the page. Until a page is written, what the page
    // above gives it is part of what it holds: every entry stays reachable by descent.
    for (size_t i = pending_.size(); i-- > 0;)
        if (!pending_[i].fresh) order.push_back(&pending_[i]);
    for (size_t i = 0; i < order.size();) {
        const Pending& first = *order[i];
        size_t j = i + 1;
        // Whole pages that lie one after another are joined: offsets 2048, 2560 and 3072 become
        // one write of 1536 bytes. Patches of 4 bytes go out singly.
        if (first.len == kPageSize)
            while (j < order.size() && order[j]->len == kPageSize &&
                   order[j]->offset == order[j - 1]->offset + kPageSize)
                ++j;
        if (j == i + 1) {
            writeRaw(first.offset, first.bytes, first.len);
        } else {
            run_.resize(size_t(j - i) * kPageSize);
            for (size_t k = i; k < j; ++k)
                std::memcpy(run_.data() + (k - i) * kPageSize, order[k]->bytes, kPageSize);
            writeRaw(first.offset, run_.data(), run_.size());
        }
        i = j;
    }
    // Reached only when every write succeeded; on an exception commitChange() abandons what is
    // left.
    pending_.clear();
    fresh_.clear();
    // Pages that left the tree go to the free list once nothing points at them.
    std::vector<uint32_t> freed;
    // The list is emptied before the loop, and freeNow() writes directly although the change is
    // still open.
    freed.swap(freed_);
    for (uint32_t off : freed) freeNow(off);
}

void File::commitChange() {
    try {
        // changing_ stays true during the flush, so a failure can still be handled as an abandoned
        // change.
        flushPending();
    } catch (...) {
        abandonChange();
        throw;
    }
    changing_ = false;
    for (uint32_t off : pinned_) {
        const uint32_t i = slotOf(off);
        if (i == kNone) continue;
        Slot& s = slots_[i];
        s.pinned = false;
        marks_[i] = rounds(s.node);
        // The node may have grown while it was edited in place, so its size is taken again before
        // evict() compares the total with the limit.
        measure(s);
    }
    pinned_.clear();
    // Pinned pages may have pushed the cache over its limit; now they can go.
    evict();
}

// The pages the change touched may not be what the file holds: they are read again.
void File::abandonChange() {
    changing_ = false;
    if (pending_.empty() && pinned_.empty() && fresh_.empty() && freed_.empty())
        return;  // nothing touched
    pending_.clear();
    fresh_.clear();
    freed_.clear();
    // Works on a copy, because drop() erases from pinned_ itself.
    for (uint32_t off : std::vector<uint32_t>(pinned_)) drop(off);
    pinned_.clear();
    // Roots set by the change were perhaps never written, and size_ may count pages that don't
    // exist in the file; both are asked for again.
    roots_.clear();
    sizeKnown_ = false;
}

uint32_t File::pageLimit() { return uint32_t(fileSize() / kPageSize); }

bool File::validPage(uint32_t offset) {
    return offset % kPageSize == 0 && offset >= kHeaderSize && offset < endOfFile();
}

// Tells whether a page belongs to a header or a tree, for checking the free list. The page is
// decoded as if it belonged to each tree in turn, and its last entry is looked up from that tree's
// root; arriving at the page means it is in use. When the directory can't be read the answer is
// true, so a doubtful page isn't handed out.
bool File::pageInUse(uint32_t offset) {
    if (offset < kHeaderSize) return true;
    uint8_t raw[kPageSize];
    readAt(offset, raw, kPageSize);
    const std::string what = path_.filename().string();
    // Descends the tree to the page's last entry; the fill of a tag's keys is not known
    // here, so both are tried.
    auto reaches = [&](uint32_t header, int keyLen) {
        uint32_t root = readRoot(header);
        if (root == offset) return true;
        for (char fill : {' ', '\0'}) {
            Node probe;
            try {
                probe = decodePage(raw, offset, keyLen, fill, what);
            } catch (const Error&) {
                continue;
            }
            // An empty page has no entry to look up, so apart from the root test it counts as not
            // reached.
            if (probe.size() == 0) continue;
            std::string key(probe.key(probe.size() - 1));
            uint32_t recno = probe.recnos.back();
            uint32_t page = root;
            // The bound ends the descent if broken pointers lead in a circle.
            for (int depth = 0; depth < 32 && page != offset; ++depth) {
                try {
                    const Node& n = node(page, keyLen, fill, what);
                    if (n.leaf() || n.size() == 0) break;
                    // An entry beyond the last key goes to the last child.
                    page = n.children[std::min(lowerIndex(n, key, recno), n.size() - 1)];
                } catch (const Error&) {
                    break;
                }
            }
            if (page == offset) return true;
        }
        return false;
    };
    if (reaches(0, kDirKeyLen)) return true;
    std::vector<Entry> dir;
    try {
        dir = directory().entries();
    } catch (const Error&) {
        return true;  // nothing can be said: keep the page
    }
    for (const Entry& e : dir) {
        // A tag header covers two pages, and either of them counts.
        if (offset == e.recno || offset == e.recno + kPageSize) return true;
        try {
            TagHeader t = readTagHeader(e.recno, trimRight(e.key));
            if (reaches(t.offset, t.keyLen)) return true;
        } catch (const Error&) {
        }
    }
    return false;
}

// Checks the first n pages of the free list and throws at the first problem. soundHead_ remembers
// the head that passed, so repeated calls with n of 1 don't search all the trees again.
void File::checkFreeList(size_t n) {
    if (freeHead_ == 0 || (n == 1 && freeHead_ == soundHead_)) return;
    std::unordered_set<uint32_t> seen;
    uint32_t off = freeHead_;
    for (size_t i = 0; i < n && off != 0 && off != kNone; ++i) {
        auto broken = [&](const std::string& why) {
            return Error(path_.string() + ": broken free page list (page " + std::to_string(off) +
                         " " + why + ")");
        };
        if (!validPage(off)) throw broken("is outside the file");
        if (!seen.insert(off).second) throw broken("comes twice");
        if (pageInUse(off)) throw broken("is in use");
        uint8_t next[4];
        readAt(off, next, 4);
        off = getLe32(next);
    }
    // The page after the checked ones must be valid too, since allocPage() makes it the new head.
    if (off != 0 && off != kNone && !validPage(off))
        throw Error(path_.string() + ": broken free page list (next page " + std::to_string(off) +
                    " is outside the file)");
    soundHead_ = freeHead_;
}

// Returns the list as far as it can be followed and puts the reason for an early end into problem,
// where checkFreeList() would throw. The set of pages seen keeps a loop from running on. Whether a
// page is in use isn't asked here.
std::vector<uint32_t> File::freeList(std::string& problem) {
    std::vector<uint32_t> out;
    std::unordered_set<uint32_t> seen;
    for (uint32_t off = freeHead_; off != 0 && off != kNone;) {
        if (!validPage(off)) {
            problem = "free page pointer " + std::to_string(off) + " is outside the file";
            break;
        }
        if (!seen.insert(off).second) {
            problem = "the free page list loops at page " + std::to_string(off);
            break;
        }
        out.push_back(off);
        uint8_t next[4];
        readAt(off, next, 4);
        off = getLe32(next);
    }
    return out;
}

uint32_t File::allocPage() {
    requireWritable();
    if (freeHead_ != 0) {
        checkFreeList(1);
        uint32_t off = freeHead_;
        uint8_t next[4];
        readAt(off, next, 4);
        uint32_t n = getLe32(next);
        freeHead_ = n == kNone ? 0 : n;
        drop(off);
        dirty_ = true;
        // The list in the file loses the page before the page is used: a kill in between
        // leaks it rather than leaving a live page on the list. The first write under the
        // lock moves the counter with the head in one.
        if (lockDepth_ > 0 && !counted_) {
            countChange();
        } else {
            uint8_t h[4];
            putLe32(h, freeHead_);
            writeRaw(4, h, sizeof h);
            fileHead_ = freeHead_;
        }
        if (changing_) fresh_.push_back(off);
        return off;
    }
    uint32_t off = endOfFile();
    if (changing_) {
        // The change writes the page; until then the file is this long for this handle.
        size_ = uint64_t(off) + kPageSize;
        fresh_.push_back(off);
        return off;
    }
    uint8_t zero[kPageSize] = {};
    writeRaw(off, zero, kPageSize);
    return off;
}

void File::freePage(uint32_t offset) {
    // Inside a change the page is freed after the change's writes, which take every
    // pointer to it away.
    if (changing_) {
        drop(offset);
        // A page may be listed only once: freed twice, it would become its own successor and the
        // free list would loop.
        if (std::find(freed_.begin(), freed_.end(), offset) == freed_.end())
            freed_.push_back(offset);
        return;
    }
    freeNow(offset);
}

void File::freeNow(uint32_t offset) {
    uint8_t page[kPageSize] = {};
    // The first 4 bytes link to the old head, and the head moves only after this write. The header
    // in the file follows when unlock() writes it.
    putLe32(page, freeHead_);
    writeRaw(offset, page, kPageSize);
    drop(offset);
    // The page has just been freed, so the new head counts as checked and the next allocPage() can
    // skip the search.
    freeHead_ = soundHead_ = offset;
}

uint32_t File::readRoot(uint32_t header) {
    // Roots are kept by the offset of their header until readHeader() sees a foreign change or a
    // change is abandoned.
    auto it = roots_.find(header);
    if (it != roots_.end()) return it->second;
    uint8_t b[4];
    readAt(header, b, 4);
    return roots_[header] = getLe32(b);
}

void File::writeRoot(uint32_t header, uint32_t root) {
    uint8_t b[4];
    putLe32(b, root);
    if (changing_)
        queue(header, b, 4);
    else
        writeRaw(header, b, 4);
    // Set even while the write is only queued, so later descents in the same change start at the
    // new root.
    roots_[header] = root;
}

TagHeader File::readTagHeader(uint32_t offset, const std::string& name) {
    const std::string what = path_.filename().string() + ", tag " + name;
    // Both header pages must lie inside the file, not just the first.
    if (offset % kPageSize != 0 || offset < kHeaderSize || offset + kHeaderSize > endOfFile())
        throw Error(what + ": broken tag header pointer");
    uint8_t h[kHeaderSize];
    readAt(offset, h, kHeaderSize);
    TagHeader t;
    t.name = name;
    t.offset = offset;
    t.root = getLe32(h);
    roots_[offset] = t.root;
    t.keyLen = getLe16(h + 12);
    t.options = h[14];
    // The length decides how pages are decoded, so one out of range is refused here.
    if (t.keyLen < 1 || t.keyLen > kMaxKeyLength) throw Error(what + ": bad key length");
    const char* coll = reinterpret_cast<const char*>(h + 494);
    // strnlen stops after 8 bytes, since a full name has no terminating zero.
    t.collation = std::string(coll, strnlen(coll, 8));
    t.descending = getLe16(h + 502) != 0;
    uint16_t forPos = getLe16(h + 504), forLen = getLe16(h + 506);
    uint16_t keyPos = getLe16(h + 508), keyLen = getLe16(h + 510);
    auto text = [&](uint16_t pos, uint16_t len) {
        // The expressions share the 512 bytes of the second page; a position of 500 with a length
        // of 20 would run past them.
        if (size_t(pos) + len > 512) throw Error(what + ": bad expression pool");
        const char* p = reinterpret_cast<const char*>(h + 512 + pos);
        return std::string(p, strnlen(p, len));
    };
    t.keyExpr = text(keyPos, keyLen);
    // The length alone doesn't tell, because addTag() stores 1 for an empty filter; the option bit
    // decides.
    t.forExpr = (t.options & opt::HasFor) ? text(forPos, forLen) : std::string();
    return t;
}

// The directory is a tree like the tags', with its root pointer at offset 0. Its keys are tag
// names, and each entry's record number is the offset of that tag's header.
Tree File::directory() { return Tree(*this, 0, kDirKeyLen, ' ', path_.filename().string()); }

std::vector<TagHeader> File::tags() {
    FileLock lock(*this);
    std::vector<TagHeader> out;
    for (const Entry& e : directory().entries())
        out.push_back(readTagHeader(e.recno, trimRight(e.key)));
    return out;
}

// Reads all the tag headers on each call, so a broken header of one tag also stops the look-up of
// another.
std::optional<TagHeader> File::tag(const std::string& name) {
    std::string want = upper(name);
    for (TagHeader& t : tags())
        if (t.name == want) return t;
    return std::nullopt;
}

// Adds an empty tag and returns it with its offset and root filled in; the keys are the caller's
// to insert.
TagHeader File::addTag(TagHeader t) {
    FileLock lock(*this);
    requireWritable();
    t.name = upper(t.name);
    if (t.name.empty() || t.name.size() > 10)
        throw Error(path_.string() + ": bad tag name \"" + t.name + "\"");
    if (tag(t.name)) throw Error(path_.string() + ": tag " + t.name + " exists already");
    // The 2 are the terminating zeros of both expressions, which share one page.
    if (t.keyExpr.size() + t.forExpr.size() + 2 > 512)
        throw Error(path_.string() + ", tag " + t.name + ": expressions too long");
    checkFreeList(1);  // a free list that can not be used stops here, before any write
    // The header needs two pages in a row, which the free list can't promise, so it goes to the
    // end of the file.
    t.offset = endOfFile();
    std::vector<uint8_t> buf(kHeaderSize, 0);
    uint8_t* h = buf.data();
    putLe16(h + 12, uint16_t(t.keyLen));
    if (!t.forExpr.empty()) t.options |= opt::HasFor;
    t.options |= opt::Compound | opt::Compact;
    h[14] = t.options;
    h[15] = 1;
    putLe16(h + 502, t.descending ? 1 : 0);
    uint16_t keyLen = uint16_t(t.keyExpr.size() + 1);
    // The filter follows the key expression and its zero: with "ROADNAME", 8 characters, keyLen is
    // 9 and the filter starts at 512 + 9. The zeroed buffer supplies the terminators.
    putLe16(h + 504, keyLen);
    putLe16(h + 506, uint16_t(t.forExpr.empty() ? 1 : t.forExpr.size() + 1));
    putLe16(h + 508, 0);
    putLe16(h + 510, keyLen);
    std::memcpy(h + 512, t.keyExpr.data(), t.keyExpr.size());
    std::memcpy(h + 512 + keyLen, t.forExpr.data(), t.forExpr.size());
    // Must be written before allocPage(), which would otherwise see the same end of file and
    // return the header's own offset.
    writeRaw(t.offset, buf.data(), buf.size());
    Node root;
    root.offset = t.root = allocPage();
    root.attributes = attr::Root | attr::Leaf;
    root.keyLen = t.keyLen;
    writeNode(root, ' ');
    writeRoot(t.offset, t.root);
    std::string key = t.name;
    key.resize(kDirKeyLen, ' ');
    // The directory entry comes last: until it exists nothing leads to the new header, so a
    // failure before it leaves unused pages but no half-made tag.
    directory().insert(key, t.offset);
    lock.release();
    return t;
}

// An unknown name is no error; nothing is written then.
void File::dropTag(const std::string& name) {
    FileLock lock(*this);
    requireWritable();
    std::optional<TagHeader> t = tag(name);
    if (!t) return;
    Tree(*this, t->offset, t->keyLen, '\0', path_.filename().string() + ", tag " + t->name)
        .freePages();
    std::string key = t->name;
    key.resize(kDirKeyLen, ' ');
    directory().remove(key, t->offset);
    // The two header pages go back one by one, the second first, so the lower one ends up at the
    // head of the list.
    freePage(t->offset + kPageSize);
    freePage(t->offset);
    // The offset can be handed out again as an ordinary page, so its remembered root has to go.
    roots_.erase(t->offset);
    lock.release();
}

}  // namespace tb::xbase::cdx
