// A cursor: one alias on one record store with its own record pointer, order, filter,
// relations and optimistic buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_store.h"
#include "data/value.h"

namespace tb::data {

class CommitHook;
class Cursor;
class Session;

// Record numbers: stored records are 1..n; records added under buffering have stable
// provisional numbers -1, -2, ... until they are committed.
using RecNo = int64_t;

enum class Buffering {
    None,   // every replace is written at once under a record lock
    Row,    // changes of one record, committed when the pointer leaves it
    Table,  // changes of any number of records, committed by UpdateRows
};

enum class FieldState { Unchanged, Changed };
enum class RecordState { Unchanged, Changed, Added, Deleted, AddedDeleted };

// Where under an index tag's key order the records a filter admits lie: a forward walk
// begins at the first key at or after `from` (a key prefix; null for the first record).
// At a stored record the filter refused, `next` may say that no record before a key can
// pass (a key prefix to seek, softly) or that none after it can (a null value); without
// an answer the walk goes on to the next record. The filter's test still decides each one.
struct KeyStretch {
    std::string tag;
    Value from;
    std::function<std::optional<Value>(const Cursor&)> next;
};

// A filter is a predicate; its text form only describes it (browse display, dfilter).
struct Filter {
    std::function<bool(const Cursor&)> test;
    std::string text;
    std::shared_ptr<const KeyStretch> stretch{};
    explicit operator bool() const { return static_cast<bool>(test); }
};

// Pending changes of one record.
struct PendingRow {
    RecNo recno = 0;
    bool added = false;
    bool deletedAsRead = false;
    bool deleted = false;
    std::vector<Value> asRead;   // values when the edit began (blank for an added record)
    std::vector<Value> current;  // values as edited
    std::vector<bool> changed;   // per field
    bool anyChange() const;
};

class Cursor {
  public:
    Cursor(Session* session, std::string alias, std::shared_ptr<RecordStore> store);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const std::string& alias() const { return alias_; }
    Session* session() const { return session_; }
    RecordStore& store() const { return *store_; }
    const std::shared_ptr<RecordStore>& storePtr() const { return store_; }
    const std::vector<FieldDef>& fields() const { return store_->fields(); }
    // -1 when absent; "alias.field" is accepted for this cursor's own alias.
    int fieldIndex(std::string_view name) const;

    // Position. At end of file recno() is count + 1; before the first record bof() is
    // true while the pointer stays on the first record.
    RecNo recno() const { return recno_; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // Records stored (deleted ones included) plus those added in the buffer.
    uint32_t recordCount() const;

    bool goTop();  // false (and eof) when no record is visible
    bool goBottom();
    bool skip(int n = 1);  // false when it ran into bof or eof
    bool go(RecNo recno);  // any existing record, whatever the filter; false if none
    void goEof();
    bool exists(RecNo recno) const;
    void refresh();  // re-reads the current record from the store

    // Order: "" is record order. Tags come from the store's index; an order may also be
    // defined by a key function (held in memory).
    void setOrder(std::string_view tag);
    void setOrder(std::string name, KeyFunction key);
    const std::string& order() const { return orderName_; }
    // The same order as other's: its tag, or its key held in memory.
    void followOrder(const Cursor& other);
    bool hasOrder() const { return static_cast<bool>(order_); }
    // In the current order; on failure the pointer goes to eof, or with soft to the
    // next greater key. Returns whether the key was found.
    bool seek(const Value& key, TextCompare how = TextCompare::Exact, bool soft = false);

    void setFilter(Filter f);
    void clearFilter() { filter_ = Filter{}; }
    const Filter& filter() const { return filter_; }
    // Deleted records are hidden unless the caller asks for them.
    void setShowDeleted(bool show) { showDeleted_ = show; }
    bool showDeleted() const { return showDeleted_; }

    // From the top (locate) or after the current record (continueLocate); eof when none.
    bool locate(const std::function<bool(const Cursor&)>& pred);
    bool continueLocate(const std::function<bool(const Cursor&)>& pred);
    // Visits every visible record from the top in order; fn returning false stops.
    void scan(const std::function<bool(Cursor&)>& fn,
              const std::function<bool(const Cursor&)>& pred = nullptr);

    // After every move the child seeks the key computed from this cursor.
    void setRelation(Cursor& child, std::function<Value(const Cursor&)> key,
                     TextCompare how = TextCompare::Exact);
    void clearRelations() { relations_.clear(); }
    void removeRelation(const Cursor* child);

    // Fields of the current record (blank values at eof).
    Value get(int field) const;
    Value get(std::string_view name) const;
    std::string text(std::string_view name) const;
    Decimal number(std::string_view name) const;
    Date date(std::string_view name) const;
    bool logical(std::string_view name) const;
    bool deleted() const;
    // Buffered: into the buffer. Unbuffered: written now under the record's lock;
    // throws xbase::Error("Record in use by another user") when it is held elsewhere.
    void replace(int field, Value v);
    void replace(std::string_view name, Value v);

    // Adds a blank record and stands on it; buffered it gets a provisional number.
    RecNo append();
    void markDeleted();  // the current record
    void recall();

    // Buffering.
    void setBuffering(Buffering b);
    Buffering buffering() const { return buffering_; }
    bool hasChanges() const;
    std::vector<RecNo> changedRecords() const;  // stored ascending, then added in order
    const PendingRow* pending(RecNo recno) const;
    RecordState recordState() const;  // of the current record
    FieldState fieldState(int field) const;
    Value oldValue(int field) const;  // as read (stored value when unchanged)
    void revert();                    // every pending change; stands on the first record after
    void revertRecord(RecNo r);       // one record

    // Used by the commit: provisional numbers become stored ones.
    void committed(const std::map<RecNo, RecNo>& renumbered);
    std::map<RecNo, PendingRow>& pendingRows() { return pending_; }
    // Work done with every commit of this cursor (postings).
    std::vector<std::shared_ptr<CommitHook>>& commitHooks() { return hooks_; }

  private:
    bool visible(RecNo r);  // loads r and tests deleted and filter
    // The filter's key stretch when it narrows the current order, else null.
    const KeyStretch* stretch() const;
    // After visible(r) failed: the next record a forward walk tries.
    RecNo nextCandidate(RecNo r);
    RecNo afterStored() const;  // the first record added in the buffer, 0 when none
    bool goEnd(bool top);
    RecNo firstRaw();
    RecNo lastRaw();
    RecNo nextRaw(RecNo r);
    RecNo prevRaw(RecNo r);
    void load(RecNo r);  // reads the record into row_
    void settle();       // after a move: relations, row buffering
    void leaveRow();     // row buffering: commit the record being left
    PendingRow& pendingFor(RecNo r);
    std::vector<RecNo> addedOrder() const;
    Value currentValue(int field) const;

    Session* session_;
    std::string alias_;
    std::shared_ptr<RecordStore> store_;
    RecNo recno_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    StoredRow row_;
    bool rowLoaded_ = false;
    std::string orderName_;
    std::unique_ptr<Order> order_;
    KeyFunction orderKey_;  // of an order held in memory
    Filter filter_;
    bool showDeleted_ = false;
    Buffering buffering_ = Buffering::None;
    std::map<RecNo, PendingRow> pending_;
    RecNo nextProvisional_ = -1;
    struct Relation {
        Cursor* child;
        std::function<Value(const Cursor&)> key;
        TextCompare how;
    };
    std::vector<Relation> relations_;
    bool inRelation_ = false;
    std::vector<std::shared_ptr<CommitHook>> hooks_;
};

}  // namespace tb::data
