/*
 * Stores variable-length values in a file of fixed-size blocks and names each value by the number
 * of its first block. A write either reuses the value's old blocks or takes the next free block
 * number from the header under a byte-range lock, writes the value there and only then moves the
 * number on. Reads take no lock and check block and length against the file size. Since other
 * users can move the number, cachedNext may be stale: write reads it afresh, appendPrivate relies
 * on it.
 */
#include "xbase/memo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "xbase/value.h"

namespace tb::xbase {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void putBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Byte 0 of the memo file guards allocation; held only while the header is updated.
constexpr uint64_t kMemoLockPos = 0;

[[noreturn]] void fail(const std::filesystem::path& p, const std::string& what) {
    throw Error(p.string() + ": " + what);
}

}  // namespace

// Only the first 8 bytes are read: 0-3 give the next free block, 6-7 the block size. A size of 0
// is refused because the block arithmetic divides by it.
std::unique_ptr<MemoFile> MemoFile::open(const std::filesystem::path& p, FileAccess access) {
    std::unique_ptr<MemoFile> m(new MemoFile);
    m->file = OsFile::open(p, access);
    unsigned char h[8];
    if (m->file.readAt(0, h, 8) < 8) fail(p, "memo file header is truncated");
    m->bsize = (uint32_t{h[6]} << 8) | h[7];
    if (m->bsize == 0) fail(p, "memo file block size is 0");
    m->cachedNext = be32(h);
    return m;
}

std::unique_ptr<MemoFile> MemoFile::create(const std::filesystem::path& p, uint16_t blockSize) {
    std::unique_ptr<MemoFile> m(new MemoFile);
    m->file = OsFile::create(p);
    // Set before clear(), which stores it and divides by it in firstBlock().
    m->bsize = blockSize == 0 ? 1 : blockSize;
    m->clear();
    return m;
}

uint32_t MemoFile::nextFree() {
    unsigned char h[4];
    if (file.readAt(0, h, 4) < 4) fail(path(), "memo file header is truncated");
    cachedNext = be32(h);
    return cachedNext;
}

void MemoFile::writeNextFree(uint32_t next) {
    unsigned char h[4];
    putBe32(h, next);
    file.writeAt(0, h, 4);
    cachedNext = next;
}

void MemoFile::clear() {
    std::string h(kHeaderSize, '\0');
    auto* u = reinterpret_cast<unsigned char*>(h.data());
    putBe32(u, firstBlock());
    u[6] = static_cast<unsigned char>(bsize >> 8);
    u[7] = static_cast<unsigned char>(bsize);
    file.truncate(0);
    file.writeAt(0, h);
    cachedNext = firstBlock();
}

MemoValue MemoFile::read(uint32_t block) const {
    uint64_t off = uint64_t{block} * bsize;
    uint64_t size = file.size();
    if (block < firstBlock() || off + 8 > size)
        fail(path(), "memo pointer " + std::to_string(block) + " is past the end of the memo file");
    unsigned char h[8];
    file.readAt(off, h, 8);
    MemoValue v;
    v.type = be32(h);
    uint32_t len = be32(h + 4);
    // Checked before the resize, so a damaged length cannot ask for up to 4 GB of memory.
    if (off + 8 + len > size)
        fail(path(), "memo at block " + std::to_string(block) + " runs past the end of the file");
    v.data.resize(len);
    if (len) file.readAt(off + 8, v.data.data(), len);
    return v;
}

uint32_t MemoFile::blocksUsed(uint32_t block) const {
    uint64_t off = uint64_t{block} * bsize;
    if (block < firstBlock() || off + 8 > file.size()) return 0;
    unsigned char h[8];
    file.readAt(off, h, 8);
    uint64_t len = be32(h + 4);
    // Rounds up with the 8-byte value header included: at block size 64, 100 bytes take (108 + 63)
    // / 64 = 2 blocks.
    return static_cast<uint32_t>((8 + len + bsize - 1) / bsize);
}

