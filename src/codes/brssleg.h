// The browse screen `brssleg` of the MUTCD code form: filters and orders the form's view
// of `sleg` by code and description ranges, shows it in an editable grid, and records the
// filter and order in `dfilter` when it closes.
#pragma once

#include <functional>
#include <string>

#include "data/cursor.h"
#include "ui/rptform.h"

namespace tb::data {
class Paths;
}

namespace tb::codes {

// The four bounds as typed; a bound at its start value (blanks, or all Z) is not applied.
struct SlegBounds {
    std::string lowCode, highCode, lowDesc, highDesc;
};

// Codes with a cost of zero or more inside the bounds, compared upper-cased at the
// fields' full widths. The bounds are values; none becomes expression text.
data::Filter slegFilter(const SlegBounds& bounds);

// Writes the filter and order in force on the view into the "Sleg" row of `dfilter` in the
// folder current at start (appending the row when missing); nothing without the table.
void recordSlegFilter(const data::Cursor& sleg, const data::Paths& paths);

class Brssleg : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Brssleg(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);

    void newFilter();
    void previousFilter();
    void clearFilter();

    // Shows the view in the grid and returns when the grid is closed.
    std::function<void(data::Cursor& sleg)> openGrid;

  protected:
    void done(int r) override;

  private:
    data::Cursor* view() const;
    void browseAndClose();
    bool recorded = false;
};

// The Browse button's screen: modal over the form's view.
void brssleg(ui::FlForm& form);

// The grid of the view in the main window, editable, rows can be appended with Ctrl+N;
// its column layout is kept in the layout file "sleg" of the folder current at start.
void slegGrid(data::Cursor& sleg, const ui::DataContext& ctx);

}  // namespace tb::codes
