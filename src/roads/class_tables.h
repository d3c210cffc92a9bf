// The road class table `rdclass` and the road surface type table `rdtype`: definitions,
// tags and their reindex programs.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::roads {

frame::TableDef rdclassTable();
frame::TableDef rdtypeTable();

// Rows for the table registry: the township and the two road code tables.
std::vector<frame::TableDef> roadCodeTableDefs();

frame::ReindexResult rdclass(const frame::ReindexEnv& env);
frame::ReindexResult rdtype(const frame::ReindexEnv& env);

}  // namespace tb::roads
