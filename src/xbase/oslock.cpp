#include "xbase/oslock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "xbase/value.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace tb::xbase {

namespace {

[[noreturn]] void fail(const std::filesystem::path& p, const std::string& what) {
    throw Error(p.string() + ": " + what);
}

}  // namespace

namespace faults {

bool gArmed = false;
bool gNoSync = false;

namespace {
enum class Kind { Count, Kill, Fail, FailOnce, ShortKill, ShortFull };
Kind gKind = Kind::Count;
uint64_t gAt = 0;
uint64_t gSeen = 0;
size_t gBytes = 0;
bool gTorn = false;  // the write going out now is torn

[[noreturn]] void die() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 137);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    std::abort();
}

void arm(Kind k, uint64_t n) {
    gKind = k;
    gAt = n;
    gSeen = 0;
    gArmed = true;
}
}  // namespace

void killAt(uint64_t n) { arm(Kind::Kill, n); }
void failFrom(uint64_t n) { arm(Kind::Fail, n); }
void failAt(uint64_t n) { arm(Kind::FailOnce, n); }
void shortAt(uint64_t n, size_t bytes, bool full) {
    arm(full ? Kind::ShortFull : Kind::ShortKill, n);
    gBytes = bytes;
}
void count() { arm(Kind::Count, 0); }
void disarm() { gArmed = false; }
uint64_t writes() { return gSeen; }

}  // namespace faults

size_t OsFile::fault(size_t n) {
    using namespace faults;
    ++gSeen;
    if (gKind == Kind::Kill && gSeen == gAt) die();
    if ((gKind == Kind::Fail && gSeen >= gAt) || (gKind == Kind::FailOnce && gSeen == gAt))
        fail(where, "write error (No space left on device)");
    if ((gKind == Kind::ShortKill || gKind == Kind::ShortFull) && gSeen == gAt) {
        gTorn = true;
        if (n == 0) faultAfter();  // a truncate: nothing to tear
        return std::min(n, gBytes);
    }
    return n;
}

// After a torn write's bytes are out: the process dies, or the disk is full from here on.
void OsFile::faultAfter() {
    using namespace faults;
    if (!gTorn) return;
    gTorn = false;
    if (gKind == Kind::ShortKill) die();
    gKind = Kind::Fail;
    fail(where, "write error (No space left on device)");
}

OsFile::~OsFile() { close(); }

OsFile::OsFile(OsFile&& o) noexcept { *this = std::move(o); }

OsFile& OsFile::operator=(OsFile&& o) noexcept {
    if (this != &o) {
        close();
#ifdef _WIN32
        handle = o.handle;
        o.handle = nullptr;
        held = std::move(o.held);
        o.held.clear();
#else
        fd = o.fd;
        o.fd = -1;
#endif
        canWrite = o.canWrite;
        where = std::move(o.where);
        map_ = o.map_;
        mapLen_ = o.mapLen_;
        mapFailed_ = o.mapFailed_;
        grown_ = o.grown_;
        o.map_ = nullptr;
        o.mapLen_ = 0;
    }
    return *this;
}

#ifdef _WIN32

