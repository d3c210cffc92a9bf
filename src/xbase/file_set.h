// Whole-file rewrites of a table's files (table, memo, index) that leave either the old
// or the new set, never a mix. Each new file is built beside the one it replaces (its
// name + ".new"); a marker beside the table (its name + ".swap") that lists them makes
// the new set current; then each new file is copied over its old one in place, so the
// files keep their identity and the locks held on them, and the marker goes last. A
// marker found later means a replace was cut short: it is finished from the new files.
// New files without a marker are a rewrite that never got that far and are removed.
#pragma once

#include <filesystem>
#include <vector>

#include "xbase/oslock.h"

namespace tb::xbase::fileset {

std::filesystem::path newName(const std::filesystem::path& file);
std::filesystem::path marker(const std::filesystem::path& table);

struct Target {
    std::filesystem::path file;
    OsFile* open = nullptr;  // a handle of this process to write through (else one is opened)
};

// Makes the new files of targets current. The caller holds the table exclusively.
void commit(const std::filesystem::path& table, const std::vector<Target>& targets);

// Finishes a replace that the marker says was cut short; false when there was none.
// The caller holds the table exclusively, through table when given.
bool finish(const std::filesystem::path& table, OsFile* tableFile = nullptr);

// Removes new files that no marker lists.
void discard(const std::vector<std::filesystem::path>& files);

}  // namespace tb::xbase::fileset
