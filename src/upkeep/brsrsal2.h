// The sign replacements browse `brsrsal2`: the browse-selection screen over the
// replacement form's open `rsal`, always limited to the replacement lines, with eight
// ranges, seven orders and an editable or read-only window.
#pragma once

#include "ui/browse_selection.h"

namespace tb::upkeep {

ui::BrowseSelection brsrsal2Selection();

// What the screen does beyond the pattern: item and sign ID bounds right-justified when
// left, and Clear Filter back to the replacement lines.
void arrangeBrsrsal2(ui::BrowseSelectionForm& screen);

// The screen over ctx's open `rsal`; configure runs before it shows (tests replace its
// window). The bounds of item and sign ID are right-justified when left.
void brsrsal2(const ui::DataContext& ctx, QWidget* parent,
              const std::function<void(ui::BrowseSelectionForm&)>& configure = {});

}  // namespace tb::upkeep
