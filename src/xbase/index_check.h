// Index checks for `tbdbf check`, provided by the compound-index layer.
#pragma once

#include <filesystem>
#include <ostream>

namespace tb::xbase {

// Checks the indexes that belong to the table file; writes findings to out.
// Returns false when a problem was found.
bool checkIndexes(const std::filesystem::path& table, std::ostream& out);

}  // namespace tb::xbase
