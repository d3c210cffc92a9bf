/*
 * Walks a table in the key order of one index tag and hands out record numbers, with 0 meaning
 * that there is no such record. One index cursor, walk_, serves all the moves and seeks. Stepping
 * from a given record first puts that cursor back on the record's entry, so a step does not depend
 * on where an earlier call left it.
 */
#include "data/tag_order.h"

namespace tb::data {

namespace {

class TagOrder : public Order {
  public:
    TagOrder(TableStore& store, xbase::CompoundIndex& index, std::string_view tag)
        : store_(store), index_(index), walk_(index, tag), name_(lower(tag)) {}

    const std::string& name() const override { return name_; }

    uint32_t first() override { return walk_.first() ? walk_.recno() : 0; }
    uint32_t last() override { return walk_.last() ? walk_.recno() : 0; }

    uint32_t next(uint32_t recno) override {
        if (!standOn(recno)) return 0;
        return walk_.next() ? walk_.recno() : 0;
    }
    uint32_t prev(uint32_t recno) override {
        if (!standOn(recno)) return 0;
        return walk_.prev() ? walk_.recno() : 0;
    }

    uint32_t seek(const Value& key, TextCompare how, bool soft) override {
        bool found = walk_.seekKey(soughtKey(key, how), soft);
        // A soft seek that misses still returns the record where the walk stopped, unless that is
        // the end of the index.
        return (found || soft) && !walk_.eof() ? walk_.recno() : 0;
    }

    bool matches(uint32_t recno, const Value& key, TextCompare how) override {
        std::string sought = soughtKey(key, how);
        std::optional<std::string> k = recordKey(recno);
        // Compares only as many bytes as were sought, so a short key accepts a longer record key
        // that begins with it.
        return k && k->compare(0, sought.size(), sought) == 0;
    }

  private:
    // Exact and full-width seeks match the whole key; the shorter-length seek a prefix.
    std::string soughtKey(const Value& key, TextCompare how) const {
        const auto& type = walk_.tag().type;
        if (how == TextCompare::Shorter) {
            Value k = key.isText() ? Value::text(trimRight(key.asText())) : key;
            return xbase::cdx::seekKey(type, k);
        }
        return xbase::cdx::encodeKey(type, key);
    }

    std::optional<std::string> recordKey(uint32_t recno) {
        // Takes the key from the walk when it already stands on recno, which avoids reading the
        // record.
        if (!walk_.eof() && walk_.recno() == recno) return walk_.key();
        xbase::Record rec = store_.table().read(recno);
        return index_.keyOf(walk_.tag(), rec, recno);
    }

    // Puts the walk on recno's entry; false when the record has none (FOR clause).
    bool standOn(uint32_t recno) {
        if (!walk_.eof() && walk_.recno() == recno) return true;
        std::optional<std::string> key = recordKey(recno);
        if (!key) return false;
        // Several records can share a key. With 4, 7 and 9 under one key and 7 wanted, a seek that
        // lands on 4 needs one more step.
        if (!walk_.seekKey(*key)) return false;
        while (!walk_.eof() && walk_.recno() != recno && walk_.key() == *key) walk_.next();
        return !walk_.eof() && walk_.recno() == recno;
    }

    TableStore& store_;
    xbase::CompoundIndex& index_;
    xbase::TagCursor walk_;
    std::string name_;
};

}  // namespace

std::unique_ptr<Order> makeTagOrder(TableStore& store, xbase::CompoundIndex& index,
                                    std::string_view tag) {
    return std::make_unique<TagOrder>(store, index, tag);
}

}  // namespace tb::data
