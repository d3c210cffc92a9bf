// A dBASE-format table file (.dbf) with its memo file (.fpt), shared with other
// processes through the family's byte-range locks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace tb::xbase {

class MemoFile;

enum class OpenMode { Shared, Exclusive, ReadOnly };

// Header variants the engine writes: the current one (0x30/0x31 with the 263-byte
// backlink and null flags), the older one without memo (0x03) and with memo (0xF5).
enum class Variant { Current, Old, OldMemo };

namespace fieldflag {
constexpr uint8_t System = 0x01;
constexpr uint8_t Nullable = 0x02;
constexpr uint8_t Binary = 0x04;
constexpr uint8_t AutoInc = 0x08;
}  // namespace fieldflag

struct FieldDef {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C N F D L M I Y T B G V Q W, '0' for the hidden _NullFlags
    uint16_t length = 0;
    uint8_t decimals = 0;
    uint8_t flags = 0;
    // Filled in by the table:
    uint32_t offset = 0;  // inside the record, the deletion byte is offset 0
    int nullBit = -1;     // bit in _NullFlags, -1 when none
    int lengthBit = -1;   // varchar length bit, -1 when none
    int32_t autoNext = 0;
    uint8_t autoStep = 0;
};

// Convenience for field lists: field("NAME", 'C', 20), field("QTY", 'N', 10, 2).
FieldDef field(std::string name, char type, uint16_t length = 0, uint8_t decimals = 0,
               uint8_t flags = 0);

// One record's bytes, deletion byte first.
struct Record {
    std::string bytes;
    bool deleted() const { return !bytes.empty() && bytes[0] == '*'; }
};

// A table's index built afresh beside the one in use, for a whole-table rewrite.
class IndexRebuild {
  public:
    virtual ~IndexRebuild() = default;
    virtual void add(uint32_t recno, const Record& rec) = 0;  // in record order
    virtual void finish() = 0;                                 // writes the new file
};

// Keeps a table's indexes in step with its records. The compound-index layer
// implements it; the table calls it inside every write, under the locks it holds.
class TableIndex {
  public:
    virtual ~TableIndex() = default;
    // Throws when writing rec as recno would break a tag; called before anything is written.
    virtual void check(uint32_t recno, const Record& rec) {
        (void)recno;
        (void)rec;
    }
    // The same before an append, under the table's header byte.
    virtual void checkAppend(uint32_t recno, const Record& rec) { check(recno, rec); }
    virtual void added(uint32_t recno, const Record& rec) = 0;
    virtual void changed(uint32_t recno, const Record& before, const Record& after) = 0;
    // An undo: whatever entries the record has from any of the states in was go (the
    // state the index holds may be any of them, or a mix after a write cut short), and
    // the entries of now (none when null: the record is taken back) are made.
    virtual void reseat(uint32_t recno, const std::vector<Record>& was, const Record* now) {
        (void)recno, (void)was, (void)now;
    }
    // Holds the index lock across a table's steps that others must see as one (nests with
    // the lock each change above takes).
    virtual void lock() {}
    virtual void unlock() {}
    // Pack and zap: the file the index lives in, a new one with the same tags over the
    // records given to it (written beside, under the name the table's rewrite gives it),
    // and reading the index again after the new files replaced the old ones.
    virtual std::filesystem::path filePath() const = 0;
    virtual std::unique_ptr<IndexRebuild> rebuildBeside() = 0;
    virtual void reload() = 0;
    virtual void close() = 0;
};

// Told by an append, under the table's append lock: the record number it takes and the
// record as it will be written (before anything is; a throw stops the append), then that
// the header's count holds it (before its index entries are made).
class AppendWatch {
  public:
    virtual ~AppendWatch() = default;
    virtual void taking(uint32_t recno, const Record& rec) = 0;
    virtual void counted(uint32_t recno) noexcept = 0;
};

struct CreateOptions {
    Variant variant = Variant::Current;
    uint8_t codePage = 0x03;  // Windows Western
    uint16_t memoBlockSize = 64;
};

