// Postings as deltas: a material line carries the quantity it has posted (its values as
// read); committing the line adds the difference to the item record as stored now,
// locked, in the same commit. Deleting a line takes back only what it posted.
#pragma once

#include <functional>
#include <memory>
#include <string>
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

// Edits the freshly read, locked item record.
class ItemEdit {
  public:
    ItemEdit(RecordStore& store, const StoredRow& row);
    Value get(std::string_view field) const;
    void set(std::string_view field, Value v);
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
};

// The usage rule of the item master: on hand minus usage, used total plus usage (never
// below 0), last usage on a first posting, vendor, costs and units filled where empty.
void applyUsage(ItemEdit& item, const PostingDelta& d, const PendingRow& line,
                const std::vector<FieldDef>& lineFields);

// Finds the item by scanning (tests) or through an order; key values are compared exact.
uint32_t findItemByScan(RecordStore& items, const std::vector<std::string>& itemKey,
                        const std::vector<Value>& key);

// Seeks the key values joined as text in a tag; deleted records are passed over.
uint32_t findItemByTag(RecordStore& items, std::string_view tag, const std::vector<Value>& key);

std::shared_ptr<CommitHook> makePostingHook(PostingRule rule);

}  // namespace tb::data
