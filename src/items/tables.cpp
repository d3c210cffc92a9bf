/*
 * Describes the inventory tables as TableDef values, with their fields, index tags and demo rows,
 * and hands them out through itemTableDefs(). raw also carries two hooks: repairRaw, which fills
 * in and weeds out records, and a demoDone step that works out the stock figures from the demo's
 * line tables, found by name in the frame's registry. The code tables, rawparts and mtable go
 * through sibling(), which keeps them out of reindexing. Field names and widths recur in tag
 * expressions and across tables, so a change to one can reach further than its own definition.
 */
#include "items/tables.h"

#include <filesystem>
#include <system_error>

#include "data/record_store.h"
#include "data/value.h"
#include "frame/tag_keys.h"
#include "items/nextinv.h"
#include "rules/on_hand.h"

namespace tb::items {

using frame::TableDef;
using xbase::field;
namespace fs = std::filesystem;
namespace keys = frame::keys;

namespace {

// The date as a key part that can be joined to tagnum or stand before it; tags on the date alone
// use plain rcvdate instead.
const std::string kDate = keys::date("rcvdate");

// A field the table lacks, given as a negative index, counts as blank just like one holding
// spaces. A caller that goes on to write the field must therefore test the index itself, as
// repairRaw does for acode.
bool blank(xbase::Table& t, const xbase::Record& rec, int f) {
    return f < 0 || data::trim(t.get(rec, f).asText()).empty();
}

}  // namespace

TableDef rawTable() {
    TableDef t;
    t.name = "raw";
    t.indexStep = 120;
    t.update = frame::UpdateSpec{190, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // The width of a numeric field includes the point and any sign: QTYHAND at 12,3 leaves eight
    // places before the point, so it holds up to 99999999.999 but down to -9999999.999. The
    // spelling CATAGORY is the stored field name, and the tags and demo rows have to use it too.
    t.fields = {
        field("TAGNUM", 'C', 18),     field("LOC", 'C', 10),        field("DESC", 'C', 100),
        field("CATAGORY", 'C', 3),    field("TYPE", 'C', 10),       field("INVSRCE", 'C', 1),
        field("UNITS", 'C', 5),       field("LOC2", 'C', 10),       field("SUPNUM", 'N', 7),
        field("SUPNAME", 'C', 40),    field("PHONE", 'C', 12),      field("ALTSUP", 'N', 7),
        field("STAG", 'C', 18),       field("CODE", 'C', 18),       field("ACOST", 'N', 11, 3),
        field("COST", 'N', 11, 3),    field("RTCOST", 'N', 10, 2),  field("QTYHAND", 'N', 12, 3),
        field("RCVQTY", 'N', 12, 3),  field("RCVDATE", 'D', 8),     field("SELLQTY", 'N', 12, 3),
        field("SELLDATE", 'D', 8),    field("LASTQTY", 'N', 12, 3), field("ADJQTY", 'N', 12, 3),
        field("ADJDATE", 'D', 8),     field("QTYORD", 'N', 12, 3),  field("ORDDATE", 'D', 8),
        field("REOQTY", 'N', 12, 3),  field("RQTYORD", 'N', 12, 3), field("JOBNUM", 'C', 12),
        field("COMMENTS", 'M', 4),    field("ANOTHERI", 'C', 1),    field("ACODE", 'C', 1),
        field("PIDATE", 'D', 8),      field("PIQTY", 'N', 12, 3),   field("CALCDATE", 'D', 8),
        field("ORIGQTY", 'N', 12, 3), field("VCODE", 'C', 6),       field("LEGEND", 'C', 12),
        field("BACK_COLOR", 'C', 15), field("LEG_COLOR", 'C', 14),  field("SIZE", 'C', 20),
        field("MATTYPE", 'C', 40),    field("MANUF", 'C', 40),      field("SIGNTYPE", 'C', 30),
    };
    // An item is kept once per location, so rtag joins both parts: the two POST-U-10 rows of the
    // demo differ in key by MAIN and NORTH alone. In the supnum tag the number goes in as text, so
    // that the plus sign joins instead of adding; its 7 is the width of SUPNUM and must change
    // with it.
    t.tags = {
        {"rtag", "tagnum+loc"},
        {"catgy", "catagory+tagnum+loc"},
        {"supnum", keys::number("supnum", 7) + "+tagnum+loc"},
        {"tagnum", "tagnum"},
        {"catagory", "catagory"},
        {"desc", "desc"},
        {"loc2", "loc2+tagnum"},
        {"type", "type+tagnum"},
        {"supname", "supname+tagnum"},
        {"legend", "legend"},
    };
    t.group = "Inventory Master File";
    t.repair = [](xbase::Table& table, const frame::ReindexEnv&) { repairRaw(table); };
    // Values are text whatever the field's type, and a row names just the fields it fills.
    // Quantities are left out because demoDone posts them. The NORTH row has no ACODE, the blank
    // that repairRaw turns into Y, and the two rows with ANOTHERI set are the ones the road form
    // shows.
    t.demo = std::vector<frame::DemoRow>{
        {{"TAGNUM", "R1-1 30"},
         {"LOC", "MAIN"},
         {"DESC", "STOP SIGN 30 IN"},
         {"CATAGORY", "SGN"},
         {"TYPE", "SIGN"},
         {"UNITS", "EA"},
         {"SUPNUM", "42"},
         {"SUPNAME", "ACME SIGN SUPPLY"},
         {"PHONE", "555-201-4400"},
         {"ACOST", "38.5"},
         {"ANOTHERI", "Y"},
         {"ACODE", "Y"},
         {"LEGEND", "R1-1"},
         {"SIZE", "30X30"}},
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "MAIN"},
         {"DESC", "U-CHANNEL POST 10 FT"},
         {"CATAGORY", "PST"},
         {"TYPE", "POST"},
         {"UNITS", "EA"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"ACOST", "21.75"},
         {"ACODE", "Y"}},
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "NORTH"},
         {"DESC", "U-CHANNEL POST 10 FT"},
         {"CATAGORY", "PST"},
         {"TYPE", "POST"},
         {"UNITS", "EA"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"ACOST", "21.75"}},
        {{"TAGNUM", "R2-1 24"},
         {"LOC", "MAIN"},
         {"DESC", "SPEED LIMIT SIGN 24X30"},
         {"CATAGORY", "SGN"},
         {"TYPE", "SIGN"},
         {"UNITS", "EA"},
         {"SUPNUM", "42"},
         {"SUPNAME", "ACME SIGN SUPPLY"},
         {"PHONE", "555-201-4400"},
         {"ACOST", "31.25"},
         {"ANOTHERI", "Y"},
         {"ACODE", "Y"},
         {"LEGEND", "R2-1"},
         {"SIZE", "24X30"}},
    };
    // Every stock field as the demo's order lines, receipts, adjustments and usage lines
    // leave it, posted from nothing: every ledger of the demo starts from nothing, and a
    // recalculated run reads what is stored.
    t.demoDone = [](const frame::ReindexEnv& env) {
        // A line table that is not registered, or whose file does not exist, is replaced by an
        // empty store without fields, so the posting gets four stores in either case. The error
        // code form of exists() keeps a file system error from throwing.
        auto lines = [&env](const char* name) -> std::shared_ptr<data::RecordStore> {
            const TableDef* def = frame::findTable(name);
            std::error_code ec;
            if (def && fs::exists(frame::tableFile(*def, env), ec))
                return data::TableStore::openPrivate(frame::tableFile(*def, env));
            return std::make_shared<data::MemoryStore>(name, std::vector<data::FieldDef>{});
        };
        // raw has no such fallback: it must be registered and its file written before this hook
        // runs.
        auto items = data::TableStore::openPrivate(frame::tableFile(*frame::findTable("raw"), env));
        auto receipts = lines("rrcp"), usage = lines("rsal"), adjustments = lines("radj"),
             orders = lines("rord");
        // The four line stores have the same type, so the compiler would not notice two of them
        // swapped; keep the order receipts, usage, adjustments, orders.
        rules::postFromLines(*items, {*receipts, *usage, *adjustments, *orders});
    };
    return t;
}

