/*
 * Turns the changed lines of a cursor into quantity deltas and posts them to the matching item
 * records within the same commit. linePostings sets the record stored now against the pending
 * values. The hook's prepare then finds and locks the items, stages the edits in memory and checks
 * that the numbers fit; write stores them, and release gives up the locks and the staged state.
 * The calls must come in that order, because write works from the edits and line pointers that
 * prepare left behind. The rule supplies the lookup, the arithmetic and the making of missing
 * items.
 */
#include "data/posting.h"

#include <map>

namespace tb::data {

// Keeps references to both arguments, so the store and the row must outlive the edit.
ItemEdit::ItemEdit(RecordStore& store, const StoredRow& row) : store_(store), row_(row) {}

// A staged value hides the stored one, which lets several deltas build on each other: with 10 on
// hand, usage of 2 stages 8 and a further 3 reads that 8 and stages 5. An unknown field gives a
// null value.
Value ItemEdit::get(std::string_view field) const {
    int f = store_.fieldIndex(field);
    if (f < 0) return Value();
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == f) return values_[i];
    return store_.value(row_, f);
}

// Stages the value without touching the store. A field has one entry at most, and a field the
// items lack is ignored, so a rule may set columns that some item tables do not have.
void ItemEdit::set(std::string_view field, Value v) {
    int f = store_.fieldIndex(field);
    if (f < 0) return;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == f) {
            values_[i] = std::move(v);
            return;
        }
    fields_.push_back(f);
    values_.push_back(std::move(v));
}

Value lineValue(const PendingRow& line, const std::vector<FieldDef>& fields,
                std::string_view name) {
    std::string want = upper(name);
    for (size_t i = 0; i < fields.size(); ++i)
        if (upper(fields[i].name) == want) return line.current[i];
    return Value();
}

bool fitsField(const FieldDef& f, const Value& v) {
    if ((f.type != 'N' && f.type != 'F') || !v.isNumeric()) return true;
    // The overflow test is the asterisk that format puts out for a number wider than the field.
    // With length 6 and 2 decimals, 999.99 fits and 1000.00, seven characters, does not.
    return v.asDecimal().format(f.length, f.decimals).find('*') == std::string::npos;
}

std::string tooLarge(const FieldDef& f, const Value& v, std::string_view table) {
    std::string s = "Value " + trim(v.asDecimal().toString()) + " is too large for " + upper(f.name);
    if (!table.empty()) s += " of " + std::string(table);
    return s;
}

std::vector<LinePosting> linePostings(const Cursor& lines, const std::vector<std::string>& lineKey,
                                      std::string_view quantity) {
    std::vector<int> keyIdx;
    // A key field the lines lack stays as -1 and yields null in both keys; a missing quantity
    // field is an error, as nothing could be computed without it.
    for (const auto& k : lineKey) keyIdx.push_back(lines.fieldIndex(k));
    int qtyIdx = lines.fieldIndex(quantity);
    if (qtyIdx < 0) throw xbase::Error("Variable '" + std::string(quantity) + "' is not found");
    std::vector<LinePosting> out;
    for (RecNo r : lines.changedRecords()) {
        const PendingRow& p = *lines.pending(r);
        LinePosting lp;
        lp.line = &p;
        // What the line has posted is what its record holds now, whatever another station
        // made of it since this form read it; what it posts now is what it says unless it
        // is going away.
        bool storedLive = false;
        if (!p.added && r > 0) {
            StoredRow row = lines.store().read(static_cast<uint32_t>(r));
            storedLive = !row.deleted;
            for (size_t i = 0; i < lines.store().fields().size(); ++i)
                lp.stored.push_back(lines.store().value(row, static_cast<int>(i)));
        }
        lp.hadPosting = storedLive;
        lp.hasPosting = !p.deleted;
        // The save writes only the fields this form changed over the stored record.
        auto written = [&](int i) {
            // If this form read 5, another station has since stored 7 and this form changed a
            // different field, the 7 counts as both posted and new quantity, so the item does not
            // move.
            auto f = static_cast<size_t>(i);
            return lp.stored.empty() || p.changed[f] ? p.current[f] : lp.stored[f];
        };
        for (int k : keyIdx) {
            lp.oldKey.push_back(k >= 0 && storedLive ? lp.stored[static_cast<size_t>(k)] : Value());
            lp.newKey.push_back(k >= 0 ? written(k) : Value());
        }
        auto num = [](const Value& v) { return v.isNumeric() ? v.asDecimal() : Decimal{}; };
        lp.posted = lp.hadPosting ? num(lp.stored[static_cast<size_t>(qtyIdx)]) : Decimal{};
        lp.quantity = lp.hasPosting ? num(written(qtyIdx)) : Decimal{};
        lp.sameItem = lp.hadPosting && lp.hasPosting;
        // The first unequal key value ends the comparison. Without key fields, a line that had a
        // posting and keeps one counts as staying on its item.
        for (size_t i = 0; i < lp.oldKey.size() && lp.sameItem; ++i)
            lp.sameItem = compare(lp.oldKey[i], lp.newKey[i]) == 0;
        out.push_back(std::move(lp));
    }
    return out;
}

