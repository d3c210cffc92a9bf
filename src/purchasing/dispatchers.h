// The receipt form's rows of the inventory forms' pop-up dispatchers, registered under
// their names (`nqxjpop` on F5, `nqxjpop2` on F6) until the full dispatchers are.
#pragma once

#include "ui/dispatcher.h"

namespace tb::purchasing {

inline const QString kInventoryPopup = QStringLiteral("nqxjpop");
inline const QString kInventoryPopup2 = QStringLiteral("nqxjpop2");

ui::Dispatcher receiptCases();   // F5: items, vendors, locations, sign fields, numbers
ui::Dispatcher receiptCases2();  // F6: manufacturer numbers, the next requisition number

}  // namespace tb::purchasing
