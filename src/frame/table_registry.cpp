/*
 * Holds the definitions that the rest of the program looks up by name or walks in registration
 * order. They are built as plain values, checked as a set in addTables and then moved into one
 * static vector, which tableRegistry and findTable read. Since that vector grows, a pointer to a
 * definition holds just until the next addTables call. tableFolder and tableFile turn a definition
 * into a path under the folders of a ReindexEnv.
 */
#include "frame/table_registry.h"

#include <algorithm>
#include <stdexcept>

#include "data/paths.h"
#include "data/value.h"
#include "frame/nqxbidx.h"
#include "data/variables.h"
#include "frame/dfilter.h"
#include "frame/filestat.h"
#include "frame/gps_tables.h"
#include "frame/xlsfile.h"

namespace tb::frame {

TableDef siblingTable(const char* name, const char* group, std::vector<xbase::FieldDef> fields,
                      std::vector<TagDef> tags, std::vector<DemoRow> demo) {
    TableDef t;
    t.name = name;
    t.folder = FolderVar::CFI;
    t.fields = std::move(fields);
    t.tags = std::move(tags);
    t.group = group;
    t.shipped = false;
    t.reindexed = !t.tags.empty();
    // Sets the optional even when the list is empty, so an empty list means no demo rows rather
    // than the demo writer's own samples.
    t.demo = std::move(demo);
    return t;
}

std::string TableDef::indexing() const {
    return indexingText.empty() ? "Indexing " + group + " -- Please Wait" : indexingText;
}

std::string TableDef::inUse() const {
    return inUseText.empty() ? group + " in Use-Can Not Index" : inUseText;
}

namespace {

// The product's parameter table: no field of it is used here; the system update hands
// on the shipped copy.
TableDef nqxbparmTable() {
    TableDef t;
    t.name = "nqxbparm";
    t.folder = FolderVar::CFI;
    t.shipped = false;
    t.reindexed = false;
    t.update = UpdateSpec{310, "cfi"};
    return t;
}

}  // namespace

std::vector<TableDef> frameTableDefs() {
    std::vector<TableDef> v = {dfilterTable(), filestatTable(), xlsfileTable(), nqxbparmTable()};
    for (TableDef& t : gpsTableDefs()) v.push_back(std::move(t));
    return v;
}

namespace {
std::vector<TableDef>& registered() {
    // Built on the first call, so registration works whatever the start-up order of other static
    // objects.
    static std::vector<TableDef> all;
    return all;
}
}  // namespace

void addTables(std::vector<TableDef> defs) {
    // Checked before any is added: a refused set leaves the registry as it was.
    std::vector<const TableDef*> seen;
    // The pointers stay valid because neither vector changes until all checks are done.
    for (const TableDef& t : registered()) seen.push_back(&t);
    for (const TableDef& t : defs) {
        for (const TableDef* o : seen) {
            if (o->name == t.name) throw std::logic_error("table registered twice: " + t.name);
            // Step 0 means outside the run, so it may repeat; two tables at step 5 are refused.
            if (t.indexStep > 0 && o->indexStep == t.indexStep)
                throw std::logic_error("tables " + o->name + " and " + t.name +
                                       " share index step " + std::to_string(t.indexStep));
            if (t.indexStep > 0 && !indexProgramAt(t.indexStep).empty())
                throw std::logic_error("table " + t.name + " and index program " +
                                       indexProgramAt(t.indexStep) + " share index step " +
                                       std::to_string(t.indexStep));
            // Position 0 gets no such exemption: two tables whose UpdateSpec keeps the default
            // order collide.
            if (t.update && o->update && t.update->order == o->update->order)
                throw std::logic_error("tables " + o->name + " and " + t.name +
                                       " share update position " + std::to_string(t.update->order));
        }
        seen.push_back(&t);
    }
    for (TableDef& t : defs) registered().push_back(std::move(t));
}

const std::vector<TableDef>& tableRegistry() { return registered(); }

const TableDef* findTable(std::string_view name) {
    const std::string want = data::lower(name);
    for (const TableDef& t : tableRegistry()) {
        // Just the wanted name is lowered, so "SIGN" finds "sign", but a definition stored with
        // capitals would not be found.
        if (t.name == want) return &t;
    }
    return nullptr;
}

std::filesystem::path tableFolder(FolderVar folder, const ReindexEnv& env) {
    switch (folder) {
        case FolderVar::Current:
            return env.paths.startFolder();
        case FolderVar::CFV:
            return env.paths.folder("cfv");
        case FolderVar::CFI:
            return env.paths.folder("cfi");
        case FolderVar::CFS:
            return env.paths.folder("cfs");
        case FolderVar::CFZ:
            return env.paths.folder("cfz");
    }
    return env.paths.startFolder();
}

std::filesystem::path tableFile(const TableDef& def, const ReindexEnv& env) {
    std::filesystem::path folder = tableFolder(def.folder, env);
    // An existing file keeps the letter case it has on disk; otherwise the path is built from the
    // definition's name, and that file need not exist.
    if (auto found = data::findNoCase(folder, def.name + ".dbf")) return *found;
    return folder / (def.name + ".dbf");
}

}  // namespace tb::frame
