// Serial record numbers of road sections: the counter `rdrec`, `getrdrec` for the form's
// current row, `assrdrec` renumbering every section, and the numbering pass of the reindex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "frame/table_registry.h"

namespace tb::data {
class Session;
class Paths;
}  // namespace tb::data

namespace tb::roads {

// Draws the next number from the counter table under its record lock, tried once.
// Nothing is drawn and nothing changes when the lock is held elsewhere.
std::optional<int64_t> drawRoadNumber(const std::filesystem::path& rdrecFile);

// Gives the current row of the session's `rdmast` the next serial number, through the
// cursor's buffering, and leaves `rdmast` selected. Returns the number, or nothing when
// the counter could not be locked (the row keeps its number).
std::optional<int64_t> getrdrec(data::Session& session, const data::Paths& paths);

// Numbers every road section afresh in stored order; the counter stays locked for the
// whole walk. Without the lock nothing changes. Returns how many rows were numbered.
int assrdrec(const data::Paths& paths);

// Gives every row with number 0, or with the number of the row before it in number
// order, a fresh number from the counter. Walks rdmast in number order (equal numbers in
// stored order); a renumbered row is reached again at its new place.
void numberRoads(xbase::Table& rdmast, const std::filesystem::path& rdrecFile);
void numberRoads(xbase::Table& rdmast, const frame::ReindexEnv& env);

}  // namespace tb::roads
