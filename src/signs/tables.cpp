/*
 * Describes the current sign file and an older one of the same layout to the table registry. One
 * field list and one tag list serve both tables, so a change to either list reaches both.
 * signTable and signoldTable wrap those lists in a TableDef with folder, group, index step and
 * demo rows, and signTableDefs hands over the pair. The current file alone carries an update rule
 * here, with signRatings as its hook for turning stored rating letters into words. The reindex
 * function works from the registry's copy of the definition, not from a freshly built one.
 */
#include "signs/tables.h"

#include <string>
#include <utility>

#include "data/value.h"

namespace tb::signs {

using frame::TableDef;
using xbase::field;

namespace {

// A release that kept ratings as letters: the system update writes the words.
void signRatings(xbase::Table& t) {
    // The longest word, Excellent, has nine letters and exactly fills COND, COND_POLE, VISI and
    // REFLECT, which are nine wide. A longer rating word would need wider fields first.
    static const std::pair<const char*, const char*> words[] = {
        {"E", "Excellent"}, {"G", "Good"}, {"F", "Fair"}, {"P", "Poor"}, {"U", "Unknown"}};
    // Column numbers are looked up once here instead of for every record. A column the table lacks
    // is left out, so a file with only some of the four ratings is still handled.
    std::vector<int> cols;
    for (const char* f : {"cond", "cond_pole", "visi", "reflect"})
        if (int i = t.fieldIndex(f); i >= 0) cols.push_back(i);
    const uint32_t n = t.recordCount();
    // Record numbers run from 1 to n inclusive; counting from 0 to n - 1 would leave out the last
    // record.
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = t.read(r);
        bool changed = false;
        for (int c : cols) {
            // v keeps the stored text while the pairs are tried, so a word just written cannot
            // match a later letter. The match is exact after trimming: "G" becomes "Good", while
            // "Good", a blank and a lower-case "g" stay as they are. A second run over converted
            // records therefore changes nothing.
            const std::string v = data::trim(t.get(rec, c).asText());
            for (auto [letter, word] : words) {
                if (v != letter) continue;
                t.set(rec, c, xbase::Value::text(word));
                changed = true;
            }
        }
        // One write covers all the ratings changed in the record, and a record that already holds
        // words costs a read but no write.
        if (changed) t.write(r, rec);
    }
}

}  // namespace

// Other code leans on these names and widths. SIGN_ID and SIGN_NO are 20 wide like
// kSignNumberWidth, and LEGEND is 12 wide like the code width the sign utilities compare with.
// LOG_POINT has eight places, four of them decimals and one the point, so 999.9999 is the highest
// value it shows in full. A field renamed here has to be renamed in the tag expressions too.
std::vector<xbase::FieldDef> signFields() {
    return {
        field("SIGN_ID", 'C', 20),      field("SIGN_NO", 'C', 20),
        field("ACTIVITY", 'C', 1),      field("LEGEND", 'C', 12),
        field("DESC", 'C', 60),         field("MUTCD2", 'C', 12),
        field("MUTCD3", 'C', 12),       field("DESC2", 'C', 60),
        field("DESC3", 'C', 60),        field("TYPE", 'C', 30),
        field("SIZE", 'C', 20),         field("BACK_COLOR", 'C', 15),
        field("LEG_COLOR", 'C', 15),    field("MANUF", 'C', 40),
        field("MATTYPE", 'C', 40),      field("SUPPORT", 'C', 40),
        field("SIGN_CLASS", 'C', 40),   field("OWNER", 'C', 40),
        field("HEIGHT", 'C', 5),        field("NUMPOST", 'N', 3),
        field("NUMSIGN", 'N', 3),       field("BREAK", 'C', 1),
        field("DATEER", 'D', 8),        field("ADDDESC", 'C', 30),
        field("ROUTE_NO", 'C', 7),      field("ROAD_NAME", 'C', 32),
        field("UNIT", 'C', 3),          field("LOCCODE", 'C', 15),
        field("LOG_POINT", 'N', 8, 4),  field("LOG_FEET", 'N', 7),
        field("NOFFSET", 'N', 10, 2),   field("NINTR", 'N', 10, 2),
        field("OFFSET", 'C', 5),        field("INTER_ROUT", 'C', 7),
        field("INTER_ROAD", 'C', 32),   field("SIDE", 'C', 1),
        field("DIRFACE", 'C', 2),       field("ROADDIR", 'C', 2),
        field("FROMLOC", 'C', 30),      field("SUBDIV", 'C', 40),
        field("LOT", 'C', 15),          field("TOURRT", 'C', 7),
        field("BEGINPT", 'C', 30),      field("CITY", 'C', 15),
        field("STATE", 'C', 2),         field("ZIP", 'C', 10),
        field("ADDRESS", 'M', 4),       field("LATITUDE", 'N', 20, 8),
        field("LONGITUDE", 'N', 20, 8), field("GISIDEN", 'C', 15),
        field("STATION_PT", 'C', 4),    field("STATION_D", 'C', 3),
        field("DATE", 'D', 8),          field("GPSTIME", 'C', 8),
        field("GPSPIC", 'M', 4),        field("PICFILE", 'M', 4),
        field("PICFILE2", 'M', 4),      field("PICFILE3", 'M', 4),
        field("PICFILE4", 'M', 4),      field("PIC1CAP", 'C', 40),
        field("PIC2CAP", 'C', 40),      field("PIC3CAP", 'C', 40),
        field("PIC4CAP", 'C', 40),      field("MUTCDPIC", 'C', 60),
        field("TAGNUM", 'C', 18),       field("COND", 'C', 9),
        field("COND_POLE", 'C', 9),     field("VISI", 'C', 9),
        field("REFLECT", 'C', 9),       field("REFLECT2", 'N', 6, 2),
        field("RDATE", 'D', 8),         field("MANTDATE", 'D', 8),
        field("REPLACE", 'D', 8),       field("TIMES", 'N', 3),
        field("COST", 'N', 8, 2),       field("NOTES", 'M', 4),
        field("COMMENTS", 'C', 49),     field("COMMENTS2", 'C', 49),
        field("COMMENTS3", 'C', 49),    field("EDITDATE", 'D', 8),
    };
}

