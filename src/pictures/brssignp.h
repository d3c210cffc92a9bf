// The picture browse `brssignp`: the browse-selection screen over the matching form's
// `signpic` with eleven ranges, nine sort orders (photo date and time by default),
// Active? ("All" by default), the base condition that the cost is zero or more, the sign
// side's registered F5 dispatcher, and the editable window of the sign browse's columns.
#pragma once

#include <functional>

#include "ui/browse_selection.h"

namespace tb::pictures {

// The screen as a table; F5 runs the registered `nqxbpop`.
ui::BrowseSelection brssignpSelection();

// The screen over ctx's open `signpic` (the caller's); tests replace its window through
// configure.
void brssignp(const ui::DataContext& ctx, QWidget* parent,
              const std::function<void(ui::BrowseSelectionForm&)>& configure = {});

}  // namespace tb::pictures
