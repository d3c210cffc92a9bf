// The period totals of the inventory master report: the transactions of the selected
// items read once from `rrcp`, `rsal`, `radj` and `rord`, the walk of one item and
// location over a period, `recalct` (period totals and the quantities at the end of the
// period) and `getpono` (the P.O. number of each item's last receipt). Widget-free; the
// shared tables are only read.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/cursor.h"
#include "data/value.h"

namespace tb::invreports {

using data::Date;
using data::Decimal;

// The first and the last day of the period, both included; From may be empty.
struct Period {
    Date from;
    Date to;
};

// A run that uses the period refuses one whose From date lies after its To date: the
// transactions between the two dates would count nowhere.
inline const char* const kPeriodRefused = "The From date is after the To date";
// Added while the date boxes are locked.
inline const char* const kPeriodLocked =
    "Set \"Recalculate Totals?\" to \"Yes\" to change the period";
inline bool periodUsable(const Period& p) { return p.from <= p.to; }

// One receipt, usage line, adjustment or order line, with what the ledger copies of it.
struct Transaction {
    Date date;
    Decimal qty;
    Decimal cost;
    uint32_t recno = 0;
    std::string loc;  // without trailing blanks
    std::string pono, comments, units, project, code, chgDir;
    std::string usedFor;  // a usage line's sign ("Sign " and its ID) or road (route, name)
};

// One table's transactions of some items, each item's in item-and-date order (date,
// then record number: the line entered last comes last among those of a day).
class TransactionFile {
  public:
    // Item number without trailing blanks.
    const std::vector<Transaction>& of(std::string_view tagnum) const;
    void add(std::string tagnum, Transaction t);
    void sortAll();
    size_t size() const { return count_; }

  private:
    std::unordered_map<std::string, std::vector<Transaction>> items_;
    size_t count_ = 0;
};

// The selected item numbers (trailing blanks dropped) of the work table.
std::unordered_set<std::string> itemNumbers(data::RecordStore& work);

// The records of a transaction table not marked deleted whose item number is one of
// items (every item when items is null), read front to back once.
TransactionFile readTransactions(data::RecordStore& table,
                                 const std::unordered_set<std::string>* items);

struct Book {
    TransactionFile receipts, usage, adjustments, orders;
};

Book readBook(data::RecordStore& rrcp, data::RecordStore& rsal, data::RecordStore& radj,
              data::RecordStore& rord, const std::unordered_set<std::string>* items);

// Walks an item's transactions from the first dated on or after From (all of them when
// From is empty), passing over other locations: visit(t, inPeriod) with inPeriod when t
// is dated on or before To, else it lies after the period.
template <class Visit>
void walkPeriod(const std::vector<Transaction>& item, std::string_view loc, const Period& p,
                Visit&& visit) {
    auto it = item.begin();
    // The first at or after From; dates are in ascending order.
    size_t lo = 0, hi = item.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (item[mid].date < p.from)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (it += static_cast<std::ptrdiff_t>(lo); it != item.end(); ++it) {
        if (it->loc != loc) continue;
        visit(*it, it->date <= p.to);
    }
}

// The sums of one item and location over a period.
struct PeriodTotals {
    Decimal received, receivedAfter;  // R, R+
    Decimal orderedAfter;             // O+
    Decimal used, usedAfter, lastUsed;  // U, U+, the period's last usage line
    Decimal adjusted, adjustedAfter;  // A, A+
};

// tagnum and loc without trailing blanks.
PeriodTotals periodTotals(const Book& book, std::string_view tagnum, std::string_view loc,
                          const Period& p);

// "Processing " with the records done and all, each right-aligned in five, joined by a
// backslash; shown at most every tenth of a second and for the last record.
class Processing {
  public:
    using Say = std::function<void(const std::string&)>;
    Processing(Say say, size_t total) : say_(std::move(say)), total_(total) {}
    void done(size_t n);
    static std::string text(size_t done, size_t total);

  private:
    Say say_;
    size_t total_;
    std::chrono::steady_clock::time_point last_{};
};

// Text of the wait window, empty to clear it.
using Say = Processing::Say;

// Every record of the work table in its physical order: rcvqty, sellqty and adjqty
// become the period's sums, qtyord and qtyhand the quantities at the end of the period,
// lastqty the period's last usage line.
void recalct(data::RecordStore& work, const Book& book, const Period& p, const Say& say = {});

// comments of every work record becomes blanks, then the P.O. number of the first
// receipt entered on the item's last-received date, of any location, when not blank.
void getpono(data::RecordStore& work, const TransactionFile& receipts, const Say& say = {});

}  // namespace tb::invreports
