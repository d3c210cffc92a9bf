// The field pop-up dispatchers of the sign side: `nqxbpop` (F5) and `nqxbpop2` (F6) of the
// sign form and the entry screens around it, `nqxbpop3` of the quick sign form. Each is
// an ordered case table naming pickers; the numbering routines are actions.
#pragma once

#include "ui/dispatcher.h"

namespace tb::signs {

const ui::Dispatcher& nqxbpop();
const ui::Dispatcher& nqxbpop2();
const ui::Dispatcher& nqxbpop3();

}  // namespace tb::signs
