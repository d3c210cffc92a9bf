/*
 * Describes five tables as data and supplies the repair step for the vendor table. Each builder
 * fills a TableDef with fields, tags, messages and sample rows, and purchasingTableDefs gathers
 * the results into one list. The tag expressions depend on the field names and widths declared
 * beside them, so the two must be changed together. The sample rows refer to each other by item,
 * vendor number and order number across the tables. repairVendors is attached to the vendor
 * definition as a callback and works record by record, with dashedPhone as its phone rule.
 */
#include "purchasing/tables.h"

#include <utility>

#include "data/value.h"
#include "frame/tag_keys.h"

namespace tb::purchasing {

using frame::TableDef;
using xbase::field;
namespace keys = frame::keys;

namespace {

// One date fragment for the joined keys below, so that they all form the date alike. It is built
// at program start, so the table functions must not be called from another source file's static
// initialiser.
const std::string kDate = keys::date("rcvdate");

}  // namespace

TableDef rrcpTable() {
    TableDef t;
    t.name = "rrcp";
    t.indexStep = 140;
    t.update = frame::UpdateSpec{220, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // The letters are the xBase types: C text, N number, D date, M memo. A number's width counts
    // the decimal point and the decimals, so COST at 11,3 holds at most 9999999.999 and RCVQTY at
    // 12,3 has room for eight digits before the point.
    t.fields = {
        field("TAGNUM", 'C', 18),     field("LOC", 'C', 10),         field("RCVDATE", 'D', 8),
        field("RCVQTY", 'N', 12, 3),  field("COST", 'N', 11, 3),     field("TRANTYPE", 'C', 10),
        field("TYPE", 'C', 10),       field("SUPNUM", 'N', 7),       field("SUPNAME", 'C', 40),
        field("PHONE", 'C', 12),      field("REQ", 'C', 10),         field("ACCNTREQ", 'C', 10),
        field("PONO", 'C', 10),       field("CODE", 'C', 18),        field("DESC", 'C', 30),
        field("UNITS", 'C', 5),       field("CATAGORY", 'C', 3),     field("LOC2", 'C', 10),
        field("COMMENTS", 'C', 50),   field("LEGEND", 'C', 12),      field("BACK_COLOR", 'C', 15),
        field("LEG_COLOR", 'C', 14),  field("SIZE", 'C', 20),        field("MATTYPE", 'C', 40),
        field("MANUF", 'C', 40),      field("SIGNTYPE", 'C', 30),    field("PDFFILE", 'M', 4),
        field("LEFTQTY", 'N', 12, 3), field("LEFTQTY2", 'N', 12, 3), field("ONJOB", 'C', 10),
    };
    // Text fields join at full width: 18 for the item and 10 for the location, so the date part
    // starts at character 29. Changing either width shifts the key, and seeks that build it by
    // hand must follow.
    const std::string item = "tagnum+loc+" + kDate;
    // `fifo` and `oldest` share this one expression and differ only in the final flag, so a change
    // to the key reaches both.
    t.tags = {
        {"rmnum2", "tagnum+" + kDate},
        {"rcpdat", kDate + "+tagnum"},
        {"req", "req"},
        {"tagnum", "tagnum"},
        {"date", "rcvdate"},
        {"supname", "supname"},
        {"pono", "pono"},
        {"accntreq", "accntreq"},
        {"desc", "desc"},
        {"fifo", item, {}, true},
        {"oldest", item},
        {"loc2", "loc2+tagnum+" + kDate},
    };
    // Its first two messages carry two blanks before "File".
    t.group = "Inventory Receipts File";
    t.indexingText = "Indexing Inventory Receipts  File -- Please Wait";
    t.inUseText = "Inventory Receipts  File in Use-Can Not Index";
    // Values are given as text, with dates as year, month and day; a field that is not named gets
    // no value here. "R1-1 30" has two receipts at one location with different dates and costs, 10
    // at 37.5 and then 6 at 39.5, which makes the order of receipts visible. "POST-U-10" appears
    // at two locations, so the location part of the keys matters too.
    t.demo = std::vector<frame::DemoRow>{
        {{"TAGNUM", "R1-1 30"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20241105"},
         {"RCVQTY", "10"},
         {"COST", "37.5"},
         {"TRANTYPE", "RECEIPT"},
         {"SUPNUM", "42"},
         {"SUPNAME", "ACME SIGN SUPPLY"},
         {"PONO", "PO-2411"},
         {"DESC", "STOP SIGN 30 IN"},
         {"UNITS", "EA"},
         {"LEGEND", "R1-1"}},
        {{"TAGNUM", "R1-1 30"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250312"},
         {"RCVQTY", "6"},
         {"COST", "39.5"},
         {"TRANTYPE", "RECEIPT"},
         {"SUPNUM", "42"},
         {"SUPNAME", "ACME SIGN SUPPLY"},
         {"PONO", "PO-2503"},
         {"DESC", "STOP SIGN 30 IN"},
         {"UNITS", "EA"},
         {"LEGEND", "R1-1"}},
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20240916"},
         {"RCVQTY", "38"},
         {"COST", "21.75"},
         {"TRANTYPE", "RECEIPT"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"PONO", "PO-2409"},
         {"DESC", "U-CHANNEL POST 10 FT"},
         {"UNITS", "EA"}},
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "NORTH"},
         {"RCVDATE", "20240916"},
         {"RCVQTY", "8"},
         {"COST", "21.75"},
         {"TRANTYPE", "RECEIPT"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"PONO", "PO-2409"},
         {"DESC", "U-CHANNEL POST 10 FT"},
         {"UNITS", "EA"}},
        {{"TAGNUM", "R2-1 24"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250114"},
         {"RCVQTY", "6"},
         {"COST", "31.25"},
         {"TRANTYPE", "RECEIPT"},
         {"SUPNUM", "42"},
         {"SUPNAME", "ACME SIGN SUPPLY"},
         {"PONO", "PO-2501"},
         {"DESC", "SPEED LIMIT SIGN 24X30"},
         {"UNITS", "EA"},
         {"LEGEND", "R2-1"}},
        // Five of the open order's twenty.
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250605"},
         {"RCVQTY", "5"},
         {"COST", "21.75"},
         {"TRANTYPE", "RECEIPT"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"PONO", "PO-2506"},
         {"DESC", "U-CHANNEL POST 10 FT"},
         {"UNITS", "EA"}},
    };
    return t;
}

TableDef rordTable() {
    TableDef t;
    t.name = "rord";
    t.indexStep = 170;
    t.update = frame::UpdateSpec{210, "cfi"};
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("TAGNUM", 'C', 18),   field("LOC", 'C', 10),       field("DESC", 'C', 30),
        field("UNITS", 'C', 5),     field("CATAGORY", 'C', 3),   field("LOC2", 'C', 10),
        field("COST", 'N', 11, 3),  field("SUPNUM", 'N', 7),     field("SUPNAME", 'C', 40),
        field("PHONE", 'C', 12),    field("TYPE", 'C', 10),      field("REQ", 'C', 10),
        field("ACCNTREQ", 'C', 10), field("PONO", 'C', 10),      field("CODE", 'C', 18),
        field("RCVDATE", 'D', 8),   field("RCVQTY", 'N', 12, 3), field("TOTRCVD", 'N', 12, 3),
        field("STAG", 'C', 18),     field("VNUM", 'C', 10),
    };
    // `sitem` is keyed on the separate STAG field, not on TAGNUM, so a seek by item number belongs
    // to `rmnum3` or `tagnum`.
    t.tags = {
        {"rmnum3", "tagnum+" + kDate}, {"orddat", kDate + "+tagnum"},
        {"sitem", "stag+" + kDate},    {"req", "req"},
        {"tagnum", "tagnum"},          {"date", "rcvdate"},
        {"supname", "supname"},        {"pono", "pono"},
    };
    t.group = "Inventory Order File";
    // The order is for 20 and TOTRCVD is 5, which matches the single receipt of 5 under PO-2506 in
    // the receipts' sample rows and leaves 15 open. Change the two together.
    t.demo = std::vector<frame::DemoRow>{
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "MAIN"},
         {"DESC", "U-CHANNEL POST 10 FT"},
         {"UNITS", "EA"},
         {"COST", "21.75"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"PONO", "PO-2506"},
         {"RCVDATE", "20250601"},
         {"RCVQTY", "20"},
         {"TOTRCVD", "5"}},
    };
    return t;
}

