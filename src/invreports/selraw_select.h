// What the Inventory Master File reports run: the twelve ranges, the nine orders with
// their titles, the report types and their layouts, the filters of the work table, and
// one run from the selection to the data the layout reads (period totals, P.O. look-up,
// ledger, FIFO valuation, FIFO usage lines). Widget-free.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/session.h"
#include "data/variables.h"
#include "invreports/raw_fifo.h"
#include "ui/report_selection.h"

namespace tb::invreports {

namespace rawtype {
inline const char* const kComplete = "Complete Report";
inline const char* const kReconciliation = "Reconciliation Report";
inline const char* const kCondensed = "Condensed Format";
inline const char* const kLedgerPosted = "Ledger Report (based on Posted Cost)";
inline const char* const kLedgerFifo = "Ledger Report (based on FIFO)";
inline const char* const kLedgerSummary = "Ledger Summary (FIFO)";
inline const char* const kLocationSummary = "Location Summary Ledger (FIFO)";
inline const char* const kFifoDetail = "FIFO Detail Usage Report";
inline const char* const kFifoSummary = "FIFO Summary Usage Report";
}  // namespace rawtype

// The report names the item reports ship with, one row of `rawrpts` each.
const std::vector<std::string>& shippedReportNames();

// The twelve ranges, item number to MUTCD code, in screen order; the item numbers are
// right-justified under the marker `rightj`.
const std::vector<ui::SelectionRange>& selrawRanges();

const QStringList& selrawOrders();  // "Inventory Item" ... "Location"

// Letters joined by blanks: "Report By" becomes "R e p o r t   B y".
std::string letterSpaced(std::string_view text);
// The title of the order; the item order's under "Location Summary Ledger (FIFO)" and
// for "Location".
std::string selrawTitle(const std::string& type, const std::string& order);
// The sort of the work table.
std::vector<data::SortKey> selrawSort(const std::string& type, const std::string& order);
// Whether the ledger is keyed by location, then item number.
bool locationFirst(const std::string& type, const std::string& order);

bool isLedgerType(const std::string& type);   // the six ledger and FIFO types
bool isFifoType(const std::string& type);     // the five FIFO types
bool isUsageType(const std::string& type);    // the two FIFO usage reports
// The layout a report type runs; a name the table does not know runs the condensed ones.
std::string selrawLayout(const std::string& type, const std::string& order, bool poNumbers,
                         bool spreadsheet);

// The form's options as they stand.
struct SelrawOptions {
    std::string type = rawtype::kComplete;
    std::string order = "Inventory Item";
    std::string active = "Active";          // "Active", "Inactive", "All"
    bool lowOnly = false;                   // "Include ONLY LOW QUANTITY Inventory Items?"
    Decimal threshold{-99999999, 2};        // minamount1
    bool recalc = false;                    // "Recalculate Totals?"
    bool poNumbers = false;                 // "Print P.O. Number?"
    std::string direct = "Not Charged Directly";  // "Include Usage..."
    Period period{Date{}, Date::fromYmd(2099, 12, 31)};
};
// From the form's values: whatform1, whichsrtp, incactj, mlow1, minamount1, recalc1,
// mpoopt1, mdirect1, btdate, etdate.
SelrawOptions selrawOptions(const data::Variables& v);

// Whether the work table's row passes the filter of the report type.
bool passesFilter(const SelrawOptions& o, const data::Cursor& work);

// The data of one run.
struct SelrawRun {
    std::shared_ptr<data::MemoryStore> work;    // alias workfile, every field of raw
    std::shared_ptr<data::MemoryStore> ledger;  // alias rtranst; null unless a ledger type
    bool layoutReadsLedger = false;             // the FIFO usage reports
    bool byLocation = false;                    // the ledger keyed by location, then item
    std::string title;                          // rname
};

// The selected items in the chosen order (a FIFO value column added when the item
// table has none).
std::shared_ptr<data::MemoryStore> selectRaw(data::Cursor& raw, const data::Variables& v,
                                             const SelrawOptions& o);

// The usage lines of the ledger a FIFO usage report prints, by "Include Usage...", with
// their sort key, in the order of the sort key, item number, location and date.
std::shared_ptr<data::MemoryStore> fifoUsageLines(const std::vector<LedgerLine>& lines,
                                                  const std::vector<data::FieldDef>& fields,
                                                  const SelrawOptions& o);

// Whether the run uses a period whose From date is after its To date.
bool refusedPeriod(const SelrawOptions& o);
// What such a run says: with the date boxes locked ("Recalculate Totals?" No), also how
// to change the period.
std::string periodRefusal(const SelrawOptions& o);

// The computations of a run over the selected items in work (the period totals, the
// P.O. look-up, the ledger and its FIFO valuation) from the session's rrcp, rsal, radj,
// rord and rtrans; work is written, the shared tables only read. work stays null.
SelrawRun computeSelraw(data::Session& s, data::RecordStore& work, const data::Variables& v,
                        const Say& say);

// One run over the session's raw, rrcp, rsal, radj, rord and rtrans (the ledger's
// structure). Nothing when the run uses a period whose From date is after its To date
// (refused then holds the message). The shared tables are only read.
std::optional<SelrawRun> prepareSelraw(data::Session& s, const data::Variables& v,
                                       const Say& say, std::string* refused = nullptr);

}  // namespace tb::invreports
