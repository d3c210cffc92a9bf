/*
 * Turns the selection form's variables into options, and the options into sort keys, title, layout
 * name, row filter and the rows of the run. One table of orders supplies the form's list, the sort
 * and the title, so the three stay in step. computeSelraw works on items already selected: it
 * reads their transactions once, then either recalculates totals or builds ledger lines, with a
 * FIFO pass for the types that need it. prepareSelraw checks the period and selects the items
 * first. passesFilter belongs after the computation, because it reads quantities that
 * recalculation rewrites.
 */
#include "invreports/selraw_select.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "frame/helpers.h"
#include "invreports/work_fields.h"

namespace tb::invreports {

namespace {

// Gives products of decimal units room beyond 64 bits. __extension__ keeps GCC and Clang from
// warning about the non-standard type in pedantic builds.
__extension__ typedef __int128 Wide;

const QString kItems = QStringLiteral("Press F10 for Popup of Inventory Items");
const QString kVendors = QStringLiteral("Press F10 for Popup of Vendors");

// The caption is also the lookup key: orderRow compares it with the form's value character for
// character, so rewording one changes what a run must pass.
struct OrderRow {
    const char* caption;
    std::vector<const char*> keys;
    const char* title;  // before letter-spacing
};

const std::vector<OrderRow>& orderRows() {
    // The first row doubles as the fallback for an unknown order. Every row sorts by both tagnum
    // and loc, so the locations of an item follow a fixed order.
    static const std::vector<OrderRow> rows = {
        {"Inventory Item", {"tagnum", "loc"}, "Report By Inventory Item"},
        {"Item Description", {"desc", "tagnum", "loc"}, "Report By Item Description"},
        {"Vendor", {"supnum", "tagnum", "loc"}, "Report By Vendor"},
        {"Item Type", {"type", "tagnum", "loc"}, "Report By Item Type"},
        {"Item Category", {"catagory", "tagnum", "loc"}, "Report By Item Category"},
        {"Shelf/Bin Location", {"loc2", "tagnum", "loc"}, "Report By Shelf/Bin Location"},
        {"Actual Cost", {"acost", "tagnum", "loc"}, "Report By Actual Cost"},
        {"Budget Account", {"code", "tagnum", "loc"}, "Report By Budget Account"},
        {"Location", {"loc", "tagnum", "loc2"}, "Report By Inventory Item"},
    };
    return rows;
}

const OrderRow& orderRow(const std::string& type, const std::string& order) {
    // The location summary overrides the order picked on the form. locationFirst makes the same
    // exception, and the two must agree.
    const std::string chosen = type == rawtype::kLocationSummary ? "Location" : order;
    for (const OrderRow& o : orderRows())
        if (chosen == o.caption) return o;
    return orderRows().front();
}

struct LayoutRow {
    const char* type;
    const char* print;
    const char* sheet;
};

// Two shipped types have no row: the summary ledger, whose layout also depends on the order, and
// the condensed format, which selrawLayout reaches as its last resort.
constexpr LayoutRow kLayouts[] = {
    {"Complete Report", "RAW", "Rawxls2"},
    {"One Line Format", "RMMAIN2", "RMMAIN2"},
    {"Two Line Format", "RMMAIN5", "RMMAIN5"},
    {"Spot Check Report", "RMSPOT", "RMSPOT"},
    {"Physical Inventory Report", "RMPIR", "RMPIR"},
    {"Year End Report", "RMYREND", "RMYREND"},
    {"Reconciliation Report", "RMMAIN6", "RMMAIN6"},
    {"Ledger Report (based on Posted Cost)", "RTRANS", "RTRANS"},
    {"Ledger Report (based on FIFO)", "RTRANS2", "RTRANS2"},
    {"Location Summary Ledger (FIFO)", "RTRANS5", "RTRANS5X"},
    {"FIFO Detail Usage Report", "RTRANS4", "RTRANS4"},
    {"FIFO Summary Usage Report", "RTRANS4S", "RTRANS4S"},
};

// The default serves only a variable that does not exist; one that holds blanks gives empty text.
// Trimming matters because the form pads list values to the longest entry, so "No" arrives as "No"
// and a blank.
std::string chosenText(const data::Variables& v, const char* name, const char* otherwise) {
    if (!v.exists(name)) return otherwise;
    return data::trim(v.get(name).asText());
}

// a * b compared with t, exactly.
int compareProduct(Decimal a, Decimal b, Decimal t) {
    const Wide p = static_cast<Wide>(a.units) * b.units;  // at scale a + b
    Wide tt = t.units;
    Wide pp = p;
    const int ps = a.scale + b.scale;
    // Brings both sides to the larger scale by multiplying, so nothing is rounded. For 1.250 *
    // 4.99 against 6.24 the product is 623750 at scale 5 and 624 becomes 624000, which gives -1;
    // rounded to cents the two would have looked equal.
    for (int s = t.scale; s < ps; ++s) tt *= 10;
    for (int s = ps; s < t.scale; ++s) pp *= 10;
    return pp < tt ? -1 : pp > tt ? 1 : 0;
}

Decimal abs(Decimal d) { return d.units < 0 ? Decimal{-d.units, d.scale} : d; }

}  // namespace

// These names are matched as plain text by the layout table and the type tests, so a name changed
// in one place alone would fall through to the condensed layout.
const std::vector<std::string>& shippedReportNames() {
    static const std::vector<std::string> names = {
        "Complete Report",
        "Condensed Format",
        "One Line Format",
        "Two Line Format",
        "Spot Check Report",
        "Physical Inventory Report",
        "Year End Report",
        "Reconciliation Report",
        rawtype::kLedgerPosted,
        rawtype::kLedgerFifo,
        rawtype::kLedgerSummary,
        rawtype::kLocationSummary,
        rawtype::kFifoDetail,
        rawtype::kFifoSummary,
    };
    return names;
}

// Used both to build the form's range rows and to select the items, so the boxes and the query
// share the same variable names.
const std::vector<ui::SelectionRange>& selrawRanges() {
    static const std::vector<ui::SelectionRange> rows = [] {
        using ui::textRange;
        ui::SelectionRange item =
            textRange(QStringLiteral("Inv. Item"), "tagnum", "btagnum", "etagnum", 18, kItems);
        // The 18 here is the width given to the item's range above; change them together.
        item.justify = [](const std::string& v) { return frame::rightJustified(v, 18); };
        item.justifyMarker = data::Marker::rightj;
        return std::vector<ui::SelectionRange>{
            item,
            textRange(QStringLiteral("Location"), "loc", "begloc", "endloc", 10),
            textRange(QStringLiteral("Shelf/Bin"), "loc2", "begbin2", "endbin2", 10),
            textRange(QStringLiteral("Job No."), "jobnum", "bjobnum", "ejobnum", 10),
            textRange(QStringLiteral("Inv. Source"), "invsrce", "begsrce", "endsrce", 1),
            textRange(QStringLiteral("Item Type"), "type", "btype", "etype", 10),
            textRange(QStringLiteral("Category"), "catagory", "bcatgy", "ecatgy", 3),
            textRange(QStringLiteral("Item Desc."), "desc", "bdesc", "edesc", 30),
            ui::numberRange(QStringLiteral("Vendor #"), "supnum", "bsupnum", "esupnum",
                            QStringLiteral("9999999"), kVendors),
            textRange(QStringLiteral("Vendor Name"), "supname", "bsupname", "esupname", 40,
                      kVendors),
            ui::numberRange(QStringLiteral("Qty On Order"), "qtyord", "bqtyord", "eqtyord",
                            QStringLiteral("9999999.999")),
            textRange(QStringLiteral("MUTCD Code"), "legend", "blegend1", "elegend1", 12),
        };
    }();
    return rows;
}

// Taken from the order table, so the form offers no caption that orderRow cannot find.
const QStringList& selrawOrders() {
    static const QStringList v = [] {
        QStringList l;
        for (const OrderRow& o : orderRows()) l << QString::fromLatin1(o.caption);
        return l;
    }();
    return v;
}

std::string letterSpaced(std::string_view text) {
    std::string out;
    for (char c : text) {
        // No blank goes before the first character. A blank between words is spaced like a letter,
        // so "By V" becomes "B y", three blanks and "V".
        if (!out.empty()) out += ' ';
        out += c;
    }
    return out;
}

std::string selrawTitle(const std::string& type, const std::string& order) {
    return letterSpaced(orderRow(type, order).title);
}

std::vector<data::SortKey> selrawSort(const std::string& type, const std::string& order) {
    std::vector<data::SortKey> keys;
    for (const char* k : orderRow(type, order).keys) keys.push_back({k});
    return keys;
}

// Must give the same answer as orderRow's choice of the Location row: the work table is sorted by
// that row, while the ledger lines are keyed by this result.
bool locationFirst(const std::string& type, const std::string& order) {
    return type == rawtype::kLocationSummary || order == "Location";
}

bool isUsageType(const std::string& type) {
    return type == rawtype::kFifoDetail || type == rawtype::kFifoSummary;
}
// The groups nest: usage types are FIFO types, and FIFO types are ledger types. A type added here
// therefore also gets the transaction read and the period check.
bool isFifoType(const std::string& type) {
    return type == rawtype::kLedgerFifo || type == rawtype::kLedgerSummary ||
           type == rawtype::kLocationSummary || isUsageType(type);
}
bool isLedgerType(const std::string& type) {
    return type == rawtype::kLedgerPosted || isFifoType(type);
}

std::string selrawLayout(const std::string& type, const std::string& order, bool poNumbers,
                         bool spreadsheet) {
    if (type == rawtype::kLedgerSummary) {
        // The location order is tested before the target, so it uses the same layout for print and
        // spreadsheet.
        if (order == "Location") return "RTRANS3L";
        return spreadsheet ? "RTRANS3X" : "RTRANS3";
    }
    for (const LayoutRow& r : kLayouts)
        if (type == r.type) return spreadsheet ? r.sheet : r.print;
    // Reached by the condensed format and by any unknown type. The P.O. number option affects the
    // layout here and nowhere else.
    return poNumbers ? "RMMAIN4" : "RMMAIN3";
}

SelrawOptions selrawOptions(const data::Variables& v) {
    SelrawOptions o;
    o.type = chosenText(v, "whatform1", rawtype::kComplete);
    o.order = chosenText(v, "whichsrtp", "Inventory Item");
    o.active = chosenText(v, "incactj", "Active");
    o.lowOnly = chosenText(v, "mlow1", "No") == "Yes";
    // A missing or non-numeric amount leaves the threshold at its initial value.
    if (v.exists("minamount1") && v.get("minamount1").isNumeric())
        o.threshold = v.get("minamount1").asDecimal();
    o.recalc = chosenText(v, "recalc1", "No") == "Yes";
    o.poNumbers = chosenText(v, "mpoopt1", "No") == "Yes";
    o.direct = chosenText(v, "mdirect1", "Not Charged Directly");
    if (v.exists("btdate")) o.period.from = v.get("btdate").asDate();
    if (v.exists("etdate")) o.period.to = v.get("etdate").asDate();
    return o;
}

bool passesFilter(const SelrawOptions& o, const data::Cursor& work) {
    const std::string acode = data::upper(data::trim(work.text("acode")));
    // "All" matches neither test, so it also keeps items whose acode is something other than Y or
    // N.
    if (o.active == "Active" && acode != "Y") return false;
    if (o.active == "Inactive" && acode != "N") return false;
    const Decimal hand = work.number("qtyhand"), cost = work.number("acost");
    // Compares the size of the difference, whichever way it goes: 10 on hand against an origqty of
    // 12 at 5.00 is 10.00 and meets a threshold of 10.00. Returning here means the low quantity
    // option has no effect on this report.
    if (o.type == rawtype::kReconciliation)
        return compareProduct(abs(hand - work.number("origqty")), abs(cost), o.threshold) >= 0;
    // The amount is signed here, so a negative quantity on hand passes only under a threshold that
    // is negative enough, such as the form's initial -999999.99.
    if (compareProduct(hand, cost, o.threshold) < 0) return false;
    // Stock already on order counts: 4 on hand and 6 on order against a reoqty of 10 is still low,
    // since equality is included.
    return !o.lowOnly || hand + work.number("qtyord") <= work.number("reoqty");
}

std::shared_ptr<data::MemoryStore> selectRaw(data::Cursor& raw, const data::Variables& v,
                                             const SelrawOptions& o) {
    data::SelectSpec query;
    query.source = &raw;
    query.where = ui::rangeSelection(selrawRanges(), v);
    query.orderBy = selrawSort(o.type, o.order);
    auto rows = data::selectRows(query, "workfile");
    // A source that has the column is passed on as it is; otherwise the rows are copied below with
    // a zero value added.
    if (rows->fieldIndex("fifoval") >= 0) return rows;
    std::vector<data::FieldDef> fields = rows->fields();
    fields.push_back(xbase::field("FIFOVAL", 'N', 14, 3));
    auto out = std::make_shared<data::MemoryStore>("workfile", fields);
    for (uint32_t r = 1; r <= rows->count(); ++r) {
        std::vector<data::Value> values = rows->read(r).values;
        // Goes last because the field was added last; values match fields by position.
        values.push_back(data::Value::number(Decimal{0, 3}));
        out->append(values);
    }
    return out;
}

// Picks the usage lines for the FIFO usage reports, gives them a sort key for the chosen order and
// writes them out sorted. The caller's lines stay untouched, since the key is set on copies.
std::shared_ptr<data::MemoryStore> fifoUsageLines(const std::vector<LedgerLine>& lines,
                                                  const std::vector<data::FieldDef>& fields,
                                                  const SelrawOptions& o) {
    std::vector<LedgerLine> kept;
    for (const LedgerLine& l : lines) {
        if (l.type != 'S') continue;
        const bool direct = data::trim(l.chgDir) == "Y";  // exactly: a stored "y" is not charged
        // "ALL" matches neither of these tests, so both kinds of line stay.
        if (o.direct == "Not Charged Directly" && direct) continue;
        if (o.direct == "Charged Directly" && !direct) continue;
        LedgerLine k = l;
        const std::string& order = o.order;
        // The last branch also serves the Inventory Item order. It pads the item number to 18 and
        // the location to 10, so the location starts at the same place in every such key.
        if (order == "Location") k.sort1 = l.loc;
        else if (order == "Item Description") k.sort1 = l.desc;
        else if (order == "Vendor") k.sort1 = l.supname;
        else if (order == "Item Type") k.sort1 = l.pono;
        else if (order == "Item Category") k.sort1 = l.catagory;
        else if (order == "Budget Account") k.sort1 = l.code;
        else if (order == "Shelf/Bin Location") k.sort1 = l.loc2;
        else if (order == "Actual Cost") k.sort1 = l.cost.rescaled(3).format(11, 3);
        else k.sort1 = data::padRight(l.tagnum, 18) + data::padRight(l.loc, 10);
        kept.push_back(std::move(k));
    }
    // The sort key as the ledger's field holds it, then item number, location and date.
    size_t width = 20;
    // The width follows the field list passed in, including the widening done by computeSelraw; 20
    // serves a list without the field.
    for (const data::FieldDef& f : fields)
        if (data::upper(f.name) == "SORT1") width = f.length;
    const bool byCost = o.order == "Actual Cost";
    // Sorts positions instead of the lines themselves, so each line with its many strings is moved
    // just once, after the order is known.
    std::vector<size_t> order(kept.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const LedgerLine &x = kept[a], &y = kept[b];
        // Costs are compared as numbers because their text misorders negatives: "-1.000" sorts
        // before "-2.000" as text, although -2 is the smaller.
        if (byCost && x.cost != y.cost) return x.cost < y.cost;
        const std::string kx = data::padRight(x.sort1, width), ky = data::padRight(y.sort1, width);
        if (kx != ky) return kx < ky;
        const std::string lx = lineKey(x.tagnum, x.loc, false), ly = lineKey(y.tagnum, y.loc, false);
        if (lx != ly) return lx < ly;
        // Lines equal even in date keep the order they came in, because the sort is stable.
        return x.date < y.date;
    });
    std::vector<LedgerLine> sorted;
    for (size_t i : order) sorted.push_back(std::move(kept[i]));
    return ledgerTable(sorted, fields, "rtranst", false);
}

