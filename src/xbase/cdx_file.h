// A compound index file at the page level: file header, tag directory, tag headers,
// page cache, free list, change counter and the index lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "xbase/cdx_page.h"
#include "xbase/oslock.h"

namespace tb::xbase::cdx {

namespace opt {
constexpr uint8_t Unique = 0x01;
constexpr uint8_t Nullable = 0x02;
constexpr uint8_t Candidate = 0x04;
constexpr uint8_t HasFor = 0x08;
constexpr uint8_t Compact = 0x20;
constexpr uint8_t Compound = 0x40;
constexpr uint8_t Directory = 0x80;
}  // namespace opt

constexpr uint64_t kLockOffset = 0x7FFFFFFE;

struct TagHeader {
    std::string name;     // upper case, at most 10 characters
    uint32_t offset = 0;  // of the 1024-byte header
    uint32_t root = 0;
    int keyLen = 0;
    uint8_t options = 0;
    bool descending = false;
    std::string keyExpr;
    std::string forExpr;
    std::string collation;  // empty for machine order
};

struct Entry {
    std::string key;
    uint32_t recno = 0;
};

class File;

// One B-tree of a file (a tag's, or the tag directory). The caller holds the file lock.
class Tree {
  public:
    Tree(File& file, uint32_t header, int keyLen, char fill, std::string what);

    uint32_t header() const { return header_; }
    int keyLen() const { return keyLen_; }
    char fill() const { return fill_; }

    std::optional<Entry> first();
    std::optional<Entry> last();
    // First entry >= (key, recno) and last entry < (key, recno); key is full length.
    std::optional<Entry> lowerBound(const std::string& key, uint32_t recno);
    std::optional<Entry> lastBelow(const std::string& key, uint32_t recno);
    bool contains(const std::string& key, uint32_t recno);

    // Nothing changes when the tree holds the entry already.
    void insert(const std::string& key, uint32_t recno);
    bool remove(const std::string& key, uint32_t recno);
    // Replaces the whole tree by these entries, sorted by key then recno.
    void build(const std::string& keys, const std::vector<uint32_t>& recnos);
    // The same in two steps: pages made anywhere (no file access), then written.
    struct Prepared {
        std::vector<uint8_t> pages;  // page offsets relative to the first page
        uint32_t root = 0;
    };
    static Prepared prepare(const std::string& keys, const std::vector<uint32_t>& recnos,
                            int keyLen, char fill);
    void write(Prepared& p);
    // Pages made elsewhere written in pieces: beginWrite frees the old tree and gives the
    // base the pages go to; each piece (pages from offset at) is relocated and written;
    // endWrite sets the root (relative to the first page).
    uint32_t beginWrite();
    void writePieces(uint32_t base, uint32_t at, uint8_t* pages, size_t bytes);
    void endWrite(uint32_t base, uint32_t root);
    // Puts every page of the tree on the free list.
    void freePages();
    // Every entry in physical order.
    std::vector<Entry> entries();
    // Checks the shape of the tree: every page reached once, each interior entry holding
    // the last entry of its child, entries in order, each level's sibling chain in tree
    // order. Findings go to problems; the pages reached are added to pages.
    void verify(std::vector<std::string>& problems, std::unordered_set<uint32_t>& pages);

  private:
    struct Step {
        uint32_t page;
        size_t index;
    };
    uint32_t root();
    void setRoot(uint32_t page);
    std::vector<Step> descend(const std::string& key, uint32_t recno, Node*& leaf, size_t& pos);
    std::optional<Entry> firstOf(uint32_t page, bool wantLast);
    // cur is the cached node, changed in place (or a node of its own, not yet cached).
    void propagate(std::vector<Step>& path, Node& cur);
    std::vector<Node> split(const Node& cur);
    bool collectPages(std::vector<uint32_t>& out);
    bool tooFar(uint32_t steps);
    [[noreturn]] void loop(const char* where);

    File& file_;
    uint32_t header_;
    int keyLen_;
    char fill_;
    std::string what_;
};

class File {
  public:
    // Throws Error naming the file when it is not a compound index.
    static std::unique_ptr<File> open(const std::filesystem::path& path, bool shared,
                                      bool readOnly);
    // A new empty file (header and an empty directory); replaces an existing one.
    static std::unique_ptr<File> create(const std::filesystem::path& path, bool shared);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool shared() const { return shared_; }
    bool readOnly() const { return readOnly_; }

