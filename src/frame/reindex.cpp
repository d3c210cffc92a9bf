/*
 * Rebuilds a table's compound index, compacting the table on the way, and creates new tables with
 * their rows and tags. The main path finishes interrupted saves, takes the table exclusively,
 * drops the old index, packs and repairs the records and then builds the tags. What differs
 * between tables arrives in the TableDef as flags and optional hooks. The table stays open from
 * the drop to the last tag, since packing renumbers the records an index points to.
 */
#include "frame/reindex.h"

#include <QString>
#include <system_error>

#include "data/paths.h"
#include "data/save_journal.h"
#include "data/value.h"
#include "frame/installation.h"
#include "ui/prompter.h"
#include "xbase/compound_index.h"

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

void say(const std::string& text) { ui::prompter().waitNoWait(QString::fromStdString(text)); }

// An index already beside the table is found whatever its letter case; a name is made up only when
// there is none. ROADS.DBF then gives ROADS.CDX and roads.dbf gives roads.cdx, judged by the first
// letter after the dot.
fs::path cdxBeside(const fs::path& table) {
    fs::path folder = table.parent_path();
    if (auto found = data::findNoCase(folder, table.stem().string() + ".cdx")) return *found;
    // A new index follows the letter case of the table's extension.
    std::string ext = table.extension().string();
    bool upperExt = ext.size() > 1 && ext[1] >= 'A' && ext[1] <= 'Z';
    return folder / (table.stem().string() + (upperExt ? ".CDX" : ".cdx"));
}

// The index goes through the handle that holds the table, so nobody can open the table
// between the drop and the rebuild.
void dropIndex(xbase::Table& table) {
    // The flag goes first, so the header does not announce an index that is already deleted. With
    // the error_code form a missing index or a failed delete does not throw.
    table.setStructuralFlag(false);
    std::error_code ec;
    fs::remove(cdxBeside(table.path()), ec);
}

uint32_t countDeleted(xbase::Table& table) {
    uint32_t n = 0;
    table.scan(1, table.recordCount(), [&](uint32_t, const xbase::Record& rec) {
        if (rec.deleted()) ++n;
    });
    return n;
}

}  // namespace

int RemCdx(const fs::path& table) { return xbase::remCdx(table); }

void buildTags(xbase::Table& table, const std::vector<TagDef>& tags) {
    std::vector<xbase::TagSpec> defs;
    defs.reserve(tags.size());
    for (const TagDef& t : tags) {
        xbase::TagSpec s;
        s.name = t.name;
        s.keyExpr = t.key;
        s.forExpr = t.forExpr;
        s.descending = t.descending;
        defs.push_back(std::move(s));
    }
    std::unique_ptr<xbase::CompoundIndex> index =
        xbase::CompoundIndex::create(table, cdxBeside(table.path()));
    // Taken before the move: the reference stays valid because only the pointer changes hands, not
    // the index.
    xbase::CompoundIndex& idx = *index;
    table.attachIndex(std::move(index));
    idx.createTags(defs);
}

ReindexResult reindexTable(const TableDef& def, const ReindexEnv& env) {
    if (!def.inUseFirst) say(def.indexing());
    const fs::path file = tableFile(def, env);
    std::error_code ec;
    if (!fs::exists(file, ec)) return ReindexResult::Missing;
    // A dead save is finished before its records can be renumbered.
    const data::Recovery saves = data::recoverFolder(file.parent_path());
    if (!saves.finished()) throw xbase::Error(data::unfinishedSavesText(saves));

    std::unique_ptr<xbase::Table> table;
    if (!xbase::Table::inUse(file)) {
        try {
            table = xbase::Table::open(file, xbase::OpenMode::Exclusive);
        } catch (const xbase::Error&) {
            // Opened elsewhere between the test and the open: refused below.
            if (!xbase::Table::inUse(file)) throw;
        }
    }
    if (!table) {
        if (def.inUseWaits) {
            ui::prompter().waitKey(QString::fromStdString(def.inUse()));
        } else {
            say(def.inUse());
        }
        return ReindexResult::InUse;
    }
    if (def.inUseFirst) say(def.indexing());
    if (def.groupMessage) say(def.group);

    dropIndex(*table);
    // Runs before the count, so records this hook marks as deleted are counted and packed too.
    if (def.beforeCount) def.beforeCount(*table, env);
    const uint32_t deleted = countDeleted(*table);
    if (def.alwaysPack) {
        table->pack();
    } else if (deleted > 0) {
        say("File Maintenance In Progress - Please Wait");
        table->pack();
    }
    // After the pack, so the repair sees the final record numbers, and before the tags, so the
    // keys come from repaired values.
    if (def.repair) def.repair(*table, env);
    if (!def.tags.empty()) buildTags(*table, def.tags);
    table->close();
    // Runs once this function has let go of the table.
    if (def.after) def.after(env);
    return ReindexResult::Done;
}

// The count is taken once, so records that fn appends are not visited.
void eachRecord(xbase::Table& table, const std::function<bool(xbase::Record& rec)>& fn) {
    const uint32_t n = table.recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = table.read(r);
        if (fn(rec)) table.write(r, rec);
    }
}

std::unique_ptr<xbase::Table> openIndexed(const fs::path& file, xbase::OpenMode mode) {
    return xbase::openTable(file, mode).table;
}

void createShippedTable(const TableDef& def, const fs::path& folder) {
    xbase::CreateOptions opts;
    opts.variant = def.variant;
    bool memo = false;
    for (const xbase::FieldDef& f : def.fields) memo = memo || f.type == 'M';
    // One memo field is enough to turn Old into OldMemo; other variants stay as given.
    if (memo && opts.variant == xbase::Variant::Old) opts.variant = xbase::Variant::OldMemo;
    std::unique_ptr<xbase::Table> table =
        xbase::Table::create(folder / (def.name + ".dbf"), def.fields, opts);
    appendRows(*table, def.rows);
    if (!def.tags.empty()) buildTags(*table, def.tags);
    table->close();
}

}  // namespace tb::frame
