// The sweep of leftover work tables: tables in the data folder whose names begin with a
// digit or an underscore, and the .FKY files of the program folder.
#pragma once

#include <string>
#include <vector>

#include "frame/table_registry.h"

namespace tb::frame {

// A work table still open on another workstation is left in place; its name is returned
// and the sweep goes on.
std::vector<std::string> delwork(const ReindexEnv& env);

}  // namespace tb::frame
