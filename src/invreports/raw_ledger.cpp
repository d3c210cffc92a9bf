/*
 * Reconstructs past stock from today's quantities and lists the movements behind it. calcledg
 * first adds a placeholder line for each live work record, then goes through the records again to
 * total the period, build the receipt layers, add the transaction lines and write the quantities
 * back. The returned run holds lines and layers together, and the FIFO valuation later changes
 * both in place. ledgerTable can then turn the lines into an in-memory table; values not yet
 * filled in at that moment are copied as they stand.
 */
#include "invreports/raw_ledger.h"

#include <algorithm>
#include <numeric>

#include "invreports/work_fields.h"

namespace tb::invreports {

namespace {

// Caps the layers even when the period ends later: a receipt dated after this day never becomes
// one.
const Date kLastDrawDate = Date::fromYmd(2099, 12, 31);

// Quantity, cost and value keep their defaults; only the date and the descriptive texts come from
// the work record.
LedgerLine placeholder(data::RecordStore& work, const data::StoredRow& row) {
    const Columns c(work);
    auto text = [&](const char* name) {
        return Columns::text(work, row, work.fieldIndex(name));
    };
    LedgerLine l;
    l.tagnum = text("tagnum");
    l.loc = text("loc");
    l.date = Columns::date(work, row, c.rcvdate);
    l.type = 'R';
    l.placeholder = true;
    l.project = text("project");
    l.comments = text("comments");
    l.units = text("units");
    l.code = text("code");
    l.desc = text("desc");
    l.supname = text("supname");
    l.catagory = text("catagory");
    l.loc2 = text("loc2");
    l.pono = text("pono");
    l.chgDir = text("chg_dir");
    l.sort1 = text("sort1");
    return l;
}

Layers layersOf(const std::vector<Transaction>& receipts, std::string_view loc, const Period& p) {
    Layers out;
    const Date limit = std::min(p.to, kLastDrawDate);
    for (const Transaction& t : receipts) {
        // The location is compared exactly, so the caller has to pass it trimmed in the same way
        // as the transactions' own.
        if (t.loc != loc || t.date > limit) continue;
        // Only what was received before the period makes up the beginning quantity.
        out.list.push_back({t.date, t.recno, t.qty, t.cost, t.date < p.from ? t.qty : Decimal{},
                            Decimal{}});
    }
    // Turning the list round gives newest first only if the receipts come in oldest first. draw
    // relies on this order and does not sort.
    std::reverse(out.list.begin(), out.list.end());
    return out;
}

}  // namespace

std::string layerKey(std::string_view tagnum, std::string_view loc) {
    std::string k(tagnum);
    // The separator keeps pairs apart that would otherwise join to the same text, such as "AB"
    // with "C" and "A" with "BC".
    k += '\x01';
    k += loc;
    return k;
}

std::string lineKey(std::string_view tagnum, std::string_view loc, bool locationFirst) {
    // Fixed widths make one text comparison sort by the first part and then by the second.
    // Unpadded, "A1" with "Z" would sort after "A10" with "B"; padded, the blank after "A1" puts
    // it first.
    const std::string t = data::padRight(tagnum, 18), l = data::padRight(loc, 10);
    return locationFirst ? l + t : t + l;
}

LedgerRun calcledg(data::RecordStore& work, const Book& book, const Period& p, const Say& say) {
    const Columns c(work);
    LedgerRun run;
    const uint32_t n = work.count();
    // Placeholders get a pass of their own so that they stand ahead of all transaction lines. A
    // stable sort by date then keeps an item's placeholder before its transactions of the same
    // day.
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = work.read(r);
        if (!row.deleted) run.lines.push_back(placeholder(work, row));
    }
    Processing progress(say, n);
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = work.read(r);
        if (row.deleted) {
            progress.done(r);
            continue;
        }
        const std::string tag = c.trimmed(work, row, c.tagnum), loc = c.trimmed(work, row, c.loc);
        // The lines carry these untrimmed texts while lookups use the trimmed ones, which is why
        // calcfifo trims a line's texts before it looks for the layers.
        const std::string tagText = c.text(work, row, c.tagnum), locText = c.text(work, row, c.loc);
        auto item = [&](const char* name) { return Columns::text(work, row, work.fieldIndex(name)); };
        const PeriodTotals t = periodTotals(book, tag, loc, p);
        // If a second record has the same item and location, the layers already stored are kept
        // and both records share them.
        run.layers.try_emplace(layerKey(tag, loc), layersOf(book.receipts.of(tag), loc, p));

