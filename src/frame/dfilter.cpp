/*
 * Describes `dfilter` as data for the shared reindex code and wraps two calls for its users.
 * dfilter() fetches the definition by name, so the table must be registered under exactly the name
 * set here.
 */
#include "frame/dfilter.h"

#include "data/session.h"
#include "frame/reindex.h"
#include "ui/browse_selection.h"
#include "xbase/value.h"

namespace tb::frame {

TableDef dfilterTable() {
    using xbase::field;
    TableDef t;
    t.name = "dfilter";
    t.indexStep = 10;
    t.update = UpdateSpec{300, ""};
    t.folder = FolderVar::Current;
    t.variant = xbase::Variant::Old;
    t.fields = {field("TABLE1", 'C', 20), field("FILTER1", 'C', 254), field("ORDER1", 'C', 20)};
    t.tags = {{"table1", "table1"}};
    t.group = "Filter Definition File";
    t.inUseFirst = true;
    t.groupMessage = false;
    t.alwaysPack = true;
    return t;
}

ReindexResult dfilter(const ReindexEnv& env) { return reindexTable(*findTable("dfilter"), env); }

void recordBrowseFilter(const data::Cursor& c, const std::string& table1,
                        const data::Paths& paths) {
    // The ui:: qualifier matters: without it the call would find this function and recurse.
    ui::recordBrowseFilter(c, table1, paths);
}

}  // namespace tb::frame
