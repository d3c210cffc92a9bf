// The filter definition table `dfilter` of the browse screens, in the folder current at
// start, and its reindex program.
#pragma once

#include <string>

#include "data/cursor.h"
#include "data/paths.h"
#include "frame/reindex.h"

namespace tb::frame {

TableDef dfilterTable();

// Reindex of `dfilter`: always compacted, one tag `table1`.
ReindexResult dfilter(const ReindexEnv& env);

// What a browse screen leaves behind when it closes: the row of `table1` (e.g. "Rdmast") gets
// the cursor's filter description and order; a missing row is appended. Nothing happens when
// there is no `dfilter`, and a row held by another workstation keeps what it had.
void recordBrowseFilter(const data::Cursor& c, const std::string& table1, const data::Paths& paths);

}  // namespace tb::frame
