/*
 * Turns the choices of the receipts selection into a table of rows ready to print. One table of
 * orders drives the list on the screen, the sort, the sort key and the heading, so these agree for
 * an order by coming from the same row. A run filters the receipts by the ranges and the receipt
 * type, sorts them, then copies them into a new store with sort1 filled in. The Summary type takes
 * one more pass that brings rows of the same key, item and location together. The receipts cursor
 * is the source of the first pass only; the later steps work on in-memory stores.
 */
#include "invreports/selrrcp_select.h"

#include <algorithm>

#include "invreports/selrsal_select.h"
#include "frame/helpers.h"
#include "xbase/table.h"

namespace tb::invreports {

namespace {

using ui::SelectionRange;

using ui::textRange;

// One row per report order: first is the field the selection sorts on, key the field copied into
// sort1. They differ only for the date order, where key is empty and sort1 gets the written date.
struct Order {
    const char* caption;
    const char* first;
    const char* key;  // the field of sort1; empty for the date key
    const char* heading;
};

const Order kOrders[] = {
    {"Inventory Item", "tagnum", "tagnum",
     "R e p o r t   B y   I n v e n t o r y   I t e m"},
    {"Date Of Receipt", "rcvdate", "", "R e p o r t   B y   D a t e   O f  R e c e i p t"},
    {"Purchase Order Number", "pono", "pono",
     "R e p o r t   B y   P u r c h a s e   O r d e r  N u m b e r"},
    {"Garage Requisition Number", "req", "req",
     "R e p o r t   B y   G a r a g e  R e q u i s i t i o n"},
    {"Vendor", "supname", "supname", "R e p o r t   B y   V e n d o r"},
    {"Budget Account", "code", "code", "R e p o r t   B y   B u d g e t   A c c o u n t"},
    // A receipt holds its vehicle in the shelf/bin field (a part bought for a vehicle).
    {"Vehicle/Equipment #", "loc2", "loc2", "R e p o r t   B y   V e h i c l e  N u m b e r"},
};

const Order& orderOf(const std::string& caption) {
    // A caption that matches no row falls back to the first one, Inventory Item, so callers get a
    // usable order without a check.
    for (const Order& o : kOrders)
        if (caption == o.caption) return o;
    return kOrders[0];
}

bool is(std::string_view a, const char* b) {
    // Only trailing blanks of the first argument are dropped, so a field padded to its width still
    // equals the constant.
    return data::compareText(data::trimRight(a), b, data::TextCompare::Exact) == 0;
}

}  // namespace

const std::vector<SelectionRange>& selrrcpRanges() {
    static const std::vector<SelectionRange> r = [] {
        SelectionRange item = textRange("Inv. Item", "tagnum", "btagnum", "etagnum", 18,
                                        "Press F10 for Popup of Inventory Items");
        // Typed item numbers are right-justified to the 18 characters of the range, so a bound
        // lines up with right-justified item numbers when texts are compared. The marker set below
        // has to describe the same justification.
        item.justify = [](const std::string& v) { return frame::rightJustified(v, 18); };
        item.justifyMarker = data::Marker::rightj;
        return std::vector<SelectionRange>{
            item,
            ui::numberRange(QStringLiteral("Vendor #"), "supnum", QStringLiteral("bsupnum"),
                            QStringLiteral("esupnum"), QStringLiteral("9999999"),
                            QStringLiteral("Press F10 for Popup of Vendors")),
            textRange("Vendor Name", "supname", "bsupname", "esupname", 40,
                      "Press F10 for Popup of Vendors"),
            ui::dateRange(QStringLiteral("Date Of Receipt"), "rcvdate", QStringLiteral("btdate"),
                          QStringLiteral("etdate")),
            textRange("Garage Req. #", "req", "breq", "ereq", 10),
            textRange("P.O. #", "pono", "bpono", "epono", 10),
            textRange("Location", "loc", "bloc", "eloc", 10),
        };
    }();
    return r;
}

const QStringList& selrrcpOrders() {
    static const QStringList l = [] {
        QStringList out;
        for (const Order& o : kOrders) out << QString::fromLatin1(o.caption);
        return out;
    }();
    return l;
}

const QStringList& selrrcpTypes() {
    static const QStringList l = {"Complete Report", "Condensed Format", "Summary"};
    return l;
}

const QStringList& selrrcpReceiptTypes() {
    static const QStringList l = {receipts::kStock, receipts::kNonStock, receipts::kAdjustment,
                                  receipts::kTransfer, receipts::kAll};
    return l;
}

ReceiptOptions receiptOptions(const data::Variables& v) {
    // The struct starts with its defaults, and readChoices is handed pointers to the members,
    // pairing each form variable with the option it fills.
    ReceiptOptions o;
    readChoices(v, {{"whichsrt", &o.order}, {"whatform", &o.type}, {"rectype", &o.receiptType}});
    return o;
}

std::string receiptHeading(const std::string& order) { return orderOf(order).heading; }

std::string selrrcpLayout(const ReceiptOptions& o) {
    if (o.type == "Condensed Format") return "rrcpsum";
    if (o.type == "Summary") return "rrcpsum2";
    return "rrcp";
}

bool receiptTypeShows(const std::string& receiptType, std::string_view trantype,
                      std::string_view type) {
    // The constant for all receipts ends in a blank while the default option does not; trimming
    // makes them the same. Either way the text matches none of the four tests below and reaches
    // the final return, which shows every receipt.
    const std::string t = data::trimRight(receiptType);
    // Adjustments and transfers are kept out of both the stock and the non stock choice, whatever
    // their item type. A TRANSFER of a NO STOCK item therefore shows under TRANSFER and under all
    // receipts, but not under RECEIPT OF NON STOCK ITEM.
    const bool moved = is(trantype, receipts::kAdjustment) || is(trantype, receipts::kTransfer);
    if (t == receipts::kStock) return !moved && !is(type, "NO STOCK");
    if (t == receipts::kNonStock) return !moved && is(type, "NO STOCK");
    if (t == receipts::kAdjustment) return is(trantype, receipts::kAdjustment);
    if (t == receipts::kTransfer) return is(trantype, receipts::kTransfer);
    return true;
}

std::shared_ptr<data::MemoryStore> selectReceipts(data::Cursor& rrcp, const data::Variables& v,
                                                  const ReceiptOptions& o,
                                                  std::function<void(int64_t)> progress) {
    data::SelectSpec q;
    q.source = &rrcp;
    q.where = ui::rangeSelection(selrrcpRanges(), v);
    q.sequential = true;
    q.progress = std::move(progress);
    const std::string receiptType = o.receiptType;
    // Added on top of the range conditions, so a receipt has to pass both. The receipt type is
    // captured by value, which leaves the condition independent of the options object.
    q.where.where([receiptType](const data::Cursor& c) {
        return receiptTypeShows(receiptType, c.text("trantype"), c.text("type"));
    });
    const Order& order = orderOf(o.order);
    // The second sort field settles ties: item number within a date, vendor or P.O., but receipt
    // date within an item, since repeating the item number there would order nothing.
    q.orderBy = {{order.first}, {std::string_view(order.first) == "tagnum" ? "rcvdate" : "tagnum"}};
    std::shared_ptr<data::MemoryStore> rows = data::selectRows(q, "workfile");

    // Every field of the receipts and the sort key.
    std::vector<data::FieldDef> fields = rows->fields();
    // The column is added only when the receipts do not already carry one; otherwise the existing
    // sort1 is overwritten in its place and keeps its own width.
    if (rows->fieldIndex("sort1") < 0) fields.push_back(xbase::field("SORT1", 'C', 20));
    auto work = std::make_shared<data::MemoryStore>("workfile", fields);
    const int fsort = work->fieldIndex("sort1");
    const size_t width = fields[size_t(fsort)].length;
    // An index of -1 selects the written receipt date further down. The date order gets there
    // through its empty key.
    const int fkey = *order.key ? rows->fieldIndex(order.key) : -1;
    const int fdate = rows->fieldIndex("rcvdate");
    for (uint32_t r = 1; r <= rows->count(); ++r) {
        data::StoredRow row = rows->read(r);
        std::vector<data::Value> vals;
        for (size_t i = 0; i < rows->fields().size(); ++i) vals.push_back(rows->value(row, int(i)));
        // The copied row is one value short when sort1 was added, so it is extended to the new
        // field count before the key is stored by index.
        vals.resize(fields.size());
        std::string key = fkey >= 0 ? rows->value(row, fkey).asText()
                                    : writtenDate(rows->value(row, fdate).asDate());
        // The key is cut to the column. With the added width of 20, a vendor name of 32 characters
        // keeps its first 20, so two vendors alike up to there share one sort1 although the sort
        // above used the whole name.
        if (key.size() > width) key.resize(width);
        vals[size_t(fsort)] = data::Value::text(key);
        work->append(vals);
    }
    if (o.type != "Summary") return work;
    // The summary prints one line per key, item and location: its rows together, each
    // item's in the stored order.
    const int ftag = work->fieldIndex("tagnum"), floc = work->fieldIndex("loc");
    // Each entry pairs a composite text with its row number in work. The \x01 between the parts
    // stops them from running together: without it, key AB with item C and key A with item BC
    // would give the same text.
    std::vector<std::pair<std::string, uint32_t>> keyed;
    for (uint32_t r = 1; r <= work->count(); ++r) {
        const data::StoredRow row = work->read(r);
        keyed.emplace_back(work->value(row, fsort).asText() + '\x01' +
                               work->value(row, ftag).asText() + '\x01' +
                               work->value(row, floc).asText(),
                           r);
    }
    // The sort has to be stable: receipts with equal key, item and location keep the order the
    // selection gave them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return data::compareText(a.first, b.first, data::TextCompare::Full) < 0;
    });
    // Only the entries were sorted, so the rows are copied into a second store in that sequence,
    // giving it the grouped order as its record order.
    auto grouped = std::make_shared<data::MemoryStore>("workfile", fields);
    for (const auto& [k, r] : keyed) {
        const data::StoredRow row = work->read(r);
        std::vector<data::Value> vals;
        for (size_t i = 0; i < fields.size(); ++i) vals.push_back(work->value(row, int(i)));
        grouped->append(vals);
    }
    return grouped;
}

}  // namespace tb::invreports
