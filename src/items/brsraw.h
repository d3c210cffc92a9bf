// The item browses over the item form's open `raw`: `brsraw` (every item, the on-hand
// quantity editable only by a second choice) and `brsrawrd` (road stock only). Fifteen
// ranges, seven orders, the active choice and the editing modes with their layouts; the
// history viewers are on F1 to F4 (F1 to F3 on road stock) while the window is open.
#pragma once

#include <functional>

#include "ui/browse_selection.h"

namespace tb::items {

inline const QString kItemBrowseTitle = QStringLiteral(
    "CTRL+W=SELECT RECORD,F1=Receipts,F2=Usage,F3=Adjustments,F4=Mfg Parts,ESC=EXIT");
inline const QString kRoadBrowseTitle =
    QStringLiteral("CTRL+W=SELECT RECORD,F1=Receipts,F2=Usage,F3=Adjustments,ESC=EXIT");

// road: the road-stock browse.
ui::BrowseSelection brsrawSelection(bool road);

// The browse window's columns over rows (the caller's `raw`): "Another Inventory?" takes
// only Y or N, and a changed item number or location that another item has is refused.
std::vector<ui::GridColumn> itemBrowseColumns(data::Cursor& rows);

// The screen over ctx's open `raw`; configure runs before it shows (tests replace its
// window).
void brsraw(const ui::DataContext& ctx, QWidget* parent, bool road,
            const std::function<void(ui::BrowseSelectionForm&)>& configure = {});

}  // namespace tb::items
