// The tables of sign upkeep: maintenance jobs `maint2` and their counter `maintnum`,
// inspections `insp2` and the former material lines `signmat`, with their tags and
// reindex programs; and the rule by which a job takes its maintenance number.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/reindex.h"

namespace tb::data {
class Paths;
class Prompts;
}  // namespace tb::data

namespace tb::upkeep {

inline constexpr const char* kMaintNumberLocked =
    "CAN NOT ASSIGN SIGN MAINTENANCE NUMBER-TRY AGAIN";

frame::TableDef maint2Table();
frame::TableDef maintnumTable();
frame::TableDef insp2Table();
frame::TableDef signmatTable();
// Rows for the table registry.
std::vector<frame::TableDef> upkeepTableDefs();

// The reindex programs; no program runs signmat's.

std::filesystem::path maintnumFile(const data::Paths& paths);

// The next maintenance ID from `maintnum` under its record lock, tried once; the
// advanced counter is stored at once. Nothing when the lock fails (kMaintNumberLocked
// goes to prompts), the counter has no record, or its text has no next number.
std::optional<std::string> takeMaintNumber(const data::Paths& paths, data::Prompts* prompts);

}  // namespace tb::upkeep
