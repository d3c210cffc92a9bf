#include "frame/dfilter.h"

#include "data/session.h"
#include "frame/reindex.h"
#include "xbase/value.h"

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

void recordBrowseFilter(const data::Cursor& c, const std::string& table1,
                        const data::Paths& paths) {
    auto file = data::findNoCase(paths.startFolder(), "dfilter.dbf");
    if (!file) return;
    // A session of its own: the caller's aliases and selection stay as they are.
    data::Session own("dfilter");
    try {
        data::Cursor& d = own.open("dfilter", *file);
        d.setOrder("table1");
        if (!d.seek(data::Value::text(table1))) {
            d.append();
            d.replace("table1", data::Value::text(table1));
        }
        std::string text = c.filter() ? c.filter().text : "";
        const int width = int(d.fields()[size_t(d.fieldIndex("filter1"))].length);
        if (int(text.size()) > width) text.resize(size_t(width));
        d.replace("filter1", data::Value::text(text));
        d.replace("order1", data::Value::text(c.order()));
    } catch (const xbase::Error&) {
        // A row held by another workstation keeps what it had.
    }
    own.closeAll();
}

}  // namespace tb::frame