// Character fields enter a key at full width, so the parts line up from record to record: slog is
// 7 + 32 + 8 = 47 characters, and slog2 adds legend, side and dirface, 12 + 1 + 2, for 62. The
// fixed width of the log point part makes text order follow the number: 1.5 as "  1.5000" comes
// before 10.25 as " 10.2500". removeDuplicateSigns selects the sign_id tag by name and needs equal
// IDs side by side in it.
std::vector<frame::TagDef> signTags() {
    // A std::string, because the expressions below join it to literals with +, which two plain
    // character pointers do not allow.
    const std::string lp = kLogPointKey;
    return {
        {"slog", "route_no+road_name+" + lp},
        {"sunit", frame::keys::trimmed("unit+sign_no")},
        {"slog2", "route_no+road_name+" + lp + "+legend+side+dirface"},
        {"sign_id", "sign_id"},
        {"sign_no", "sign_no"},
        {"roadname", "road_name+route_no+" + lp + "+legend+side+dirface"},
        {"sunit2", "unit+route_no+road_name+" + lp},
        {"dorva", "road_name+roaddir+inter_rout+offset"},
        {"route", "route_no+" + lp},
        {"legend", "legend+route_no+road_name+" + lp},
        {"stype", "type+route_no+road_name+" + lp + "+legend+side+dirface"},
        {"drive", "road_name+side+" + lp},
        {"log", "road_name+" + lp},
        {"loccode", "loccode+" + lp},
        {"gps1", frame::keys::date("date") + "+gpstime"},
    };
}

