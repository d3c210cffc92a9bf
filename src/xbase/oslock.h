// The one place that talks to the OS about table files: open, positioned I/O and
// byte-range locks. Locks are per open file (OFD fcntl locks on Linux, LockFileEx on
// Windows), so two handles conflict even inside one process, and they never wait.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#ifdef _WIN32
#include <map>
#endif

namespace tb::xbase {

enum class FileAccess { Read, ReadWrite };
enum class ShareMode { DenyNone, DenyAll };  // DenyAll has effect on Windows only

class OsFile {
  public:
    OsFile() = default;
    ~OsFile();
    OsFile(OsFile&& o) noexcept;
    OsFile& operator=(OsFile&& o) noexcept;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;

    // Throws Error naming the file when it cannot be opened.
    static OsFile open(const std::filesystem::path& p, FileAccess access,
                       ShareMode share = ShareMode::DenyNone);
    // Creates (or truncates) the file for reading and writing.
    static OsFile create(const std::filesystem::path& p);

    bool isOpen() const;
    bool writable() const { return canWrite; }
    void close();

    // Reads up to n bytes at off; returns the number read (short at end of file).
    size_t readAt(uint64_t off, void* buf, size_t n) const;
    // Reads count pieces of each bytes at off, one after the other in the file, into
    // bufs[0..count); returns the number of bytes read (short at end of file).
    size_t readAtScattered(uint64_t off, char* const* bufs, size_t each, size_t count) const;
    void writeAt(uint64_t off, const void* buf, size_t n);
    void writeAt(uint64_t off, std::string_view s) { writeAt(off, s.data(), s.size()); }
    // For a file this handle holds exclusively and that grows at its end (appends): the
    // bytes go through a shared mapping of the file, so they are in the page cache, as
    // after writeAt, without a system call each. The file is extended ahead of the data
    // in allocated steps (a full disk fails here, as an error); grown() tells that its
    // size is past the data, and truncate gives it its size back.
    void writeMapped(uint64_t off, const void* buf, size_t n);
    bool grown() const { return grown_; }
    uint64_t size() const;
    void truncate(uint64_t size);
    // Throws when the data can not be made durable.
    void sync();

    // Non-blocking byte-range locks; false when another handle holds a conflicting lock.
    bool tryLock(uint64_t off, uint64_t len, bool exclusive);
    void unlock(uint64_t off, uint64_t len);
    // True when some other handle holds a lock that conflicts with an exclusive one.
    bool probeLocked(uint64_t off, uint64_t len) const;

    const std::filesystem::path& path() const { return where; }

  private:
    // The armed fault seam (see faults below): the bytes of a write of n that go out.
    size_t fault(size_t n = 0);
    void faultAfter();
    void unmap();
    void grow(uint64_t end);
#ifdef _WIN32
    // This handle's locked ranges by offset, never overlapping: Windows refuses an
    // exclusive lock over one the same handle holds and unlocks only whole ranges, so
    // tryLock/unlock keep the per-range rules of the Linux locks on top of them.
    struct Held {
        uint64_t len;
        bool exclusive;
    };
    void* handle = nullptr;
    std::map<uint64_t, Held> held;
#else
    int fd = -1;
#endif
    char* map_ = nullptr;
    uint64_t mapLen_ = 0;
    bool mapFailed_ = false;
    bool grown_ = false;
    bool canWrite = false;
    std::filesystem::path where;
};

// A fault seam for crash tests: counts the writes and truncates of every OsFile in the
// process once armed and, at the n-th (counting from 1), kills the process before it is
// done, fails it and every later one with "no space left on device", or lets part of it
// out first (a torn write). Off by default; while off a write costs one test of a flag.
namespace faults {
extern bool gArmed;
void killAt(uint64_t n);        // SIGKILL before the n-th write
void failFrom(uint64_t n);      // the n-th and every later write fail (ENOSPC)
void failAt(uint64_t n);        // only the n-th fails (room for rewrites, none to grow)
void count();                   // counts only
void disarm();
uint64_t writes();              // counted since the last arming
// The n-th write puts only its first `bytes` bytes, then the process is killed, or (full)
// that write and every later one fail with "no space left on device".
void shortAt(uint64_t n, size_t bytes, bool full = false);
// Crash tests kill processes, not machines: the page cache survives them, and syncs,
// which only guard against power loss, just slow them down.
extern bool gNoSync;
}  // namespace faults

}  // namespace tb::xbase
