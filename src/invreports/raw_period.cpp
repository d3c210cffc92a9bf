/*
 * Loads the undeleted rows of the four transaction tables into lists held per item number, then
 * works the stored quantities back to the end of a period. readBook builds the lists once, and
 * readTransactions sorts them before handing them out; the period walk and the receipt lookup both
 * search by date and need that order. periodTotals sums one item and location, recalct writes
 * those sums into the work table, and getpono fills its comments from the receipts.
 */
#include "invreports/raw_period.h"

#include <algorithm>
#include <cstdio>

#include "invreports/work_fields.h"

namespace tb::invreports {

namespace {

// Stands in for an item without transactions, so that of() can return a reference that outlives
// the call.
const std::vector<Transaction> kNone;

}  // namespace

const std::vector<Transaction>& TransactionFile::of(std::string_view tagnum) const {
    auto it = items_.find(std::string(tagnum));
    return it == items_.end() ? kNone : it->second;
}

// Appends without ordering, so sortAll must run after the last add. count_ counts transactions
// over all items, not item numbers.
void TransactionFile::add(std::string tagnum, Transaction t) {
    items_[std::move(tagnum)].push_back(std::move(t));
    ++count_;
}

void TransactionFile::sortAll() {
    // Records 12 and 7 of the same day end as 7, 12. This order decides which usage line is the
    // period's last and which receipt supplies the P.O. number.
    for (auto& [tag, list] : items_)
        std::stable_sort(list.begin(), list.end(), [](const Transaction& a, const Transaction& b) {
            return a.date != b.date ? a.date < b.date : a.recno < b.recno;
        });
}

std::unordered_set<std::string> itemNumbers(data::RecordStore& work) {
    std::unordered_set<std::string> out;
    const int tag = work.fieldIndex("tagnum");
    const uint32_t n = work.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = work.read(r);
        if (!row.deleted) out.insert(data::trimRight(work.value(row, tag).asText()));
    }
    return out;
}

TransactionFile readTransactions(data::RecordStore& table,
                                 const std::unordered_set<std::string>* items) {
    const Columns c(table);
    TransactionFile out;
    // One record at a time through get(field, value), from a table file or a memory store.
    auto take = [&](uint32_t recno, const auto& get) {
        data::Value v;
        // A negative field index yields empty text here, or zero in number() below, so one reader
        // serves tables that lack some of the columns.
        auto text = [&](int f) {
            if (f < 0) return std::string();
            get(f, v);
            return data::trimRight(v.asText());
        };
        auto number = [&](int f) {
            if (f < 0) return Decimal{};
            get(f, v);
            return v.isNumeric() ? v.asDecimal() : Decimal{};
        };
        std::string tag = text(c.tagnum);
        // Tested before the other fields are fetched, so a row of an unselected item costs one
        // field.
        if (items && !items->contains(tag)) return;
        Transaction t;
        t.recno = recno;
        if (c.rcvdate >= 0) {
            get(c.rcvdate, v);
            if (v.kind() == data::Value::Kind::Date) t.date = v.asDate();
        }
        t.qty = number(c.rcvqty);
        t.cost = number(c.cost);
        t.loc = text(c.loc);
        t.pono = text(c.pono);
        t.comments = text(c.comments);
        t.units = text(c.units);
        t.project = text(c.project);
        t.code = text(c.code);
        t.chgDir = text(c.chgDir);
        // A sign number wins over the road. Otherwise route "12" and road "Main St" give "12 Main
        // St", and one without the other stands alone with no stray blank.
        if (const std::string sign = data::trim(text(c.signnum)); !sign.empty()) {
            t.usedFor = "Sign " + sign;
        } else {
            const std::string route = text(c.routeNo), road = text(c.roadname);
            t.usedFor = route.empty() ? road : road.empty() ? route : route + " " + road;
        }
        out.add(std::move(tag), std::move(t));
    };
    // Both branches drop deleted rows and number records from 1, so recno orders a day's lines
    // alike for a table file and a memory store.
    if (auto* file = dynamic_cast<data::TableStore*>(&table)) {
        // Read in large pieces.
        xbase::Table& t = file->table();
        t.scan(1, t.recordCount(), [&](uint32_t recno, const xbase::Record& rec) {
            if (rec.deleted()) return;
            take(recno, [&](int f, data::Value& v) { t.get(rec, f, v); });
        });
    } else {
        const uint32_t n = table.count();
        for (uint32_t r = 1; r <= n; ++r) {
            const data::StoredRow row = table.read(r);
            if (row.deleted) continue;
            take(r, [&](int f, data::Value& v) { v = table.value(row, f); });
        }
    }
    out.sortAll();
    return out;
}

