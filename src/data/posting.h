// Postings as deltas: a material line has posted what its record holds as stored;
// committing the line adds the difference to the item record as stored now, locked, in the
// same commit. Deleting a line takes back only what its stored record posted.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/commit.h"
#include "data/cursor.h"

namespace tb::data {

// One change to one item record, computed from a line.
struct PostingDelta {
    Decimal posted;    // what the line had posted to this item (0 for a new one)
    Decimal quantity;  // what it posts now (0 when the line goes or moves away)
    bool firstPosting = false;
    bool giveBack = false;  // the line left this item (moved or deleted)
    const PendingRow* line = nullptr;
};

// What one changed line of a lines cursor posts, from its record as stored now (read when
// this is called: under the save's lock, whatever the form read) to its pending values: the
// quantity it had posted to the item of oldKey and the quantity it posts now to the item of
// newKey.
struct LinePosting {
    const PendingRow* line = nullptr;
    std::vector<Value> stored;  // the stored record's values (empty for an added line)
    std::vector<Value> oldKey, newKey;
    bool hadPosting = false;  // the line is stored and not deleted
    bool hasPosting = false;  // the line stays (is not deleted)
    bool sameItem = false;    // both, with equal keys
    Decimal posted;           // stored quantity (0 when not hadPosting)
    Decimal quantity;         // pending quantity (0 when not hasPosting)
    // What goes to the item of newKey on top of what it already has from the line.
    Decimal difference() const { return quantity - (sameItem ? posted : Decimal{}); }
};

// Every changed record of lines, in the commit's order. Key values are compared exact.
std::vector<LinePosting> linePostings(const Cursor& lines, const std::vector<std::string>& lineKey,
                                      std::string_view quantity);

// A line's value by field name (null when the lines have no such field).
Value lineValue(const PendingRow& line, const std::vector<FieldDef>& fields,
                std::string_view name);

// Whether a value can be stored in a field: text of C fields is cut to the width, numbers
// must fit the width at the field's decimals.
bool fitsField(const FieldDef& f, const Value& v);

// Edits the freshly read, locked item record.
class ItemEdit {
  public:
    ItemEdit(RecordStore& store, const StoredRow& row);
    Value get(std::string_view field) const;
    void set(std::string_view field, Value v);
    RecordStore& store() const { return store_; }
    const std::vector<int>& fields() const { return fields_; }
    const std::vector<Value>& values() const { return values_; }

  private:
    RecordStore& store_;
    const StoredRow& row_;
    std::vector<int> fields_;
    std::vector<Value> values_;
};

struct PostingRule {
    std::vector<std::string> lineKey;  // line fields making the item key ("tagnum", "loc")
    std::string quantity;              // line field ("rcvqty")
    std::shared_ptr<RecordStore> items;
    // A tag of the items on the key fields joined (rtag: tagnum + loc); looked up
    // through it when set and no find is given, else the items are scanned.
    std::string itemTag;
    // Finds the item record for a key (the line's key field values); 0 when none.
    std::function<uint32_t(RecordStore& items, const std::vector<Value>& key)> find;
    // Applies one delta to the item record.
    std::function<void(ItemEdit& item, const PostingDelta& d, const PendingRow& line,
                       const std::vector<FieldDef>& lineFields)>
        apply;
    // A posting to an item that has no record: the values (in the items' field order) of
    // the record to add, appended with the line; nothing to add when empty or none given.
    // Later postings of the same commit to that key are applied to the added record.
    std::function<std::optional<std::vector<Value>>(const PostingDelta& d, const PendingRow& line,
                                                    const std::vector<FieldDef>& lineFields)>
        create;
    // Run once the line, the items and the added records are written (messages).
    std::function<void(Cursor& lines, size_t added)> written;
};

// The usage rule of the item master: on hand minus usage, used total plus usage (never
// below 0), last usage on a first posting, vendor, costs and units filled where empty.
void applyUsage(ItemEdit& item, const PostingDelta& d, const PendingRow& line,
                const std::vector<FieldDef>& lineFields);

// The message that refuses a value a field cannot hold: "Value 123456.78 is too large
// for COST of sign" (without " of " when table is empty).
std::string tooLarge(const FieldDef& f, const Value& v, std::string_view table);

// Finds the item by scanning (tests) or through an order; key values are compared exact.
uint32_t findItemByScan(RecordStore& items, const std::vector<std::string>& itemKey,
                        const std::vector<Value>& key);

// Seeks the key values joined as text in a tag; deleted records are passed over.
uint32_t findItemByTag(RecordStore& items, std::string_view tag, const std::vector<Value>& key);

// The posting hook: a save of its lines checks deletions as edits and refuses an edit of a
// line that another station deleted (CommitHook::postsLines).
std::shared_ptr<CommitHook> makePostingHook(PostingRule rule);

}  // namespace tb::data
