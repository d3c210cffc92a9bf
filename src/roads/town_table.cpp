/*
 * Defines the township table for the registry: fields, two tags, demo rows and a pass that fills
 * in blank code kinds. That pass belongs to the update specification, unlike the numbering of
 * rdmast, which hangs on the repair hook of its table. The reindex program takes the definition
 * from the registry by name.
 */
#include "roads/town_table.h"

#include "data/value.h"

namespace tb::roads {

namespace {

// A township without a code kind is a township ("T").
void townCodes(xbase::Table& t) {
    const int c = t.fieldIndex("mcode");
    // A table without the field mcode is left as it is.
    if (c < 0) return;
    const uint32_t n = t.recordCount();
    // Record numbers start at 1, so the last record is n itself and the loop has to include it.
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = t.read(r);
        // Trimming makes a code of blanks count as empty. Codes already present are kept, so a
        // second run finds nothing left to change.
        if (!data::trim(t.get(rec, c).asText()).empty()) continue;
        t.set(rec, c, xbase::Value::text("T"));
        // set changes the record in memory; this puts it back at its own place in the table.
        t.write(r, rec);
    }
}

}  // namespace

frame::TableDef townTable() {
    using xbase::field;
    frame::TableDef t;
    t.name = "town";
    t.indexStep = 110;
    t.update = frame::UpdateSpec{280, "cft", frame::UpdateRule::Rebuild, false, {}, &townCodes};
    t.fields = {
        field("UNIT", 'C', 3),      field("TNAME", 'C', 40),      field("FNAME", 'C', 15),
        field("LNAME", 'C', 15),    field("AD1", 'C', 30),        field("AD2", 'C', 30),
        field("CITY", 'C', 15),     field("STATE", 'C', 2),       field("ZIP", 'C', 10),
        field("PHONE", 'C', 12),    field("FAX", 'C', 12),        field("FEDID", 'C', 12),
        field("COMMENTS", 'C', 30), field("BALANCE", 'N', 12, 2), field("MEETP", 'C', 20),
        field("MEETT", 'C', 5),     field("MEETD", 'C', 20),      field("NOTES", 'M', 4),
        field("MCODE", 'C', 1),
    };
    // The road report links each section's twp through tunit, so that tag's name and its key on
    // unit have to stay as they are.
    t.tags = {{"tunit", "unit"}, {"tname", "tname"}};
    t.group = "Township List";
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"UNIT", "01"},
         {"TNAME", "ASHFORD TOWNSHIP"},
         {"FNAME", "MARGARET"},
         {"LNAME", "HOLLOWAY"},
         {"AD1", "410 TOWNSHIP HALL ROAD"},
         {"CITY", "ASHFORD"},
         {"STATE", "OH"},
         {"ZIP", "44001"},
         {"PHONE", "555-201-4410"},
         {"FAX", "555-201-4411"},
         {"FEDID", "34-6001234"},
         {"MEETP", "TOWNSHIP HALL"},
         {"MEETT", "19:00"},
         {"MEETD", "2ND TUESDAY"}},
        {{"UNIT", "02"},
         {"TNAME", "BIRCH VALLEY TOWNSHIP"},
         {"FNAME", "THOMAS"},
         {"LNAME", "OKAFOR"},
         {"AD1", "22 MAIN STREET"},
         {"CITY", "BIRCH VALLEY"},
         {"STATE", "OH"},
         {"ZIP", "44017"},
         {"PHONE", "555-318-2290"},
         {"FAX", "555-318-2291"},
         {"FEDID", "34-6005678"},
         {"MEETP", "FIRE HALL"},
         {"MEETT", "18:30"},
         {"MEETD", "1ST MONDAY"}},
        {{"UNIT", "03"},
         {"TNAME", "CEDAR RIDGE TOWNSHIP"},
         {"FNAME", "ELENA"},
         {"LNAME", "MARKOVIC"},
         {"AD1", "7 RIDGE ROAD"},
         {"CITY", "CEDAR RIDGE"},
         {"STATE", "OH"},
         {"ZIP", "44023"},
         {"PHONE", "555-427-0815"},
         {"FEDID", "34-6009012"},
         {"MEETP", "COMMUNITY CENTER"},
         {"MEETT", "19:30"},
         {"MEETD", "3RD THURSDAY"}},
    };
    return t;
}

// "town" must be registered before this runs, as the lookup result is dereferenced at once;
// roadTableDefs does not include it.
frame::ReindexResult town(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("town"), env);
}

}  // namespace tb::roads
