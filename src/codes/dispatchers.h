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

}  // namespace tb::codes
