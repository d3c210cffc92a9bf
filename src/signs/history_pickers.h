// The history-sign pickers `getisgnno`, `getisgnid`, `getisgnmu`, `getisgnrd` and
// `getisgnrt` (one list of history copies in five orders, handing over to each other),
// which reinstate a history sign into the caller's current sign, and `getsigno`, which
// completes the current sign from the old sign file `signold`.
#pragma once

#include <QString>

#include "data/cursor.h"
#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::signs {

inline const QString kHistoryQuestion =
    QStringLiteral("Would you like to save the original sign as history?");
inline const QString kNotHistory = QStringLiteral("Sign will NOT be saved as history");
inline const QString kOldSignTaken =
    QStringLiteral("This old sign ID is already carried by another sign: ");

enum class HistoryOrder { Number, Id, Mutcd, RoadName, Route };

// The columns of a sign list in one of the five orders (the history lists and the lists of
// current signs show the same), and the tag it opens in.
std::vector<ui::PickerColumn> signListColumns(HistoryOrder order);
QString signListTag(HistoryOrder order);

ui::PickerDescriptor historyPickerDescriptor(HistoryOrder order, const ui::DataContext& ctx);

// The double-click of a history list: asks whether the current sign (`sign`) is kept as
// history, takes the ten fields of the chosen history record into it with the remark, and
// marks the chosen record deleted among the pending changes of `sign`, so the caller's
// save stores all of it and its revert brings the record back.
void reinstateFromHistory(data::Cursor& history, const ui::DataContext& ctx);

ui::PickerDescriptor oldSignPickerDescriptor(const ui::DataContext& ctx);
// The double-click of `getsigno`: for the latitude or longitude of `sign`, the old record's
// location and face and its ID, unless another sign carries that ID already.
void takeOldSign(data::Cursor& old, const QString& popfield, const ui::DataContext& ctx);

void addSignPickers(ui::PickerRegistry& registry);

}  // namespace tb::signs
