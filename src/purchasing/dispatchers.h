// The inventory forms' pop-up dispatchers, registered under their names: `nqxjpop` on F5
// (the receipt, usage and item edit forms) and `nqxjpop2` on F6 (the receipt and usage
// forms). Rows name pickers and numbering programs; a guarded row first looks for its
// table in the data folder.
#pragma once

#include "ui/dispatcher.h"

namespace tb::purchasing {

inline const QString kInventoryPopup = QStringLiteral("nqxjpop");
inline const QString kInventoryPopup2 = QStringLiteral("nqxjpop2");

const ui::Dispatcher& nqxjpop();
const ui::Dispatcher& nqxjpop2();

}  // namespace tb::purchasing
