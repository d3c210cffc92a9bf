// The maintenance and inspection browses `brsmaint` and `brsinsp`: the two-table form of the
// browse-selection screen over the entry form's job table (`maint2` or `insp2`) and its
// `sign` table. Every range side is always applied; the sort order decides whether the
// signs or the jobs drive the rows; the window is read-only; closing puts back the form's
// relations.
#pragma once

#include "ui/browse_selection.h"

namespace tb::upkeep {

// The drive-by log record: the sign whose ID is twenty nines.
inline constexpr const char* kDriveBySignId = "99999999999999999999";

ui::BrowseSelection brsmaintSelection();
ui::BrowseSelection brsinspSelection();

// The screens over ctx's open job table and `sign`; configure runs before the screen
// shows (tests replace its window).
void brsmaint(const ui::DataContext& ctx, QWidget* parent,
              const std::function<void(ui::BrowseSelectionForm&)>& configure = {});
void brsinsp(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure = {});

}  // namespace tb::upkeep
