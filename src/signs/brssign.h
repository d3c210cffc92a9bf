// The sign browse `brssign`: the browse-selection screen over the sign form's `sign` with
// eleven ranges, the sort orders (any other value orders by township), Active?, the base
// condition that the cost is zero or more, and the editable 59-column window.
#pragma once

#include "ui/browse_selection.h"

namespace tb::ui {
class FlForm;
}

namespace tb::signs {

inline const QString kMustBeYorN = QStringLiteral("Must be Y or N");

// The screen as a table.
ui::BrowseSelection brssignSelection();
// The sort orders of the sign browses.
std::vector<ui::BrowseOrder> signBrowseOrders();
// "Active?" over the sign's `activity` ("Y" is inactive), starting on byDefault.
ui::BrowseList activeList(const QString& byDefault);
// The window's columns, in order.
std::vector<ui::GridColumn> signBrowseColumns();

// A sign number bound as the sign numbers are kept under `rightb`: right-aligned in 20
// characters; blanks and the all-"Z" default stay as they are.
std::string rightAlignSignNo(const std::string& typed);

// The screen over ctx's open `sign` (the caller's), with the sign-number boxes
// right-aligning under `rightb`; tests replace its window through configure.
void brssign(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure = {});

}  // namespace tb::signs