// Makes one pass that sets a blank acode to Y and notes the records with neither tagnum nor loc,
// then marks those as deleted. A second run finds nothing more to do, since filled codes and
// deleted records are passed over.
void repairRaw(xbase::Table& table) {
    const int acode = table.fieldIndex("acode");
    const int tagnum = table.fieldIndex("tagnum");
    const int loc = table.fieldIndex("loc");
    std::vector<uint32_t> keyless;
    uint32_t recno = 0;
    frame::eachRecord(table, [&](xbase::Record& rec) {
        // Counted by hand from 1 and before any return, because the callback is given the record
        // without its number. Moved below the early return, the count would miss each record whose
        // acode is already filled, and the wrong records would be deleted.
        ++recno;
        // Both parts of the key must be blank: a record without a tagnum but with MAIN as its loc
        // is kept.
        if (!rec.deleted() && blank(table, rec, tagnum) && blank(table, rec, loc))
            keyless.push_back(recno);
        // The result tells eachRecord whether the record was changed. A table without an acode
        // field gets no codes, yet its keyless records are still collected above.
        if (acode < 0 || !blank(table, rec, acode)) return false;
        table.set(rec, acode, xbase::Value::text("Y"));
        return true;
    });
    // Deleting waits until the pass is over, so the table is not altered underneath eachRecord. A
    // keyless record with a blank acode is handled twice: it first gets its Y and is then marked
    // deleted.
    for (uint32_t r : keyless) table.setDeleted(r, true);
}