TableDef rsalTable() {
    TableDef t;
    t.name = "rsal";
    t.indexStep = 150;
    t.update = frame::UpdateSpec{230, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // The item, location, date, quantity and cost fields have the same types and widths as in the
    // receipts table, so values and keys carry over without being cut. SIGNNUM and MAINT_ID are
    // text of 20, not numbers.
    t.fields = {
        field("TAGNUM", 'C', 18),    field("LOC", 'C', 10),        field("RCVDATE", 'D', 8),
        field("RCVQTY", 'N', 12, 3), field("COST", 'N', 11, 3),    field("UNITS", 'C', 5),
        field("DESC1", 'C', 30),     field("DESC2", 'C', 30),      field("DESC", 'C', 30),
        field("COMMENTS", 'C', 50),  field("PRICE", 'N', 11, 2),   field("SUPNUM", 'N', 7),
        field("SUPNAME", 'C', 40),   field("CODE", 'C', 20),       field("PROJECT", 'C', 20),
        field("ROUTE_NO", 'C', 7),   field("ROADNAME", 'C', 30),   field("VNUM", 'C', 10),
        field("BRIDGE", 'N', 7),     field("BRIDGENUM", 'C', 20),  field("CULVERTNUM", 'C', 20),
        field("GUARDNUM", 'C', 20),  field("SIGNNUM", 'C', 20),    field("MAINT_ID", 'C', 20),
        field("EMPID", 'C', 5),      field("EMPID2", 'C', 5),      field("HOURS1", 'N', 6, 2),
        field("HOURS2", 'N', 6, 2),  field("REP_CAUSE1", 'C', 40), field("NEWSIGN", 'C', 1),
        field("CHG_DIR", 'C', 1),    field("SIZE", 'C', 20),       field("MANUF", 'C', 40),
        field("MATTYPE", 'C', 40),   field("TYPE", 'C', 10),       field("SORT1", 'C', 20),
    };
    // `fifo` has the same expression and flag as the receipts' tag of that name, so usage and
    // receipts of an item at a location can be walked in matching order.
    t.tags = {
        {"rmnum4", "tagnum+" + kDate},
        {"saldat", kDate + "+tagnum"},
        {"tagnum", "tagnum"},
        {"date", "rcvdate"},
        {"project", "project"},
        {"bridge", "bridge"},
        {"vnum", "vnum"},
        {"signnum", "signnum"},
        {"maint_id", "maint_id"},
        {"code", "code"},
        {"fifo", "tagnum+loc+" + kDate, {}, true},
    };
    t.group = "Inventory Usage File";
    // Nineteen blanks and one digit fill the 20 characters of SIGNNUM and MAINT_ID. The ids are
    // right-aligned text, so a left-aligned "1" would be a different key.
    const std::string id1 = std::string(19, ' ') + "1";
    const std::string id2 = std::string(19, ' ') + "2";
    // Both rows use items and costs found in the sample receipts: 31.25 for "R2-1 24" and 21.75
    // for "POST-U-10". The description goes into DESC1, the field the material editor shows.
    t.demo = std::vector<frame::DemoRow>{
        {{"TAGNUM", "R2-1 24"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250611"},
         {"RCVQTY", "1"},
         {"COST", "31.25"},
         {"UNITS", "EA"},
         {"DESC1", "SPEED LIMIT SIGN 24X30"},
         {"SUPNUM", "42"},
         {"ROUTE_NO", "CR 12"},
         {"ROADNAME", "MILL CREEK ROAD"},
         {"SIGNNUM", id2},
         {"MAINT_ID", id2},
         {"EMPID", "MKR"}},
        {{"TAGNUM", "POST-U-10"},
         {"LOC", "MAIN"},
         {"RCVDATE", "20250610"},
         {"RCVQTY", "1"},
         {"COST", "21.75"},
         {"UNITS", "EA"},
         {"DESC1", "U-CHANNEL POST 10 FT"},
         {"SUPNUM", "500"},
         {"ROUTE_NO", "CR 12"},
         {"ROADNAME", "MILL CREEK ROAD"},
         {"SIGNNUM", id1},
         {"MAINT_ID", id1},
         {"EMPID", "JDS"}},
    };
    return t;
}

TableDef nameTable() {
    TableDef t;
    t.name = "name";
    t.indexStep = 180;
    t.update = frame::UpdateSpec{250, "cfi"};
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("VENDORNO", 'N', 7), field("VEND14C", 'C', 14),  field("SUPNAM", 'C', 40),
        field("CONTACT", 'C', 40), field("FNAME", 'C', 20),    field("LNAME", 'C', 20),
        field("AD1", 'C', 30),     field("AD2", 'C', 30),      field("CITY", 'C', 30),
        field("STATE", 'C', 2),    field("ZIP", 'C', 10),      field("UNIT", 'C', 3),
        field("HPHONE", 'C', 12),  field("WPHONE", 'C', 12),   field("PHONE", 'C', 12),
        field("FAX", 'C', 12),     field("EMAIL", 'C', 30),    field("FEDID", 'C', 12),
        field("ACCOUNT", 'C', 50), field("EMP", 'N', 5),       field("EMP14C", 'C', 14),
        field("JOB", 'C', 12),     field("COMMENTS", 'C', 30), field("MCODE", 'C', 1),
        field("COMPDATE", 'D', 8), field("ACODE", 'C', 1),     field("OLDNO", 'N', 7),
        field("OLD14C", 'C', 14),  field("OLDNAME", 'C', 40),  field("OLDAD1", 'C', 30),
        field("OLDAD2", 'C', 30),  field("OLDSTATE", 'C', 2),  field("OLDZIP", 'C', 10),
    };
    // Numbers become fixed-width text before they are joined or sought, so 42 sorts ahead of 500
    // although "4" comes before "5" only by chance of these digits; 100 would otherwise sort ahead
    // of 42. The tag `supnum` is built on VENDORNO, as this table has no SUPNUM field. seekVendor
    // forms its key with vendorKey, so the width of 7 must stay the same in both places.
    t.tags = {
        {"hphone", "hphone"},
        {"clname", "contact"},
        {"nemp", keys::number("emp", 5) + "+emp14c"},
        {"nvend", keys::number("vendorno", 7) + "+vend14c"},
        {"izip", "zip"},
        {"wphone", "wphone"},
        {"munit", "unit"},
        {"name8", "supnam"},
        {"supnum", keys::number("vendorno", 7)},
    };
    t.group = "Vendor Master File";
    // The callback ignores the reindex environment, since the repair needs only the table.
    t.repair = [](xbase::Table& table, const frame::ReindexEnv&) { repairVendors(table); };
    // These rows exercise the repair. Vendor 42 has a phone with slashes, which becomes
    // 555-201-4400, and no ACODE, which becomes "Y". Vendor 500 already has dashes and "N", so
    // both stay. Neither row has old values, so both receive them.
    t.demo = std::vector<frame::DemoRow>{
        {{"VENDORNO", "42"},
         {"SUPNAM", "ACME SIGN SUPPLY"},
         {"CONTACT", "PAT LEE"},
         {"AD1", "12 INDUSTRIAL PKWY"},
         {"CITY", "SPRINGFIELD"},
         {"STATE", "OH"},
         {"ZIP", "45501"},
         {"HPHONE", "555/201/4400"},
         {"FAX", "555-201-4401"},
         {"ACCOUNT", "101-220-5300"}},
        {{"VENDORNO", "500"},
         {"SUPNAM", "COUNTY STEEL"},
         {"CONTACT", "RAY DIAZ"},
         {"AD1", "800 MILL ST"},
         {"CITY", "NORTHVILLE"},
         {"STATE", "OH"},
         {"ZIP", "45601"},
         {"HPHONE", "555-310-7000"},
         {"ACODE", "N"}},
    };
    return t;
}

// Unlike the other four definitions, this one sets neither an index step nor an update entry.
TableDef rheadTable() {
    TableDef t;
    t.name = "rhead";
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("REQ", 'C', 10),     field("ACCNTREQ", 'C', 10), field("PONO", 'C', 10),
        field("DATE", 'D', 8),     field("SUPNUM", 'N', 7),    field("SUPNAME", 'C', 40),
        field("EMPNAME", 'C', 30), field("COMMENTS", 'C', 50), field("STAT", 'C', 1),
        field("CODE", 'C', 18),
    };
    t.tags = {{"req", "req"},         {"accntreq", "accntreq"}, {"pono", "pono"},
              {"supname", "supname"}, {"date", "date"},         {"empname", "empname"}};
    t.group = "Garage Requisition File";
    // The family's inventory product keeps it and its tags.
    t.shipped = false;
    t.reindexed = false;
    // The order number, vendor number and vendor name match the sample purchase-order line, so the
    // requisition can be followed to its order.
    t.demo = std::vector<frame::DemoRow>{
        {{"REQ", "GR-0042"},
         {"ACCNTREQ", "AR-2506"},
         {"PONO", "PO-2506"},
         {"DATE", "20250528"},
         {"SUPNUM", "500"},
         {"SUPNAME", "COUNTY STEEL"},
         {"EMPNAME", "SMITH,JOHN D"},
         {"CODE", "5100-300-MAT"}},
    };
    return t;
}

