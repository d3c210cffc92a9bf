#include "roads/town_table.h"

namespace tb::roads {

frame::TableDef townTable() {
    using xbase::field;
    frame::TableDef t;
    t.name = "town";
    t.fields = {
        field("UNIT", 'C', 3),      field("TNAME", 'C', 40),      field("FNAME", 'C', 15),
        field("LNAME", 'C', 15),    field("AD1", 'C', 30),        field("AD2", 'C', 30),
        field("CITY", 'C', 15),     field("STATE", 'C', 2),       field("ZIP", 'C', 10),
        field("PHONE", 'C', 12),    field("FAX", 'C', 12),        field("FEDID", 'C', 12),
        field("COMMENTS", 'C', 30), field("BALANCE", 'N', 12, 2), field("MEETP", 'C', 20),
        field("MEETT", 'C', 5),     field("MEETD", 'C', 20),      field("NOTES", 'M', 4),
        field("MCODE", 'C', 1),
    };
    t.tags = {{"tunit", "unit"}, {"tname", "tname"}};
    t.group = "Township List";
    return t;
}

frame::ReindexResult town(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("town"), env);
}

}  // namespace tb::roads
