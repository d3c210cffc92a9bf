// The code-table pickers `getcause` ... `getsize`: one descriptor per code table, and the
// three rules that tell a field target from a range variable.
#pragma once

#include <QString>

#include "codes/tables.h"
#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::codes {

enum class TargetKind { Field, Variable };

// Which kind of target popfield names under the picker's rule (names compared exactly).
TargetKind codeTargetKind(const CodeTable& c, const QString& popfield);

// Writes value into the target popfield names, when it is of the kind the rule decided
// and exists; returns whether something was written.
bool storeCode(const CodeTable& c, const data::Value& value, const QString& popfield,
               const ui::DataContext& ctx);

ui::PickerDescriptor codePickerDescriptor(const CodeTable& c, const ui::DataContext& ctx);

// Registers the eleven pickers by their names (`getcause` ... `getsize`).
void addCodePickers(ui::PickerRegistry& registry);

}  // namespace tb::codes
