// The browse screen `brssleg` of the MUTCD code form: the browse-selection screen over the
// form's view of `sleg` by code and description ranges, in an editable grid.
#pragma once

#include <functional>
#include <string>

#include "data/cursor.h"
#include "ui/browse_selection.h"

namespace tb::data {
class Paths;
}

namespace tb::codes {

// The four bounds as typed; a bound at its start value (blanks, or all Z) is not applied.
struct SlegBounds {
    std::string lowCode, highCode, lowDesc, highDesc;
};

// The screen as a table.
ui::BrowseSelection brsslegSelection();

// Codes with a cost of zero or more inside the bounds, compared upper-cased at the
// fields' full widths. The bounds are values; none becomes expression text.
data::Filter slegFilter(const SlegBounds& bounds);

// Writes the filter and order in force on the view into the "Sleg" row of `dfilter` in the
// folder current at start (appending the row when missing); nothing without the table.
void recordSlegFilter(const data::Cursor& sleg, const data::Paths& paths);

class Brssleg : public ui::BrowseSelectionForm {
    Q_OBJECT
  public:
    explicit Brssleg(const ui::DataContext& ctx, QWidget* parent = nullptr);

    // Shows the view in the grid and returns when the grid is closed.
    std::function<void(data::Cursor& sleg)> openGrid;
};

// The Browse button's screen: modal over the form's view.
void brssleg(ui::FlForm& form);

// The grid of the view in the main window, editable, rows can be appended with Ctrl+N;
// its column layout is kept under the layout name "sleg" in the folder current at start.
void slegGrid(data::Cursor& sleg, const ui::DataContext& ctx);

}  // namespace tb::codes
