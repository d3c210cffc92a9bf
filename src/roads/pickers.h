// The road side's pickers: the road class and surface type lists, and the road-location
// and township lists `gettwp`, `getroad`, `getroute`, `getrdsec`, `getsnrte`, `getsubd`
// and `getrdblc`, each a descriptor of the generic picker.
#pragma once

#include <QString>

#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::roads {

// The chosen code goes into popfield (a variable "class..." / "type...", else a field of
// the caller's record).
ui::PickerDescriptor getclassDescriptor();
ui::PickerDescriptor gettypeDescriptor();

// The descriptors read the owner's name (cfcompany) from ctx for the response-log copies.
ui::PickerDescriptor gettwpDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getroadDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getrouteDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getrdsecDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getsnrteDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getsubdDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getrdblcDescriptor(const ui::DataContext& ctx);

// Registers the nine by their names (`getclass`, `gettype`, `gettwp` ... `getrdblc`).
void addRoadPickers(ui::PickerRegistry& registry);

}  // namespace tb::roads