TableDef radjTable() {
    TableDef t;
    t.name = "radj";
    t.indexStep = 130;
    t.update = frame::UpdateSpec{200, "cfi"};
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("TAGNUM", 'C', 18),    field("LOC", 'C', 10),     field("RCVDATE", 'D', 8),
        field("RCVQTY", 'N', 12, 3), field("COST", 'N', 11, 3), field("SUPNUM", 'N', 7),
        field("COMMENTS", 'C', 50),  field("UNITS", 'C', 5),    field("CODE", 'C', 18),
    };
    // rmnum1 runs through one item's adjustments by date, adjdat through all items day by day.
    // TAGNUM is padded to its 18 characters, so the date part of rmnum1 starts at character 19
    // whatever the item.
    t.tags = {
        {"rmnum1", "tagnum+" + kDate}, {"adjdat", kDate + "+tagnum"}, {"acom", "comments+tagnum"},
        {"tagnum", "tagnum"},          {"date", "rcvdate"},           {"comments", "comments"},
    };
    t.group = "Inventory Adjustments File";
    // RCVQTY is signed here: the rows of -2 and -4 are stock taken out. Each pair of TAGNUM and
    // LOC has to exist among raw's demo rows, as demoDone posts these lines to the items.
    t.demo = std::vector<frame::DemoRow>{
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250602"},
         {"RCVQTY", "-2"},
         {"COST", "21.75"},
         {"SUPNUM", "500"},
         {"COMMENTS", "DAMAGED IN YARD"},
         {"UNITS", "EA"}},
        {{"TAGNUM", "R1-1 30"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250415"},
         {"RCVQTY", "-4"},
         {"COST", "38.5"},
         {"SUPNUM", "42"},
         {"COMMENTS", "PHYSICAL COUNT"},
         {"UNITS", "EA"}},
    };
    return t;
}