namespace {

Decimal num(const Value& v) { return v.isNumeric() ? v.asDecimal() : Decimal{}; }

// Null and non-numeric values count as zero too, so applyUsage fills such fields.
bool isZero(const Value& v) { return num(v) == Decimal{}; }

}  // namespace

// With 100 on hand, 20 used, 5 posted before and 8 now, the item ends at 97 on hand and 23 used.
// Giving back the 5 instead leaves 105 and 15.
void applyUsage(ItemEdit& item, const PostingDelta& d, const PendingRow& line,
                const std::vector<FieldDef>& lineFields) {
    Decimal zero{};
    Decimal hand = num(item.get("qtyhand"));
    Decimal used = num(item.get("sellqty"));
    if (d.giveBack) {
        hand = hand + d.posted;
        used = used - d.posted;
    } else {
        hand = hand - d.quantity + d.posted;
        used = used + d.quantity - d.posted;
        // Editing the quantity of a line already posted here leaves the last usage date and
        // quantity as they were; a line moved to this item counts as a first posting again.
        if (d.firstPosting) {
            item.set("selldate", lineValue(line, lineFields, "rcvdate"));
            item.set("lastqty", Value::number(d.quantity));
        }
        Value cost = lineValue(line, lineFields, "cost");
        if (isZero(item.get("supnum"))) item.set("supnum", lineValue(line, lineFields, "supnum"));
        if (isZero(item.get("acost"))) item.set("acost", cost);
        if (isZero(item.get("cost"))) item.set("cost", cost);
        if (trim(item.get("units").asText()).empty())
            item.set("units", lineValue(line, lineFields, "units"));
    }
    // Giving back 5 when 3 are recorded as used would leave -2, so the total stops at 0. The
    // quantity on hand has no such floor.
    if (used < zero) used = zero;
    item.set("qtyhand", Value::number(hand));
    item.set("sellqty", Value::number(used));
}

// itemKey and key run in parallel and need the same length. A key field the items lack matches
// nothing, so the result is then 0, which cannot be a record since numbering starts at 1.
uint32_t findItemByScan(RecordStore& items, const std::vector<std::string>& itemKey,
                        const std::vector<Value>& key) {
    std::vector<int> idx;
    for (const auto& k : itemKey) idx.push_back(items.fieldIndex(k));
    uint32_t n = items.count();
    for (uint32_t r = 1; r <= n; ++r) {
        StoredRow row = items.read(r);
        if (row.deleted) continue;
        bool same = true;
        for (size_t i = 0; i < idx.size() && same; ++i)
            same = idx[i] >= 0 && compare(items.value(row, idx[i]), key[i]) == 0;
        if (same) return r;
    }
    return 0;
}

uint32_t findItemByTag(RecordStore& items, std::string_view tag, const std::vector<Value>& key) {
    auto order = items.openOrder(tag);
    if (!order) throw xbase::Error("Index tag '" + std::string(tag) + "' is not found");
    std::string joined;
    // The values are joined as they come, with no separator or padding added, so their order and
    // widths must be those of the tag's key.
    for (const Value& v : key) joined += v.asText();
    Value k = Value::text(joined);
    for (uint32_t r = order->seek(k, TextCompare::Exact, false);
         r != 0 && order->matches(r, k, TextCompare::Exact); r = order->next(r))
        if (!items.read(r).deleted) return r;
    return 0;
}

namespace {

// Holds the state of one commit from prepare to release. Items are kept by record number, so two
// lines that use the same item share one lock, one fresh row and one staged edit.
class PostingHook : public CommitHook {
  public:
    explicit PostingHook(PostingRule rule) : rule_(std::move(rule)) {}

    bool postsLines() const override { return true; }

    bool prepare(Cursor& lines, std::string& reason) override {
        const auto& lf = lines.fields();
        lineFields_ = lf;
        for (const LinePosting& lp : linePostings(lines, rule_.lineKey, rule_.quantity)) {
            Decimal posted = lp.posted;
            // A line of 5 moved from item A to B with quantity 7 gives 5 back to A and then posts
            // 7 to B with nothing posted before. A deleted line stops after the first half.
            if (lp.hadPosting && !lp.sameItem) {
                PostingDelta d;
                d.posted = posted;
                d.giveBack = true;
                d.line = lp.line;
                if (!add(lp.oldKey, d, reason)) return false;
                posted = Decimal{};
            }
            if (lp.hasPosting) {
                PostingDelta d;
                d.posted = posted;
                d.quantity = lp.quantity;
                d.firstPosting = posted == Decimal{};
                d.line = lp.line;
                if (!add(lp.newKey, d, reason)) return false;
            }
        }
        // Every item record is locked: apply the deltas to the values stored now.
        for (auto& [rec, item] : items_) {
            item.edit = std::make_unique<ItemEdit>(*rule_.items, item.row);
            for (const auto& d : item.deltas) rule_.apply(*item.edit, d, *d.line, lf);
            if (!fits(item.edit->fields(), item.edit->values(), reason)) return false;
        }
        for (auto& c : created_)
            if (!fits({}, c.values, reason)) return false;
        return true;
    }

