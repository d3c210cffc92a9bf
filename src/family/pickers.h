// The look-up pickers over the sibling products' tables, each a descriptor of the generic
// picker: structures (culverts, bridges, guardrails and their sort twins), A/R customers,
// mail routes, road ending locations, work orders, work codes, project codes, crew
// worksheets, the response log, constituents and users, vehicles and equipment, budget
// accounts and vehicle maintenance codes.
#pragma once

#include <QString>
#include <vector>

#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::family {

// The registered names, in registration order.
const std::vector<QString>& familyPickerNames();

// The descriptor of one of familyPickerNames(); empty descriptor for any other name.
// The work-code pickers read CURAPP from ctx when they are made.
ui::PickerDescriptor familyPicker(const QString& name, const ui::DataContext& ctx);

void addFamilyPickers(ui::PickerRegistry& registry);

// The budget account list over the accounting product's accounts that `getbuex2` opens
// under the alias `buexp` (not registered: the program stands under that name).
ui::PickerDescriptor buex2Form();

}  // namespace tb::family
