// The road side's field pop-up dispatchers: `poproad` of the road forms and `poptown` of
// the township form.
#pragma once

#include <vector>

#include "ui/dispatcher.h"

namespace tb::roads {

// The cases of this folder's own pickers, for any dispatcher that serves rdmast.
std::vector<ui::PopupCase> roadCodePopupCases();

const ui::Dispatcher& poproad();
const ui::Dispatcher& poptown();

}  // namespace tb::roads