    // The index lock; nests. Shared files take the OS lock and drop cached pages when
    // another process changed the file (its change counter moved); the outermost unlock
    // after a write bumps the change counter.
    void lock();
    void unlock();
    uint32_t changeCounter() const { return counter_; }

    std::vector<TagHeader> tags();  // in directory (name) order
    std::optional<TagHeader> tag(const std::string& name);
    // Writes a new tag header and an empty tree; returns the header offset.
    TagHeader addTag(TagHeader h);
    void dropTag(const std::string& name);

    Tree directory();

    // Page access for trees. The cache keeps the pages used last within its memory bound;
    // a node's reference holds until the next page is read, unless the node is being
    // changed (see editing).
    Node& node(uint32_t offset, int keyLen, char fill, const std::string& what);
    // The cached node at offset is changed in place: it stays cached until written.
    void editing(uint32_t offset);
    // A node is written only when it fits its page; it becomes the cached one.
    void writeNode(Node& n, char fill);
    void writeNode(Node&& n, char fill);
    // As writeNode, false (nothing written) when the node does not fit.
    bool tryWriteNode(Node& n, char fill);
    // Changes a node's left or right sibling pointer in place; the rest of the page, as
    // whichever engine wrote it, stays as it is.
    void patchLink(uint32_t offset, bool right, uint32_t to);

    // One change to a tree. While it is open, pages, links and roots are written at its
    // end, each page once: first the pages new to the tree (nothing points at them yet) in
    // file order, then the others from the last made to the first (a change is made from
    // the leaf up, so parents and the root before the pages below them), then the pages
    // that left the tree go to the free list; pages next to each other in one write. Cut
    // short between two writes, the tree still leads every entry it held to a page that
    // holds it, and a walk along a level meets each entry once; its shape may be what
    // the check reports, which a rebuild of the tag mends. A change that does not commit
    // leaves the cache without the pages it touched. Changes do not nest: an inner one
    // joins the outer.
    class Change {
      public:
        explicit Change(File& f);
        ~Change();
        void commit();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

      private:
        File& f_;
        bool outer_;
    };

    // The page cache's memory bound for every file opened after; returns the one before.
    static size_t setCacheLimit(size_t bytes);
    size_t cachedPages() const { return live_; }
    size_t cachedBytes() const { return cacheBytes_; }
    // Pages read from the file since it was opened.
    uint64_t pageReads() const { return pageReads_; }
    // Takes a page from the free list (refusing a list the check would report) or the end.
    uint32_t allocPage();
    void freePage(uint32_t offset);
    // Throws Error naming the file unless the next n pages of the free list are sound:
    // inside the file, not in use, no loop. Nothing is written.
    void checkFreeList(size_t n);
    // The free list's head as last read is empty or was checked: checkFreeList(1) would
    // read nothing.
    bool freeListSound() const { return freeHead_ == 0 || freeHead_ == soundHead_; }
    uint32_t freeHead() const { return freeHead_; }
    // An empty free list in place of a damaged one: its pages are lost to the file.
    void forgetFreeList() {
        freeHead_ = soundHead_ = 0;
        dirty_ = true;
    }
    // The pages of the free list in order; a pointer out of the file or a loop ends the
    // walk and is described in problem.
    std::vector<uint32_t> freeList(std::string& problem);
    // True when the page is a header page, a tag header or a page of some tag's tree
    // (found by descending each tree to the page's last entry).
    bool pageInUse(uint32_t offset);
    // The number of pages the file holds: no walk visits more.
    uint32_t pageLimit();
    bool validPage(uint32_t offset);
    uint32_t readRoot(uint32_t header);
    void writeRoot(uint32_t header, uint32_t root);
    TagHeader readTagHeader(uint32_t offset, const std::string& name);

    // Sequential writing for bulk builds: pages appended at the end of the file.
    uint32_t endOfFile();
    void writeRaw(uint32_t offset, const uint8_t* data, size_t len);
    void dirty() { dirty_ = true; }

  private:
    struct Slot {
        Node node;
        size_t bytes = 0;
        bool live = false;
        bool pinned = false;  // changed in the open change: not evicted until written
    };
    // The cache's index: open addressing over page offsets (0, never a page, is empty).
    struct Bucket {
        uint32_t offset = 0;
        uint32_t slot = 0;
    };
    // A write held by the open change.
    struct Pending {
        uint32_t offset = 0;
        uint32_t len = 0;  // kPageSize, or 4 for a sibling pointer or a root
        bool fresh = false;
        uint8_t bytes[kPageSize];
    };

