// The entry form of a code table, set up from its definition row: the value field, and
// the `newsign` list of `tabswork` or the `lifeyears` box of `tabmanuf`.
#pragma once

#include "codes/tables.h"
#include "ui/code_form.h"

namespace tb::codes {

ui::CodeFormSetup codeFormSetup(const CodeTable& def);

// Opens the form in the main window; nullptr when the table cannot be opened.
ui::CodeForm* openCodeForm(const CodeTable& def, const ui::DataContext& ctx);

}  // namespace tb::codes
