// Items and their receipts, usage lines, adjustments and order lines held in memory in
// the tables' own structures, for the period totals, ledger and FIFO tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/record_store.h"
#include "frame/table_registry.h"
#include "invreports/raw_fifo.h"

namespace booktest {

using tb::data::Date;
using tb::data::Decimal;
using tb::data::Value;

inline Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }
// Rescaling to three decimals gives amounts from different literals the same scale, so "6" becomes
// 6.000. The result of parse is not looked at here, so the text has to be a valid number.
inline Decimal num(const char* text) {
    Decimal d;
    tb::data::Decimal::parse(text, d);
    return d.rescaled(3);
}
// The value is formatted in a field 30 wide and the padding is then cut off, so 18 reads "18.000"
// and expectations can be plain strings.
inline std::string trimmed(Decimal d) { return tb::data::trim(d.rescaled(3).format(30, 3)); }

using Cells = std::vector<std::pair<const char*, Value>>;

// An unknown table name fails the expectation but does not stop the test: the store is then built
// with no fields instead of reading through a null definition.
inline std::shared_ptr<tb::data::MemoryStore> storeOf(const char* table) {
    const tb::frame::TableDef* def = tb::frame::findTable(table);
    EXPECT_NE(def, nullptr) << table;
    return std::make_shared<tb::data::MemoryStore>(table, def ? def->fields
                                                              : std::vector<tb::xbase::FieldDef>{});
}

// The row starts from the blank value of each field, then cells overwrite by name, in order, so a
// later cell for the same field wins. A name the table lacks fails the expectation and is skipped.
// The result serves as the record number for field() and text().
inline uint32_t add(tb::data::MemoryStore& s, const Cells& cells) {
    std::vector<Value> v(s.fields().size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = s.blankValue(int(i));
    for (const auto& [name, value] : cells) {
        const int f = s.fieldIndex(name);
        EXPECT_GE(f, 0) << name;
        if (f >= 0) v[size_t(f)] = tb::data::normalizeValue(s.fields()[size_t(f)], value);
    }
    return s.append(v);
}

inline Value t(const std::string& s) { return Value::text(s); }
inline Value n(const char* s) { return Value::number(num(s)); }
inline Value dt(Date d) { return Value::date(d); }

class Book {
  public:
    Book()
        : raw(work()),
          rrcp(storeOf("rrcp")),
          rsal(storeOf("rsal")),
          radj(storeOf("radj")),
          rord(storeOf("rord")) {}

    // The work table: the item master's fields, with the FIFO value the reports write.
    static std::shared_ptr<tb::data::MemoryStore> work() {
        const tb::frame::TableDef* def = tb::frame::findTable("raw");
        std::vector<tb::xbase::FieldDef> f = def ? def->fields : std::vector<tb::xbase::FieldDef>{};
        // The field is added only when the definition has none by that name in any case, so the
        // work table never carries it twice.
        bool has = false;
        for (const auto& x : f) has = has || tb::data::upper(x.name) == "FIFOVAL";
        if (!has) f.push_back(tb::xbase::field("FIFOVAL", 'N', 14, 3));
        return std::make_shared<tb::data::MemoryStore>("workfile", f);
    }

    uint32_t item(const std::string& tag, const std::string& loc, const char* onHand,
                  Cells more = {}) {
        // The fixed cells go in front, so a cell the caller passes for the same field comes later
        // in add() and replaces them.
        more.insert(more.begin(), {{"tagnum", t(tag)}, {"loc", t(loc)}, {"qtyhand", n(onHand)}});
        return add(*raw, more);
    }
    uint32_t receipt(const std::string& tag, const std::string& loc, Date d, const char* qty,
                     const char* cost = "1", Cells more = {}) {
        return line(*rrcp, tag, loc, d, qty, cost, std::move(more));
    }
    uint32_t usage(const std::string& tag, const std::string& loc, Date d, const char* qty,
                   Cells more = {}) {
        return line(*rsal, tag, loc, d, qty, "0", std::move(more));
    }
    // The quantity is signed: "-4" takes four out of stock, and "3" puts three in.
    uint32_t adjustment(const std::string& tag, const std::string& loc, Date d, const char* qty,
                        const char* cost = "0") {
        return line(*radj, tag, loc, d, qty, cost, {});
    }
    uint32_t order(const std::string& tag, const std::string& loc, Date d, const char* qty) {
        return line(*rord, tag, loc, d, qty, "0", {});
    }

    // Item numbers are taken from the rows raw holds at this moment, so add the items before
    // calling this. The map is local and ends with the call.
    tb::invreports::Book book() {
        auto items = tb::invreports::itemNumbers(*raw);
        return tb::invreports::readBook(*rrcp, *rsal, *radj, *rord, &items);
    }

    Decimal field(uint32_t recno, const char* name) {
        const tb::data::StoredRow row = raw->read(recno);
        return raw->value(row, raw->fieldIndex(name)).asDecimal().rescaled(3);
    }
    std::string text(uint32_t recno, const char* name) {
        const tb::data::StoredRow row = raw->read(recno);
        return raw->value(row, raw->fieldIndex(name)).asText();
    }

    // The valuation writes its results into raw, which is why field() reads that store after a
    // run.
    std::shared_ptr<tb::data::MemoryStore> raw, rrcp, rsal, radj, rord;

  private:
    // Receipts, usage, adjustments and orders share these column names, so even a usage line has
    // its date in rcvdate and its quantity in rcvqty.
    static uint32_t line(tb::data::MemoryStore& s, const std::string& tag, const std::string& loc,
                         Date d, const char* qty, const char* cost, Cells more) {
        more.insert(more.begin(), {{"tagnum", t(tag)},
                                   {"loc", t(loc)},
                                   {"rcvdate", dt(d)},
                                   {"rcvqty", n(qty)},
                                   {"cost", n(cost)}});
        return add(s, more);
    }
};

}  // namespace booktest
