// `updrsal`, a step of Index Data Files: every usage line that names a sign takes the
// route and road name its sign holds now. Lines of a sign not found, and lines without
// a sign ID, stay as they are; deleted lines are refreshed too.
#pragma once

#include "frame/table_registry.h"

namespace tb::upkeep {

// Reads the signs once into a look-up by sign ID, then walks the lines with `rsal` held
// exclusively, writing each line that changes once. Nothing happens when either table is
// missing; `rsal` in use elsewhere is an Error (the run reports the step refused).
void updrsal(const frame::ReindexEnv& env);

}  // namespace tb::upkeep
