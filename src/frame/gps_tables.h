// The GPS receiver settings: the chosen port and speed and the lists they are chosen from.
#pragma once

#include <vector>

#include "frame/table_registry.h"

namespace tb::frame {

std::vector<TableDef> gpsTableDefs();

}  // namespace tb::frame