bool MemoFile::lockHeader() {
    // Other writers hold this byte for microseconds; try for up to about a second.
    for (int i = 0; i < 1000; ++i) {
        if (file.tryLock(kMemoLockPos, 1, true)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void MemoFile::unlockHeader() { file.unlock(kMemoLockPos, 1); }

uint32_t MemoFile::appendAt(uint32_t next, uint32_t type, std::string_view data) {
    std::string buf(8 + data.size(), '\0');
    auto* u = reinterpret_cast<unsigned char*>(buf.data());
    putBe32(u, type);
    putBe32(u + 4, static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), buf.begin() + 8);
    file.writeAt(uint64_t{next} * bsize, buf);
    return next;
}

// New values go at the next free block, so it must lie past every value: after the
// header, and at the end of the file, give or take a partial last block and one value a
// writer stored there before it was killed (before it moved the next free block on).
void MemoFile::checkNextFree(uint32_t next) const {
    const uint64_t size = file.size();
    const uint64_t at = uint64_t{next} * bsize;
    auto refuse = [&](const std::string& why) {
        fail(path(), "memo next-free block " + std::to_string(next) + " " + why +
                         "; the memo file needs a repair");
    };
    if (next < firstBlock()) refuse("lies inside the header");
    if (at > size + bsize) refuse("lies past the end of the file");
    if (at + 8 > size) return;
    unsigned char h[8];
    file.readAt(at, h, 8);
    // End of the value found here, rounded up to a whole block. With 64-byte blocks, next = 10 and
    // a stored length of 50, end is 704: a 700-byte file passes as one leftover value, a 1000-byte
    // file is refused because more follows.
    const uint64_t end = (at + 8 + be32(h + 4) + bsize - 1) / bsize * bsize;
    if (end < size) refuse("lies inside values");
}

uint32_t MemoFile::write(uint32_t oldBlock, uint32_t type, std::string_view data) {
    if (!file.writable()) fail(path(), "memo file is read-only");
    if (data.size() > 0xFFFFFFF0u) fail(path(), "memo value too large");
    if (data.empty()) return 0;
    uint64_t need = (8 + data.size() + bsize - 1) / bsize;
    // Needs no header lock, since the next free block does not move. Room is judged by the stored
    // length, so a value shortened from three blocks to one counts as one from then on. A bad
    // pointer gives 0 blocks and so leads to an append.
    if (oldBlock != 0 && need <= blocksUsed(oldBlock)) return appendAt(oldBlock, type, data);
    if (!lockHeader()) fail(path(), "memo file is locked by another user");
    try {
        // Read again under the lock, since another user may have appended after cachedNext was
        // set.
        uint32_t next = nextFree();
        checkNextFree(next);
        if (uint64_t{next} + need > 0xFFFFFFFFu) fail(path(), "memo file is full");
        appendAt(next, type, data);
        // Comes last, so a failed append leaves the header at the same block and the next writer
        // reuses it.
        writeNextFree(static_cast<uint32_t>(next + need));
        unlockHeader();
        return next;
    } catch (...) {
        unlockHeader();
        throw;
    }
}

uint32_t MemoFile::appendPrivate(uint32_t type, std::string_view data) {
    if (data.empty()) return 0;
    uint32_t need = static_cast<uint32_t>((8 + data.size() + bsize - 1) / bsize);
    // Takes the cached number without reading the header, so no other handle may append meanwhile.
    // max keeps the value out of the header if the stored number is too low.
    uint32_t at = std::max(cachedNext, firstBlock());
    appendAt(at, type, data);
    writeNextFree(at + need);
    return at;
}

void MemoFile::reload() {
    unsigned char h[8];
    if (file.readAt(0, h, 8) < 8) fail(path(), "memo file header is truncated");
    bsize = (uint32_t{h[6]} << 8) | h[7];
    if (bsize == 0) fail(path(), "memo file block size is 0");
    cachedNext = be32(h);
}

void MemoFile::flush() {}

}  // namespace tb::xbase
