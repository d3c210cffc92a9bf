/*
 * Holds the fixed facts about the eleven small code tables and the larger sleg file and makes
 * table definitions from them. One row per code table feeds the entry forms, pickers, listings and
 * menu bars, so a table is added or changed in one place. codeTableDef turns a row into fields,
 * one index tag and demo records, while slegTable writes its definition out in full. Start-up
 * registration collects all definitions through codeTableDefs, and the reindex functions build
 * theirs again from the same sources.
 */
#include "codes/tables.h"

#include <map>

#include "data/value.h"

namespace tb::codes {

using frame::TableDef;
using xbase::field;

namespace {

// Gives ten names, two for each of the five aliases, from sign.back_color to rrcp.leg_color. They
// are the known targets of the colour picker, which compares names exactly, so they are in lower
// case.
std::vector<std::string> colorFields() {
    std::vector<std::string> v;
    for (const char* alias : {"sign", "sign2", "sleg", "raw", "rrcp"})
        for (const char* f : {".back_color", ".leg_color"}) v.push_back(std::string(alias) + f);
    return v;
}

}  // namespace

// The rows are built at the first call and must stay unchanged afterwards: menus and pickers keep
// references to them, and the find functions return pointers into them. Their order matters too,
// as listings, menu entries and table definitions are generated in it. The values are given by
// position, so one left out or added in the middle shifts those behind it, and neighbours of the
// same type would be swapped without an error.
const std::vector<CodeTable>& codeTables() {
    using R = PickRule;
    using G = ListingGlobal;
    // Field and tag names are separate values and often differ: tabcause has the field rep_cause
    // and the tag cause, tabstype the field sign_type and the tag type. Only FieldList rows name
    // their targets; WorkCode and Size rows leave that list empty because those rules look at the
    // characters of the name. A new target field for a FieldList picker must be added to its list,
    // or the picker takes the name for a variable and writes nothing into the field.
    static const std::vector<CodeTable> rows = {
        {"tabcause",
         "rep_cause",
         40,
         "Repair Reason:",
         "cause",
         "TABCAUSE",
         "Repair Reason Table File",
         true,
         "getcause",
         "Select Repair Cause",
         "Select Repair Cause",
         "Repair Cause",
         R::WorkCode,
         {},
         40,
         30,
         {"Repair Reason Table File Form", 10},
         {"seltabrc",
          "Repair Reason Table File Report Selection",
          "SIGNREP",
          G::Declare,
          false,
          {"Repair Reason Table File Listing", 10}}},
        {"tabpwork",
         "postwork",
         40,
         "Type Work:",
         "postwork",
         "TABPWORK",
         "Post Work Table File",
         true,
         "getpwork",
         "Select Post Work",
         "Select Post Work",
         "Post Work",
         R::WorkCode,
         {},
         50,
         40,
         {"Post Work Table File Form", 20},
         {"seltabpw",
          "Post Work Table File Report Selection",
          "SIGNPOST",
          G::Declare,
          false,
          {"Post Work Table File Listing", 20}}},
        {"tabswork",
         "signwork",
         40,
         "Type Work:",
         "signwork",
         "TABSWORK",
         "Sign Work Table File",
         true,
         "getswork",
         "Select Sign Work",
         "Select Sign Work",
         "Sign Work",
         R::WorkCode,
         {},
         60,
         50,
         {"Sign Work Table File Form", 30},
         {"seltabsw",
          "Sign Work Table  File Report Selection",
          "SIGNWORK",
          G::Declare,
          false,
          {"Sign Work Table File Listing", 30}}},
        {"tabstype",
         "sign_type",
         40,
         "Sign Type:",
         "type",
         "TABSTYPE",
         "Sign TYPE Table File",
         false,
         "getstype",
         "Select Sign TYPE",
         "Select Sign Type",
         "Sign TYPE",
         R::FieldList,
         {"sign.type", "sign2.type", "sleg.type", "raw.signtype", "rrcp.signtype"},
         260,
         60,
         {"Sign Type Table File", 40},
         {"selstype",
          "Sign Type Table File Report Selection",
          "SELSTYPE",
          G::Release,
          false,
          {"Sign Type Table File Listing", 40}}},
        {"tabmattp",
         "mattype",
         40,
         "Material Type:",
         "mattype",
         "TABMATTP",
         "Material Type Table File",
         false,
         "getsmatt",
         "Select Material Type",
         "Select Material Type",
         "Material Type",
         R::FieldList,
         {"sleg.mattype", "sign.mattype", "sign2.mattype", "raw.mattype", "rrcp.mattype"},
         270,
         70,
         {"Material Type Table File", 50},
         {"selmattp",
          "Material Type Table File Report Selection",
          "SELMATTP",
          G::None,
          false,
          {"Material Type Table File Listing", 50}}},
        {"tabcolor",
         "color",
         15,
         "Color:",
         "color",
         "TABCOLOR",
         "Color Table File",
         false,
         "getcolor",
         "Select Color",
         "Select Color",
         "Color",
         R::FieldList,
         colorFields(),
         280,
         80,
         {"Color Table File", 60},
         {"selcolor",
          "Color Table File Report Selection",
          "SELCOLOR",
          G::None,
          false,
          {"Color Table File Listing", 60}}},
        {"tabsuptp",
         "support",
         40,
         "Support Type:",
         "support",
         "TABSUPTP",
         "Support Type Table File",
         false,
         "getsuptp",
         "Select Support Type",
         "Select Support Type",
         "Support Type",
         R::FieldList,
         {"sign.support", "sign2.support"},
         290,
         90,
         {"Support Type Table File", 70},
         {"selsuptp",
          "Support Type Table File Report Selection",
          "SIGNREP",
          G::None,
          false,
          {"Support Type Table File Listing", 70}}},
        {"tabmanuf",
         "manuf",
         40,
         "Sheeting Type:",
         "manuf",
         "TABMANUF",
         "Sheeting Table File",
         false,
         "getmanuf",
         "Select Sheeting Type",
         "Select Sheeting Type",
         "Sheeting Type",
         R::FieldList,
         {"sign.manuf", "sign2.manuf", "rrcp.manuf", "raw.manuf"},
         300,
         100,
         {"Sheeting Table File", 80},
         {"selmanuf",
          "Sheeting Table File Report Selection",
          "SELMANUF",
          G::None,
          false,
          {"Sheeting Table File Listing", 80}}},
        {"tabmntre",
         "owner",
         40,
         "Maintenance Responsibility:",
         "owner",
         "TABMNTRE",
         "Maintenance Responsibility Table File",
         false,
         "getmntre",
         "Select Maintenance Responsibility",
         "Select Maintenance Responsibility",
         "Maintenance Responsibility",
         R::FieldList,
         {"sign.owner", "sign2.owner"},
         310,
         110,
         {"Maintenance Responsiblity Table File", 90},
         {"selmntre",
          "Maintenance Responsibility Table File Report Selection",
          "SIGNREP",
          G::None,
          false,
          {"Maintenance Responsibility Table File Listing", 90}}},
        {"tabclass",
         "sign_class",
         40,
         "Sign Classification:",
         "sign_class",
         "TABCLASS",
         "Sign Classification Table File",
         false,
         "getsclas",
         "Select Sign Classification",
         "Select Sign Classification",
         "Sign Classification",
         R::FieldList,
         {"sign.sign_class", "sign2.sign_class"},
         320,
         120,
         {"Classification Table File", 100},
         {"selsclas",
          "Sign Classification Table File Report Selection",
          "SIGNREP",
          G::None,
          false,
          {"Classification Table File Listing", 100}}},
        {"tabsize",
         "size",
         20,
         "Size:",
         "size",
         "TABSIZE",
         "Size Table File",
         true,
         "getsize",
         "Select Size",
         "Select Size",
         "Size",
         R::Size,
         {},
         330,
         130,
         {"Size Table File", 110},
         {"selsize",
          "Size Table File Report Selection",
          "SIZE",
          G::None,
          true,
          {"Size Table File", 110}}},
    };
    return rows;
}

// The name must match exactly, case included. The result points into the static rows, so it stays
// valid and the caller does not own it; null means no such table.
const CodeTable* findCodeTable(std::string_view table) {
    for (const CodeTable& c : codeTables())
        if (c.table == table) return &c;
    return nullptr;
}

// The same search by picker name: getcause leads to the row of tabcause.
const CodeTable* findCodePicker(std::string_view picker) {
    for (const CodeTable& c : codeTables())
        if (c.picker == picker) return &c;
    return nullptr;
}

// Builds a fresh definition at each call, with everything but the extra fields and the demo rows
// taken from the row c.
TableDef codeTableDef(const CodeTable& c) {
    TableDef t;
    t.name = c.table;
    t.indexStep = c.indexStep;
    t.update = frame::UpdateSpec{c.updateOrder, "cfs", frame::UpdateRule::Rebuild, true};
    // The row for tabcause gives a character field REP_CAUSE of width 40. Rows hold field names in
    // lower case, so the name is raised here, and the demo records below use the same upper-case
    // spelling.
    t.fields = {field(data::upper(c.field), 'C', uint16_t(c.width))};
    // The two tables with a rule of their own carry its field.
    if (c.table == "tabswork") t.fields.push_back(field("NEWSIGN", 'C', 1));
    // The picker for tabmanuf shows this field as its second column, so the name has to stay in
    // step with codePickerDescriptor.
    if (c.table == "tabmanuf") t.fields.push_back(field("LIFEYEARS", 'N', 3));
    // One tag on the code field is enough, since a code table is listed only by code. Pickers, and
    // listings not in stored order, ask for it by this name, so tag and row must agree.
    t.tags = {{c.tag, c.field}};
    t.group = "Sign Table Files";
    // What a demo installation holds.
    static const std::map<std::string_view, std::vector<frame::DemoRow>> demos = {
        {"tabcause", std::vector<frame::DemoRow>{{{"REP_CAUSE", "KNOCKED DOWN"}},
                                                 {{"REP_CAUSE", "VANDALISM"}},
                                                 {{"REP_CAUSE", "FADED"}}}},
        {"tabpwork", std::vector<frame::DemoRow>{{{"POSTWORK", "REPLACE POST"}},
                                                 {{"POSTWORK", "STRAIGHTEN POST"}},
                                                 {{"POSTWORK", "REMOVE POST"}}}},
        {"tabswork",
         std::vector<frame::DemoRow>{{{"SIGNWORK", "NEW SIGN"}, {"NEWSIGN", "Y"}},
                                     {{"SIGNWORK", "REPLACE SIGN"}, {"NEWSIGN", "Y"}},
                                     {{"SIGNWORK", "CLEAN SIGN"}, {"NEWSIGN", "N"}},
                                     {{"SIGNWORK", "STRAIGHTEN SIGN"}, {"NEWSIGN", "N"}}}},
        {"tabstype",
         std::vector<frame::DemoRow>{
             {{"SIGN_TYPE", "REGULATORY"}}, {{"SIGN_TYPE", "WARNING"}}, {{"SIGN_TYPE", "GUIDE"}}}},
        {"tabmattp",
         std::vector<frame::DemoRow>{
             {{"MATTYPE", "ALUMINUM"}}, {{"MATTYPE", "STEEL"}}, {{"MATTYPE", "PLYWOOD"}}}},
        {"tabcolor", std::vector<frame::DemoRow>{{{"COLOR", "RED"}},
                                                 {{"COLOR", "WHITE"}},
                                                 {{"COLOR", "YELLOW"}},
                                                 {{"COLOR", "BLACK"}},
                                                 {{"COLOR", "GREEN"}}}},
        {"tabsuptp", std::vector<frame::DemoRow>{{{"SUPPORT", "U-CHANNEL POST"}},
                                                 {{"SUPPORT", "SQUARE TUBE POST"}},
                                                 {{"SUPPORT", "WOOD POST"}}}},
        {"tabmanuf",
         std::vector<frame::DemoRow>{{{"MANUF", "ENGINEER GRADE"}, {"LIFEYEARS", "7"}},
                                     {{"MANUF", "HIGH INTENSITY"}, {"LIFEYEARS", "10"}},
                                     {{"MANUF", "DIAMOND GRADE"}, {"LIFEYEARS", "12"}}}},
        {"tabmntre",
         std::vector<frame::DemoRow>{
             {{"OWNER", "COUNTY"}}, {{"OWNER", "TOWNSHIP"}}, {{"OWNER", "STATE"}}}},
        {"tabclass", std::vector<frame::DemoRow>{{{"SIGN_CLASS", "STOP"}},
                                                 {{"SIGN_CLASS", "SPEED LIMIT"}},
                                                 {{"SIGN_CLASS", "CURVE WARNING"}}}},
        {"tabsize",
         std::vector<frame::DemoRow>{
             {{"SIZE", "30 X 30"}}, {{"SIZE", "36 X 36"}}, {{"SIZE", "24 X 30"}}}},
    };
    // The map is built once and shared, and the rows are copied into the definition. A table
    // without an entry would simply get no demo records. Values are given as text even for numeric
    // fields, such as 7 for LIFEYEARS.
    if (auto it = demos.find(c.table); it != demos.end()) t.demo = it->second;
    return t;
}

// Written out by hand because sleg does not fit the pattern of the code tables: it has nine
// fields, two tags and a folder setting of its own.
TableDef slegTable() {
    TableDef t;
    t.name = "sleg";
    t.indexStep = 30;
    t.update = frame::UpdateSpec{20, "cfs"};
    t.folder = frame::FolderVar::CFS;
    // The seven character fields shown on the entry form have the same widths there, so a width
    // changed here must be changed in SlegForm too. LPRICE counts its decimal point within the 8
    // places: the largest price is 99999.99, which the form's mask 99,999.99 shows with a comma
    // added. MUTCDPIC is not typed in; the form fills it with the picture's path on saving.
    t.fields = {
        field("LEGEND", 'C', 12),     field("LDESC", 'C', 60),     field("LPRICE", 'N', 8, 2),
        field("BACK_COLOR", 'C', 15), field("LEG_COLOR", 'C', 14), field("SIZE", 'C', 20),
        field("MATTYPE", 'C', 40),    field("TYPE", 'C', 30),      field("MUTCDPIC", 'C', 254),
    };
    // slgnd orders by code and ldesc by description. The two pickers, their sort buttons, the seek
    // for the list-less fills and the selsleg listing all name these tags, so renaming one means
    // changing those places as well.
    t.tags = {{"slgnd", "legend"}, {"ldesc", "ldesc"}};
    t.group = "Sign Legend File";
    // Nothing at all is said when the file is missing; packed every time, silently.
    t.inUseFirst = true;
    t.groupMessage = false;
    // In a dbf file a deleted record is only marked and keeps its place; packing is what takes it
    // out.
    t.alwaysPack = true;
    // What a demo installation holds.
    t.demo = std::vector<frame::DemoRow>{
        {{"LEGEND", "R1-1"},
         {"LDESC", "STOP"},
         {"LPRICE", "42.50"},
         {"BACK_COLOR", "RED"},
         {"LEG_COLOR", "WHITE"},
         {"SIZE", "30 X 30"},
         {"MATTYPE", "ALUMINUM"},
         {"TYPE", "REGULATORY"}},
        {{"LEGEND", "R2-1"},
         {"LDESC", "SPEED LIMIT"},
         {"LPRICE", "38.00"},
         {"BACK_COLOR", "WHITE"},
         {"LEG_COLOR", "BLACK"},
         {"SIZE", "24 X 30"},
         {"MATTYPE", "ALUMINUM"},
         {"TYPE", "REGULATORY"}},
        {{"LEGEND", "W1-2"},
         {"LDESC", "CURVE"},
         {"LPRICE", "40.00"},
         {"BACK_COLOR", "YELLOW"},
         {"LEG_COLOR", "BLACK"},
         {"SIZE", "30 X 30"},
         {"MATTYPE", "ALUMINUM"},
         {"TYPE", "WARNING"}},
    };
    // The demo colours, sizes, materials and types above also occur in the demo records of the
    // code tables, so the pick lists offer them. MUTCDPIC has no demo value.
    return t;
}

// sleg comes first and the eleven code tables follow in the order of their rows, which makes
// twelve definitions.
std::vector<TableDef> codeTableDefs() {
    std::vector<TableDef> v = {slegTable()};
    for (const CodeTable& c : codeTables()) v.push_back(codeTableDef(c));
    return v;
}

// An unknown name is answered with Missing before any definition is built or file touched. That
// includes sleg, which has no row among the code tables and is reindexed through the function
// below.
frame::ReindexResult reindexCodeTable(std::string_view table, const frame::ReindexEnv& env) {
    const CodeTable* c = findCodeTable(table);
    if (!c) return frame::ReindexResult::Missing;
    return frame::reindexTable(codeTableDef(*c), env);
}

// Uses the same definition as start-up registration, so the fields and tags of a reindex cannot
// drift from the registered ones.
frame::ReindexResult sleg(const frame::ReindexEnv& env) {
    return frame::reindexTable(slegTable(), env);
}

}  // namespace tb::codes
