// `updrsal`, a step of Index Data Files: every usage line that names a sign takes the
// route and road name its sign holds now. Lines of a sign not found, and lines without
// a sign ID, stay as they are; deleted lines are refreshed too.
#pragma once

#include "frame/table_registry.h"

namespace tb::upkeep {

// Opens `sign` and `rsal` from the data folder on a session of its own and closes them
// when done. Nothing happens when either table is missing.
void updrsal(const frame::ReindexEnv& env);

}  // namespace tb::upkeep
