// The file listing table `filestat`: one row per table of the program family with a flag
// per family module; and its reindex program.
#pragma once

#include "frame/reindex.h"

namespace tb::frame {

TableDef filestatTable();

// Reindex of `filestat`: one tag `tablename`.
ReindexResult filestat(const ReindexEnv& env);

}  // namespace tb::frame
