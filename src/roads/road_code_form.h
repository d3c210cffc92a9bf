// The entry forms `rdclass` and `rdtype` of the two road code tables: the code, its
// description and notes.
#pragma once

#include "ui/code_form.h"

namespace tb::roads {

const ui::CodeFormSetup& rdclassSpec();
const ui::CodeFormSetup& rdtypeSpec();

// Open in the main window; nullptr when the table cannot be opened.
ui::CodeForm* openRdclass(const ui::DataContext& ctx);
ui::CodeForm* openRdtype(const ui::DataContext& ctx);

}  // namespace tb::roads
