// The sign number counter `signnum`: one record with the next sign ID and the last sign
// number handed out.
#pragma once

#include <vector>

#include "frame/table_registry.h"

namespace tb::signs {

inline constexpr int kSignNumberWidth = 20;

frame::TableDef signnumTable();
// Rows for the table registry.
std::vector<frame::TableDef> signnumTableDefs();

}  // namespace tb::signs
