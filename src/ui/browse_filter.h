// The browse screens' filter logic: conditions from typed values, the range sides over
// them, the key stretch of an ordered walk, and the filter's record in `dfilter`. No
// widget: the screen (browse_selection.h) builds its filters from these.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "data/paths.h"
#include "data/variables.h"
#include "ui/report_selection.h"

namespace tb::ui {

// One condition of a browse filter: a field compared with a typed value as a value of its
// kind. Text compares upper-cased on both sides (unless exact), the shorter side filled
// with blanks, over the whole field; numbers after rounding both to the decimals; dates
// as dates, the empty date earliest.
struct BrowseCondition {
    enum class Op { AtLeast, AtMost, Equal, NotEqual };
    std::string field;
    Op op = Op::AtLeast;
    data::Value value;
    bool exact = false;
    int decimals = -1;  // -1: as stored
    bool test(const data::Cursor& c) const;
    // The text form for the filter's description; never read back.
    std::string describe() const;
};

// Text compared as the conditions do: byte by byte, the shorter side filled with blanks.
int compareBlankFilled(std::string_view a, std::string_view b);

// Where the next record that can pass a text To side may lie, after a record as stored:
// nullopt to walk on, a key prefix to seek, or a null value when none can (see the key
// stretch of browseFilter).
std::optional<data::Value> nextCaseVariant(std::string_view stored, std::string_view to);

// Every condition must hold. When the table is ordered by tag, whose key begins with the
// field lead, the lead's range sides make the filter's key stretch: the walk seeks to
// From and stops past To.
data::Filter browseFilter(std::vector<BrowseCondition> all, const std::string& tag = {},
                          const std::string& lead = {});

// f, or else a record for which always holds (the drive-by log record beside the ranges);
// no key stretch, since such a record may lie anywhere.
data::Filter orAlways(const data::Filter& f, std::function<bool(const data::Cursor&)> always,
                      const std::string& alwaysText);

// The browse screens' range row: a date range whose To defaults to 12/31/2099 when width
// is 0, else a text range of that width.
SelectionRange browseRange(const QString& label, std::string field, const QString& from,
                           const QString& to, int width, const QString& status = {});

// Whether a typed bound differs from the range's default: text upper-cased not blank
// (From) or not "Z" to the full width (To); a number rounded to the range's decimals not
// the mask's lowest (From) or highest (To); a date not empty or not the far date.
bool boundDiffers(const SelectionRange& r, bool to, const data::Value& bound);

// The range sides over vars as conditions, in range order: every side (always) or only
// those that differ from their defaults. Fields named "alias.field" are skipped unless
// their alias is given (and the reverse).
std::vector<BrowseCondition> rangeConditions(const std::vector<SelectionRange>& ranges,
                                             const data::Variables& vars, bool always,
                                             const QString& alias = {});

// A "Sort Order" caption: the tag it sets, the field its key begins with (for the key
// stretch), and on the two-table screens whether the sign table drives the rows.
struct BrowseOrder {
    QString caption;
    std::string tag;
    std::string lead{};
    bool partnerDrives = false;
};

// A list whose item adds a condition (or none, for "All").
struct BrowseList {
    SelectionChoice choice;
    std::function<std::optional<BrowseCondition>(const QString& item)> condition;
};
// Every item but "All" adds field = item (upper-cased on both sides unless exact).
BrowseList equalityList(SelectionChoice choice, std::string field, bool exact);

// What a screen leaves in `dfilter` when it closes: the row of table1 (e.g. "Sign") gets
// the cursor's filter description and order; a missing row is appended. Nothing happens
// when there is no `dfilter`, and a row held by another workstation keeps what it had.
void recordBrowseFilter(const data::Cursor& c, const std::string& table1, const data::Paths& paths);

}  // namespace tb::ui
