// The filter definition table `dfilter` of the browse screens, in the folder current at
// start, and its reindex program.
#pragma once

#include "frame/reindex.h"

namespace tb::frame {

TableDef dfilterTable();

// Reindex of `dfilter`: always compacted, one tag `table1`.
ReindexResult dfilter(const ReindexEnv& env);

}  // namespace tb::frame
