// The pickers of current signs, "Select Sign ": `getsignid`, `getsignno`, `getsignrd`,
// `getsignrt` and `getsignmu`, one list of every sign with a sign ID that is not a history
// copy, in five orders that hand over to each other. A double-click writes the sign's ID
// or number into the name it was opened for and copies the sign's location into a calling
// record that has room for it; a right click edits the sign in the quick sign form; "Add
// NEW Sign" adds a sign there and, once it is saved, links it to the calling record.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "data/cursor.h"
#include "signs/history_pickers.h"
#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::signs {

// The list of current signs: a sign ID, and not a history copy.
bool isCurrentSign(const data::Cursor& c);

ui::PickerDescriptor activeSignPicker(HistoryOrder order, const ui::DataContext& ctx);

// The double-click of every member: the sign ID or number into popfield, by the rule its
// name meets, then the location into the calling record for the names that take it (the
// sibling products' work orders and response log only with siblingCompanions).
void writeBackSign(const data::Cursor& sign, const QString& popfield, const ui::DataContext& ctx,
                   bool siblingCompanions);

// "Add NEW Sign": a new row of `sign2` (the picker's cursor pick) with the next sign ID,
// today's date and what a sibling work record gives it, held as a pending change while the
// quick sign form is open. Saved there, the new ID goes into the calling record for the
// names that take it; reverted, the row is gone and the calling record keeps its value
// (the ID drawn stays used). The new ID when the sign was saved.
std::optional<std::string> addNewSign(data::Cursor& pick, const QString& popfield,
                                      const ui::DataContext& ctx);

// The right click: the quick sign form on the highlighted sign.
void editSign(data::Cursor& pick, const ui::DataContext& ctx);

void addActiveSignPickers(ui::PickerRegistry& registry);

}  // namespace tb::signs
