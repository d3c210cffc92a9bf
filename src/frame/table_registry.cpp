#include "frame/table_registry.h"

#include <algorithm>

#include "data/paths.h"
#include "data/value.h"
#include "data/variables.h"
#include "frame/dfilter.h"
#include "frame/filestat.h"
#include "frame/gps_tables.h"
#include "frame/xlsfile.h"

namespace tb::frame {

std::string TableDef::indexing() const {
    return indexingText.empty() ? "Indexing " + group + " -- Please Wait" : indexingText;
}

std::string TableDef::inUse() const {
    return inUseText.empty() ? group + " in Use-Can Not Index" : inUseText;
}

std::vector<TableDef> frameTableDefs() {
    std::vector<TableDef> v = {dfilterTable(), filestatTable(), xlsfileTable()};
    for (TableDef& t : gpsTableDefs()) v.push_back(std::move(t));
    return v;
}

namespace {
std::vector<TableDef>& registered() {
    static std::vector<TableDef> all;
    return all;
}
}  // namespace

void addTables(std::vector<TableDef> defs) {
    for (TableDef& t : defs) registered().push_back(std::move(t));
}

const std::vector<TableDef>& tableRegistry() { return registered(); }

const TableDef* findTable(std::string_view name) {
    const std::string want = data::lower(name);
    for (const TableDef& t : tableRegistry()) {
        if (t.name == want) return &t;
    }
    return nullptr;
}

std::filesystem::path tableFolder(FolderVar folder, const ReindexEnv& env) {
    const char* var = "cfv";
    switch (folder) {
        case FolderVar::Current:
            return env.paths.startFolder();
        case FolderVar::CFV:
            var = "cfv";
            break;
        case FolderVar::CFI:
            var = "cfi";
            break;
        case FolderVar::CFS:
            var = "cfs";
            break;
        case FolderVar::CFZ:
            var = "cfz";
            break;
    }
    std::string prefix = data::trim(env.vars.text("cfsysdrv")) + data::trim(env.vars.text(var));
    if (prefix.empty()) return env.paths.startFolder();
    return env.paths.resolve(prefix);
}

std::filesystem::path tableFile(const TableDef& def, const ReindexEnv& env) {
    std::filesystem::path folder = tableFolder(def.folder, env);
    if (auto found = data::findNoCase(folder, def.name + ".dbf")) return *found;
    return folder / (def.name + ".dbf");
}

}  // namespace tb::frame
