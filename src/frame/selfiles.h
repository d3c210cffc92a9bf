// The table listing `selfiles`: the family's tables from `filestat`, all of them or those
// of one family module, to the printer, the screen, a PDF file or a spreadsheet.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "ui/rptform.h"

namespace tb::ui {
class DropDown;
}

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

class SelFiles : public ui::RptForm {
    Q_OBJECT
  public:
    explicit SelFiles(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
    ~SelFiles() override;

    bool ok() const { return opened; }  // false when `filestat` could not be opened
    ui::DropDown* module = nullptr;     // "Select Module to Print", bound to selmod
    std::filesystem::path layoutFolder = "reports";

    // The report dispatcher (click of cmdopts).
    void dispatch();

  private:
    data::Session session{"selfiles"};
    ui::DataContext own;
    bool opened = false;
};

}  // namespace tb::frame
