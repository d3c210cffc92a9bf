// The receipt form's pick lists: the open purchase-order lines (`getorder` in item order,
// `getord2` by garage requisition) and the manufacturer part numbers of the items
// (`getmfgr1`, `getmfgr2`, over the rawparts x raw join), registered by name with the
// requisition fill `getgreqr` as a program.
#pragma once

#include "data/record_store.h"
#include "ui/picker.h"

namespace tb::purchasing {

inline const QString kOrderCaption = QStringLiteral("Select Order");
inline const QString kMfgrCaption = QStringLiteral("Select Materials-Manufacturer Numbers");

// An order line still open: ordered quantity less received above 0.
bool openOrderLine(const data::Cursor& rord);

// One row for each manufacturer part row and item record of the same item number (an
// item at several locations once per location, a part of no item not at all), in vendor
// name order; nullptr after "... File not found" when a table is missing.
std::shared_ptr<data::MemoryStore> manufacturerParts(const ui::DataContext& ctx);

ui::PickerDescriptor getorder(const ui::DataContext& ctx);
ui::PickerDescriptor getord2(const ui::DataContext& ctx);
ui::PickerDescriptor getmfgr1(const ui::DataContext& ctx);
ui::PickerDescriptor getmfgr2(const ui::DataContext& ctx);

void addPurchasingPickers(ui::PickerRegistry& r);

}  // namespace tb::purchasing
