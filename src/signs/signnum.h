// The sign number counter `signnum`: one record with the next sign ID and the last sign
// number handed out.
#pragma once

#include "frame/table_registry.h"

namespace tb::signs {

inline constexpr int kSignNumberWidth = 20;

frame::TableDef signnumTable();

}  // namespace tb::signs
