// Queries: typed range conditions, selection in an order into a result cursor or a
// work table in the data folder, joins by keyed look-up, grouping and totals. A typed
// value is compared as a value; nothing here builds expression text.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "data/record_store.h"
#include "data/value.h"

namespace tb::data {

// From <= value <= To, both ends inclusive. Text is compared at the field's width with
// the shorter side blank-filled (Full) unless another comparison is named; with
// upperCase both sides are upper-cased first. Dates: the empty date is the earliest.
struct Range {
    std::string field;
    Value from;
    Value to;
    TextCompare how = TextCompare::Full;
    bool upperCase = false;
};

// The default bounds of a field: blanks and "Z" to the width, 0 and the largest value
// of the width, the empty date and 31 December 9999.
std::pair<Value, Value> rangeDefaults(const FieldDef& f);

// Whether value lies in the range; width is the field's width for text.
bool inRange(const Value& value, const Range& r, size_t width);

using Predicate = std::function<bool(const Cursor&)>;

// Conditions joined by AND.
class Selection {
  public:
    Selection& range(Range r);
    Selection& equals(std::string field, Value v, TextCompare how = TextCompare::Exact);
    Selection& where(Predicate p);
    bool test(const Cursor& c) const;
    bool empty() const { return tests_.empty(); }
    Predicate predicate() const;

  private:
    std::vector<Predicate> tests_;
};

// A related table read once, sequentially, into memory: the columns of the first visible
// record of each key (exact text, trailing blanks ignored; upper-cased when asked).
class Lookup {
  public:
    Lookup(Cursor& table, std::string keyField, std::vector<std::string> columns,
           bool upperCase = false);
    // The row's values in the order of columns, nullptr when the key is not there.
    const std::vector<Value>* find(const Value& key) const;
    const std::vector<FieldDef>& fields() const { return fields_; }
    size_t size() const { return rows_.size(); }

  private:
    std::string keyOf(const Value& v) const;
    bool upper_;
    std::vector<FieldDef> fields_;
    std::map<std::string, std::vector<Value>> rows_;
};

// Columns from a second cursor, found by seeking a key computed from the source row, or
// in a look-up built once (then other may stay null).
struct Join {
    Cursor* other = nullptr;
    std::function<Value(const Cursor& source)> key;
    std::vector<std::string> columns;  // fields of other; blank values when not found
    bool inner = false;                // drop source rows without a match
    TextCompare how = TextCompare::Exact;
    std::shared_ptr<const Lookup> lookup{};  // its columns are the join's columns
};

// A column computed from the source row (a tag key part as text, a flag). One named like a
// column of the result takes that column's place and keeps its definition (a due date
// written into `date`).
struct ComputedColumn {
    FieldDef field;
    std::function<Value(const Cursor& source)> value;
};

// Calls through at most every interval (the first call always): progress shown about ten
// times a second however fast the rows come.
class Throttle {
  public:
    explicit Throttle(std::function<void(int64_t)> report, int intervalMs = 100);
    void operator()(int64_t done);
    void finish(int64_t done);  // the last count, always

  private:
    std::function<void(int64_t)> report_;
    int intervalMs_;
    int64_t lastAt_ = -1;  // ms since the throttle began
    int64_t started_;
};

struct SortKey {
    std::string column;  // a column of the result
    bool descending = false;
};

struct SelectSpec {
    Cursor* source = nullptr;
    std::vector<std::string> columns;  // source fields; empty means all
    Selection where;
    std::vector<Join> joins;
    std::vector<SortKey> orderBy;  // empty: the source's current order
    // Walk only the keys from..to of the source's current order (a range on its tag).
    std::optional<Range> orderRange;
    bool keepDeleted = false;
    std::vector<ComputedColumn>
        computed;  // after the source's and the joins' columns, or in one's place
    // Read in record order (not the current order), so equal sort keys keep record order.
    bool sequential = false;
    std::function<void(int64_t rowsRead)> progress{};  // throttle it yourself
};

// Result in memory. Column names are the field names (a join column that repeats a name
// gets the suffix "_b").
std::shared_ptr<MemoryStore> selectRows(const SelectSpec& sel, std::string name = "query");

// A table in the data folder named "_" + 7 characters, claimed exclusively so two
// workstations never collide; removes itself with its memo and index files.
class WorkTable {
  public:
    static std::unique_ptr<WorkTable> create(const std::filesystem::path& folder,
                                             const std::vector<FieldDef>& fields);
    ~WorkTable();
    const std::filesystem::path& path() const { return path_; }
    std::string alias() const;  // the file stem
    void remove();              // closes nothing; the caller closes its cursors first

  private:
    explicit WorkTable(std::filesystem::path p) : path_(std::move(p)) {}
    std::filesystem::path path_;
    bool removed_ = false;
};

// Selects into a new work table in folder. Only the sort keys and record numbers of the
// passing rows are held in memory; the rows are read again in order and written. The
// table is removed again when the selection fails.
std::unique_ptr<WorkTable> selectIntoWorkTable(const SelectSpec& sel,
                                               const std::filesystem::path& folder);

// Copies the rows of a store into a table created from its fields.
void writeRows(RecordStore& rows, xbase::Table& target);

// Groups the rows of a cursor (visible records, current order) by key columns with the
// sums of numeric columns and a count column "cnt"; groups in key order.
std::shared_ptr<MemoryStore> groupTotals(Cursor& source, const std::vector<std::string>& keys,
                                         const std::vector<std::string>& sums,
                                         std::string name = "totals");

}  // namespace tb::data
