// Integrity checks for `tbdbf check`, provided by the compound-index layer. Both take the
// locks the writers honour (the table header, the memo header, the index), so others may
// go on writing meanwhile; a finding on a record another user holds locked is checked
// again before it is reported.
#pragma once

#include <filesystem>
#include <ostream>

namespace tb::xbase {

// Checks the indexes that belong to the table file: every tag against the records, the
// shape of every tree, the free page list. Writes findings to out; false on a problem.
bool checkIndexes(const std::filesystem::path& table, std::ostream& out);

// The same and the table itself: header count against the file size, every record and
// field, memo pointers, the memo file's next free block. Returns the number of problems.
int checkTable(const std::filesystem::path& table, std::ostream& out);

}  // namespace tb::xbase
