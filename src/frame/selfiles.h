// The table listing `selfiles`: the family's tables from `filestat`, all of them or those
// of one family module, to the printer, the screen, a PDF file or a spreadsheet.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "ui/report_selection.h"

namespace tb::frame {

struct ListingModule {
    std::string_view choice;  // as the drop-down offers it
    std::string_view field;   // the flag of `filestat`; empty for "All"
};
// In the order the drop-down offers them, "All" first.
const std::vector<ListingModule>& listingModules();

// The rows a choice lists: "All" those whose `skipit` is not "Y", a module those whose
// flag is "Y". An unknown choice lists nothing.
data::Filter moduleFilter(std::string_view choice);
// "filestat" for "All", "filest1" for a single module.
std::string listingLayout(std::string_view choice);

// The listing as a report-selection table: "Select Module to Print" (selmod), the filter
// and layout of the module; after a PDF or a sheet the restriction stays on `filestat`
// until the next output. The form object is `selfiles`.
ui::ReportSelection selfilesScreen();

}  // namespace tb::frame
