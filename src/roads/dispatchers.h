// The road side's field pop-up dispatchers: `poproad` of the road forms, `poproadr` of the
// road report and browse selection forms, and `poptown` of the township screens.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "ui/dispatcher.h"

namespace tb::roads {

// The cases of this folder's own pickers, for any dispatcher that serves rdmast.
std::vector<ui::PopupCase> roadCodePopupCases();

const ui::Dispatcher& poproad();
const ui::Dispatcher& poproadr();
const ui::Dispatcher& poptown();

// The pickers the dispatchers open, by name: this folder's own are there from the start;
// the employee list `getemp`, the work-order list `getwork` and the mail-route list
// `getcity` are added by the subsystems that own them. A name not (yet) present answers
// "Feature not available.".
using RoadLookup = std::function<void(const QString& popfield)>;
std::map<QString, RoadLookup>& roadLookups();

}  // namespace tb::roads
