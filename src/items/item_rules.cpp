/*
 * Works out the item forms' rules on cursors and record stores, without touching a widget. Both
 * lookups, the key count and the vendor search, walk an index tag when it opens and otherwise read
 * from record 1 to the last, testing the stored row itself either way. fillVendor and
 * applyPhysicalCount write through the cursor's replace, so under table buffering their changes
 * wait with the user's own.
 */
#include "items/item_rules.h"

#include <QString>

#include "data/value.h"
#include "rules/record.h"
#include "rules/sign_rules.h"

namespace tb::items {

namespace {

// Makes one fixed-width part of a combined key: with width 5, "AB" becomes "AB" and three blanks.
// Text longer than width is not cut.
std::string padded(const data::Value& v, size_t width) {
    std::string s = data::trimRight(v.asText());
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// Leading blanks count: " 12" and "12" are different keys, so a number must be justified before it
// is compared.
bool sameKey(const data::Value& a, const data::Value& b) {
    return data::trimRight(a.asText()) == data::trimRight(b.asText());
}

}  // namespace

// With width 5, "12" is padded to "12   ", trimmed to "12" and returned as "   12". Blank input
// comes back as blanks, and a number longer than width is not cut.
std::string rightJustify(std::string_view number, size_t width) {
    std::string s(number);
    if (s.size() < width) s.append(width - s.size(), ' ');
    std::string body = data::trimRight(s);
    if (body.empty()) return s;
    return std::string(s.size() - body.size(), ' ') + body;
}

// The cursor's own record counts too when it holds the key, so a result of 1 can be the very
// record being checked.
int countItemKey(data::Cursor& items, const data::Value& tagnum, const data::Value& loc) {
    data::RecordStore& store = items.store();
    const int ftag = store.fieldIndex("tagnum");
    const int floc = store.fieldIndex("loc");
    if (ftag < 0 || floc < 0) return 0;
    int count = 0;
    // Records with pending changes count as they now read.
    for (data::RecNo r : items.changedRecords()) {
        const data::PendingRow* p = items.pending(r);
        if (!p || p->deleted) continue;
        if (sameKey(p->current[size_t(ftag)], tagnum) && sameKey(p->current[size_t(floc)], loc))
            ++count;
    }
    auto storedMatches = [&](uint32_t rec) {
        // If record 7 is stored as A but now reads B, the first pass has judged it as B, and its
        // stored A must not count here.
        if (items.pending(rec)) return false;  // counted above
        data::StoredRow row = store.read(rec);
        return !row.deleted && sameKey(store.value(row, ftag), tagnum) &&
               sameKey(store.value(row, floc), loc);
    };
    // The item + location tag finds the candidates; without it every record is read.
    std::unique_ptr<data::Order> order;
    try {
        order = store.openOrder("rtag");
    } catch (const std::exception&) {
        order.reset();
    }
    if (order) {
        // Both parts are padded to their field widths so that the location starts at the same
        // position whatever the length of the item number.
        const data::Value key = data::Value::text(padded(tagnum, size_t(store.fields()[size_t(ftag)].length)) +
                                                  padded(loc, size_t(store.fields()[size_t(floc)].length)));
        for (uint32_t r = order->seek(key, data::TextCompare::Exact, false);
             r != 0 && order->matches(r, key, data::TextCompare::Exact); r = order->next(r))
            if (storedMatches(r)) ++count;
        return count;
    }
    const uint32_t n = store.count();
    for (uint32_t r = 1; r <= n; ++r)
        if (storedMatches(r)) ++count;
    return count;
}

bool fillVendor(data::Cursor& item, data::RecordStore& vendors) {
    if (item.eof()) return false;
    if (!data::trim(item.text("supname")).empty()) return false;
    const double number = item.get("supnum").asDouble();
    if (number == 0) return false;
    const int fno = vendors.fieldIndex("vendorno");
    if (fno < 0) return false;
    // Besides testing, this leaves the vendor's record in row, which take reads later. Both
    // searches must therefore stop at the first hit.
    auto found = [&](uint32_t r, data::StoredRow& row) {
        row = vendors.read(r);
        return !row.deleted && vendors.value(row, fno).asDouble() == number;
    };
    data::StoredRow row;
    uint32_t hit = 0;
    std::unique_ptr<data::Order> order;
    try {
        order = vendors.openOrder("supnum");
    } catch (const std::exception&) {
        order.reset();
    }
    if (order) {
        // The key is the number right-aligned in 7 places: 123 becomes four blanks and "123". A
        // fraction is dropped here, but found still compares the full number.
        const data::Value key =
            data::Value::text(QStringLiteral("%1").arg(qint64(number), 7).toStdString());
        for (uint32_t r = order->seek(key, data::TextCompare::Exact, false);
             r != 0 && order->matches(r, key, data::TextCompare::Exact); r = order->next(r))
            if (found(r, row)) {
                hit = r;
                break;
            }
    } else {
        const uint32_t n = vendors.count();
        for (uint32_t r = 1; r <= n && !hit; ++r)
            if (found(r, row)) hit = r;
    }
    if (!hit) return false;
    auto take = [&](const char* target, const char* source) {
        const int f = vendors.fieldIndex(source);
        const int t = item.fieldIndex(target);
        if (f < 0 || t < 0) return;
        std::string v = vendors.value(row, f).asText();
        // The width is the item field's own: a 30-character name going into a 25-character field
        // keeps its first 25.
        const size_t width = item.fields()[size_t(t)].length;
        if (v.size() > width) v.resize(width);
        item.replace(t, data::Value::text(v));
    };
    take("supname", "supnam");
    take("phone", "hphone");
    take("code", "account");
    return true;
}

bool applyPhysicalCount(data::Cursor& item) {
    if (item.eof()) return false;
    if (item.get("rcvqty").asDouble() != 0 || item.get("sellqty").asDouble() != 0) return false;
    item.replace("qtyhand", item.get("piqty"));
    return true;
}

// An empty result means either that nothing was done or that the defaults were set; applied tells
// the two apart, so it is cleared before the first return.
std::string applyMutcdDefaults(data::Cursor& item, data::Cursor& code, bool& applied) {
    applied = false;
    if (item.eof() || code.eof()) return {};
    const std::string legend = data::trimRight(item.text("legend"));
    if (legend.empty() || legend != data::trimRight(code.text("legend"))) return {};
    rules::CursorRecord target(item);
    rules::CursorRecord source(code);
    rules::Outcome o = rules::applyMutcdDefaults(rules::MutcdSite::ItemForm, target, source);
    applied = o.applied;
    return o.refused;
}

}  // namespace tb::items
