// The township master file `town`: definition, tags and its reindex program.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::roads {

frame::TableDef townTable();
frame::ReindexResult town(const frame::ReindexEnv& env);

}  // namespace tb::roads
