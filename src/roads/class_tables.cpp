/*
 * Builds the definitions of the two code tables behind a road's class and surface type, and
 * reindexes those tables on request. The builders return fresh values that roadCodeTableDefs
 * supplies for the table registry; the reindex functions look the definitions up by name, so
 * registration has to come first.
 */
#include "roads/class_tables.h"

#include "roads/town_table.h"

namespace tb::roads {

using xbase::field;

frame::TableDef rdclassTable() {
    frame::TableDef t;
    t.name = "rdclass";
    t.indexStep = 230;
    t.update =
        frame::UpdateSpec{370, "cfm", frame::UpdateRule::Rebuild, false, "Road Class Table File"};
    // The road form's Class box is also 20 wide, so a change to the length of CLASS concerns both
    // places.
    t.fields = {field("CLASS", 'C', 20), field("DESC", 'C', 60), field("NOTES", 'M', 4)};
    t.tags = {{"class", "class"}};
    t.group = "Road Class Table File";
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"CLASS", "LOCAL"}, {"DESC", "Local road serving adjacent land"}},
        {{"CLASS", "COLLECTOR"}, {"DESC", "Collects traffic from local roads"}},
        {{"CLASS", "ARTERIAL"}, {"DESC", "Through route between towns"}},
    };
    return t;
}

frame::TableDef rdtypeTable() {
    frame::TableDef t;
    t.name = "rdtype";
    t.indexStep = 240;
    t.update =
        frame::UpdateSpec{380, "cfm", frame::UpdateRule::Rebuild, false, "Road Type Table File"};
    t.fields = {field("TYPE", 'C', 15), field("DESC", 'C', 60), field("NOTES", 'M', 4)};
    // The first string is the table's name and the second its TYPE field, whereas rdclass uses one
    // word for both.
    t.tags = {{"rdtype", "type"}};
    t.group = "Road Type Table File";
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"TYPE", "ASPHALT"}, {"DESC", "Hot mix asphalt"}},
        {{"TYPE", "CHIP SEAL"}, {"DESC", "Chip and seal over gravel base"}},
        {{"TYPE", "GRAVEL"}, {"DESC", "Crushed stone, unpaved"}},
    };
    return t;
}

std::vector<frame::TableDef> roadCodeTableDefs() {
    return {townTable(), rdclassTable(), rdtypeTable()};
}

// The name must equal the one set in rdclassTable, since the lookup result is dereferenced at
// once.
frame::ReindexResult rdclass(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("rdclass"), env);
}

frame::ReindexResult rdtype(const frame::ReindexEnv& env) {
    return frame::reindexTable(*frame::findTable("rdtype"), env);
}

}  // namespace tb::roads
