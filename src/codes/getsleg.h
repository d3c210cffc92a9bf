// The MUTCD code pickers `getsleg` (code order) and `getslegd` (description order), which
// hand over to each other, and the list-less fills `getsleg2`, `getsleg3`, `getsleg4` of
// the quick sign form's record.
#pragma once

#include <QString>

#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::codes {

enum class SlegOrder { Code, Description };

// Stores the code on which pick stands as a choice in that order does: the code into the
// variable or field popfield names, then the companions.
void storeSlegPick(SlegOrder order, data::Cursor& pick, const QString& popfield,
                   const ui::DataContext& ctx);

// The companion copies from the chosen code's record into the caller's record for the
// exact names that have them: by code only into empty fields (cost when zero), the
// description always; by description over every field.
void copySlegCompanions(const data::Cursor& code, const QString& popfield, SlegOrder order,
                        const ui::DataContext& ctx);

ui::PickerDescriptor slegPickerDescriptor(SlegOrder order, const ui::DataContext& ctx);

// Open the picker for popfield and wait; true when a code was chosen.
bool getsleg(const QString& popfield, const ui::DataContext& ctx);
bool getslegd(const QString& popfield, const ui::DataContext& ctx);

// Fill the current record of `sign2` from its code (`legend`, `mutcd2`, `mutcd3`); a code
// the file lacks changes nothing. `sign2` is selected after.
void getsleg2(const ui::DataContext& ctx);
void getsleg3(const ui::DataContext& ctx);
void getsleg4(const ui::DataContext& ctx);

}  // namespace tb::codes
