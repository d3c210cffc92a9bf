// The pickers of the inventory items, each a descriptor of the generic picker: the five
// "Select Materials" lists (getmatgp ...) over the view rawpop, the five "Select Inventory
// Item" lists (getraw ...) over the view raw2, the cost-table lists over the sibling
// product's mtable (getmat, getmat2, getmat3, getmtab), and the location, category, type
// and source pickers (getinvl, getrawc, getrawt, getraws).
#pragma once

#include "ui/picker.h"

namespace tb::items {

// The descriptor of a registered name; empty for a name that is none of these.
std::optional<ui::PickerDescriptor> itemPicker(const QString& name, const ui::DataContext& ctx);
// Every name above.
const std::vector<QString>& itemPickerNames();
void addItemPickers(ui::PickerRegistry& registry);

}  // namespace tb::items