        auto line = [&](const Transaction& x, char type) {
            LedgerLine l;
            l.tagnum = tagText;
            l.loc = locText;
            l.date = x.date;
            l.qty = x.qty;
            l.cost = x.cost;
            l.type = type;
            l.comments = x.comments;
            l.units = x.units;
            return l;
        };
        // Receipts are added before usage, and usage before adjustments. ledgerTable keeps that
        // order among one item's lines of the same day.
        walkPeriod(book.receipts.of(tag), loc, p, [&](const Transaction& x, bool in) {
            if (!in) return;
            LedgerLine l = line(x, 'R');
            l.project = "Receipt";
            run.lines.push_back(std::move(l));
        });
        walkPeriod(book.usage.of(tag), loc, p, [&](const Transaction& x, bool in) {
            if (!in) return;
            LedgerLine l = line(x, 'S');
            l.project = x.project;
            l.code = x.code;
            l.chgDir = x.chgDir;
            l.usedFor = x.usedFor;
            l.desc = item("desc");
            l.supname = item("supname");
            l.catagory = item("catagory");
            l.loc2 = item("loc2");
            l.pono = item("type");
            run.lines.push_back(std::move(l));
        });
        walkPeriod(book.adjustments.of(tag), loc, p, [&](const Transaction& x, bool in) {
            if (!in) return;
            LedgerLine l = line(x, 'A');
            l.project = "Adjustment";
            run.lines.push_back(std::move(l));
        });

        // qtyhand still holds the current stock here, and movements after the period are undone to
        // get back to its end. With 50 on hand and 20 received, -3 adjusted and 8 used since, the
        // ending quantity is 50 - 20 + 3 + 8 = 41.
        const Decimal ending =
            c.number(work, row, c.qtyhand) - t.receivedAfter - t.adjustedAfter + t.usedAfter;
        // Undoes the period itself in the same way: 41 at the end with 30 received, 25 used and 1
        // adjusted means 41 - 30 + 25 - 1 = 35 at the start.
        const Decimal beginning = ending - t.received + t.used - t.adjusted;
        // A later receipt had still been on order at the end of the period, so it is added back:
        // 12 now, less 10 ordered since, plus 20 received since, gives 22.
        const Decimal onOrder = c.number(work, row, c.qtyord) - t.orderedAfter + t.receivedAfter;
        // qtyhand and qtyord are overwritten with past figures, so both must be read before this
        // write. Running calcledg again on the same table would roll back quantities that are
        // already rolled back.
        work.write(r, {c.rcvqty, c.sellqty, c.adjqty, c.qtyord, c.lastqty, c.qtyhand},
                   {data::Value::number(t.received), data::Value::number(t.used),
                    data::Value::number(t.adjusted), data::Value::number(onOrder),
                    data::Value::number(ending), data::Value::number(beginning)});
        progress.done(r);
    }
    if (say) say({});
    return run;
}

std::shared_ptr<data::MemoryStore> ledgerTable(const std::vector<LedgerLine>& lines,
                                               const std::vector<data::FieldDef>& fields,
                                               std::string name, bool dateOrder) {
    // Positions are sorted instead of the lines, which stay untouched for the caller; each key is
    // built once rather than at every comparison.
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<std::string> keys(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        keys[i] = lineKey(lines[i].tagnum, lines[i].loc, false);
    if (dateOrder)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (const int k = keys[a].compare(keys[b]); k != 0) return k < 0;
            return lines[a].date < lines[b].date;
        });
    auto store = std::make_shared<data::MemoryStore>(std::move(name), fields);
    const auto at = [&](const char* f) { return store->fieldIndex(f); };
    const int tagnum = at("tagnum"), loc = at("loc"), rcvdate = at("rcvdate"),
              rcvqty = at("rcvqty"), cost = at("cost"), fifoval = at("fifoval"), type = at("type"),
              project = at("project"), comments = at("comments"), units = at("units"),
              code = at("code"), desc = at("desc"), supname = at("supname"),
              catagory = at("catagory"), loc2 = at("loc2"), pono = at("pono"),
              chgDir = at("chg_dir"), sort1 = at("sort1"), usedFor = at("usedfor");
    for (size_t i : order) {
        const LedgerLine& l = lines[i];
        std::vector<data::Value> v(fields.size());
        // Starting from blanks gives a field that no line value fills its proper empty value.
        for (size_t f = 0; f < fields.size(); ++f) v[f] = store->blankValue(int(f));
        auto put = [&](int f, data::Value x) {
            // A negative index marks a field the given structure lacks, and its value is skipped,
            // so tables with fewer fields can be filled by the same code.
            if (f >= 0) v[size_t(f)] = data::normalizeValue(fields[size_t(f)], std::move(x));
        };
        put(tagnum, data::Value::text(l.tagnum));
        put(loc, data::Value::text(l.loc));
        put(rcvdate, data::Value::date(l.date));
        put(rcvqty, data::Value::number(l.qty));
        put(cost, data::Value::number(l.cost));
        put(fifoval, data::Value::number(l.fifoval));
        // The placeholder flag is not stored: in the table such a line has type R, just like a
        // real receipt.
        put(type, data::Value::text(std::string(1, l.type)));
        put(project, data::Value::text(l.project));
        put(comments, data::Value::text(l.comments));
        put(units, data::Value::text(l.units));
        put(code, data::Value::text(l.code));
        put(desc, data::Value::text(l.desc));
        put(supname, data::Value::text(l.supname));
        put(catagory, data::Value::text(l.catagory));
        put(loc2, data::Value::text(l.loc2));
        put(usedFor, data::Value::text(l.usedFor));
        put(pono, data::Value::text(l.pono));
        put(chgDir, data::Value::text(l.chgDir));
        put(sort1, data::Value::text(l.sort1));
        store->append(v);
    }
    return store;
}

}  // namespace tb::invreports
