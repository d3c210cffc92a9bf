// Writing the shipped tables of an installation from the table registry.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frame/table_registry.h"

namespace tb::data {
class Variables;
class Paths;
}  // namespace tb::data

namespace tb::frame {

// A field's value from its text in a registry row.
xbase::Value fieldValue(const xbase::FieldDef& f, const std::string& text);
void appendRows(xbase::Table& table, const std::vector<RowValues>& rows);

// Creates every shipped table that its folder lacks, with its shipped rows.
// Returns the files written.
std::vector<std::filesystem::path> writeShippedTables(const data::Variables& vars,
                                                      const data::Paths& paths);

}  // namespace tb::frame
