// The family's field pop-up dispatchers: `poptownr` of the A/R identifier and
// company-name variables (the A/R pickers without a table test), and the road-maintenance
// product's `nqxmpop` (F5) and `nqxmpop2` (F6), whose equipment and material cases follow
// `cfeqpp` and `cfmatp` ("Cost Table File" or not) and whose structure case follows the
// caller's `which_str`, read when the case runs.
#pragma once

#include <QString>

#include "ui/dispatcher.h"

namespace tb::family {

inline const QString kCostTable = QStringLiteral("Cost Table File");

const ui::Dispatcher& poptownr();
const ui::Dispatcher& nqxmpop();
const ui::Dispatcher& nqxmpop2();

}  // namespace tb::family
