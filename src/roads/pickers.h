// The road side's pickers: the road class and surface type lists, and the road-location
// and township lists `gettwp`, `getroad`, `getroute`, `getrdsec`, `getsnrte`, `getsubd`
// and `getrdblc`, each a descriptor of the generic picker.
#pragma once

#include <QString>

#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::roads {

ui::PickerDescriptor getclassDescriptor();
ui::PickerDescriptor gettypeDescriptor();

// Modal; the chosen code goes into popfield (a variable "class..." / "type...", else a
// field of the caller's record). True when a code was chosen.
bool getclass(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool gettype(const QString& popfield, const ui::DataContext& ctx = ui::programContext());

// The descriptors read the owner's name (cfcompany) from ctx for the response-log copies.
ui::PickerDescriptor gettwpDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getroadDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getrouteDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getrdsecDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getsnrteDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getsubdDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getrdblcDescriptor(const ui::DataContext& ctx);

// Each opens its list for popfield and waits; true when a row was picked.
bool gettwp(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool getroad(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool getroute(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool getrdsec(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool getsnrte(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool getsubd(const QString& popfield, const ui::DataContext& ctx = ui::programContext());
bool getrdblc(const QString& popfield, const ui::DataContext& ctx = ui::programContext());

}  // namespace tb::roads
