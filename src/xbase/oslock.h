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
    void writeAt(uint64_t off, const void* buf, size_t n);
    void writeAt(uint64_t off, std::string_view s) { writeAt(off, s.data(), s.size()); }
    uint64_t size() const;
    void truncate(uint64_t size);
    void sync();

    // Non-blocking byte-range locks; false when another handle holds a conflicting lock.
    bool tryLock(uint64_t off, uint64_t len, bool exclusive);
    void unlock(uint64_t off, uint64_t len);
    // True when some other handle holds a lock that conflicts with an exclusive one.
    bool probeLocked(uint64_t off, uint64_t len) const;

    const std::filesystem::path& path() const { return where; }

  private:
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
    bool canWrite = false;
    std::filesystem::path where;
};

}  // namespace tb::xbase
