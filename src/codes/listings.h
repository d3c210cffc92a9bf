// The listings of the code tables and of the MUTCD code file: report-selection forms that
// print the whole table through the layout named like it, to the printer, the screen or a
// PDF file. One definition row per listing drives its form and its bar.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/rptform.h"

namespace tb::frame {
struct AppContext;
}

namespace tb::codes {

struct ListingDef {
    std::string launcher;  // launcher and form name
    std::string table;
    std::string caption;   // window caption
    std::string formName;  // form object name: the preset PDF name
    std::string layout;
    std::string tag;  // order; empty: stored order
    // The global prtwhere: declared "Exit" while the form is open, or only released when
    // it closes.
    enum class Global { None, Declare, Release } prtwhere = Global::None;
};

// The eleven code-table listings, in the order of the code tables.
const std::vector<ListingDef>& codeListings();
// nullptr for an unknown launcher name.
const ListingDef* findListing(std::string_view launcher);

class CodeListing : public ui::RptForm {
    Q_OBJECT
  public:
    explicit CodeListing(const ListingDef& def, const ui::DataContext& ctx = ui::programContext(),
                         QWidget* parent = nullptr);
    ~CodeListing() override;

    // False when the table could not be opened (the form is not shown then).
    bool ok() const { return opened; }
    const ListingDef& definition() const { return def; }
    std::filesystem::path layoutFolder = "reports";
    // The report step of cmdopts.
    void dispatch();

  protected:
    void done(int r) override;

  private:
    const ListingDef& def;
    data::Session session{"listing"};
    bool opened = false;
};

// Opens the listing modally over the main window.
void runListing(const ListingDef& def, frame::AppContext& app);

}  // namespace tb::codes
