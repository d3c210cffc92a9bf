// `poptownr`: the field pop-up dispatcher of the A/R identifier and company-name
// variables; it opens the A/R pickers without a table test.
#pragma once

#include "ui/dispatcher.h"

namespace tb::family {

const ui::Dispatcher& poptownr();

}  // namespace tb::family