// The demo rows have to agree with the demo row of signnum, which gives 4 as the next sign ID and
// 3 as the last sign number. A fourth demo sign added here would need these raised to 5 and 4, or
// the next ID drawn would repeat an existing one.
TableDef signTable() {
    TableDef t;
    t.name = "sign";
    t.indexStep = 20;
    // signRatings finds its columns by field name, so it depends on the four rating fields keeping
    // their names in signFields.
    t.update = frame::UpdateSpec{10, "cfs", frame::UpdateRule::Rebuild, false, {}, &signRatings};
    t.folder = frame::FolderVar::CFI;
    t.fields = signFields();
    t.tags = signTags();
    t.group = "Sign Master File";
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"SIGN_ID", "                   1"},  // right-aligned, as drawn
         {"SIGN_NO", "                   1"},  // right-aligned under rightb
         {"LEGEND", "R1-1"},
         {"DESC", "STOP"},
         {"TYPE", "REGULATORY"},
         {"SIZE", "30 X 30"},
         {"BACK_COLOR", "RED"},
         {"LEG_COLOR", "WHITE"},
         {"MANUF", "HIGH INTENSITY"},
         {"MATTYPE", "ALUMINUM"},
         {"SUPPORT", "U-CHANNEL POST"},
         {"SIGN_CLASS", "STOP"},
         {"OWNER", "COUNTY"},
         {"NUMPOST", "1"},
         {"NUMSIGN", "1"},
         {"ROUTE_NO", "CR 12"},
         {"ROAD_NAME", "MILL CREEK ROAD"},
         {"UNIT", "01"},
         {"LOCCODE", "001-0001"},
         {"LOG_POINT", "0"},
         {"SIDE", "E"},
         {"DIRFACE", "S"},
         {"INTER_ROUT", "SR 7"},
         {"INTER_ROAD", "STATE ROUTE 7"},
         // Its inspection of 06/05/2025 and its job of 06/10/2025, rolled up.
         {"COND", "Good"},
         {"COND_POLE", "Good"},
         {"VISI", "Fair"},
         {"REFLECT", "Good"},
         {"REFLECT2", "250"},
         {"RDATE", "20250605"},
         {"MANTDATE", "20250610"}},
        {{"SIGN_ID", "                   2"},  // right-aligned, as drawn
         {"SIGN_NO", "                   2"},
         {"LEGEND", "R2-1"},
         {"DESC", "SPEED LIMIT"},
         {"TYPE", "REGULATORY"},
         {"SIZE", "24 X 30"},
         {"BACK_COLOR", "WHITE"},
         {"LEG_COLOR", "BLACK"},
         {"MANUF", "ENGINEER GRADE"},
         {"MATTYPE", "ALUMINUM"},
         {"SUPPORT", "U-CHANNEL POST"},
         {"SIGN_CLASS", "SPEED LIMIT"},
         {"OWNER", "COUNTY"},
         {"NUMPOST", "1"},
         {"NUMSIGN", "1"},
         {"ROUTE_NO", "CR 12"},
         {"ROAD_NAME", "MILL CREEK ROAD"},
         {"UNIT", "01"},
         {"LOCCODE", "001-0002"},
         {"LOG_POINT", "1.5"},
         {"SIDE", "W"},
         {"DIRFACE", "N"},
         // Replaced by its job of 06/11/2025 with the item of its usage line.
         {"COND", "Excellent"},
         {"MANTDATE", "20250611"},
         {"REPLACE", "20250611"},
         {"TAGNUM", "R2-1 24"},
         {"COST", "31.25"},
         {"VISI", "Excellent"},
         {"REFLECT", "Excellent"},
         {"TIMES", "1"}},
        {{"SIGN_ID", "                   3"},  // right-aligned, as drawn
         {"SIGN_NO", "                   3"},
         {"LEGEND", "W1-2"},
         {"DESC", "CURVE"},
         {"TYPE", "WARNING"},
         {"SIZE", "30 X 30"},
         {"BACK_COLOR", "YELLOW"},
         {"LEG_COLOR", "BLACK"},
         {"MANUF", "DIAMOND GRADE"},
         {"MATTYPE", "ALUMINUM"},
         {"SUPPORT", "SQUARE TUBE POST"},
         {"SIGN_CLASS", "CURVE WARNING"},
         {"OWNER", "TOWNSHIP"},
         {"NUMPOST", "1"},
         {"NUMSIGN", "1"},
         {"ROUTE_NO", "TR 140"},
         {"ROAD_NAME", "BIRCH HOLLOW ROAD"},
         {"UNIT", "02"},
         {"LOCCODE", "002-0001"},
         {"LOG_POINT", "0.4"},
         {"SIDE", "N"},
         {"DIRFACE", "E"},
         {"COND", "GOOD"}},
    };
    return t;
}

// An imported older inventory: never created here, only reindexed when an installation
// holds one. Its messages name the sign master file once the first one is shown.
TableDef signoldTable() {
    // No update rule is set for this table, unlike signTable, so signRatings is not attached to
    // it.
    TableDef t;
    t.name = "signold";
    t.indexStep = 360;
    t.folder = frame::FolderVar::CFI;
    t.fields = signFields();
    t.tags = signTags();
    t.group = "Sign Master File";
    // The group title is the same for both tables, so this text is what tells the user that the
    // old file is being indexed.
    t.indexingText = "Indexing Old Sign Master File -- Please Wait";
    t.shipped = false;
    t.demo = std::vector<frame::DemoRow>{
        {{"SIGN_ID", "I000000000000000101"},
         {"SIGN_NO", "A-101"},
         {"LEGEND", "R1-1"},
         {"DESC", "STOP"},
         {"ROUTE_NO", "CR 12"},
         {"ROAD_NAME", "MILL CREEK ROAD"},
         {"UNIT", "01"},
         {"LOG_POINT", "0.15"},
         {"SIDE", "R"},
         {"DIRFACE", "N"}},
        {{"SIGN_ID", "I000000000000000102"},
         {"SIGN_NO", "A-102"},
         {"LEGEND", "W1-2"},
         {"DESC", "CURVE"},
         {"ROUTE_NO", "CR 12"},
         {"ROAD_NAME", "MILL CREEK ROAD"},
         {"UNIT", "01"},
         {"LOG_POINT", "1.7"},
         {"SIDE", "L"},
         {"DIRFACE", "S"}},
    };
    return t;
}

// A definition left out of this list would not be registered from here, and a lookup by its name
// would depend on some other source.
std::vector<TableDef> signTableDefs() { return {signTable(), signoldTable()}; }

// The result of findTable is dereferenced at once, so this may be called only after the table
// named sign has been registered.
frame::ReindexResult sign(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("sign"), env);
}

}  // namespace tb::signs