class Table {
  public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // The file is looked up case-insensitively in its folder; ".dbf" may be omitted.
    static std::unique_ptr<Table> open(const std::filesystem::path& file, OpenMode mode);
    // Writes a new empty table (and memo file) and returns it open exclusively.
    static std::unique_ptr<Table> create(const std::filesystem::path& file,
                                         std::vector<FieldDef> fields, CreateOptions opts = {});
    // True when some other handle has the table open (the reindex "in use" test).
    static bool inUse(const std::filesystem::path& file);

    const std::filesystem::path& path() const;
    std::optional<std::filesystem::path> memoPath() const;
    OpenMode mode() const;
    uint8_t version() const;
    uint8_t headerFlags() const;  // byte 28
    uint8_t codePage() const;     // byte 29
    uint16_t headerLength() const;
    uint16_t recordLength() const;

    const std::vector<FieldDef>& fields() const;  // user fields, without _NullFlags
    int fieldIndex(std::string_view name) const;  // case-insensitive, -1 when absent

    // Re-reads the record count from the header (others may have appended).
    uint32_t recordCount();
    uint32_t cachedRecordCount() const;

    Record read(uint32_t recno);  // throws Error past the end
    Record blankRecord() const;

    Value get(const Record& rec, int field);             // reads memo values from the memo file
    void get(const Record& rec, int field, Value& out);  // reuses out's text buffer
    // Every field of the record into out (resized to the field count), reusing buffers.
    void getAll(const Record& rec, std::vector<Value>& out);
    // Writes the value into the record bytes; memo values go to the memo file now.
    void set(Record& rec, int field, const Value& v);
    void setNull(Record& rec, int field, bool isNull);
    bool isNull(const Record& rec, int field) const;

    // Appends under the header lock; autoincrement fields are filled. Returns the recno.
    uint32_t append(const Record& rec);
    uint32_t append(const Record& rec, AppendWatch* watch);
    void write(uint32_t recno, const Record& rec);
    void setDeleted(uint32_t recno, bool deleted);
    // An undo's writes. restore puts rec back as recno with the index entries of rec
    // whatever the index held from the states in was; takeBack removes an appended record
    // again (its index entries, the count, the file's end) when it is still the last one,
    // and otherwise marks it deleted. takeBack returns false when it could only mark it.
    void restore(uint32_t recno, const Record& rec, const std::vector<Record>& was);
    bool takeBack(uint32_t recno, const std::vector<Record>& was);

    // Exclusive use only. Both build the new table, memo and index files beside the old
    // ones and then replace them as one set; a kill leaves the old set or the new one.
    void pack();  // keeps record order; packs the memo file too
    void zap();
    // New table of the named fields (all when empty), records in order, memo fields copied.
    void copyTo(const std::filesystem::path& dest, const std::vector<std::string>& fieldNames = {},
                CreateOptions opts = {}, bool skipDeleted = true);
    // Appends every record of src, matching fields by name; missing fields stay blank.
    uint32_t appendFrom(Table& src, bool skipDeleted = true);

    // Locks never wait. Several record locks may be held at once.
    bool lockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    void unlockAll();
    bool lockFile();
    void unlockFile();
    bool isRecordLocked(uint32_t recno) const;  // by this handle

    // Header byte 28 bit 0 (structural index exists) and the index that listens to writes.
    void setStructuralFlag(bool on);
    void attachIndex(std::unique_ptr<TableIndex> index);
    TableIndex* index() const;

    // Reads records first..last (clamped to the count) in large pieces and calls fn
    // with each; the Record is reused between calls. For full scans.
    void scan(uint32_t first, uint32_t last,
              const std::function<void(uint32_t recno, const Record& rec)>& fn);

    // Nothing is held back: every write is in the file when it returns. Kept for callers.
    void flush();
    void close();  // flushes, closes the index and releases every lock

    struct Impl;  // engine internals (table_impl.h)

  private:
    Table();
    std::unique_ptr<Impl> d;
};

// Finds a file in a folder ignoring letter case ("SIGN.DBF" for "sign.dbf").
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);

}  // namespace tb::xbase
