// The field pop-up dispatchers of the item forms: rawpop (the Inventory Master File and
// road-inventory forms), raw3pop (the edit form over the materials pickers' view rawpop)
// and raw2pop (over the item pickers' view raw2).
#pragma once

#include "ui/dispatcher.h"

namespace tb::items {

const ui::Dispatcher& rawpop();
const ui::Dispatcher& raw3pop();
const ui::Dispatcher& raw2pop();

}  // namespace tb::items
