// The road master file `rdmast`, its history `rdhist` and the road record counter
// `rdrec`: definitions, index tags and their reindex programs.
#pragma once

#include <vector>

#include "frame/reindex.h"

namespace tb::roads {

frame::TableDef rdmastTable();
frame::TableDef rdhistTable();
frame::TableDef rdrecTable();

// Rows for the table registry.
std::vector<frame::TableDef> roadTableDefs();

// Reindex of `rdmast`, with the numbering pass; reindex of `rdhist`.
frame::ReindexResult rdmast(const frame::ReindexEnv& env);
frame::ReindexResult rdhist(const frame::ReindexEnv& env);

}  // namespace tb::roads
