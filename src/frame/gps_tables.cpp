/*
 * Defines three small tables together with their starting rows. gpsTable fills in the settings
 * they share, and each call adds the name, update order, fields and rows.
 */
#include "frame/gps_tables.h"

namespace tb::frame {

namespace {

TableDef gpsTable(const char* name, int updateOrder, std::vector<xbase::FieldDef> fields,
                  std::vector<RowValues> rows) {
    TableDef t;
    t.name = name;
    t.update = UpdateSpec{updateOrder, "cfi", UpdateRule::Replace};
    t.folder = FolderVar::CFI;
    t.variant = xbase::Variant::Old;
    t.fields = std::move(fields);
    t.rows = std::move(rows);
    t.reindexed = false;  // replaced by every system update, never indexed
    return t;
}

}  // namespace

std::vector<TableDef> gpsTableDefs() {
    using xbase::field;
    // Row values stand in the order of the fields, so gpsdeflt starts with port 1 at 4800, both
    // found in the lists.
    return {
        gpsTable("gpsport", 430, {field("PORTNO", 'C', 10)},
                 {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}}),
        gpsTable("gpsbaud", 440, {field("BAUDRATE", 'C', 10)},
                 {{"4800"}, {"9600"}, {"19200"}, {"38400"}}),
        gpsTable("gpsdeflt", 450, {field("PORTNO", 'C', 10), field("BAUDRATE", 'C', 10)},
                 {{"1", "4800"}}),
    };
}

}  // namespace tb::frame
