// What a cursor stands on: the records of one table file (shared by every cursor on it
// in this process) or of an in-memory result. Cursors keep their own pointer and buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"
#include "xbase/table.h"

namespace tb::xbase {
class CompoundIndex;
}

namespace tb::data {

using xbase::FieldDef;

// One record as read: the raw bytes of a table record or the values of a memory row.
struct StoredRow {
    bool deleted = false;
    xbase::Record rec;
    std::vector<Value> values;
};

// Records in key order. Record numbers are 1-based; 0 means none.
class Order {
  public:
    virtual ~Order() = default;
    virtual const std::string& name() const = 0;
    virtual uint32_t first() = 0;
    virtual uint32_t last() = 0;
    virtual uint32_t next(uint32_t recno) = 0;
    virtual uint32_t prev(uint32_t recno) = 0;
    // First record whose key matches (how) or, when soft, the first with a greater key.
    virtual uint32_t seek(const Value& key, TextCompare how, bool soft) = 0;
    // Whether the record's key matches the sought one.
    virtual bool matches(uint32_t recno, const Value& key, TextCompare how) = 0;
    // Called after the store changed records so cached keys can follow.
    virtual void invalidate() {}
};

class RecordStore;
using KeyFunction = std::function<Value(RecordStore& store, const StoredRow& row)>;

// The key of one field, or of several text fields joined; upper-cased when asked.
KeyFunction fieldKey(std::vector<std::string> fields, bool upperCase = false);

class RecordStore {
  public:
    virtual ~RecordStore() = default;

    virtual std::string name() const = 0;  // file stem in lower case, or the result's name
    // The folder of the table file; empty for rows in memory.
    virtual std::filesystem::path folder() const { return {}; }
    virtual const std::vector<FieldDef>& fields() const = 0;
    int fieldIndex(std::string_view name) const;  // case-insensitive, -1 when absent

    virtual uint32_t count() = 0;                // re-reads what others appended
    virtual StoredRow read(uint32_t recno) = 0;  // throws xbase::Error past the end
    virtual Value value(const StoredRow& row, int field) = 0;

    virtual bool lock(uint32_t recno) = 0;  // never waits
    virtual void unlock(uint32_t recno) = 0;
    // Writes the changed fields into the record as stored now (the caller holds its lock).
    virtual void write(uint32_t recno, const std::vector<int>& fields,
                       const std::vector<Value>& values) = 0;
    virtual void setDeleted(uint32_t recno, bool deleted) = 0;
    virtual uint32_t append(const std::vector<Value>& values, bool deleted = false) = 0;
    // Throws what the write (recno 0: an append) would be refused for, writing nothing.
    virtual void check(uint32_t recno, const std::vector<int>& fields,
                       const std::vector<Value>& values) {
        (void)recno, (void)fields, (void)values;
    }

    // The named index tag, or nullptr when the store has no such tag.
    virtual std::unique_ptr<Order> openOrder(std::string_view tag);
    virtual std::vector<std::string> tags() const { return {}; }

    // An order by a key computed from each record, held in memory.
    std::unique_ptr<Order> orderBy(std::string name, KeyFunction key);

    // Bumped by every write through this store; orders compare it to refresh.
    uint64_t changeCount() const { return changes_; }

  protected:
    void changed() { ++changes_; }

  private:
    uint64_t changes_ = 0;
};

// A table file opened through the engine.
class TableStore : public RecordStore {
  public:
    // index is the table's attached compound index (owned by the table), or null.
    explicit TableStore(std::unique_ptr<xbase::Table> table, xbase::CompoundIndex* index = nullptr);
    ~TableStore() override;

    // One store per file and mode per process; cursors on the same file share it. The
    // structural index is opened with the table.
    static std::shared_ptr<TableStore> open(const std::filesystem::path& file,
                                            xbase::OpenMode mode = xbase::OpenMode::Shared);
    // A store of its own, with its own file handle and locks.
    static std::shared_ptr<TableStore> openPrivate(const std::filesystem::path& file,
                                                   xbase::OpenMode mode = xbase::OpenMode::Shared);

    xbase::Table& table() { return *table_; }
    xbase::CompoundIndex* index() const { return index_; }

    std::string name() const override;
    std::filesystem::path folder() const override;
    const std::vector<FieldDef>& fields() const override;
    uint32_t count() override;
    StoredRow read(uint32_t recno) override;
    Value value(const StoredRow& row, int field) override;
    bool lock(uint32_t recno) override;
    void unlock(uint32_t recno) override;
    void write(uint32_t recno, const std::vector<int>& fields,
               const std::vector<Value>& values) override;
    void setDeleted(uint32_t recno, bool deleted) override;
    uint32_t append(const std::vector<Value>& values, bool deleted = false) override;
    void check(uint32_t recno, const std::vector<int>& fields,
               const std::vector<Value>& values) override;

    std::unique_ptr<Order> openOrder(std::string_view tag) override;
    std::vector<std::string> tags() const override;

    // An undo's writes (save_journal.h), never journalled themselves.
    void restore(uint32_t recno, const xbase::Record& rec, const std::vector<xbase::Record>& was);
    bool takeBack(uint32_t recno, const std::vector<xbase::Record>& was);

  private:
    xbase::Record build(uint32_t recno, const std::vector<int>& fields,
                        const std::vector<Value>& values);

    std::unique_ptr<xbase::Table> table_;
    xbase::CompoundIndex* index_ = nullptr;
    std::vector<int> lockCounts_;  // per record: cursors of this process holding its lock
};

// Rows held in memory: query results and test tables.
class MemoryStore : public RecordStore {
  public:
    MemoryStore(std::string name, std::vector<FieldDef> fields);

    std::string name() const override { return name_; }
    const std::vector<FieldDef>& fields() const override { return fields_; }
    uint32_t count() override { return static_cast<uint32_t>(rows_.size()); }
    StoredRow read(uint32_t recno) override;
    Value value(const StoredRow& row, int field) override;
    bool lock(uint32_t recno) override;
    void unlock(uint32_t recno) override;
    void write(uint32_t recno, const std::vector<int>& fields,
               const std::vector<Value>& values) override;
    void setDeleted(uint32_t recno, bool deleted) override;
    uint32_t append(const std::vector<Value>& values, bool deleted = false) override;

    // Tests: records a foreign holder's lock; lock() then fails for it.
    void holdForeignLock(uint32_t recno, bool held);
    // Tests and pickers: a change made behind the cursors' backs (another user).
    void writeForeign(uint32_t recno, int field, Value v);

    Value blankValue(int field) const;

  private:
    std::string name_;
    std::vector<FieldDef> fields_;
    std::vector<StoredRow> rows_;
    std::vector<uint8_t> foreign_;
    std::vector<uint8_t> locked_;
};

// Text of C fields at the field's width and N values at its decimals (rounded half
// away from zero), as a table stores them.
Value normalizeValue(const FieldDef& f, Value v);

// The blank value of a field (blanks to its width, zero, empty date, false).
Value blankValue(const FieldDef& f);

}  // namespace tb::data