OsFile OsFile::open(const std::filesystem::path& p, FileAccess access, ShareMode share) {
    OsFile f;
    DWORD acc = GENERIC_READ | (access == FileAccess::ReadWrite ? GENERIC_WRITE : 0);
    DWORD sh = share == ShareMode::DenyAll ? 0 : (FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE h = CreateFileW(p.wstring().c_str(), acc, sh, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        fail(p, e == ERROR_SHARING_VIOLATION ? "file is in use" : "cannot open file");
    }
    f.handle = h;
    f.canWrite = access == FileAccess::ReadWrite;
    f.where = p;
    return f;
}

OsFile OsFile::create(const std::filesystem::path& p) {
    OsFile f;
    // Shared for delete too: a file made under a scratch name can be renamed while held.
    HANDLE h = CreateFileW(p.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail(p, "cannot create file");
    f.handle = h;
    f.canWrite = true;
    f.where = p;
    return f;
}

bool OsFile::isOpen() const { return handle != nullptr; }

void OsFile::close() {
    if (handle) CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
    held.clear();
}

void OsFile::unmap() {}

void OsFile::grow(uint64_t) {}

void OsFile::writeMapped(uint64_t off, const void* buf, size_t n) { writeAt(off, buf, n); }

static OVERLAPPED at(uint64_t off) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(off & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(off >> 32);
    return ov;
}

size_t OsFile::readAt(uint64_t off, void* buf, size_t n) const {
    size_t done = 0;
    while (done < n) {
        OVERLAPPED ov = at(off + done);
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        if (!ReadFile(static_cast<HANDLE>(handle), static_cast<char*>(buf) + done, want, &got,
                      &ov)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            fail(where, "read error");
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

size_t OsFile::readAtScattered(uint64_t off, char* const* bufs, size_t each,
                               size_t count) const {
    std::string all(each * count, '\0');
    const size_t got = readAt(off, all.data(), all.size());
    for (size_t i = 0; i * each < got; ++i)
        std::memcpy(bufs[i], all.data() + i * each, std::min(each, got - i * each));
    return got;
}

void OsFile::writeAt(uint64_t off, const void* buf, size_t n) {
    if (faults::gArmed) [[unlikely]]
        n = fault(n);
    size_t done = 0;
    while (done < n) {
        OVERLAPPED ov = at(off + done);
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        if (!WriteFile(static_cast<HANDLE>(handle), static_cast<const char*>(buf) + done, want,
                       &put, &ov) ||
            put == 0)
            fail(where, "write error");
        done += put;
    }
    if (faults::gArmed) [[unlikely]]
        faultAfter();
}

uint64_t OsFile::size() const {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(static_cast<HANDLE>(handle), &s)) fail(where, "cannot get file size");
    return static_cast<uint64_t>(s.QuadPart);
}

void OsFile::truncate(uint64_t n) {
    if (faults::gArmed) [[unlikely]]
        fault();
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(n);
    if (!SetFileInformationByHandle(static_cast<HANDLE>(handle), FileEndOfFileInfo, &info,
                                    sizeof info))
        fail(where, "cannot truncate file");
}

void OsFile::sync() {
    if (faults::gNoSync) return;
    if (!FlushFileBuffers(static_cast<HANDLE>(handle))) fail(where, "cannot flush the file");
}

namespace {

bool osLock(void* h, uint64_t off, uint64_t len, bool exclusive) {
    OVERLAPPED ov = at(off);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(static_cast<HANDLE>(h), flags, 0, static_cast<DWORD>(len),
                      static_cast<DWORD>(len >> 32), &ov) != 0;
}

void osUnlock(void* h, uint64_t off, uint64_t len) {
    OVERLAPPED ov = at(off);
    UnlockFileEx(static_cast<HANDLE>(h), 0, static_cast<DWORD>(len), static_cast<DWORD>(len >> 32),
                 &ov);
}

// The parts of [off, off + len) that none of the held ranges covers.
template <class Map>
std::vector<std::pair<uint64_t, uint64_t>> gaps(const Map& held, uint64_t off, uint64_t len) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    uint64_t pos = off, end = off + len;
    auto it = held.upper_bound(off);
    if (it != held.begin()) --it;
    for (; it != held.end() && it->first < end; ++it) {
        uint64_t s = it->first, e = s + it->second.len;
        if (e <= pos) continue;
        if (s > pos) out.emplace_back(pos, s - pos);
        pos = std::max(pos, e);
    }
    if (pos < end) out.emplace_back(pos, end - pos);
    return out;
}

}  // namespace

// Locks what this handle does not hold yet, range by range, and turns its own shared
// ranges inside an exclusive request into exclusive ones (Windows cannot convert a lock,
// so such a range is released and taken again). Any refusal undoes this call's changes.
bool OsFile::tryLock(uint64_t off, uint64_t len, bool exclusive) {
    if (len == 0) return true;
    std::vector<std::pair<uint64_t, uint64_t>> taken;
    std::vector<uint64_t> raised;
    auto undo = [&] {
        for (auto [o, l] : taken) osUnlock(handle, o, l);
        for (uint64_t o : raised) {
            osUnlock(handle, o, held[o].len);
            osLock(handle, o, held[o].len, false);
        }
        return false;
    };
    for (auto [o, l] : gaps(held, off, len)) {
        if (!osLock(handle, o, l, exclusive)) return undo();
        taken.emplace_back(o, l);
    }
    if (exclusive) {
        auto it = held.upper_bound(off);
        if (it != held.begin()) --it;
        for (; it != held.end() && it->first < off + len; ++it) {
            if (it->second.exclusive || it->first + it->second.len <= off) continue;
            osUnlock(handle, it->first, it->second.len);
            if (!osLock(handle, it->first, it->second.len, true)) {
                osLock(handle, it->first, it->second.len, false);
                return undo();
            }
            raised.push_back(it->first);
        }
        for (uint64_t o : raised) held[o].exclusive = true;
    }
    for (auto [o, l] : taken) held[o] = Held{l, exclusive};
    return true;
}

// Releases every held range inside [off, off + len); a range reaching outside keeps its
// outer parts.
void OsFile::unlock(uint64_t off, uint64_t len) {
    uint64_t end = off + len;
    auto it = held.upper_bound(off);
    if (it != held.begin()) --it;
    while (it != held.end() && it->first < end) {
        uint64_t s = it->first, e = s + it->second.len;
        bool ex = it->second.exclusive;
        if (e <= off) {
            ++it;
            continue;
        }
        osUnlock(handle, s, e - s);
        it = held.erase(it);
        if (s < off && osLock(handle, s, off - s, ex)) held[s] = Held{off - s, ex};
        if (e > end && osLock(handle, end, e - end, ex)) held[end] = Held{e - end, ex};
    }
}

// Other handles' locks only, as on Linux: the ranges this handle holds are not asked.
bool OsFile::probeLocked(uint64_t off, uint64_t len) const {
    auto open = gaps(held, off, len);
    if (open.empty()) return false;
    OsFile probe;
    try {
        probe = OsFile::open(where, FileAccess::Read);
    } catch (const Error&) {
        return true;  // opened exclusively elsewhere
    }
    for (auto [o, l] : open) {
        if (!osLock(probe.handle, o, l, true)) return true;
        osUnlock(probe.handle, o, l);
    }
    return false;
}

#else

OsFile OsFile::open(const std::filesystem::path& p, FileAccess access, ShareMode) {
    OsFile f;
    int flags = (access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    f.fd = ::open(p.c_str(), flags);
    if (f.fd < 0) fail(p, std::string("cannot open file (") + std::strerror(errno) + ")");
    f.canWrite = access == FileAccess::ReadWrite;
    f.where = p;
    return f;
}

OsFile OsFile::create(const std::filesystem::path& p) {
    OsFile f;
    f.fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (f.fd < 0) fail(p, std::string("cannot create file (") + std::strerror(errno) + ")");
    f.canWrite = true;
    f.where = p;
    return f;
}

bool OsFile::isOpen() const { return fd >= 0; }

void OsFile::close() {
    unmap();
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void OsFile::unmap() {
    if (map_) ::munmap(map_, mapLen_);
    map_ = nullptr;
    mapLen_ = 0;
}

// Extends the file with space the file system has set aside (so stores through the mapping
// never meet a full disk) and maps it whole. The space is written with zeros from one
// buffer rather than allocated with fallocate: the written pages are in the page cache
// already, where an allocated range would be read, a page at a time, as zeros at the
// first store into the mapping. A file system that can not map falls back to plain writes.
void OsFile::grow(uint64_t end) {
    // Steps grow with the file, from 1 MB to 32 MB.
    constexpr uint64_t kMB = 1u << 20;
    static char zeros[kMB];  // never written: its pages are the kernel's shared zero page
    const uint64_t cur = size();
    uint64_t step = std::clamp<uint64_t>(cur / 8, kMB, 32 * kMB) / kMB * kMB;
    const uint64_t base = std::max(end, cur);
    uint64_t want = (base + step + kMB - 1) / kMB * kMB;
    // Near a full disk the step halves down to what the data needs, page-rounded.
    for (uint64_t s = step; want > cur; s = s > 64 * 1024 ? s / 2 : 0) {
        if (s != step) want = (base + s + 4095) / 4096 * 4096;
        int e = 0;
        for (uint64_t at = cur; at < want && e == 0;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(want - at, kMB));
            ssize_t r = ::pwrite(fd, zeros, n, static_cast<off_t>(at));
            if (r > 0)
                at += static_cast<uint64_t>(r);
            else if (r < 0 && errno != EINTR)
                e = errno;
            else if (r == 0)
                e = ENOSPC;
        }
        if (e == 0) {
            grown_ = true;
            break;
        }
        // Gives back what a partial step added; the error below says enough.
        if (::ftruncate(fd, static_cast<off_t>(cur)) != 0) e = e ? e : errno;
        if (e != ENOSPC || s == 0) {
            unmap();
            fail(where, std::string("write error (") + std::strerror(e) + ")");
        }
    }
    // The mapping grows in place or moves with its page tables; what is mapped stays so.
    void* m = MAP_FAILED;
#ifdef MREMAP_MAYMOVE
    if (map_) m = ::mremap(map_, mapLen_, want, MREMAP_MAYMOVE);
#endif
    if (m == MAP_FAILED) {
        unmap();
        m = ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (m == MAP_FAILED) {
        map_ = nullptr;
        mapLen_ = 0;
        mapFailed_ = true;
        return;
    }
    map_ = static_cast<char*>(m);
    mapLen_ = want;
#ifdef MADV_POPULATE_WRITE
    // The new pages are mapped now, in one call, instead of a fault at the first store to
    // each. Only a speed-up: an older kernel refuses and the stores fault as before.
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t from = std::min(end, cur) / page * page;
    if (want > from) ::madvise(map_ + from, want - from, MADV_POPULATE_WRITE);
#endif
}

void OsFile::writeMapped(uint64_t off, const void* buf, size_t n) {
    if (!map_ || off + n > mapLen_) {
        if (!mapFailed_) grow(off + n);
        if (mapFailed_) return writeAt(off, buf, n);
    }
    if (faults::gArmed) [[unlikely]]
        fault();
    std::memcpy(map_ + off, buf, n);
}

size_t OsFile::readAt(uint64_t off, void* buf, size_t n) const {
    size_t done = 0;
    while (done < n) {
        ssize_t r =
            ::pread(fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            fail(where, "read error");
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t OsFile::readAtScattered(uint64_t off, char* const* bufs, size_t each,
                               size_t count) const {
    // One call for up to IOV_MAX pieces; the kernel copies straight into each.
    constexpr size_t kMaxIov = 1024;
    std::vector<iovec> iov;
    const size_t total = each * count;
    size_t done = 0;
    while (done < total) {
        const size_t first = done / each;
        iov.clear();
        for (size_t i = first; i < count && iov.size() < kMaxIov; ++i) {
            const size_t skip = i == first ? done % each : 0;
            iov.push_back(iovec{bufs[i] + skip, each - skip});
        }
        ssize_t r = ::preadv(fd, iov.data(), static_cast<int>(iov.size()),
                             static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            fail(where, "read error");
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

void OsFile::writeAt(uint64_t off, const void* buf, size_t n) {
    if (faults::gArmed) [[unlikely]]
        n = fault(n);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd, static_cast<const char*>(buf) + done, n - done,
                             static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            fail(where, std::string("write error (") + std::strerror(errno) + ")");
        }
        done += static_cast<size_t>(r);
    }
    if (faults::gArmed) [[unlikely]]
        faultAfter();
}

// The end by a seek, not fstat: asking for a file's times makes its next write stamp
// them anew, and a shared append asks for the size before every write.
uint64_t OsFile::size() const {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) fail(where, "cannot get file size");
    return static_cast<uint64_t>(end);
}

void OsFile::truncate(uint64_t n) {
    if (faults::gArmed) [[unlikely]]
        fault();
    unmap();
    grown_ = false;
    if (::ftruncate(fd, static_cast<off_t>(n)) != 0) fail(where, "cannot truncate file");
}

void OsFile::sync() {
    if (faults::gNoSync) return;
    if (::fdatasync(fd) != 0) fail(where, std::string("cannot flush the file (") + std::strerror(errno) + ")");
}

namespace {
struct flock range(short type, uint64_t off, uint64_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    fl.l_pid = 0;  // required for open-file-description locks
    return fl;
}
}  // namespace

bool OsFile::tryLock(uint64_t off, uint64_t len, bool exclusive) {
    // A read-only descriptor cannot hold a write lock; such a lock simply fails.
    struct flock fl = range(exclusive ? F_WRLCK : F_RDLCK, off, len);
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void OsFile::unlock(uint64_t off, uint64_t len) {
    struct flock fl = range(F_UNLCK, off, len);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool OsFile::probeLocked(uint64_t off, uint64_t len) const {
    struct flock fl = range(F_WRLCK, off, len);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
    return fl.l_type != F_UNLCK;
}

#endif

}  // namespace tb::xbase
