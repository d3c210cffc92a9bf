// The Road Master File Browse screen `brsroad`: the browse-selection screen over the road
// form's `rdmast` with nine ranges, five orders and the editing choice; the grid window
// shows every field.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "data/variables.h"
#include "ui/browse_selection.h"

namespace tb::ui {
class FlForm;
class Grid;
}  // namespace tb::ui

namespace tb::roads {

using BrowseRange = ui::SelectionRange;

// In screen order.
const std::vector<BrowseRange>& brsroadRanges();
const std::vector<ui::BrowseOrder>& brsroadOrders();
// The tag of a "Sort Order" caption; the road-name tag for anything else.
std::string brsroadTag(const QString& caption);

// The default of a bound (blanks, all Z, the empty date or 12/31/2099).
data::Value brsroadDefault(const BrowseRange& r, bool to);

// The screen as a table.
ui::BrowseSelection brsroadSelection();

// The new filter from the bounds in vars: length zero or more, then one condition for
// each bound that differs from its default. The bounds are compared as values; the text
// only describes the conditions.
data::Filter brsroadFilter(const data::Variables& vars);

// The grid of every rdmast field in record order; read-only unless editable. Never
// deletes a row.
ui::Grid* rdmastGrid(QWidget* parent, data::Cursor& rdmast, bool editable);
// Its layout name: "rdmast" for the editable grid, "rdmastne" for the read-only one.
QString rdmastGridLayout(bool editable);

class Brsroad : public ui::BrowseSelectionForm {
    Q_OBJECT
  public:
    explicit Brsroad(const ui::DataContext& ctx, QWidget* parent = nullptr);

    // Shows rdmast in the grid window and returns when it is closed (tests replace it).
    std::function<void(data::Cursor& rdmast, bool editable)> openGrid;
};

// The road form's Browse: the screen, modal over the form's tables.
void brsroad(ui::FlForm& form);

// The grid window in the main window, kept in its layout file in the current folder.
void showRdmastGrid(data::Cursor& rdmast, bool editable, const ui::DataContext& ctx);

}  // namespace tb::roads
