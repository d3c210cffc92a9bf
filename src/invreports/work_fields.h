// The fields the inventory computations read and write, found once per table by name;
// a field a table lacks reads blank and is never written.
#pragma once

#include <string>

#include "data/record_store.h"

namespace tb::invreports {

// Holds the field positions of one record store, with a negative number for a field it lacks. The
// positions fit only a store with the same field order, so each table needs its own Columns; the
// static readers take the store, row and position separately and cannot detect a mix-up.
struct Columns {
    explicit Columns(const data::RecordStore& s)
        : tagnum(s.fieldIndex("tagnum")),
          loc(s.fieldIndex("loc")),
          rcvdate(s.fieldIndex("rcvdate")),
          rcvqty(s.fieldIndex("rcvqty")),
          cost(s.fieldIndex("cost")),
          pono(s.fieldIndex("pono")),
          comments(s.fieldIndex("comments")),
          units(s.fieldIndex("units")),
          project(s.fieldIndex("project")),
          code(s.fieldIndex("code")),
          chgDir(s.fieldIndex("chg_dir")),
          sellqty(s.fieldIndex("sellqty")),
          adjqty(s.fieldIndex("adjqty")),
          qtyord(s.fieldIndex("qtyord")),
          qtyhand(s.fieldIndex("qtyhand")),
          lastqty(s.fieldIndex("lastqty")),
          fifoval(s.fieldIndex("fifoval")),
          signnum(s.fieldIndex("signnum")),
          routeNo(s.fieldIndex("route_no")),
          roadname(s.fieldIndex("roadname")) {}

    int tagnum, loc, rcvdate, rcvqty, cost, pono, comments, units, project, code, chgDir;
    int sellqty, adjqty, qtyord, qtyhand, lastqty, fifoval;
    int signnum, routeNo, roadname;  // what a usage line was used for

    // The other readers go through here, so a negative position never reaches the store.
    static data::Value get(data::RecordStore& s, const data::StoredRow& row, int f) {
        return f < 0 ? data::Value() : s.value(row, f);
    }
    static std::string text(data::RecordStore& s, const data::StoredRow& row, int f) {
        return get(s, row, f).asText();
    }
    // Leading blanks stay, which matters for right-justified item numbers when they are compared.
    static std::string trimmed(data::RecordStore& s, const data::StoredRow& row, int f) {
        return data::trimRight(text(s, row, f));
    }
    // A missing field, a null and a text value all read as zero, so callers cannot tell them from
    // a stored zero.
    static data::Decimal number(data::RecordStore& s, const data::StoredRow& row, int f) {
        const data::Value v = get(s, row, f);
        return v.isNumeric() ? v.asDecimal() : data::Decimal{};
    }
    // Anything that is not a date value gives the empty date.
    static data::Date date(data::RecordStore& s, const data::StoredRow& row, int f) {
        const data::Value v = get(s, row, f);
        return v.kind() == data::Value::Kind::Date ? v.asDate() : data::Date{};
    }
};

}  // namespace tb::invreports
