// The sign master file `sign`: its fields, its fifteen index tags and its reindex program.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::signs {

// The key part that sorts signs by log point: log_point as text 8 wide with 4 decimals.
inline constexpr const char* kLogPointKey = "STR(log_point,8,4)";

frame::TableDef signTable();
// Rows for the table registry.
std::vector<frame::TableDef> signTableDefs();

// The reindex program `sign`.
frame::ReindexResult sign(const frame::ReindexEnv& env);

}  // namespace tb::signs