TableDef rquoTable() {
    TableDef t;
    t.name = "rquo";
    t.indexStep = 160;
    t.update = frame::UpdateSpec{240, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // DESC holds 30 characters against 100 in raw, so a longer item description does not fit here
    // whole.
    t.fields = {
        field("TAGNUM", 'C', 18),  field("LOC", 'C', 10),      field("RCVDATE", 'D', 8),
        field("SUPNUM", 'N', 7),   field("SUPNAME", 'C', 40),  field("PHONE", 'C', 12),
        field("REQ", 'C', 10),     field("ACCNTREQ", 'C', 10), field("PONO", 'C', 10),
        field("COST", 'N', 11, 3), field("UNITS", 'C', 5),     field("DESC", 'C', 30),
        field("TYPE", 'C', 10),    field("STAG", 'C', 18),     field("CODE", 'C', 18),
    };
    t.tags = {
        {"rquo1", "tagnum+" + kDate},
        {"rquo2", kDate + "+tagnum"},
        {"req", "req"},
        {"tagnum", "tagnum"},
        {"date", "rcvdate"},
        {"supname", "supname"},
        {"pono", "pono"},
    };
    t.group = "Inventory Quote File";
    t.demo = std::vector<frame::DemoRow>{
        {{"TAGNUM", "R1-1 30"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250520"},
         {"SUPNUM", "42"},
         {"SUPNAME", "ACME SIGN SUPPLY"},
         {"COST", "37.9"},
         {"UNITS", "EA"},
         {"DESC", "STOP SIGN 30 IN"}},
    };
    return t;
}

TableDef rinvlocTable() {
    TableDef t;
    t.name = "rinvloc";
    t.indexStep = 200;
    // Names an update rule and a title of its own, where raw, radj, rquo and rtrans leave both at
    // their defaults.
    t.update = frame::UpdateSpec{320, "cfi", frame::UpdateRule::Rebuild, false,
                                 "Inventory Locations Table File"};
    t.folder = frame::FolderVar::CFI;
    // LOC is 10 wide, as in raw, radj, rquo and rtrans, so a code from this list fits each of
    // them. The demo's MAIN and NORTH are the locations its items use.
    t.fields = {
        field("LOC", 'C', 10),  field("CNAME", 'C', 40), field("CITY", 'C', 30),
        field("STATE", 'C', 2), field("ZIP", 'C', 10),
    };
    t.tags = {{"loc", "loc"}, {"cname", "cname"}};
    t.group = "Inventory Locations File";
    t.demo = std::vector<frame::DemoRow>{
        {{"LOC", "MAIN"}, {"CNAME", "MAIN GARAGE"}, {"CITY", "SPRINGFIELD"}, {"STATE", "OH"}},
        {{"LOC", "NORTH"}, {"CNAME", "NORTH GARAGE"}, {"CITY", "NORTHVILLE"}, {"STATE", "OH"}},
    };
    return t;
}

// Only its structure is used: the inventory ledger makes its work tables from it.
TableDef rtransTable() {
    TableDef t;
    t.name = "rtrans";
    t.update = frame::UpdateSpec{360, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // Widths differ from raw in places: TYPE is one character, so an item type such as SIGN does
    // not fit, and CODE has 20 instead of 18. FIFOVAL at 14,3 leaves ten places before the point,
    // against seven in COST.
    t.fields = {
        field("TAGNUM", 'C', 18),    field("LOC", 'C', 10),     field("RCVDATE", 'D', 8),
        field("RCVQTY", 'N', 12, 3), field("COST", 'N', 11, 3), field("FIFOVAL", 'N', 14, 3),
        field("TYPE", 'C', 1),       field("PROJECT", 'C', 20), field("COMMENTS", 'C', 50),
        field("UNITS", 'C', 5),      field("CODE", 'C', 20),    field("DESC", 'C', 30),
        field("SUPNAME", 'C', 40),   field("CATAGORY", 'C', 3), field("LOC2", 'C', 10),
        field("PONO", 'C', 10),      field("CHG_DIR", 'C', 1),  field("SORT1", 'C', 20),
    };
    // The definition has no tags, so there is no index to rebuild.
    t.reindexed = false;
    t.demo = std::vector<frame::DemoRow>{};
    return t;
}

namespace {

// A sibling product's table the pickers and viewers read: never created in a user's data
// folder, never rebuilt here (its tags come with it).
TableDef sibling(const char* name, const char* group, std::vector<xbase::FieldDef> fields,
                 std::vector<frame::TagDef> tags, std::vector<frame::DemoRow> demo) {
    TableDef t =
        frame::siblingTable(name, group, std::move(fields), std::move(tags), std::move(demo));
    t.reindexed = false;
    return t;
}

// Builds a table of a code and its description. The upper-case code name serves as field name and
// as key of the demo rows, and in lower case as both name and expression of the tag: CAT gives a
// tag cat on cat, and the pair SGN, SIGNS becomes a row with CAT SGN and DESC SIGNS.
TableDef codeTable(const char* name, const char* code, int width, const char* group,
                   std::vector<std::pair<const char*, const char*>> demo) {
    std::vector<frame::DemoRow> rows;
    for (auto [c, d] : demo) rows.push_back({{code, c}, {"DESC", d}});
    return sibling(name, group, {field(code, 'C', width), field("DESC", 'C', 30)},
                   {{data::lower(code), data::lower(code)}}, std::move(rows));
}

}  // namespace

// The width of 3 is that of CATAGORY in raw, which holds these codes; SGN and PST are the ones the
// demo items carry.
TableDef rawcatTable() {
    return codeTable("rawcat", "CAT", 3, "Inventory Category",
                     {{"SGN", "SIGNS"}, {"PST", "POSTS"}, {"HDW", "HARDWARE"}});
}

TableDef rawtypeTable() {
    return codeTable("rawtype", "TYPE", 10, "Inventory Type",
                     {{"SIGN", "SIGN FACES"}, {"POST", "SIGN POSTS"}});
}

// One character wide, like INVSRCE in raw.
TableDef rawsrceTable() {
    return codeTable("rawsrce", "SRCE", 1, "Inventory Source",
                     {{"P", "PURCHASED"}, {"S", "SHOP MADE"}});
}

// The key joins the item with TAGNUM2, so one item can have several part numbers and they sort
// together under it.
TableDef rawpartsTable() {
    return sibling("rawparts", "Manufacturer Parts",
                   {field("TAGNUM", 'C', 18), field("TAGNUM2", 'C', 18), field("COST", 'N', 11, 3),
                    field("RCVDATE", 'D', 8), field("SUPNUM", 'N', 7), field("SUPNAME", 'C', 40),
                    field("COMMENTS", 'C', 50)},
                   {{"rawparts1", "tagnum+tagnum2"}},
                   {{{"TAGNUM", "R1-1 30"},
                     {"TAGNUM2", "3M-R11-30HI"},
                     {"COST", "36.9"},
                     {"RCVDATE", "20250310"},
                     {"SUPNUM", "42"},
                     {"SUPNAME", "ACME SIGN SUPPLY"}}});
}

// CPM at 7,3 ends at 999.999, while UNIT at 10,3 reaches 999999.999. The demo leaves CPM out for
// gravel and VENDOR out for the grader, so a reader has to expect either one blank.
TableDef mtableTable() {
    return sibling("mtable", "Cost Table",
                   {field("CD", 'C', 10), field("CDTYPE", 'C', 1), field("MATDESC", 'C', 30),
                    field("UNIT", 'N', 10, 3), field("UNITTYPE", 'C', 8), field("VENDOR", 'C', 30),
                    field("CPM", 'N', 7, 3)},
                   {{"cd", "cd"}, {"matdesc", "matdesc"}, {"vendor", "vendor"}},
                   {{{"CD", "GRAVEL"},
                     {"CDTYPE", "M"},
                     {"MATDESC", "CRUSHED GRAVEL"},
                     {"UNIT", "18.5"},
                     {"UNITTYPE", "TON"},
                     {"VENDOR", "COUNTY STONE"}},
                    {{"CD", "GRADER"},
                     {"CDTYPE", "E"},
                     {"MATDESC", "MOTOR GRADER"},
                     {"UNIT", "95"},
                     {"UNITTYPE", "HOUR"},
                     {"CPM", "2.4"}}});
}

// registerSubsystem passes this list to the frame, which is how demoDone can find raw and radj by
// name. If radj were dropped from it, the demo's adjustments would go missing from the stock
// figures without an error, since an unknown line table counts as empty.
std::vector<TableDef> itemTableDefs() {
    return {rawTable(),     radjTable(),     rquoTable(),   rinvlocTable(),
            rtransTable(),  nextinvTable(),  rawcatTable(), rawtypeTable(),
            rawsrceTable(), rawpartsTable(), mtableTable()};
}

}  // namespace tb::items
