// The structure number counters of the culvert and bridge product and of the guardrail
// product: `culvass` numbers the current `culvert` record from `culvnum`, `guardass` the
// current `guard` record from `gardnum`, both by the incnum rule under a record lock tried
// once.
#pragma once

#include <optional>
#include <string>

#include "ui/data_context.h"

namespace tb::family {

inline constexpr const char* kCulvertCounterLocked =
    "Culvert Number File is in use by another workstation - no number assigned";
inline constexpr const char* kGuardCounterLocked =
    "Guardrail Number File is in use by another workstation - no number assigned";

// The new number in the counter's width; it is also in the record's number field (padded
// to 20) and in `workwo`, and the numbered table is selected. Nothing is handed out, and
// the wait window says why, when the numbered table is not open on a record, the counter
// file is missing or has no record, another workstation holds its record, or the counter
// has no next number in its width ("99").
std::optional<std::string> culvass(const ui::DataContext& ctx);
std::optional<std::string> guardass(const ui::DataContext& ctx);

}  // namespace tb::family
