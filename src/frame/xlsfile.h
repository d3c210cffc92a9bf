// The one-record table `xlsfile` in the data folder: the path of the table last exported
// by either table export, shared by every workstation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frame/table_registry.h"

namespace tb::data {
class Cursor;
class Session;
}  // namespace tb::data

namespace tb::ui {
class Prompter;
}

namespace tb::frame {

TableDef xlsfileTable();

// Opens `xlsfile` of the data folder under its own name with table buffering, creating
// the empty shipped table first when the folder has none. Throws xbase::Error.
data::Cursor& openXlsfile(data::Session& session, const std::filesystem::path& dataFolder);

// The remembered path, trailing blanks removed; empty when no record holds one.
std::string rememberedTable(data::Cursor& xlsfile);
// Stores the path in the first record (added when there is none) and saves it at once.
// False when the save failed.
bool rememberTable(data::Cursor& xlsfile, const std::string& path);

// The table file named in a path box (trailing blanks removed, letter case of the file
// name ignored); when there is none, says "Can not find that table" and waits for a key.
std::optional<std::filesystem::path> findExportTable(const std::string& infile,
                                                     ui::Prompter& prompter);

}  // namespace tb::frame
