#include "data/posting.h"

#include <map>

namespace tb::data {

ItemEdit::ItemEdit(RecordStore& store, const StoredRow& row) : store_(store), row_(row) {}

Value ItemEdit::get(std::string_view field) const {
    int f = store_.fieldIndex(field);
    if (f < 0) return Value();
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == f) return values_[i];
    return store_.value(row_, f);
}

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

namespace {

Value lineValue(const PendingRow& line, const std::vector<FieldDef>& fields,
                std::string_view name) {
    std::string want = upper(name);
    for (size_t i = 0; i < fields.size(); ++i)
        if (upper(fields[i].name) == want) return line.current[i];
    return Value();
}

Decimal num(const Value& v) { return v.isNumeric() ? v.asDecimal() : Decimal{}; }

bool isZero(const Value& v) { return num(v) == Decimal{}; }

}  // namespace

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
    if (used < zero) used = zero;
    item.set("qtyhand", Value::number(hand));
    item.set("sellqty", Value::number(used));
}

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
    for (const Value& v : key) joined += v.asText();
    Value k = Value::text(joined);
    for (uint32_t r = order->seek(k, TextCompare::Exact, false);
         r != 0 && order->matches(r, k, TextCompare::Exact); r = order->next(r))
        if (!items.read(r).deleted) return r;
    return 0;
}

namespace {

class PostingHook : public CommitHook {
  public:
    explicit PostingHook(PostingRule rule) : rule_(std::move(rule)) {}

    bool prepare(Cursor& lines, std::string& reason) override {
        const auto& lf = lines.fields();
        std::vector<int> keyIdx;
        for (const auto& k : rule_.lineKey) keyIdx.push_back(lines.fieldIndex(k));
        int qtyIdx = lines.fieldIndex(rule_.quantity);
        if (qtyIdx < 0) throw xbase::Error("Variable '" + rule_.quantity + "' is not found");

        for (RecNo r : lines.changedRecords()) {
            const PendingRow& p = *lines.pending(r);
            // What the line has posted is what is stored (as read); what it posts now is
            // what it says unless it is going away.
            bool hadPosting = !p.added && !p.deletedAsRead;
            bool hasPosting = !p.deleted;
            std::vector<Value> oldKey, newKey;
            for (int k : keyIdx) {
                oldKey.push_back(k >= 0 ? p.asRead[k] : Value());
                newKey.push_back(k >= 0 ? p.current[k] : Value());
            }
            Decimal posted = hadPosting ? num(p.asRead[qtyIdx]) : Decimal{};
            Decimal quantity = hasPosting ? num(p.current[qtyIdx]) : Decimal{};
            bool sameItem = hadPosting && hasPosting && sameKey(oldKey, newKey);
            if (hadPosting && !sameItem) {
                PostingDelta d;
                d.posted = posted;
                d.giveBack = true;
                d.line = &p;
                if (!add(oldKey, d, reason)) return false;
                posted = Decimal{};
            }
            if (hasPosting) {
                PostingDelta d;
                d.posted = posted;
                d.quantity = quantity;
                d.firstPosting = posted == Decimal{};
                d.line = &p;
                if (!add(newKey, d, reason)) return false;
            }
        }
        // Every item record is locked: apply the deltas to the values stored now.
        for (auto& [rec, item] : items_) {
            item.edit = std::make_unique<ItemEdit>(*rule_.items, item.row);
            for (const auto& d : item.deltas) rule_.apply(*item.edit, d, *d.line, lf);
        }
        return true;
    }

    void write(Cursor&) override {
        for (auto& [rec, item] : items_)
            if (!item.edit->fields().empty())
                rule_.items->write(rec, item.edit->fields(), item.edit->values());
    }

    void release() override {
        for (auto& [rec, item] : items_) rule_.items->unlock(rec);
        items_.clear();
    }

  private:
    struct Item {
        StoredRow row;
        std::vector<PostingDelta> deltas;
        std::unique_ptr<ItemEdit> edit;
    };

    static bool sameKey(const std::vector<Value>& a, const std::vector<Value>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (compare(a[i], b[i]) != 0) return false;
        return true;
    }

    bool add(const std::vector<Value>& key, const PostingDelta& d, std::string& reason) {
        uint32_t rec = rule_.find(*rule_.items, key);
        if (rec == 0) return true;  // no item record: nothing to post, the line still saves
        auto it = items_.find(rec);
        if (it == items_.end()) {
            if (!rule_.items->lock(rec)) {
                reason = kRecordInUse;
                return false;
            }
            it = items_.emplace(rec, Item{}).first;
            it->second.row = rule_.items->read(rec);  // fresh, under the lock
        }
        it->second.deltas.push_back(d);
        return true;
    }

    PostingRule rule_;
    std::map<uint32_t, Item> items_;
};

}  // namespace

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
