// What the usage reports run, widget-free: the fifteen ranges, the orders with their sort
// keys, the include choice, the report types and their layouts, and one run from the usage
// lines to the rows a layout reads (the work table, or the sign usage rows with the sign's
// description, log point and MUTCD code).
#pragma once

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/query.h"
#include "data/session.h"
#include "data/variables.h"
#include "ui/report_selection.h"

namespace tb::invreports {

namespace usage {
inline const char* const kComplete = "Complete Report";
inline const char* const kOneLine = "One Line Format";
inline const char* const kSummary = "Summary";
inline const char* const kSignUsage = "Sign Usage Report";
inline const char* const kInMaster = "Parts IN KVT Master File";
inline const char* const kNotInMaster = "Parts NOT IN KVT Master File";
inline const char* const kAllParts = "All Parts";
inline const char* const kMutcd = "MUTCD Code";
inline const char* const kNotInInventory = "NOT IN INVENTORY";
}  // namespace usage

inline const QString kSignFileFound = QStringLiteral("Sign Master File Found");
inline const QString kSignFileNotFound = QStringLiteral("Sign Master File Not Found");

// The fifteen ranges in screen order: twelve over the usage line, then budget account,
// item category and item type (applied by the include choice).
const std::vector<ui::SelectionRange>& selrsalRanges();
const QStringList& selrsalOrders();    // "Inventory Item" ... "MUTCD Code"
const QStringList& selrsalTypes();     // "Complete Report" ... "Sign Usage Report"
const QStringList& selrsalIncludes();  // "Parts IN KVT Master File" ... "All Parts"

struct UsageOptions {
    std::string order = "Inventory Item";
    std::string type = usage::kComplete;
    std::string include = usage::kAllParts;
};
// The form's choices, trimmed, into the options named; a choice not declared leaves its
// option as it is.
void readChoices(const data::Variables& v,
                 std::initializer_list<std::pair<const char*, std::string*>> choices);

// From whichsrt, whatforms and incpart.
UsageOptions usageOptions(const data::Variables& v);

// "20250611" and "June 11, 2025"; blanks for the empty date.
std::string writtenDate(data::Date d);

// The layout of a report type: spreadsheet or not, in the MUTCD order or not.
std::string selrsalLayout(const UsageOptions& o, bool spreadsheet);

// The work table's fields: the usage line's, then the item's desc, catagory, type and
// anotheri (null when the line's item and location are not in the master).
std::vector<data::FieldDef> usageWorkFields(const std::vector<data::FieldDef>& rsal,
                                            const std::vector<data::FieldDef>& raw);

// The tables a run reads: the usage lines, the item master and, when present, the
// vehicles (for the Vehicle key) and signs (for the sign usage report).
struct UsageTables {
    data::Cursor* rsal = nullptr;
    data::Cursor* raw = nullptr;
    data::Cursor* vehicle = nullptr;
    data::Cursor* sign = nullptr;
};

// One run: the lines in the twelve ranges joined to their items, ordered by item number
// and date; then by the include choice (descriptions "NOT IN INVENTORY" or blank for the
// lines not in the master) the rows shown, each with its sort key, in key order. The sign
// usage report takes instead every line with a sign ID, each with its sign's description
// (sdesc), log point and MUTCD code: in the MUTCD order ordered by code, then date.
// progress gets the count of lines read.
std::shared_ptr<data::MemoryStore> selectUsage(const UsageTables& t, const data::Variables& v,
                                               const UsageOptions& o,
                                               std::function<void(int64_t)> progress = {});

// The sort key of a work row by the order, cut to width (vehicle: the row's vehicle in
// the vehicle table, or none).
std::string usageSortKey(const std::string& order, const data::Cursor& row,
                         const data::Cursor* vehicle, size_t width);

}  // namespace tb::invreports