// Ledger types use the period whatever the recalculation option says. For other types without
// recalculation the dates play no part, so reversed ones are let through. computeSelraw does not
// repeat this check; its callers make it first.
bool refusedPeriod(const SelrawOptions& o) {
    return (isLedgerType(o.type) || o.recalc) && !periodUsable(o.period);
}

std::string periodRefusal(const SelrawOptions& o) {
    std::string text = kPeriodRefused;
    // The date boxes can be entered only while recalculation is on, so a user of a ledger type
    // needs to be told how to unlock them.
    if (!o.recalc) text += std::string("\n") + kPeriodLocked;
    return text;
}

SelrawRun computeSelraw(data::Session& s, data::RecordStore& work, const data::Variables& v,
                        const Say& say) {
    const SelrawOptions o = selrawOptions(v);
    const bool ledger = isLedgerType(o.type);
    // A ledger type takes precedence: recalct does not run for it even when recalculation is
    // chosen.
    const bool totals = !ledger && o.recalc;
    SelrawRun run;
    run.title = selrawTitle(o.type, o.order);
    run.byLocation = locationFirst(o.type, o.order);
    // Nothing below is needed for a plain listing, so the four transaction tables are not read at
    // all.
    if (!ledger && !totals && !o.poNumbers) return run;
    const auto items = itemNumbers(work);
    // Held by pointer so that the transactions can be released before the FIFO pass instead of at
    // the end of the run.
    auto book = std::make_unique<Book>(readBook(s.cursor("rrcp").store(), s.cursor("rsal").store(),
                                                s.cursor("radj").store(), s.cursor("rord").store(),
                                                &items));
    if (!ledger) {
        if (totals) recalct(work, *book, o.period, say);
        if (o.poNumbers) getpono(work, book->receipts, say);
        return run;
    }
    LedgerRun lr = calcledg(work, *book, o.period, say);
    // Has to come before the reset, as it looks up the receipts in the book.
    if (o.poNumbers) getpono(work, book->receipts, say);
    book.reset();  // the transactions are in the ledger lines now
    if (isFifoType(o.type)) calcfifo(work, lr, say);
    // The layers have served the FIFO pass; only the lines are used from here on.
    lr.layers.clear();
    // The ledger-line structure; its sort key holds an item number and location or a
    // vendor name whole.
    std::vector<data::FieldDef> fields = s.cursor("rtrans").fields();
    for (data::FieldDef& f : fields)
        if (data::upper(f.name) == "SORT1" && f.length < 40) f.length = 40;
    // What a usage line was used for, a column of the run's own.
    if (std::none_of(fields.begin(), fields.end(),
                     [](const data::FieldDef& f) { return data::upper(f.name) == "USEDFOR"; }))
        fields.push_back(xbase::field("USEDFOR", 'C', 40));
    if (isUsageType(o.type)) {
        run.ledger = fifoUsageLines(lr.lines, fields, o);
        // Tells the caller that the layout runs over the ledger rows themselves. Without it the
        // screen would attach them as child rows under each item.
        run.layoutReadsLedger = true;
    } else {
        // The layouts print every item from its own row: the placeholder lines would
        // print as empty receipts under each item.
        std::erase_if(lr.lines, [](const LedgerLine& l) { return l.placeholder; });
        run.ledger = ledgerTable(lr.lines, fields);
    }
    return run;
}

// Does the whole run without the form. A refused period gives nullopt, with the reason in refused
// unless that is null. The work rows come back unfiltered, so passesFilter is left to the caller.
std::optional<SelrawRun> prepareSelraw(data::Session& s, const data::Variables& v,
                                       const Say& say, std::string* refused) {
    const SelrawOptions o = selrawOptions(v);
    if (refusedPeriod(o)) {
        if (refused) *refused = periodRefusal(o);
        return std::nullopt;
    }
    auto work = selectRaw(s.cursor("raw"), v, o);
    SelrawRun run = computeSelraw(s, *work, v, say);
    // Handed over last: computeSelraw returns a new run that does not own the work table, and it
    // needs the table while it computes.
    run.work = std::move(work);
    return run;
}

}  // namespace tb::invreports
