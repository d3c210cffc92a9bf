/*
 * Defines the road tables for the table registry: fields, index tags, demo rows and the hooks that
 * keep the record numbers in order. A section and its history rows are tied by RECNUM, and the
 * numbers come from the counter in rdrec. Reindexing rdmast runs the numbering hook on the table,
 * while creating a missing counter renumbers the sections through assrdrec. The two reindex
 * programs at the end fetch their definition from the registry by name and do not build it anew.
 */
#include "roads/tables.h"

#include "frame/reindex.h"
#include "roads/road_numbers.h"

namespace tb::roads {

using frame::TableDef;
using xbase::field;

// The demo sections carry no RECNUM; the numbering hook gives a number to rows that have 0. Their
// LENGTH is ENDLOG less BEGLOG, as in 3.4 - 1.25 = 2.15 for the second row.
TableDef rdmastTable() {
    TableDef t;
    t.name = "rdmast";
    t.indexStep = 100;
    t.update = frame::UpdateSpec{290, "cfi"};
    // RECNUM has the same type and width here, in rdhist and in rdrec, so a number that fits one
    // fits the others; seven digits end at 9,999,999. TWP has the width of UNIT in town, which the
    // road report looks it up against.
    t.fields = {
        field("RECNUM", 'N', 7),        field("LOCCODE", 'C', 15),
        field("ROUTE", 'C', 7),         field("ROADNAME", 'C', 32),
        field("TWP", 'C', 3),           field("SUBDIV", 'C', 30),
        field("FROMLOC", 'C', 30),      field("TOLOC", 'C', 30),
        field("BEGLOG", 'N', 8, 4),     field("ENDLOG", 'N', 8, 4),
        field("LENGTH", 'N', 10, 2),    field("SEC", 'N', 3),
        field("ROADDIR", 'C', 2),       field("DISTRCT", 'C', 1),
        field("WIDTH", 'N', 10, 2),     field("WIDTH2", 'N', 10, 2),
        field("WIDTH3", 'N', 10, 2),    field("TYPE", 'C', 15),
        field("CLASS", 'C', 20),        field("COND", 'C', 1),
        field("SURFMAT", 'C', 1),       field("FACTOR", 'N', 4, 1),
        field("PAVECOND", 'N', 5, 1),   field("ADT", 'N', 6),
        field("TRUCKPCT", 'N', 3),      field("INDATE", 'D', 8),
        field("INSPDUE", 'D', 8),       field("INSPECTOR", 'C', 5),
        field("RESURF", 'D', 8),        field("STROADNO", 'C', 5),
        field("REPLACEV", 'N', 12, 2),  field("REPAIRV", 'N', 12, 2),
        field("STATEINV", 'C', 10),     field("FEDAID", 'C', 10),
        field("SNROUTE", 'C', 7),       field("NOTES", 'M', 4),
        field("LATITUDE1", 'N', 20, 8), field("LONGITUDE1", 'N', 20, 8),
        field("LATITUDE2", 'N', 20, 8), field("LONGITUDE2", 'N', 20, 8),
        field("ADDRESS", 'C', 100),     field("ADDRESS2", 'C', 100),
    };
    // Character fields are padded to their full width, so the parts of a joined key line up: in
    // "route+loccode" the route fills 7 places and loccode starts at the eighth. A number has to
    // be turned into text of fixed width first: STR(sec,3) gives "  2" and " 10", so section 2
    // sorts before section 10, which unpadded text would reverse. Changing a field's width changes
    // the keys built from it.
    t.tags = {
        {"route", "route+loccode"},
        {"roadname", "roadname+loccode"},
        {"loccode", "loccode"},
        {"rr", "roadname+route+twp"},
        {"subdiv", "subdiv+route+loccode"},
        {"snroute", "snroute+route"},
        {"loccode2", "loccode+roadname+route"},
        {"fromloc", "fromloc+roadname+route"},
        {"toloc", "toloc+roadname+route"},
        {"roaddir", "roaddir+STR(sec,3)+loccode"},
        {"recnum", "recnum"},
    };
    t.group = "Road Master List";
    // Numbered while the table is still held, so the tags built next carry the numbers.
    t.repair = [](xbase::Table& table, const frame::ReindexEnv& env) { numberRoads(table, env); };
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"LOCCODE", "001-0001"},
         {"ROUTE", "CR 12"},
         {"ROADNAME", "MILL CREEK ROAD"},
         {"TWP", "01"},
         {"FROMLOC", "STATE ROUTE 7"},
         {"TOLOC", "HICKORY LANE"},
         {"BEGLOG", "0"},
         {"ENDLOG", "1.25"},
         {"LENGTH", "1.25"},
         {"SEC", "1"},
         {"ROADDIR", "NS"},
         {"WIDTH", "22"},
         {"TYPE", "ASPHALT"},
         {"CLASS", "COLLECTOR"},
         {"ADT", "1450"},
         {"TRUCKPCT", "8"},
         {"INSPECTOR", "JDS"}},
        {{"LOCCODE", "001-0002"},
         {"ROUTE", "CR 12"},
         {"ROADNAME", "MILL CREEK ROAD"},
         {"TWP", "01"},
         {"FROMLOC", "HICKORY LANE"},
         {"TOLOC", "COUNTY LINE"},
         {"BEGLOG", "1.25"},
         {"ENDLOG", "3.4"},
         {"LENGTH", "2.15"},
         {"SEC", "2"},
         {"ROADDIR", "NS"},
         {"WIDTH", "20"},
         {"TYPE", "ASPHALT"},
         {"CLASS", "COLLECTOR"},
         {"ADT", "980"},
         {"TRUCKPCT", "6"},
         {"INSPECTOR", "JDS"}},
        {{"LOCCODE", "002-0001"},
         {"ROUTE", "TR 140"},
         {"ROADNAME", "BIRCH HOLLOW ROAD"},
         {"TWP", "02"},
         {"FROMLOC", "CR 12"},
         {"TOLOC", "DEAD END"},
         {"BEGLOG", "0"},
         {"ENDLOG", "0.8"},
         {"LENGTH", "0.8"},
         {"SEC", "1"},
         {"ROADDIR", "EW"},
         {"WIDTH", "16"},
         {"TYPE", "GRAVEL"},
         {"CLASS", "LOCAL"},
         {"ADT", "120"},
         {"TRUCKPCT", "3"},
         {"INSPECTOR", "RMK"}},
        {{"LOCCODE", "003-0001"},
         {"ROUTE", "TR 215"},
         {"ROADNAME", "CEDAR RIDGE ROAD"},
         {"TWP", "03"},
         {"FROMLOC", "STATE ROUTE 7"},
         {"TOLOC", "RIDGE ROAD"},
         {"BEGLOG", "0"},
         {"ENDLOG", "2.1"},
         {"LENGTH", "2.1"},
         {"SEC", "1"},
         {"ROADDIR", "EW"},
         {"WIDTH", "18"},
         {"TYPE", "CHIP SEAL"},
         {"CLASS", "LOCAL"},
         {"ADT", "310"},
         {"TRUCKPCT", "4"},
         {"INSPECTOR", "RMK"}},
    };
    return t;
}

