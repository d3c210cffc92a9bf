#include "frame/dfilter.h"

#include "frame/reindex.h"

namespace tb::frame {

TableDef dfilterTable() {
    using xbase::field;
    TableDef t;
    t.name = "dfilter";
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

}  // namespace tb::frame
