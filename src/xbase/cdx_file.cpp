#include "xbase/cdx_file.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "xbase/value.h"

namespace tb::xbase::cdx {

namespace {

constexpr uint32_t kHeaderSize = 1024;
constexpr int kDirKeyLen = 10;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

File::~File() {
    if (lockDepth_ > 0 && shared_ && os_.isOpen()) os_.unlock(kLockOffset, 1);
}

void File::readAt(uint64_t off, uint8_t* buf, size_t len) {
    if (os_.readAt(off, buf, len) != len)
        throw Error(path_.string() + ": index file is shorter than expected (offset " +
                    std::to_string(off) + ")");
}

void File::writeRaw(uint32_t offset, const uint8_t* data, size_t len) {
    requireWritable();
    os_.writeAt(offset, data, len);
    dirty_ = true;
}

void File::requireWritable() {
    if (readOnly_) throw Error(path_.string() + ": index file is open read-only");
}

std::unique_ptr<File> File::open(const std::filesystem::path& path, bool shared, bool readOnly) {
    std::unique_ptr<File> f(new File());
    f->path_ = path;
    f->shared_ = shared;
    f->readOnly_ = readOnly;
    f->os_ = OsFile::open(path, readOnly ? FileAccess::Read : FileAccess::ReadWrite);
    uint64_t size = f->os_.size();
    if (size < kHeaderSize || size % kPageSize != 0)
        throw Error(path.string() + ": not a compound index file (bad size)");
    uint8_t h[16];
    f->readAt(0, h, sizeof h);
    if (getLe16(h + 12) != kDirKeyLen || (h[14] & 0xE0) != 0xE0)
        throw Error(path.string() + ": not a compound index file (bad header)");
    FileLock lock(*f);
    f->readHeader();
    return f;
}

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
        pages_.clear();
        roots_.clear();
        soundHead_ = 0;
    }
    freeHead_ = freeHead;
    counter_ = counter;
}

void File::lock() {
    if (lockDepth_++ > 0) return;
    if (pages_.size() > 50000) pages_.clear();  // keep the cache bounded
    if (!shared_) return;
    using namespace std::chrono;
    auto until = steady_clock::now() + seconds(10);
    while (!os_.tryLock(kLockOffset, 1, !readOnly_)) {
        if (steady_clock::now() > until) {
            --lockDepth_;
            throw Error(path_.string() + ": the index is locked by another user");
        }
        std::this_thread::sleep_for(microseconds(200));
    }
    try {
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
        if (dirty_) {
            dirty_ = false;
            uint8_t h[8];
            putLe32(h, freeHead_);
            putBe32(h + 4, counter_ + 1);
            writeRaw(4, h, sizeof h);
            ++counter_;
            dirty_ = false;  // the header write itself is part of this change
        }
    } catch (...) {
        // What this handle holds in memory may no longer be what the file says.
        dirty_ = false;
        pages_.clear();
        roots_.clear();
        if (shared_) os_.unlock(kLockOffset, 1);
        throw;
    }
    if (shared_) os_.unlock(kLockOffset, 1);
}

uint32_t File::endOfFile() {
    uint64_t size = (os_.size() + kPageSize - 1) / kPageSize * kPageSize;
    if (size >= kLockOffset - kPageSize) throw Error(path_.string() + ": index file is full");
    return uint32_t(size);
}

Node& File::node(uint32_t offset, int keyLen, char fill, const std::string& what) {
    auto it = pages_.find(offset);
    if (it != pages_.end() && it->second.keyLen == keyLen) return it->second;
    if (offset % kPageSize != 0 || offset < kHeaderSize || offset >= endOfFile())
        throw Error(what + ": broken index page pointer " + std::to_string(offset));
    uint8_t page[kPageSize];
    readAt(offset, page, kPageSize);
    Node n = decodePage(page, offset, keyLen, fill, what);
    return pages_[offset] = std::move(n);
}

void File::writeNode(Node& n, char fill) {
    uint8_t page[kPageSize];
    if (!encodePage(n, fill, page))
        throw Error(path_.string() + ": index page at offset " + std::to_string(n.offset) +
                    " would overflow");
    writeRaw(n.offset, page, kPageSize);
    pages_[n.offset] = n;
}

void File::patchLink(uint32_t offset, bool right, uint32_t to) {
    uint8_t b[4];
    putLe32(b, to);
    writeRaw(offset + (right ? 8 : 4), b, 4);
    auto it = pages_.find(offset);
    if (it != pages_.end()) (right ? it->second.right : it->second.left) = to;
}

uint32_t File::pageLimit() { return uint32_t(os_.size() / kPageSize); }

