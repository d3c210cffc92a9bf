// The listings of the code tables and of the MUTCD code file: report-selection forms that
// print the whole table through the layout named like it, to the printer, the screen or a
// PDF file. One definition row per listing drives its form and its bar.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "codes/tables.h"
#include "ui/report_selection.h"

namespace tb::codes {

struct ListingDef {
    std::string launcher;  // launcher and form name
    std::string table;
    std::string caption;   // window caption
    std::string formName;  // form object name: the preset PDF name
    std::string layout;
    std::string tag;  // order; empty: stored order
    using Global = ListingGlobal;
    Global prtwhere = Global::None;
};

// The code tables' listings, in the order of the code tables.
const std::vector<ListingDef>& codeListings();
// nullptr for an unknown launcher name.
const ListingDef* findListing(std::string_view launcher);

// The listing as a report-selection table: the whole table in its order, no ranges, no
// pop-up keys, no sheet; "<table> File not found" when the table is missing.
ui::ReportSelection listingScreen(const ListingDef& def);

}  // namespace tb::codes
