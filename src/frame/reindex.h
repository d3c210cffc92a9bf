// The reindex pattern every table's reindex program follows, driven by the table's row of
// the registry, and `RemCdx`.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "frame/table_registry.h"
#include "xbase/table.h"

namespace tb::frame {

// Drops a table's compound index at the byte level: bit 0 of header byte 28 is cleared
// and the .cdx beside the table deleted. 0 when done; -1 when the table is missing, can
// not be opened or is in use elsewhere, and then nothing changes.
int RemCdx(const std::filesystem::path& table);

enum class ReindexResult { Missing, InUse, Done };

// Takes the table for exclusive use first; a table that can not be held is refused with
// its in-use message and left untouched. Then drops the index, compacts the table when it
// has deleted rows, runs the table's own steps and builds the tags in order.
ReindexResult reindexTable(const TableDef& def, const ReindexEnv& env);

// Builds the tags in order into a new compound index of a table held exclusively and
// sets its header flag.
void buildTags(xbase::Table& table, const std::vector<TagDef>& tags);

// A repair step's walk: fn sees every record (deleted ones too) and returns true when it
// changed it; changed records are written back.
void eachRecord(xbase::Table& table, const std::function<bool(xbase::Record& rec)>& fn);

// Opens a table with its structural index attached, so writes keep the tags in step.
std::unique_ptr<xbase::Table> openIndexed(const std::filesystem::path& file, xbase::OpenMode mode);

// Creates a shipped table in folder: its fields, its rows and its tags.
void createShippedTable(const TableDef& def, const std::filesystem::path& folder);

}  // namespace tb::frame
