// Programs that stand under a picker's name: `getbuex2`, the budget account list of the
// accounting product's own folder, `vcodepop`, the maintenance-code list an empty box
// opens by itself, and the structure counters `culvass` and `guardass`.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::family {

inline const QString kNoAccountingData =
    QStringLiteral("Incorrect Data Location for Accounting Data-Please change in System Variables");

// The accounting product's folder as `acctloc` names it: `filesel` of its first record,
// trimmed, with a closing backslash unless it has one, cut to 45 characters and trimmed
// again. Empty when the data folder has no `acctloc`, it holds no record or names none.
std::optional<std::string> accountingFolderText(const ui::DataContext& ctx);

// Lists the accounts of `buexp` in the accounting folder (every account, opened under the
// alias `buexp` for as long as the list shows), else the active ones of the data folder
// (`getbuexp`), else says kNoAccountingData. The caller's selected table stays selected.
// True when an account was chosen.
bool getbuex2(const QString& popfield, const ui::DataContext& ctx);

// Opens `getvcode` for popfield unless the marker `nopopk` is present or `vemtab` is not
// in the marker files' folder; then nothing opens and nothing is said.
bool vcodepop(const QString& popfield, const ui::DataContext& ctx);

void addFamilyPrograms(ui::PickerRegistry& registry);

}  // namespace tb::family