Book readBook(data::RecordStore& rrcp, data::RecordStore& rsal, data::RecordStore& radj,
              data::RecordStore& rord, const std::unordered_set<std::string>* items) {
    // Book is filled by position: receipts, usage, adjustments, orders. Two calls swapped would
    // still compile and put the quantities under the wrong sums.
    return {readTransactions(rrcp, items), readTransactions(rsal, items),
            readTransactions(radj, items), readTransactions(rord, items)};
}

PeriodTotals periodTotals(const Book& book, std::string_view tagnum, std::string_view loc,
                          const Period& p) {
    PeriodTotals t;
    walkPeriod(book.receipts.of(tagnum), loc, p, [&](const Transaction& x, bool in) {
        (in ? t.received : t.receivedAfter) = (in ? t.received : t.receivedAfter) + x.qty;
    });
    // Order lines: those dated after To, walked from To on.
    walkPeriod(book.orders.of(tagnum), loc, Period{p.to, p.to}, [&](const Transaction& x, bool in) {
        if (!in) t.orderedAfter = t.orderedAfter + x.qty;
    });
    walkPeriod(book.usage.of(tagnum), loc, p, [&](const Transaction& x, bool in) {
        if (in) {
            t.used = t.used + x.qty;
            // Overwritten by each line in turn, so the latest by date and record number remains.
            t.lastUsed = x.qty;
        } else {
            t.usedAfter = t.usedAfter + x.qty;
        }
    });
    walkPeriod(book.adjustments.of(tagnum), loc, p, [&](const Transaction& x, bool in) {
        (in ? t.adjusted : t.adjustedAfter) = (in ? t.adjusted : t.adjustedAfter) + x.qty;
    });
    return t;
}

std::string Processing::text(size_t done, size_t total) {
    // The words, two counts of up to 20 digits and the backslash make at most 52 characters, so
    // 64-bit counts fit.
    char buf[64];
    std::snprintf(buf, sizeof buf, "Processing %5zu\\%5zu", done, total);
    return buf;
}

void Processing::done(size_t n) {
    if (!say_) return;
    const auto now = std::chrono::steady_clock::now();
    // The last record passes whatever the time, so the display ends on the full count.
    if (n < total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    say_(text(n, total_));
}

// Starts from the quantities stored in the work table and overwrites them, so it must run once per
// selection: a second pass would take the later transactions off again.
void recalct(data::RecordStore& work, const Book& book, const Period& p, const Say& say) {
    const Columns c(work);
    const uint32_t n = work.count();
    Processing progress(say, n);
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = work.read(r);
        if (!row.deleted) {
            const PeriodTotals t =
                periodTotals(book, c.trimmed(work, row, c.tagnum), c.trimmed(work, row, c.loc), p);
            // Undoes what happened after To. With 50 on hand, 20 received, -3 adjusted and 8 used
            // since, the period ended with 50 - 20 + 3 + 8 = 41. A later receipt had still been on
            // order at To, so it is added back here.
            const Decimal onOrder = c.number(work, row, c.qtyord) - t.orderedAfter + t.receivedAfter;
            const Decimal onHand = c.number(work, row, c.qtyhand) - t.receivedAfter -
                                   t.adjustedAfter + t.usedAfter;
            // Fields and values pair by position; keep both lists in the same order.
            work.write(r, {c.rcvqty, c.sellqty, c.adjqty, c.qtyord, c.qtyhand, c.lastqty},
                       {data::Value::number(t.received), data::Value::number(t.used),
                        data::Value::number(t.adjusted), data::Value::number(onOrder),
                        data::Value::number(onHand), data::Value::number(t.lastUsed)});
        }
        progress.done(r);
    }
    if (say) say({});
}

void getpono(data::RecordStore& work, const TransactionFile& receipts, const Say& say) {
    if (say) say("Retrieving P.O. Numbers");
    const Columns c(work);
    const uint32_t n = work.count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = work.read(r);
        if (row.deleted) continue;
        std::string pono;
        const Date last = c.date(work, row, c.rcvdate);
        if (!last.empty()) {
            const auto& list = receipts.of(c.trimmed(work, row, c.tagnum));
            // Finds the earliest entered receipt of that day, since equal dates are ordered by
            // record number. If its P.O. number is blank, the day's other receipts are not tried.
            auto it = std::lower_bound(
                list.begin(), list.end(), last,
                [](const Transaction& t, const Date& d) { return t.date < d; });
            if (it != list.end() && it->date == last && !data::trim(it->pono).empty())
                pono = it->pono;
        }
        // Written even when nothing was found, so that earlier comments text does not print as a
        // P.O. number.
        work.write(r, {c.comments}, {data::Value::text(data::padRight(pono, 30))});
    }
    if (say) say({});
}

}  // namespace tb::invreports
