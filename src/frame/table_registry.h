// The registry of the program's tables: one row per table with its file, folder, fields,
// shipped rows, index tags in build order and the texts and steps of its reindex program.
// The reindex, the demo writer and the system update walk it; each subsystem adds its rows
// from its register function at start-up.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/table.h"

namespace tb::data {
class Variables;
class Paths;
}  // namespace tb::data

namespace tb::frame {

// The folder variable a table is found under: CFSYSDRV + the variable, or the folder
// current at start.
enum class FolderVar { CFV, CFI, CFS, CFZ, Current };

struct TagDef {
    TagDef(std::string n, std::string k, std::string f = {}, bool desc = false)
        : name(std::move(n)), key(std::move(k)), forExpr(std::move(f)), descending(desc) {}
    std::string name;  // at most 10 characters
    std::string key;   // key expression
    std::string forExpr;
    bool descending = false;
};

// Where the reindex runs: the folder variables and the start folder.
struct ReindexEnv {
    const data::Variables& vars;
    const data::Paths& paths;
};

// Steps of a table's own, with the table open exclusively.
using TableStep = std::function<void(xbase::Table& table, const ReindexEnv& env)>;
// A step once the table is closed again (the road numbering pass).
using AfterStep = std::function<void(const ReindexEnv& env)>;

// One record as the text of each field in field order: C as is, N as a number,
// D as YYYYMMDD, L as T or F. Missing trailing values stay blank.
using RowValues = std::vector<std::string>;
// A demo row: field name and its text as in RowValues; fields not named stay blank.
using DemoRow = std::vector<std::pair<std::string, std::string>>;

// How the system update treats a table (its copy shipped in `newvrelm`).
enum class UpdateRule {
    Rebuild,        // rebuilt when its structure differs from the shipped one
    CreateMissing,  // created from the shipped copy when the data folder lacks it
    Replace,        // always replaced by the shipped copy
};
// Work on the new table (held exclusively) before it replaces the old one.
using UpdateStep = void (*)(xbase::Table& table);
struct UpdateSpec {
    int order = 0;          // its place in the update run, ascending
    std::string folderVar;  // "cfs", "cfi", ...; empty: the program folder
    UpdateRule rule = UpdateRule::Rebuild;
    bool current = false;          // rebuilt copy in the current header variant
    std::string wait{};            // wait message shown before the table
    UpdateStep migrate = nullptr;  // after a rebuild
    UpdateStep created = nullptr;  // after the table was created because it was missing
};

struct TableDef {
    std::string name;  // file name without extension, lower case
    FolderVar folder = FolderVar::CFV;
    xbase::Variant variant = xbase::Variant::Current;
    std::vector<xbase::FieldDef> fields;
    std::vector<TagDef> tags;     // in build order
    std::vector<RowValues> rows;  // what an installation is shipped with
    // false: never created in a user's data folder (a sibling product's or an imported
    // table); reindexed when present.
    bool shipped = true;
    // What a demo installation holds instead of the shipped rows; unset: the demo
    // writer's own samples.
    std::optional<std::vector<DemoRow>> demo;
    // In a demo installation, once every table holds its rows (figures derived from
    // other tables' rows).
    AfterStep demoDone;

    // Reindex texts. The defaults follow the group name G: "Indexing G -- Please Wait",
    // "G in Use-Can Not Index", and G while the work goes on.
    std::string group;
    std::string indexingText;  // empty: the default
    std::string inUseText;     // empty: the default
    bool inUseWaits = false;   // the in-use message waits for a key
    bool inUseFirst = false;   // the in-use test comes before the indexing message
    bool groupMessage = true;  // G is shown once the table is held
    bool alwaysPack = false;   // compacted even without deleted rows, without a message
    bool reindexed = true;     // false: the table has no reindex program

    TableStep beforeCount;  // before the deleted rows are counted
    TableStep repair;       // after the compaction, before the tags
    AfterStep after;        // after the table is closed
    // After the system update has put a new copy of the table in place (created, rebuilt
    // or replaced it).
    AfterStep afterUpdate;

    // Its place in the Index Data Files run, ascending; 0: not in the run.
    int indexStep = 0;
    // How and when the system update treats it; unset: the update leaves it alone.
    std::optional<UpdateSpec> update;

    std::string indexing() const;
    std::string inUse() const;
};

// Adds a subsystem's tables after those registered before. The runs over several tables
// (Index Data Files, the system update) go by each table's own place in them. A name, an
// index step or an update position a table already holds throws std::logic_error.
void addTables(std::vector<TableDef> defs);
// Every registered table, in registration order.
const std::vector<TableDef>& tableRegistry();
// The tables of the application frame.
std::vector<TableDef> frameTableDefs();

// A sibling product's table: never created in a user's data folder, reindexed when it has
// tags, the given rows in a demo installation.
TableDef siblingTable(const char* name, const char* group, std::vector<xbase::FieldDef> fields,
                      std::vector<TagDef> tags, std::vector<DemoRow> demo);

// A table whose fields the program does not define (a product file it only names): it
// is never created or reindexed, only handed on by the system update.
inline bool namedOnly(const TableDef& def) { return def.fields.empty(); }

// nullptr when no table has that name (letter case ignored).
const TableDef* findTable(std::string_view name);

// The folder of a table: CFSYSDRV + its folder variable, or the start folder.
std::filesystem::path tableFolder(FolderVar folder, const ReindexEnv& env);
std::filesystem::path tableFile(const TableDef& def, const ReindexEnv& env);

}  // namespace tb::frame
