// The pop-up cases of the code forms: the MUTCD code form's fields reach the code-table
// pickers; the code-table forms' fields reach none.
#pragma once

#include "ui/dispatcher.h"

namespace tb::codes {

// F5 of the MUTCD code form.
const ui::Dispatcher& slegPopup();
// A dispatcher without cases: every name gets "Popup selection is not available for this
// field".
const ui::Dispatcher& noPopup();
// The dispatcher registered under name (the sign side's `nqxbpop`, `nqxbpop2`, `popsignr`),
// or fallback while nobody registered it.
const ui::Dispatcher& namedOr(const char* name, const ui::Dispatcher& fallback);

}  // namespace tb::codes
