/*
 * Defines the sibling products' tables as data: for each one its fields, index tags, labels and a
 * few demo rows. vehicleTable fills a TableDef member by member, because it also carries an update
 * step, a folder and two data hooks; the other sixteen builders hand their lists to
 * frame::siblingTable. familyTableDefs collects all seventeen, and registration takes them from
 * there. The demo rows form one small linked set: work order WO-25-014, for example, stands in
 * project, rm3head and zlog and points at culvert C-0102, so a number changed in one builder has
 * to be changed in the others.
 */
#include "family/tables.h"

#include <utility>

#include "data/value.h"
#include "frame/tag_keys.h"

namespace tb::family {

using frame::TableDef;
using xbase::field;

// Filled by hand rather than through siblingTable, since it sets members such as update,
// beforeCount and repair that the sibling call is not given. Both hooks only forward the table to
// the functions below and ignore the environment.
TableDef vehicleTable() {
    TableDef t;
    t.name = "vehicle";
    t.indexStep = 190;
    t.update = frame::UpdateSpec{270, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // Each entry gives name, type letter, width and, for numbers, decimals. The width counts the
    // decimal point too, so RENTAL with 9 and 2 holds at most 999999.99, and CPM with 7 and 3 at
    // most 999.999.
    t.fields = {
        field("INV_NO", 'C', 10),   field("DESC", 'C', 30),   field("DEPT", 'C', 10),
        field("CAPACITY", 'C', 10), field("SERIAL", 'C', 20), field("LICENSE", 'C', 10),
        field("GBVEH", 'C', 10),    field("MILES", 'N', 9),   field("MC4TIRES", 'C', 6),
        field("MC4LUBE", 'C', 6),   field("MC4OC", 'C', 6),   field("MC4BR", 'C', 6),
        field("MC4CL", 'C', 6),     field("MAKE", 'C', 20),   field("MODEL", 'C', 20),
        field("RENTAL", 'N', 9, 2), field("CPM", 'N', 7, 3),  field("HOURS", 'N', 9, 1),
        field("DATE", 'D', 8),
    };
    // Each pair is a tag name and its key expression; the two may differ, as mileage is keyed on
    // miles. The dept key joins two character fields of fixed width 10, so the padding keeps
    // departments apart and vehicles sort by number within each.
    t.tags = {
        {"inv_no", "inv_no"}, {"dept", "dept+inv_no"}, {"capacity", "capacity"},
        {"serial", "serial"}, {"license", "license"},  {"gbveh", "gbveh"},
        {"mileage", "miles"},
    };
    t.group = "Vehicle Master File";
    t.inUseText = "Vehicle Master File in Use-Can Not Index ";
    t.inUseWaits = true;
    t.shipped = false;
    t.beforeCount = [](xbase::Table& table, const frame::ReindexEnv&) {
        dropUnnumberedVehicles(table);
    };
    t.repair = [](xbase::Table& table, const frame::ReindexEnv&) { defaultVehicleLabels(table); };
    // Values are given as text for number fields too, and a field left out of a row is simply not
    // named. T-12 names no service label and T-31 only MC4TIRES, which gives defaultVehicleLabels
    // both cases to work on.
    t.demo = std::vector<frame::DemoRow>{
        {{"INV_NO", "T-12"},
         {"DESC", "DUMP TRUCK"},
         {"DEPT", "ROADS"},
         {"LICENSE", "CTY1012"},
         {"MILES", "84210"},
         {"MAKE", "INTERNATIONAL"},
         {"MODEL", "7400"},
         {"RENTAL", "65"},
         {"CPM", "1.25"}},
        {{"INV_NO", "T-31"},
         {"DESC", "SIGN TRUCK"},
         {"DEPT", "SIGNS"},
         {"LICENSE", "CTY1031"},
         {"MILES", "23150"},
         {"MC4TIRES", "Tires"},
         {"MAKE", "FORD"},
         {"MODEL", "F-550"},
         {"RENTAL", "40"},
         {"CPM", "0.85"}},
    };
    return t;
}

// Marks as deleted each live vehicle whose number is empty or only blanks. The records are
// flagged, not removed, so record numbers stay as they are. A table without the inv_no column is
// left untouched, because without it no record could be judged.
void dropUnnumberedVehicles(xbase::Table& table) {
    const int f = table.fieldIndex("inv_no");
    if (f < 0) return;
    // Taken once before the loop: setting the deletion flag does not change the record count.
    // Record numbers start at 1, so the last one is n itself.
    const uint32_t n = table.recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = table.read(r);
        if (!rec.deleted() && data::trim(table.get(rec, f).asText()).empty())
            table.setDeleted(r, true);
    }
}

// Gives the five service columns their standard label where they are blank and leaves existing
// text alone, whatever its case. In the demo rows T-12 gets all five labels, while T-31 keeps its
// own "Tires" and gets LUBE, OILCHG, BRAKE and CLUTCH. A second run therefore finds nothing to
// change.
void defaultVehicleLabels(xbase::Table& table) {
    // The columns are six characters wide and OILCHG and CLUTCH fill them completely, so a longer
    // label would not fit. TIRES, OILCHG and BRAKE are also codes in the vemtab demo rows; keep
    // the spelling the same in both places.
    static const std::pair<const char*, const char*> labels[] = {
        {"mc4tires", "TIRES"}, {"mc4lube", "LUBE"}, {"mc4oc", "OILCHG"},
        {"mc4br", "BRAKE"},    {"mc4cl", "CLUTCH"},
    };
    // The column positions are looked up once here instead of once per record. A column the table
    // lacks is left out of the list, so an older or shorter layout still gets the labels it has
    // room for.
    std::vector<std::pair<int, const char*>> cols;
    for (auto [name, label] : labels) {
        if (int f = table.fieldIndex(name); f >= 0) cols.emplace_back(f, label);
    }
    frame::eachRecord(table, [&](xbase::Record& rec) {
        bool changed = false;
        for (auto [f, label] : cols) {
            // Blanks count as empty, since a character field is stored padded to its full width.
            if (!data::trim(table.get(rec, f).asText()).empty()) continue;
            table.set(rec, f, xbase::Value::text(label));
            changed = true;
        }
        // Tells eachRecord whether this record was altered; it is false when all five labels were
        // already filled.
        return changed;
    });
}

namespace {

// A short name for the function the builders below share. Its arguments are, in order, table name,
// label, fields, tags and demo rows; tables without an index pass an empty tag list.
const auto& sibling = frame::siblingTable;

// The location fields a structure record shares with the road it stands on.
std::vector<xbase::FieldDef> structureFields(const char* number) {
    // The caller names the number column, CULV_NO or GUARD_NO, and it comes first; culvertTable
    // relies on that when it inserts a field behind it. LOG_POINT and ENDLOG hold four decimals in
    // a width of 8, at most 999.9999. A change here alters both structure tables.
    return {field(number, 'C', 20),        field("ROUTE_NO", 'C', 7),  field("ROAD_NAME", 'C', 32),
            field("LOG_POINT", 'N', 8, 4), field("ENDLOG", 'N', 8, 4), field("LOCCODE", 'C', 15),
            field("FROMLOC", 'C', 30),     field("TOLOC", 'C', 30),    field("UNIT", 'C', 3),
            field("SUBDIV", 'C', 30)};
}

// A constituent's or caller's name, phone and address.
std::vector<xbase::FieldDef> addressFields() {
    // Shared by rm3head and zlog, which append it behind their own fields. A column added here
    // must not bear a name either of them already uses; zlog, for instance, has its own PHONE2
    // beside this PHONE.
    return {field("LNAME", 'C', 15), field("FNAME", 'C', 15), field("PHONE", 'C', 12),
            field("AD1", 'C', 30),   field("AD2", 'C', 30),   field("CITY", 'C', 20),
            field("STATE", 'C', 2),  field("ZIP", 'C', 10)};
}

// Appends the lists in argument order: the comma fold runs from left to right, and that order
// becomes the order of the fields. Duplicate names are not looked for, so the lists must not
// overlap.
template <class... Lists>
std::vector<xbase::FieldDef> join(Lists... lists) {
    std::vector<xbase::FieldDef> out;
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

}  // namespace

// Culverts and bridges share this table, and TYPESTR tells them apart: the demo has C-0101 and
// C-0102 as CULVERT and B-0201 as BRIDGE. A reader that wants one kind must test that field.
TableDef culvertTable() {
    auto fields = structureFields("CULV_NO");
    // Puts TYPESTR second, directly behind the number. The position exists because structureFields
    // returns a list with ten entries.
    fields.insert(fields.begin() + 1, field("TYPESTR", 'C', 10));
    // DIAMETER_N has ten characters, the longest field name a classic DBF header can hold. The
    // bridge row gives no diameter, so readers must cope with it being unset.
    for (auto f : {field("LENGTH", 'N', 8, 2), field("DIAMETER_N", 'N', 6, 1)}) fields.push_back(f);
    return sibling("culvert", "Culvert/Bridge", std::move(fields),
                   {{"culv_no", "culv_no"}, {"roadname", "road_name"}, {"route", "route_no"}},
                   {{{"CULV_NO", "C-0101"},
                     {"TYPESTR", "CULVERT"},
                     {"ROUTE_NO", "CR 12"},
                     {"ROAD_NAME", "MILL CREEK ROAD"},
                     {"LOG_POINT", "0.6"},
                     {"LOCCODE", "001-0001"},
                     {"FROMLOC", "STATE ROUTE 7"},
                     {"TOLOC", "HICKORY LANE"},
                     {"UNIT", "01"},
                     {"LENGTH", "40"},
                     {"DIAMETER_N", "24"}},
                    {{"CULV_NO", "C-0102"},
                     {"TYPESTR", "CULVERT"},
                     {"ROUTE_NO", "TR 140"},
                     {"ROAD_NAME", "BIRCH HOLLOW ROAD"},
                     {"LOG_POINT", "0.3"},
                     {"LOCCODE", "002-0001"},
                     {"FROMLOC", "CR 12"},
                     {"TOLOC", "DEAD END"},
                     {"UNIT", "02"},
                     {"LENGTH", "32"},
                     {"DIAMETER_N", "18"}},
                    {{"CULV_NO", "B-0201"},
                     {"TYPESTR", "BRIDGE"},
                     {"ROUTE_NO", "CR 12"},
                     {"ROAD_NAME", "MILL CREEK ROAD"},
                     {"LOG_POINT", "2.2"},
                     {"LOCCODE", "001-0002"},
                     {"FROMLOC", "HICKORY LANE"},
                     {"TOLOC", "COUNTY LINE"},
                     {"UNIT", "01"},
                     {"LENGTH", "86"}}});
}

// The same location fields as a culvert, followed by four measures of one decimal in place of type
// and size. The tags also match those of culvert apart from the number, so roadname and route work
// alike on both tables.
TableDef guardTable() {
    auto fields = structureFields("GUARD_NO");
    // All four share one format, 8 wide with one decimal, which holds at most 999999.9. G-0301
    // leaves BTRANS and ETRANS out, while G-0302 fills all four.
    for (const char* n : {"BEGFEET", "ENDFEET", "BTRANS", "ETRANS"})
        fields.push_back(field(n, 'N', 8, 1));
    return sibling("guard", "Guardrail", std::move(fields),
                   {{"guard_no", "guard_no"}, {"roadname", "road_name"}, {"route", "route_no"}},
                   {{{"GUARD_NO", "G-0301"},
                     {"ROUTE_NO", "CR 12"},
                     {"ROAD_NAME", "MILL CREEK ROAD"},
                     {"LOG_POINT", "1.9"},
                     {"ENDLOG", "2.0"},
                     {"LOCCODE", "001-0002"},
                     {"FROMLOC", "HICKORY LANE"},
                     {"TOLOC", "COUNTY LINE"},
                     {"UNIT", "01"},
                     {"BEGFEET", "0"},
                     {"ENDFEET", "450"}},
                    {{"GUARD_NO", "G-0302"},
                     {"ROUTE_NO", "TR 215"},
                     {"ROAD_NAME", "CEDAR RIDGE ROAD"},
                     {"LOG_POINT", "1.1"},
                     {"LOCCODE", "003-0001"},
                     {"FROMLOC", "STATE ROUTE 7"},
                     {"TOLOC", "RIDGE ROAD"},
                     {"UNIT", "03"},
                     {"BEGFEET", "100"},
                     {"ENDFEET", "380"},
                     {"BTRANS", "20"},
                     {"ETRANS", "300"}}});
}

// Keeps the last number as text, so the leading zero of 0102 survives. It agrees with C-0102, the
// highest C number among the culvert demo rows; the bridge B-0201 does not enter into it. Adding a
// higher C row there means raising this value as well.
TableDef culvnumTable() {
    return sibling("culvnum", "Culvert Number", {field("LASTCULV", 'C', 20)}, {},
                   {{{"LASTCULV", "0102"}}});
}

// The guardrail twin of culvnum: 0302 agrees with G-0302, the highest number in the guard demo
// rows. It has no tags either, so its record is reached by position and not by key.
TableDef gardnumTable() {
    return sibling("gardnum", "Guardrail Number", {field("LASTGARD", 'C', 20)}, {},
                   {{{"LASTGARD", "0302"}}});
}

// Only city is indexed, so a lookup by TABVAL or ZIP has no tag to use. TABVAL repeats the city in
// front of the route, as in ASHFORD RR 1, and both fields are 20 wide, which limits how long the
// two together may be.
TableDef mailTable() {
    return sibling("mail", "Mail Routes",
                   {field("CITY", 'C', 20), field("TABVAL", 'C', 20), field("STATE", 'C', 2),
                    field("ZIP", 'C', 10), field("TWP", 'C', 3)},
                   {{"city", "city"}},
                   {{{"CITY", "ASHFORD"},
                     {"TABVAL", "ASHFORD RR 1"},
                     {"STATE", "OH"},
                     {"ZIP", "44001"},
                     {"TWP", "01"}},
                    {{"CITY", "BIRCH VALLEY"},
                     {"TABVAL", "BIRCH VALLEY RR 2"},
                     {"STATE", "OH"},
                     {"ZIP", "44017"},
                     {"TWP", "02"}},
                    {{"CITY", "DUNMORE"},
                     {"TABVAL", "DUNMORE RR 1"},
                     {"STATE", "OH"},
                     {"ZIP", "44030"},
                     {"TWP", "03"}}});
}

// UNIT is the account number here, 10 wide with values such as AR-104, not the three-character
// UNIT of the structure tables. The demo rows stand as 104, 101, 102, so record order differs from
// the order of the tunit tag, which gives 101, 102, 104.
TableDef townrTable() {
    return sibling("townr", "Accounts Receivable",
                   {field("UNIT", 'C', 10), field("TNAME", 'C', 40), field("BALANCE", 'N', 12, 2),
                    field("CITY", 'C', 20), field("STATE", 'C', 2), field("ZIP", 'C', 10)},
                   {{"tunit", "unit"}, {"tname", "tname"}},
                   {{{"UNIT", "AR-104"}, {"TNAME", "HOLLOWAY FARMS"}, {"BALANCE", "1250.00"}},
                    {{"UNIT", "AR-101"}, {"TNAME", "ASHFORD TOWNSHIP"}, {"BALANCE", "0"}},
                    {{"UNIT", "AR-102"}, {"TNAME", "CEDAR RIDGE QUARRY"}, {"BALANCE", "418.75"}}});
}

// WORKORD is the number other tables refer to: rm3head stores it in PROJECT and zlog in WONUMBER,
// each 20 wide like this one, so widening it means widening all three. Dates are written as year,
// month and day without separators, as 20250602. The rows stand as 014, 009, 021, so the workord
// tag lists them in another order than the records.
TableDef projectTable() {
    return sibling(
        "project", "Gravelmoor Work Order",
        {field("WORKORD", 'C', 20),  field("RECNUM", 'N', 7),       field("PDESC", 'C', 40),
         field("WODATE", 'D', 8),    field("REPLACEV", 'N', 12, 2), field("ROUTE", 'C', 7),
         field("ROADNAME", 'C', 32), field("LOCCODE", 'C', 15),     field("FROMLOC", 'C', 30),
         field("TOLOC", 'C', 30),    field("BEGLOG", 'N', 8, 4),    field("ENDLOG", 'N', 8, 4),
         field("OPNO", 'C', 3),      field("WORKCODE", 'N', 8, 3),  field("DISTRCT", 'C', 1),
         field("SEC", 'N', 3),       field("TWP", 'C', 3),          field("LENGTH", 'N', 10, 2),
         field("WIDTH", 'N', 10, 2), field("BRIDGE", 'C', 20),      field("CULV_NO", 'C', 20),
         field("SIGN_NO", 'C', 20),  field("GUARD_NO", 'C', 20),    field("INDATE", 'D', 8),
         field("TYPE", 'C', 15),     field("CLASS", 'C', 20),       field("COND", 'C', 1),
         field("SURFMAT", 'C', 1),   field("PRIORITY", 'N', 5, 1),  field("ADT", 'N', 6),
         field("TRUCKPCT", 'N', 3),  field("INSPECTOR", 'C', 5)},
        {{"workord", "workord"},
         {"recnum", "recnum"},
         {"roadname", "roadname"},
         {"route", "route"}},
        {{{"WORKORD", "WO-25-014"},
          {"RECNUM", "14"},
          {"PDESC", "REPLACE CULVERT C-0102"},
          {"WODATE", "20250602"},
          {"REPLACEV", "8400"},
          {"ROUTE", "TR 140"},
          {"ROADNAME", "BIRCH HOLLOW ROAD"},
          {"LOCCODE", "002-0001"},
          {"FROMLOC", "CR 12"},
          {"TOLOC", "DEAD END"},
          {"ENDLOG", "0.8"},
          {"TWP", "02"},
          {"CULV_NO", "C-0102"}},
         {{"WORKORD", "WO-25-009"},
          {"RECNUM", "9"},
          {"PDESC", "GUARDRAIL REPAIR"},
          {"WODATE", "20250415"},
          {"REPLACEV", "12500"},
          {"ROUTE", "CR 12"},
          {"ROADNAME", "MILL CREEK ROAD"},
          {"LOCCODE", "001-0002"},
          {"FROMLOC", "HICKORY LANE"},
          {"TOLOC", "COUNTY LINE"},
          {"BEGLOG", "1.25"},
          {"ENDLOG", "3.4"},
          {"TWP", "01"},
          {"GUARD_NO", "G-0301"}},
         {{"WORKORD", "WO-25-021"},
          {"RECNUM", "21"},
          {"PDESC", "CHIP SEAL RESURFACE"},
          {"WODATE", "20250707"},
          {"REPLACEV", "36000"},
          {"ROUTE", "TR 215"},
          {"ROADNAME", "CEDAR RIDGE ROAD"},
          {"LOCCODE", "003-0001"},
          {"FROMLOC", "STATE ROUTE 7"},
          {"TOLOC", "RIDGE ROAD"},
          {"ENDLOG", "2.1"},
          {"TWP", "03"}}});
}

// The workcode tag is keyed on the number OPCODE, not on the text OPNO, so it sorts 110, 205, 310.
// OPCODE has the same format as WORKCODE in project and rm3head, 8 wide with three decimals, which
// lets the values compare without rounding.
TableDef moptabTable() {
    return sibling(
        "moptab", "Work Code",
        {field("OPNO", 'C', 3), field("OPCODE", 'N', 8, 3), field("OPDESC", 'C', 40),
         field("PAYTYPE", 'C', 10), field("M", 'C', 1), field("F", 'C', 1), field("L", 'C', 1)},
        {{"workcode", "opcode"}, {"opdesc", "opdesc"}},
        {{{"OPNO", "PAT"},
          {"OPCODE", "110"},
          {"OPDESC", "POTHOLE PATCHING"},
          {"PAYTYPE", "REGULAR"}},
         {{"OPNO", "MOW"},
          {"OPCODE", "205"},
          {"OPDESC", "ROADSIDE MOWING"},
          {"PAYTYPE", "REGULAR"}},
         {{"OPNO", "SNO"},
          {"OPCODE", "310"},
          {"OPDESC", "SNOW PLOWING"},
          {"PAYTYPE", "OVERTIME"},
          {"F", "N"}}});
}

// SPECIAL is the code that rm3head stores under the same name and width: the first worksheet there
// holds PC-3, the second row here. Each demo code fills only the structure field it concerns, a
// bridge for PC-7 and a culvert for PC-3, so the others must be read as optional.
TableDef rm3codeTable() {
    return sibling("rm3code", "Project Code",
                   {field("SPECIAL", 'C', 10), field("DESC", 'C', 40), field("DATE", 'D', 8),
                    field("SIGN_NO", 'C', 20), field("CULV_NO", 'C', 20), field("BRIDGE", 'C', 20),
                    field("GUARD_NO", 'C', 20), field("PROJECT", 'C', 20)},
                   {{"special", "special"}, {"desc", "desc"}},
                   {{{"SPECIAL", "PC-7"},
                     {"DESC", "MILL CREEK BRIDGE DECK"},
                     {"DATE", "20250501"},
                     {"BRIDGE", "B-0201"}},
                    {{"SPECIAL", "PC-3"},
                     {"DESC", "BIRCH HOLLOW DRAINAGE"},
                     {"DATE", "20250320"},
                     {"CULV_NO", "C-0102"}}});
}

// A worksheet copies its road location from the work order under other names: ROUTE, ROADNAME,
// LOCCODE, FROMLOC and TOLOC of project are RTNO, RDNAME, ROADSEC, BLOC and ELOC here, with equal
// widths so that nothing is cut. The date tag takes its key from frame::keys::date instead of the
// bare field name. The second demo row has no SPECIAL, so a worksheet need not carry a project
// code.
TableDef rm3headTable() {
    return sibling("rm3head", "Daily Crew Worksheet",
                   join(
                       std::vector<xbase::FieldDef>{
                           field("RECNUM", 'N', 7),      field("DATE", 'D', 8),
                           field("PROJECT", 'C', 20),    field("RTNO", 'C', 7),
                           field("RDNAME", 'C', 32),     field("ROADSEC", 'C', 15),
                           field("BLOC", 'C', 30),       field("ELOC", 'C', 30),
                           field("SPECIAL", 'C', 10),    field("LOG_POINT", 'N', 8, 4),
                           field("ELOG", 'N', 8, 4),     field("OPNO", 'C', 3),
                           field("WORKCODE", 'N', 8, 3), field("DISTRCT", 'C', 1),
                           field("SEC", 'N', 3),         field("TWP", 'C', 3),
                           field("ESTNUM", 'N', 7),      field("LENGTH", 'N', 10, 2),
                           field("BRIDGE", 'C', 20),     field("CULV_NO", 'C', 20),
                           field("SIGN_NO", 'C', 20),    field("GUARD_NO", 'C', 20),
                           field("CITYB", 'C', 20),      field("COM2", 'C', 60),
                           field("COMPLETE", 'D', 8),    field("LOGNO", 'N', 7),
                           field("VENDORNO", 'C', 10),   field("VENDNAM", 'C', 40),
                           field("INVOICE", 'C', 15)},
                       addressFields()),
                   {{"recnum", "recnum"},
                    {"rdname1", "rdname"},
                    {"project1", "project"},
                    {"date", frame::keys::date("date")},
                    {"special", "special"}},
                   {{{"RECNUM", "1"},
                     {"DATE", "20250603"},
                     {"PROJECT", "WO-25-014"},
                     {"RTNO", "TR 140"},
                     {"RDNAME", "BIRCH HOLLOW ROAD"},
                     {"ROADSEC", "002-0001"},
                     {"BLOC", "CR 12"},
                     {"ELOC", "DEAD END"},
                     {"SPECIAL", "PC-3"}},
                    {{"RECNUM", "2"},
                     {"DATE", "20250416"},
                     {"PROJECT", "WO-25-009"},
                     {"RTNO", "CR 12"},
                     {"RDNAME", "MILL CREEK ROAD"},
                     {"ROADSEC", "001-0002"},
                     {"BLOC", "HICKORY LANE"},
                     {"ELOC", "COUNTY LINE"}}});
}

// Here the start of the road section is LOCATION, while its end is TOLOC as in project. WONUMBER
// ties a call to its work order: log 1031 of May 28 belongs to WO-25-014 of June 2. The second
// demo row has no caller name or phone, so the address fields may be blank.
TableDef zlogTable() {
    return sibling(
        "zlog", "Response Log",
        join(std::vector<xbase::FieldDef>{field("WONUMBER", 'C', 20), field("LOGNO", 'N', 7),
                                          field("DATE", 'D', 8),      field("CALLINST", 'C', 60),
                                          field("ROUTE", 'C', 7),     field("RDNAME", 'C', 32),
                                          field("LOCCODE", 'C', 15),  field("LOCATION", 'C', 30),
                                          field("TOLOC", 'C', 30),    field("LOG_POINT", 'N', 8, 4),
                                          field("TWP", 'C', 3),       field("OPNO", 'C', 3),
                                          field("OPCODE", 'N', 8, 3), field("OPDESC", 'C', 40),
                                          field("DATED", 'D', 8),     field("CULV_NO", 'C', 20),
                                          field("GUARD_NO", 'C', 20), field("SIGN_NO", 'C', 20),
                                          field("BRIDGE", 'C', 20),   field("VENDORNO", 'C', 10),
                                          field("CNAME", 'C', 40),    field("PHONE2", 'C', 12),
                                          field("FAX", 'C', 12)},
             addressFields()),
        {{"wonumber", "wonumber"},
         {"logno", "logno"},
         {"date1", frame::keys::date("date")},
         {"rdname", "rdname"}},
        {{{"WONUMBER", "WO-25-014"},
          {"LOGNO", "1031"},
          {"DATE", "20250528"},
          {"CALLINST", "WATER OVER ROAD AT CULVERT"},
          {"ROUTE", "TR 140"},
          {"RDNAME", "BIRCH HOLLOW ROAD"},
          {"LOCCODE", "002-0001"},
          {"LOCATION", "CR 12"},
          {"TWP", "02"},
          {"LNAME", "OKAFOR"},
          {"FNAME", "THOMAS"},
          {"PHONE", "555-318-2290"},
          {"CULV_NO", "C-0102"}},
         {{"WONUMBER", "WO-25-009"},
          {"LOGNO", "1017"},
          {"DATE", "20250410"},
          {"CALLINST", "GUARDRAIL HIT NEAR COUNTY LINE"},
          {"ROUTE", "CR 12"},
          {"RDNAME", "MILL CREEK ROAD"},
          {"LOCCODE", "001-0002"},
          {"LOCATION", "HICKORY LANE"},
          {"TWP", "01"},
          {"GUARD_NO", "G-0301"}}});
}

// Has its own field list instead of addressFields because the phone is split into WPHONE and
// HPHONE. The tag names do not follow the fields: name8 sorts by SUPNAM, IWORK by WPHONE and
// CLNAME by LNAME, so code that picks an order must use the tag name.
TableDef znameTable() {
    return sibling("zname", "Vendor",
                   {field("VENDORNO", 'C', 10), field("SUPNAM", 'C', 40), field("LNAME", 'C', 15),
                    field("FNAME", 'C', 15), field("WPHONE", 'C', 12), field("HPHONE", 'C', 12),
                    field("AD1", 'C', 30), field("AD2", 'C', 30), field("CITY", 'C', 20),
                    field("STATE", 'C', 2), field("ZIP", 'C', 10), field("UNIT", 'C', 3),
                    field("FAX", 'C', 12), field("EMAIL", 'C', 40)},
                   {{"name8", "supnam"}, {"IWORK", "wphone"}, {"CLNAME", "lname"}},
                   {{{"VENDORNO", "V100"},
                     {"SUPNAM", "HOLLOWAY FARMS"},
                     {"LNAME", "HOLLOWAY"},
                     {"FNAME", "MARGARET"},
                     {"WPHONE", "555-201-7700"},
                     {"AD1", "88 ORCHARD ROAD"},
                     {"CITY", "ASHFORD"},
                     {"STATE", "OH"},
                     {"ZIP", "44001"}},
                    {{"VENDORNO", "V101"},
                     {"SUPNAM", "RIDGE AGGREGATE CO"},
                     {"LNAME", "MARKOVIC"},
                     {"FNAME", "PETER"},
                     {"WPHONE", "555-427-3300"},
                     {"CITY", "CEDAR RIDGE"},
                     {"STATE", "OH"},
                     {"ZIP", "44023"}}});
}

// No tags are defined, so records come in the order they were entered; a sorted list needs its own
// sort.
TableDef zuserTable() {
    return sibling("zuser", "User",
                   {field("ID", 'C', 10), field("LASTNAME", 'C', 20), field("FIRSTNAME", 'C', 20)},
                   {},
                   {{{"ID", "JDS"}, {"LASTNAME", "SANDERS"}, {"FIRSTNAME", "JUDITH"}},
                    {{"ID", "RMK"}, {"LASTNAME", "KOWALSKI"}, {"FIRSTNAME", "ROMAN"}}});
}

// getbuex2 opens a table of this name from the accounting folder and falls back on the one in the
// data folder. ACODE is Y on three demo accounts and N on the closed one, which also has no
// UNENCUMBER, so the demo shows whether a list leaves closed accounts out.
TableDef buexpTable() {
    return sibling("buexp", "Expenditure Master",
                   {field("CODE", 'C', 18), field("DESC", 'C', 40), field("FUND", 'C', 20),
                    field("UNENCUMBER", 'N', 14, 2), field("ACODE", 'C', 1)},
                   {{"code", "code"}},
                   {{{"CODE", "5100-200-REG"},
                     {"DESC", "ROAD CREW REGULAR WAGES"},
                     {"FUND", "COUNTY ROAD FUND"},
                     {"UNENCUMBER", "182400"},
                     {"ACODE", "Y"}},
                    {{"CODE", "5100-200-OT"},
                     {"DESC", "ROAD CREW OVERTIME"},
                     {"FUND", "COUNTY ROAD FUND"},
                     {"UNENCUMBER", "24150"},
                     {"ACODE", "Y"}},
                    {{"CODE", "5100-410-SGN"},
                     {"DESC", "SIGN MATERIALS"},
                     {"FUND", "COUNTY ROAD FUND"},
                     {"UNENCUMBER", "9800"},
                     {"ACODE", "Y"}},
                    {{"CODE", "5100-990-OLD"},
                     {"DESC", "CLOSED PROJECT ACCOUNT"},
                     {"FUND", "CAPITAL FUND"},
                     {"ACODE", "N"}}});
}

// The literal holds one backslash at its end, so accountingFolderText adds none. FILESEL has room
// for 60 characters, yet that function keeps only 45, so the rest of a longer path is not used.
TableDef acctlocTable() {
    // The accounting product's own data folder; the demo names one that is not there.
    return sibling("acctloc", "Accounting Location", {field("FILESEL", 'C', 60)}, {},
                   {{{"FILESEL", "ACCOUNTING\\"}}});
}

// CODE is six characters wide, like the service columns of vehicle that hold the same words. The
// two tags give different orders: code lists BRAKE, OILCHG, TIRES, while intcode lists TIRES with
// R-110, BRAKE with R-200 and then OILCHG with S-010.
TableDef vemtabTable() {
    return sibling(
        "vemtab", "Vehicle Maintenance Code",
        {field("CODE", 'C', 6), field("DESCRIPT", 'C', 30), field("COSTCAT", 'C', 10),
         field("INTCODE", 'C', 10), field("HSTCODE", 'C', 10), field("TYPECOST", 'C', 1)},
        {{"code", "code"}, {"intcode", "intcode"}},
        {{{"CODE", "OILCHG"},
          {"DESCRIPT", "OIL AND FILTER CHANGE"},
          {"COSTCAT", "SERVICE"},
          {"INTCODE", "S-010"},
          {"TYPECOST", "M"}},
         {{"CODE", "BRAKE"},
          {"DESCRIPT", "BRAKE REPAIR"},
          {"COSTCAT", "REPAIR"},
          {"INTCODE", "R-200"},
          {"TYPECOST", "O"}},
         {{"CODE", "TIRES"},
          {"DESCRIPT", "TIRE REPLACEMENT"},
          {"COSTCAT", "REPAIR"},
          {"INTCODE", "R-110"},
          {"TYPECOST", "M"}}});
}

// registerSubsystem passes this list to frame::addTables, so a new builder has to be added here or
// its table is not registered by it. Each call builds the definitions afresh and returns them by
// value, so the caller may change its copy freely.
std::vector<TableDef> familyTableDefs() {
    return {vehicleTable(), culvertTable(), guardTable(),   culvnumTable(), gardnumTable(),
            mailTable(),    townrTable(),   projectTable(), moptabTable(),  rm3codeTable(),
            rm3headTable(), zlogTable(),    znameTable(),   zuserTable(),   buexpTable(),
            acctlocTable(), vemtabTable()};
}

}  // namespace tb::family
