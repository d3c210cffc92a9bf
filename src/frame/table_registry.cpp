#include "frame/table_registry.h"

#include <algorithm>

#include "data/paths.h"
#include "data/value.h"
#include "data/variables.h"
#include "frame/dfilter.h"
#include "frame/filestat.h"
#include "frame/gps_tables.h"
#include "frame/xlsfile.h"
#include "codes/tables.h"
#include "roads/class_tables.h"
#include "roads/tables.h"
#include "signs/signnum.h"
#include "signs/tables.h"
#include "employees/tables.h"
#include "family/tables.h"
#include "items/tables.h"
#include "maps/tables.h"
#include "purchasing/tables.h"
#include "upkeep/tables.h"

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

const std::vector<TableDef>& tableRegistry() {
    // Each subsystem's rows join here, in the order the reindex of all tables runs them.
    static const std::vector<TableDef> all = [] {
        std::vector<TableDef> v;
        for (auto* part : {&frameTableDefs, &codes::codeTableDefs, &roads::roadTableDefs,
                            &roads::roadCodeTableDefs, &signs::signnumTableDefs,
                            &signs::signTableDefs, &employees::employeeTableDefs,
                            &items::itemTableDefs, &upkeep::upkeepTableDefs,
                            &purchasing::purchasingTableDefs, &maps::mapTableDefs,
                            &family::familyTableDefs}) {
            for (TableDef& t : part()) v.push_back(std::move(t));
        }
        return v;
    }();
    return all;
}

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
