/*
 * Turns field definitions into blank and normalised values, builds key functions, and supplies the
 * in-memory order and in-memory record store. Values are normalised as they enter a memory row, so
 * keys taken from it have the field's width or decimals. Every write there raises a change
 * counter. An order compares that counter and the record count with those of its last build, and
 * re-reads and sorts the whole store on the next call when either differs.
 */
#include "data/record_store.h"

#include <algorithm>

namespace tb::data {

Value blankValue(const FieldDef& f) {
    switch (f.type) {
        case 'C':
        case 'V':
            return Value::text(std::string(f.length, ' '));
        case 'M':
            return Value::text(std::string());
        case 'N':
        case 'F':
            return Value::number(Decimal{0, f.decimals});
        case 'B':
            return Value::dbl(0.0);
        case 'I':
            return Value::integer(0);
        case 'Y':
            return Value::currency(Currency{});
        case 'D':
            return Value::date(Date{});
        case 'T':
            return Value::datetime(DateTime{});
        case 'L':
            return Value::logical(false);
        default:
            return Value::binary(std::string());
    }
}

// Types other than C, V and N, and values that don't fit the field's type, pass through unchanged.
Value normalizeValue(const FieldDef& f, Value v) {
    if ((f.type == 'C' || f.type == 'V') && v.isText() && v.asText().size() != f.length)
        return Value::text(padRight(v.asText(), f.length));
    if (f.type == 'N' && v.isNumeric()) return Value::number(v.asDecimal().rescaled(f.decimals));
    return v;
}

// When names repeat, the first field wins.
int RecordStore::fieldIndex(std::string_view name) const {
    const auto& fs = fields();
    std::string want = upper(name);
    for (size_t i = 0; i < fs.size(); ++i)
        if (upper(fs[i].name) == want) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<Order> RecordStore::openOrder(std::string_view) { return nullptr; }

// Field positions are looked up on the first call and kept inside the function object, so one key
// function must stay with stores of the same field layout.
KeyFunction fieldKey(std::vector<std::string> fields, bool upperCase) {
    std::vector<int> idx;
    return [fields = std::move(fields), upperCase, idx](RecordStore& store,
                                                        const StoredRow& row) mutable {
        if (idx.empty())
            for (const auto& f : fields) {
                int i = store.fieldIndex(f);
                if (i < 0) throw xbase::Error("Variable '" + f + "' is not found");
                idx.push_back(i);
            }
        // A single field keeps its own type, so numbers and dates sort as such; several fields are
        // joined into one text key.
        if (idx.size() == 1) {
            Value v = store.value(row, idx[0]);
            return upperCase && v.isText() ? Value::text(upper(v.asText())) : v;
        }
        std::string key;
        for (int i : idx) key += store.value(row, i).asText();
        return Value::text(upperCase ? upper(key) : key);
    };
}

namespace {

// An order held in memory, rebuilt when the store has changed since it was built.
class MemoryOrder : public Order {
  public:
    // Keeps a reference to the store, which must outlive the order.
    MemoryOrder(RecordStore& store, std::string name, KeyFunction key)
        : store_(store), name_(std::move(name)), key_(std::move(key)) {}

    const std::string& name() const override { return name_; }

    uint32_t first() override {
        build();
        return keys_.empty() ? 0 : keys_.front().recno;
    }
    uint32_t last() override {
        build();
        return keys_.empty() ? 0 : keys_.back().recno;
    }
    // The neighbour is taken from the record's current place, so after a key change the walk goes
    // on from where the record now sorts.
    uint32_t next(uint32_t recno) override {
        build();
        size_t p = position(recno);
        return p + 1 < keys_.size() ? keys_[p + 1].recno : 0;
    }
    uint32_t prev(uint32_t recno) override {
        build();
        size_t p = position(recno);
        // An unknown record number gets position keys_.size(); without the upper check it would
        // yield the last record.
        return p > 0 && p < keys_.size() ? keys_[p - 1].recno : 0;
    }
    // The binary search finds the lowest match, and among equal keys that is the lowest record
    // number. It relies on the comparison asked for agreeing with the Full order of the sort.
    uint32_t seek(const Value& key, TextCompare how, bool soft) override {
        build();
        auto it = std::lower_bound(
            keys_.begin(), keys_.end(), key,
            [&](const Entry& e, const Value& k) { return compare(e.key, k, how) < 0; });
        if (it == keys_.end()) return 0;
        if (compare(it->key, key, how) == 0 || soft) return it->recno;
        return 0;
    }
    bool matches(uint32_t recno, const Value& key, TextCompare how) override {
        build();
        size_t p = position(recno);
        return p < keys_.size() && compare(keys_[p].key, key, how) == 0;
    }
    void invalidate() override { built_ = false; }

  private:
    struct Entry {
        Value key;
        uint32_t recno;
    };

    void build() {
        uint32_t n = store_.count();
        // The count catches records that were added without raising this store's change counter.
        if (built_ && n == count_ && store_.changeCount() == stamp_) return;
        keys_.clear();
        keys_.reserve(n);
        // Deleted records get an entry too; leaving them out is up to the caller.
        for (uint32_t r = 1; r <= n; ++r) keys_.push_back({key_(store_, store_.read(r)), r});
        // Entries start in record order and the sort is stable, so equal keys stay in that order.
        // Keys B, A, B in records 1 to 3 give the order 2, 1, 3.
        std::stable_sort(keys_.begin(), keys_.end(), [](const Entry& a, const Entry& b) {
            return compare(a.key, b.key, TextCompare::Full) < 0;
        });
        // Maps a record number to its place in keys_; slot 0 is only filler because records count
        // from 1. For the order 2, 1, 3 it holds 0, 1, 0, 2.
        pos_.assign(n + 1, 0);
        for (size_t i = 0; i < keys_.size(); ++i) pos_[keys_[i].recno] = i;
        count_ = n;
        stamp_ = store_.changeCount();
        built_ = true;
    }
    size_t position(uint32_t recno) const {
        return recno < pos_.size() ? pos_[recno] : keys_.size();
    }

    RecordStore& store_;
    std::string name_;
    KeyFunction key_;
    std::vector<Entry> keys_;
    std::vector<size_t> pos_;
    bool built_ = false;
    uint32_t count_ = 0;
    uint64_t stamp_ = 0;
};

}  // namespace

std::unique_ptr<Order> RecordStore::orderBy(std::string name, KeyFunction key) {
    return std::make_unique<MemoryOrder>(*this, std::move(name), std::move(key));
}

// MemoryStore

MemoryStore::MemoryStore(std::string name, std::vector<FieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

Value MemoryStore::blankValue(int field) const { return data::blankValue(fields_[field]); }

StoredRow MemoryStore::read(uint32_t recno) {
    if (recno == 0 || recno > rows_.size())
        throw xbase::Error(name_ + ": record " + std::to_string(recno) + " is out of range");
    // Returns a copy, so a row already read doesn't follow later writes.
    return rows_[recno - 1];
}

// A field index of -1, as fieldIndex gives for an unknown name, yields a default Value instead of
// an error.
Value MemoryStore::value(const StoredRow& row, int field) {
    return field >= 0 && static_cast<size_t>(field) < row.values.size() ? row.values[field]
                                                                        : Value();
}

// Locking a record twice succeeds and no count is kept, so a single unlock releases it.
bool MemoryStore::lock(uint32_t recno) {
    if (recno == 0 || recno > rows_.size() || foreign_[recno - 1]) return false;
    locked_[recno - 1] = 1;
    return true;
}

void MemoryStore::unlock(uint32_t recno) {
    if (recno > 0 && recno <= rows_.size()) locked_[recno - 1] = 0;
}

// Needs a value for each listed field. Record 0 wraps round to a huge index, which at() rejects
// with an exception.
void MemoryStore::write(uint32_t recno, const std::vector<int>& fields,
                        const std::vector<Value>& values) {
    StoredRow& row = rows_.at(recno - 1);
    for (size_t i = 0; i < fields.size(); ++i)
        row.values.at(fields[i]) = normalizeValue(fields_.at(fields[i]), values[i]);
    changed();
}

void MemoryStore::setDeleted(uint32_t recno, bool deleted) {
    rows_.at(recno - 1).deleted = deleted;
    changed();
}

uint32_t MemoryStore::append(const std::vector<Value>& values, bool deleted) {
    StoredRow row;
    row.deleted = deleted;
    row.values = values;
    // Surplus values are cut off here, and the loop fills missing ones with blanks: one value for
    // three fields leaves two blank.
    row.values.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        row.values[i] = i < values.size() ? normalizeValue(fields_[i], values[i])
                                          : blankValue(static_cast<int>(i));
    rows_.push_back(std::move(row));
    // Both lock lists are indexed like rows_ and must grow with it.
    foreign_.push_back(0);
    locked_.push_back(0);
    changed();
    return static_cast<uint32_t>(rows_.size());
}

void MemoryStore::holdForeignLock(uint32_t recno, bool held) {
    foreign_.at(recno - 1) = held ? 1 : 0;
}

// Ignores locks but still raises the change counter, so orders pick up the new key.
void MemoryStore::writeForeign(uint32_t recno, int field, Value v) {
    rows_.at(recno - 1).values.at(field) = normalizeValue(fields_.at(field), std::move(v));
    changed();
}

}  // namespace tb::data