    File();
    void readHeader();
    void countChange();
    void readAt(uint64_t off, uint8_t* buf, size_t len);
    void requireWritable();
    uint64_t fileSize();
    uint32_t slotOf(uint32_t offset) const;  // kNone when not cached
    Slot* find(uint32_t offset);
    size_t bucketOf(uint32_t offset) const;
    void index(uint32_t offset, uint32_t slot);
    void unindex(uint32_t offset);
    uint32_t freeSlot();
    void release(uint32_t slot);
    Slot& cache(uint32_t offset);
    Slot& store(uint32_t offset, Node&& n);
    void pin(Slot& s);
    void measure(Slot& s);
    void drop(uint32_t offset);
    void clearCache();
    void evict();
    void queue(uint32_t offset, const uint8_t* data, uint32_t len);
    void flushPending();
    void freeNow(uint32_t offset);
    void commitChange();
    void abandonChange();

    std::filesystem::path path_;
    OsFile os_;
    bool shared_ = false;
    bool readOnly_ = false;
    int lockDepth_ = 0;
    bool dirty_ = false;
    uint32_t dirRoot_ = 0;
    uint32_t freeHead_ = 0;
    uint32_t soundHead_ = 0;  // a free-list head known to be sound
    uint32_t counter_ = 0;
    bool counted_ = false;   // the counter was moved under the lock held now
    uint32_t fileHead_ = 0;  // the free list's head as the file has it
    uint64_t size_ = 0;  // the file's size, while sizeKnown_
    bool sizeKnown_ = false;
    std::deque<Slot> slots_;  // stable: a node's reference outlives later misses
    std::vector<uint8_t> marks_;  // each slot's rounds left on the clock, or free, or held
    std::vector<uint32_t> freeSlots_;
    std::vector<Bucket> buckets_;
    int bucketBits_ = 0;
    size_t live_ = 0;
    size_t hand_ = 0;           // the clock's
    uint32_t last_ = kNone;     // the slot read last, kept while the next is read
    size_t cacheBytes_ = 0;
    size_t cacheLimit_;
    uint64_t pageReads_ = 0;
    std::unordered_map<uint32_t, uint32_t> roots_;
    bool changing_ = false;
    std::vector<Pending> pending_;
    std::vector<uint32_t> pinned_, fresh_, freed_;  // of the open change
    std::vector<uint8_t> run_;                      // pages written in one go
    Node probe_;  // a changing page read with another key length
};

// A bulk build's pages from entries given in tree order: the leaves left to right, then
// each interior level, each page handed to the sink in file order, offsets counted from
// the first page. Memory holds one leaf and the level above the leaves.
class TreeBuilder {
  public:
    using Sink = std::function<void(const uint8_t* pages, size_t bytes)>;
    TreeBuilder(int keyLen, char fill, Sink sink);
    void add(const char* key, uint32_t recno);  // keyLen bytes
    uint32_t finish();                          // the root's offset

  private:
    void closeLeaf();
    void putPage(const Node& n);

    size_t len_;
    char fill_;
    Sink sink_;
    Node leaf_, pending_, up_;
    // Shared and trailing fill counts of the entries of leaf_ and pending_.
    std::vector<uint8_t> dups_, trails_, pendingDups_, pendingTrails_;
    size_t leaves_ = 0, fresh_ = 0, prevTrail_ = 0;
    uint32_t maxRec_ = 0;
    uint8_t entryBytes_[33] = {};  // a leaf's entry bytes by the bits of its largest record
    uint8_t page_[kPageSize];
};

// Locks the file for the scope. A scope that wrote ends with release(), which reports a
// failing unlock (the header write that publishes the change); the destructor never
// throws, so when an error is already on its way, that error is the one reported.
class FileLock {
  public:
    explicit FileLock(File& f) : f_(f) { f_.lock(); }
    ~FileLock() {
        if (!held_) return;
        try {
            f_.unlock();
        } catch (...) {
        }
    }
    void release() {
        held_ = false;
        f_.unlock();
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    File& f_;
    bool held_ = true;
};

}  // namespace tb::xbase::cdx
