// "Run System Update": brings the data folder's tables to the structures shipped in
// `newvrelm`, keeping the old copy of every rebuilt table in `oldvrelm`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frame/table_registry.h"
#include "xbase/table.h"

namespace tb::frame {

struct AppContext;

inline constexpr const char* kUpdateFolder = "newvrelm";
inline constexpr const char* kOldFolder = "oldvrelm";
inline constexpr const char* kUpdateMarker = "RUNUPD";
inline constexpr const char* kNoUpdate = "System Update Directory Not Present -- Press Any Key";
inline constexpr const char* kConfirmUpdate = "Press Y to Confirm System Update";
inline constexpr const char* kUpdateDone = "System Update Completed - Please run Index Data Files";

// A table of the update run: its name and how the update treats it.
struct UpdateEntry {
    std::string table;
    std::string folderVar;  // "cfs", "cfi", ...; empty: the program folder
    UpdateRule rule = UpdateRule::Rebuild;
    bool current = false;
    std::string wait{};
    UpdateStep migrate = nullptr;
    UpdateStep created = nullptr;
};

// The registered tables the update treats, in the order of their places in its run.
std::vector<UpdateEntry> updateList();

enum class UpdateOutcome { NotShipped, Unchanged, Created, Rebuilt, Replaced, Refused };

struct TableUpdate {
    std::string table;
    UpdateOutcome outcome = UpdateOutcome::NotShipped;
    std::string reason;  // why a table was refused
};

// Two field lists describe the same structure: names, types, widths and decimals.
bool sameStructure(const std::vector<xbase::FieldDef>& a, const std::vector<xbase::FieldDef>& b);

// One table by its rule, then its registered table's afterUpdate step when a new copy was
// put in place. folder is where the table lives; updateDir and oldDir are `newvrelm` and
// `oldvrelm`. A table open elsewhere, or one whose old copy can not be written and
// checked, is refused and left as it was.
TableUpdate updateTable(const UpdateEntry& entry, const std::filesystem::path& folder,
                        const std::filesystem::path& updateDir, const std::filesystem::path& oldDir,
                        const ReindexEnv& env);

// Steps 4 to 6 of the update: the grid layout file, the marker template and every table.
std::vector<TableUpdate> updateTables(const ReindexEnv& env);

// The whole program with its questions and messages; ALT+S goes into the keyboard
// buffer at the end.
void updnqxb(const ReindexEnv& env);
void updnqxb(AppContext& app);

// The text of the outcome report (one line per table that was shipped).
std::string outcomeReport(const std::vector<TableUpdate>& outcomes);

}  // namespace tb::frame
