// The sign-inventory pickers `getmatsi` (by item number) and `getmutcd` (by MUTCD code)
// over the items whose `anotheri` is "Y", and the replacement form's pop-up dispatchers
// `signrpop` (F5) and `sgnrpop2` (F6).
#pragma once

#include "ui/dispatcher.h"
#include "ui/picker.h"

namespace tb::upkeep {

ui::PickerDescriptor getmatsi(const ui::DataContext& ctx);
ui::PickerDescriptor getmutcd(const ui::DataContext& ctx);

// The rows of a usage line's item and location, alike in every dispatcher over `rsal`.
inline constexpr ui::PopupRow kUsageItemRow{ui::PopupCase::Match::Name, 1, "rsal.tagnum",
                                            "getmatsi"};
inline constexpr ui::PopupRow kUsageLocationRow{ui::PopupCase::Match::Name, 1, "rsal.loc",
                                                "getinvl"};

const ui::Dispatcher& signrpop();
const ui::Dispatcher& sgnrpop2();

// Registers the two pickers and the two dispatchers by name.
void addReplacementPopups(ui::PickerRegistry& pickers, ui::DispatcherRegistry& dispatchers);

}  // namespace tb::upkeep