bool File::validPage(uint32_t offset) {
    return offset % kPageSize == 0 && offset >= kHeaderSize && offset < endOfFile();
}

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
            if (probe.size() == 0) continue;
            std::string key(probe.key(probe.size() - 1));
            uint32_t recno = probe.recnos.back();
            uint32_t page = root;
            for (int depth = 0; depth < 32 && page != offset; ++depth) {
                try {
                    const Node& n = node(page, keyLen, fill, what);
                    if (n.leaf() || n.size() == 0) break;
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
        if (offset == e.recno || offset == e.recno + kPageSize) return true;
        try {
            TagHeader t = readTagHeader(e.recno, trimRight(e.key));
            if (reaches(t.offset, t.keyLen)) return true;
        } catch (const Error&) {
        }
    }
    return false;
}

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
    if (off != 0 && off != kNone && !validPage(off))
        throw Error(path_.string() + ": broken free page list (next page " + std::to_string(off) +
                    " is outside the file)");
    soundHead_ = freeHead_;
}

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
        pages_.erase(off);
        dirty_ = true;
        // The list in the file loses the page before the page is used: a kill in between
        // leaks it rather than leaving a live page on the list.
        uint8_t h[4];
        putLe32(h, freeHead_);
        writeRaw(4, h, sizeof h);
        return off;
    }
    uint32_t off = endOfFile();
    uint8_t zero[kPageSize] = {};
    writeRaw(off, zero, kPageSize);
    return off;
}

void File::freePage(uint32_t offset) {
    uint8_t page[kPageSize] = {};
    putLe32(page, freeHead_);
    writeRaw(offset, page, kPageSize);
    pages_.erase(offset);
    freeHead_ = soundHead_ = offset;
}

uint32_t File::readRoot(uint32_t header) {
    auto it = roots_.find(header);
    if (it != roots_.end()) return it->second;
    uint8_t b[4];
    readAt(header, b, 4);
    return roots_[header] = getLe32(b);
}

void File::writeRoot(uint32_t header, uint32_t root) {
    uint8_t b[4];
    putLe32(b, root);
    writeRaw(header, b, 4);
    roots_[header] = root;
}

TagHeader File::readTagHeader(uint32_t offset, const std::string& name) {
    const std::string what = path_.filename().string() + ", tag " + name;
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
    if (t.keyLen < 1 || t.keyLen > kMaxKeyLength) throw Error(what + ": bad key length");
    const char* coll = reinterpret_cast<const char*>(h + 494);
    t.collation = std::string(coll, strnlen(coll, 8));
    t.descending = getLe16(h + 502) != 0;
    uint16_t forPos = getLe16(h + 504), forLen = getLe16(h + 506);
    uint16_t keyPos = getLe16(h + 508), keyLen = getLe16(h + 510);
    auto text = [&](uint16_t pos, uint16_t len) {
        if (size_t(pos) + len > 512) throw Error(what + ": bad expression pool");
        const char* p = reinterpret_cast<const char*>(h + 512 + pos);
        return std::string(p, strnlen(p, len));
    };
    t.keyExpr = text(keyPos, keyLen);
    t.forExpr = (t.options & opt::HasFor) ? text(forPos, forLen) : std::string();
    return t;
}

Tree File::directory() { return Tree(*this, 0, kDirKeyLen, ' ', path_.filename().string()); }

std::vector<TagHeader> File::tags() {
    FileLock lock(*this);
    std::vector<TagHeader> out;
    for (const Entry& e : directory().entries())
        out.push_back(readTagHeader(e.recno, trimRight(e.key)));
    return out;
}

std::optional<TagHeader> File::tag(const std::string& name) {
    std::string want = upper(name);
    for (TagHeader& t : tags())
        if (t.name == want) return t;
    return std::nullopt;
}

TagHeader File::addTag(TagHeader t) {
    FileLock lock(*this);
    requireWritable();
    t.name = upper(t.name);
    if (t.name.empty() || t.name.size() > 10)
        throw Error(path_.string() + ": bad tag name \"" + t.name + "\"");
    if (tag(t.name)) throw Error(path_.string() + ": tag " + t.name + " exists already");
    if (t.keyExpr.size() + t.forExpr.size() + 2 > 512)
        throw Error(path_.string() + ", tag " + t.name + ": expressions too long");
    checkFreeList(1);  // a free list that can not be used stops here, before any write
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
    putLe16(h + 504, keyLen);
    putLe16(h + 506, uint16_t(t.forExpr.empty() ? 1 : t.forExpr.size() + 1));
    putLe16(h + 508, 0);
    putLe16(h + 510, keyLen);
    std::memcpy(h + 512, t.keyExpr.data(), t.keyExpr.size());
    std::memcpy(h + 512 + keyLen, t.forExpr.data(), t.forExpr.size());
    writeRaw(t.offset, buf.data(), buf.size());
    Node root;
    root.offset = t.root = allocPage();
    root.attributes = attr::Root | attr::Leaf;
    root.keyLen = t.keyLen;
    writeNode(root, ' ');
    writeRoot(t.offset, t.root);
    std::string key = t.name;
    key.resize(kDirKeyLen, ' ');
    directory().insert(key, t.offset);
    lock.release();
    return t;
}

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
    freePage(t->offset + kPageSize);
    freePage(t->offset);
    roots_.erase(t->offset);
    lock.release();
}

}  // namespace tb::xbase::cdx
