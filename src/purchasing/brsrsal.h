// The transaction browses over the usage and receipt forms' open tables: `brsrsal` over
// `rsal` (sixteen ranges, seven orders, F6 for the response log) and `brsrrcp` over `rrcp`
// (eleven ranges, eight orders, the computed "Total"). Both show only lines whose quantity
// is not zero on a new filter, edit by the editing choice and never add or delete rows.
#pragma once

#include <functional>

#include "ui/browse_selection.h"

namespace tb::purchasing {

inline const QString kMustBeYorN = QStringLiteral("Must be Y or N");

ui::BrowseSelection brsrsalSelection();
ui::BrowseSelection brsrrcpSelection();

// The screens over ctx's open `rsal` / `rrcp`; configure runs before it shows (tests
// replace its window).
void brsrsal(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure = {});
void brsrrcp(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure = {});

}  // namespace tb::purchasing
