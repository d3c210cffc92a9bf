// The field pop-up dispatchers of the sign side: `nqxbpop` (F5) and `nqxbpop2` (F6, and F11
// on some report and browse screens) of the sign form and the entry screens around it,
// `nqxbpop3` of the quick sign form, and those of the report and browse screens' range
// variables: `popsignr` (F5 on the sign side), `popkvtr` (F5 on the inventory side) and
// `popkvtr2` (F6). Each is an ordered case table naming pickers; the numbering routines
// are actions.
#pragma once

#include "ui/dispatcher.h"

namespace tb::signs {

const ui::Dispatcher& nqxbpop();
const ui::Dispatcher& nqxbpop2();
const ui::Dispatcher& nqxbpop3();
const ui::Dispatcher& popsignr();
const ui::Dispatcher& popkvtr();
const ui::Dispatcher& popkvtr2();

// Puts the six under their names in ui::dispatchers(), for the screens of other
// subsystems that name them.
void addSignDispatchers(ui::DispatcherRegistry& registry);

}  // namespace tb::signs