// The demo rows name their sections by the numbers 1 and 3, which suits the first and third demo
// section of rdmast (ADT 1450 and 120) when those are numbered from 1 in row order. Inserting or
// moving a demo section there means adjusting these numbers.
TableDef rdhistTable() {
    TableDef t;
    t.name = "rdhist";
    t.indexStep = 210;
    t.update = frame::UpdateSpec{330, "cfi"};
    t.fields = {
        field("RECNUM", 'N', 7),    field("DATE", 'D', 8),      field("ADT", 'N', 6),
        field("ACCIDENT", 'N', 4),  field("INSPECTOR", 'C', 5), field("PROJECT", 'C', 10),
        field("COMMENTS", 'C', 60),
    };
    // recdate keeps the rows of one section together and in date order: number 3 on 18 June 2025
    // becomes six blanks, "3" and "20250618". DTOS writes year, month, day, so text order is date
    // order.
    t.tags = {
        {"recnum", "recnum"},
        {"recdate", "STR(recnum,7)+DTOS(date)"},
        {"date", "DTOS(date)"},
    };
    t.group = "Road History File";
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"RECNUM", "1"},
         {"DATE", "20250612"},
         {"ADT", "1450"},
         {"INSPECTOR", "JDS"},
         {"COMMENTS", "Annual road survey"}},
        {{"RECNUM", "3"},
         {"DATE", "20250618"},
         {"ADT", "120"},
         {"ACCIDENT", "1"},
         {"INSPECTOR", "RMK"},
         {"COMMENTS", "Washout at culvert repaired"}},
    };
    return t;
}

TableDef rdrecTable() {
    TableDef t;
    t.name = "rdrec";
    t.update = frame::UpdateSpec{350, "cfi", frame::UpdateRule::CreateMissing};
    t.fields = {field("RECNUM", 'N', 7)};
    // The counter is a single row, starting at 1.
    t.rows = {{"1"}};
    // The table has no tags, so there is no index to rebuild.
    t.reindexed = false;
    // A counter the system update had to create: every section gets its number afresh.
    t.afterUpdate = [](const frame::ReindexEnv& env) { assrdrec(env.paths); };
    return t;
}

// The reindex programs below look tables up by the names set in these definitions, so a renamed
// table needs the same change there.
std::vector<TableDef> roadTableDefs() { return {rdmastTable(), rdhistTable(), rdrecTable()}; }

// The definition must already be registered under this name, since the result of the lookup is
// dereferenced at once. The numbering hook comes along with the definition.
frame::ReindexResult rdmast(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("rdmast"), env);
}
// The same precondition holds for "rdhist"; its definition has no repair hook, so no row is
// renumbered here.
frame::ReindexResult rdhist(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("rdhist"), env);
}

}  // namespace tb::roads
