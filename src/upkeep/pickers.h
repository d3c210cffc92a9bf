// The maintenance record pickers: `getmaint`, the jobs of the caller's current sign from
// the earliest date, and `getmaint2`, every job by sign ID, which also gives a material
// line the job's sign ID. Both open `maint2` once more as `maint2b`.
#pragma once

#include "ui/picker.h"

namespace tb::upkeep {

inline const QString kSelectMaintenance = QStringLiteral("Select Sign Maintenance Record");

ui::PickerDescriptor getmaint(const ui::DataContext& ctx);
ui::PickerDescriptor getmaint2(const ui::DataContext& ctx);

void addUpkeepPickers(ui::PickerRegistry& r);

}  // namespace tb::upkeep