std::string dashedPhone(const std::string& phone) {
    // The size tests come first so that a short phone is never read past its end. A result has
    // dashes in both tested places, so running the rule again changes nothing.
    if (!(phone.size() > 3 && phone[3] == '/') && !(phone.size() > 7 && phone[7] == '/'))
        return phone;
    // substr throws when the start lies beyond the end, so a part that is not there becomes empty:
    // "555/201" gives "555-201-". For "555/201/4400" the parts are "555", "201" and "4400", which
    // with two dashes fill exactly the 12 characters of the phone fields.
    auto part = [&](size_t from, size_t n) {
        return from < phone.size() ? phone.substr(from, n) : std::string();
    };
    return part(0, 3) + "-" + part(4, 3) + "-" + part(8, 4);
}

void repairVendors(xbase::Table& table) {
    // Positions are looked up once, before the walk over the records. A negative position marks a
    // field the table does not have, and each use below tests for it.
    auto col = [&](const char* f) { return table.fieldIndex(f); };
    const int phones[] = {col("hphone"), col("wphone"), col("fax")};
    // Old-value field <- the field it keeps the first recorded value of.
    const std::pair<int, int> olds[] = {
        {col("oldno"), col("vendorno")}, {col("old14c"), col("vend14c")},
        {col("oldname"), col("supnam")}, {col("oldad1"), col("ad1")},
        {col("oldad2"), col("ad2")},     {col("oldstate"), col("state")},
        {col("oldzip"), col("zip")},
    };
    const int oldno = col("oldno"), oldad1 = col("oldad1"), oldname = col("oldname");
    const int acode = col("acode");
    // A missing field reads as empty text, so the blank tests below treat it like an empty one.
    auto text = [&](const xbase::Record& rec, int f) {
        return f < 0 ? std::string() : table.get(rec, f).asText();
    };
    auto blank = [&](const xbase::Record& rec, int f) { return data::trim(text(rec, f)).empty(); };
    // The callback's result tells whether the record was altered, so each branch that sets a field
    // must also set the flag.
    frame::eachRecord(table, [&](xbase::Record& rec) {
        bool changed = false;
        for (int f : phones) {
            if (f < 0) continue;
            const std::string now = text(rec, f);
            const std::string fixed = dashedPhone(now);
            // Phones without a slash in the tested places, blank ones included, come back equal
            // and are not written.
            if (fixed == now) continue;
            table.set(rec, f, xbase::Value::text(fixed));
            changed = true;
        }
        // A missing field counts as no old number, as does a value that is zero once brought to
        // whole units.
        const bool noOldNumber =
            oldno < 0 || table.get(rec, oldno).asDecimal().rescaled(0).units == 0;
        // Number, address and name must all be empty before anything is copied, and then the whole
        // group is copied together. A vendor first recorded as 42 and later renumbered 60
        // therefore keeps 42 in OLDNO, because the filled field stops the next pass.
        if (noOldNumber && blank(rec, oldad1) && blank(rec, oldname)) {
            for (auto [to, from] : olds) {
                if (to < 0 || from < 0) continue;
                table.set(rec, to, table.get(rec, from));
                changed = true;
            }
        }
        // Only a blank is replaced, so an "N" already entered survives each repair.
        if (acode >= 0 && blank(rec, acode)) {
            table.set(rec, acode, xbase::Value::text("Y"));
            changed = true;
        }
        return changed;
    });
}

// Each call builds the definitions afresh, so a caller may change its list without affecting
// another's. A new table builder must be added here to be part of the list.
std::vector<TableDef> purchasingTableDefs() {
    return {rrcpTable(), rordTable(), rsalTable(), nameTable(), rheadTable()};
}

}  // namespace tb::purchasing
