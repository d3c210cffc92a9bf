// The road side's field pop-up dispatchers: `poproad` of the road forms, `poproadr` of the
// road report and browse selection forms, and `poptown` of the township screens. Their
// cases name pickers of ui::pickers(): the employee list `getemp`, the work-order list
// `getwork` and the mail-route list `getcity` are registered by the subsystems that own
// them; until then they answer "Feature not available.".
#pragma once

#include "ui/dispatcher.h"

namespace tb::roads {

const ui::Dispatcher& poproad();
const ui::Dispatcher& poproadr();
const ui::Dispatcher& poptown();

}  // namespace tb::roads
