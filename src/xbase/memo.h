// Memo file (.fpt): a 512-byte header (next free block, block size, both big-endian)
// followed by blocks; each value is a type, a length and its bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/oslock.h"

namespace tb::xbase {

namespace memotype {
constexpr uint32_t Binary = 0;  // picture / blob
constexpr uint32_t Text = 1;
constexpr uint32_t Object = 2;  // general field
}  // namespace memotype

struct MemoValue {
    uint32_t type = memotype::Text;
    std::string data;
};

class MemoFile {
  public:
    static constexpr uint32_t kHeaderSize = 512;

    static std::unique_ptr<MemoFile> open(const std::filesystem::path& p, FileAccess access);
    static std::unique_ptr<MemoFile> create(const std::filesystem::path& p,
                                            uint16_t blockSize = 64);

    const std::filesystem::path& path() const { return file.path(); }
    uint32_t blockSize() const { return bsize; }
    uint32_t firstBlock() const { return (kHeaderSize + bsize - 1) / bsize; }
    uint32_t nextFree();  // re-read from the header

    // Throws Error when the block lies outside the file or its length runs past the end.
    MemoValue read(uint32_t block) const;
    // Stores a value; overwrites oldBlock in place when the value fits its blocks,
    // otherwise appends at the next free block under the memo header lock.
    // Returns the block number (0 for an empty value).
    uint32_t write(uint32_t oldBlock, uint32_t type, std::string_view data);
    // Blocks occupied by the value at block (0 when unreadable).
    uint32_t blocksUsed(uint32_t block) const;

    // Empties the file to its header.
    void clear();
    // Reads the header again (after the file was replaced in place).
    void reload();
    // Appends without the memo lock; for files only this handle uses (pack, copy).
    uint32_t appendPrivate(uint32_t type, std::string_view data);
    void flush();

  private:
    MemoFile() = default;
    uint32_t appendAt(uint32_t next, uint32_t type, std::string_view data);
    void checkNextFree(uint32_t next) const;
    void writeNextFree(uint32_t next);
    bool lockHeader();
    void unlockHeader();

    OsFile file;
    uint32_t bsize = 64;
    uint32_t cachedNext = 0;
};

}  // namespace tb::xbase