    // Added items first: what can fail for lack of room fails before the rewrites.
    void write(Cursor& lines) override {
        for (auto& c : created_) {
            uint32_t rec = rule_.items->append(c.values);
            // The record is read again for each posting because the one before may have just
            // rewritten it, and ItemEdit sees no more than the row it is given.
            for (const auto& d : c.later) {
                StoredRow row = rule_.items->read(rec);
                ItemEdit edit(*rule_.items, row);
                rule_.apply(edit, d, *d.line, lines.fields());
                if (!edit.fields().empty()) rule_.items->write(rec, edit.fields(), edit.values());
            }
        }
        for (auto& [rec, item] : items_)
            if (!item.edit->fields().empty())
                rule_.items->write(rec, item.edit->fields(), item.edit->values());
        if (rule_.written) rule_.written(lines, created_.size());
    }

    void release() override {
        for (auto& [rec, item] : items_) rule_.items->unlock(rec);
        items_.clear();
        created_.clear();
    }

  private:
    // The edit refers to the row beside it, so an Item must stay in place once its edit exists;
    // map nodes do not move.
    struct Item {
        StoredRow row;
        std::vector<PostingDelta> deltas;
        std::unique_ptr<ItemEdit> edit;
    };
    // An item record added by the commit, with the postings that follow to its key.
    struct Created {
        std::vector<Value> key;
        std::vector<Value> values;
        std::vector<PostingDelta> later;
    };

    // Refuses values the item fields cannot hold, before anything is written. fields empty:
    // values are a whole record in field order.
    bool fits(const std::vector<int>& fields, const std::vector<Value>& values,
              std::string& reason) const {
        const auto& fs = rule_.items->fields();
        for (size_t i = 0; i < values.size(); ++i) {
            size_t f = fields.empty() ? i : static_cast<size_t>(fields[i]);
            if (f < fs.size() && !fitsField(fs[f], values[i])) {
                reason = tooLarge(fs[f], values[i], rule_.items->name());
                return false;
            }
        }
        return true;
    }

    static bool sameKey(const std::vector<Value>& a, const std::vector<Value>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (compare(a[i], b[i]) != 0) return false;
        return true;
    }

    bool add(const std::vector<Value>& key, const PostingDelta& d, std::string& reason) {
        uint32_t rec = rule_.find(*rule_.items, key);
        if (rec == 0) return addMissing(key, d);
        auto it = items_.find(rec);
        if (it == items_.end()) {
            if (!rule_.items->lock(rec)) {
                reason = kRecordInUse;
                return false;
            }
            // The entry is made after the lock succeeds, so release unlocks exactly the records
            // this hook locked, also when prepare stops halfway.
            it = items_.emplace(rec, Item{}).first;
            it->second.row = rule_.items->read(rec);  // fresh, under the lock
        }
        it->second.deltas.push_back(d);
        return true;
    }

    // No item record: nothing to post and the line still saves, unless the rule adds one.
    bool addMissing(const std::vector<Value>& key, const PostingDelta& d) {
        if (d.giveBack || !rule_.create) return true;
        for (auto& c : created_)
            if (sameKey(c.key, key)) {
                c.later.push_back(d);
                return true;
            }
        // The new record's values already include this first posting; later ones to the same key
        // are queued behind it, so one commit does not add the item twice.
        auto values = rule_.create(d, *d.line, lineFields_);
        if (values && !values->empty()) created_.push_back({key, std::move(*values), {}});
        return true;
    }

    PostingRule rule_;
    std::map<uint32_t, Item> items_;
    std::vector<Created> created_;
    std::vector<FieldDef> lineFields_;
};

}  // namespace

// A find given by the rule wins, then the tag, then the scan. The scan uses the line's key names
// as item field names, so both tables must share them.
std::shared_ptr<CommitHook> makePostingHook(PostingRule rule) {
    if (!rule.apply) rule.apply = applyUsage;
    if (!rule.find && !rule.itemTag.empty()) {
        rule.find = [tag = rule.itemTag](RecordStore& items, const std::vector<Value>& key) {
            return findItemByTag(items, tag, key);
        };
    }
    if (!rule.find) {
        std::vector<std::string> itemKey = rule.lineKey;
        rule.find = [itemKey](RecordStore& items, const std::vector<Value>& key) {
            return findItemByScan(items, itemKey, key);
        };
    }
    return std::make_shared<PostingHook>(std::move(rule));
}

}  // namespace tb::data
