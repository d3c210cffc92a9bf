/*
 * Builds the descriptions of the family's pop-up pick lists: which table and order each opens on,
 * its columns and sort buttons, the variable names it serves and the fields it copies from the
 * chosen record into other tables. Each builder starts from base() and fills in the rest, so a
 * descriptor is plain data plus a few small functions run later against a cursor. The table in
 * makers() ties picker names to builders, and name listing, lookup and registration read that one
 * table. Sort buttons refer to sibling pickers by the same names, so a renamed row must be renamed
 * there too. Descriptors are built anew at each request, which lets the work code pickers look at
 * the running product at that moment.
 */
#include "family/pickers.h"

#include <functional>
#include <map>

#include "data/value.h"

namespace tb::family {

namespace {

using ui::CopyPair;
using ui::CopyTarget;
using ui::copyTo;
using ui::PickerColumn;
using ui::PickerDescriptor;
using ui::PickerStem;
using ui::SortButton;
using When = CopyPair::When;

// Decodes as Latin-1, so literals passed through here must keep to that character set; a UTF-8
// literal with accents would come out as two characters for each accented one.
QString L(const char* s) { return QString::fromLatin1(s); }

// The heading may hold a line feed for a two-line header, as "Project/\nWork Order" does further
// down.
PickerColumn col(const char* field, int width, const char* heading) {
    return {L(field), width, L(heading)};
}

// A reference to the function, not a copy of anything. Each pair is a position counted from 1 and
// the text a variable's name has there: {1, "unit"} stands for names that begin with unit, {2,
// "unit"} for names that have it from the second character.
const auto& stems = ui::stemsOf;

// A button that reorders the list already open: the second argument is an index tag of the
// picker's own table, and `opens` keeps its default.
SortButton inPlace(const char* caption, const char* tag) { return {L(caption), L(tag)}; }
// A button that leaves for another picker. The tag stays empty and `opens` holds a picker name,
// which has to match a row of makers() or familyPicker() will find nothing under it.
SortButton opens(const char* caption, const char* picker) {
    SortButton b{L(caption), {}};
    b.opens = L(picker);
    return b;
}

// Sets what the builders have in common and leaves columns, stems and copies to the caller, along
// with keyField where the builder names one. The table is given without its extension, which is
// added here. Without a title the caption serves as both, and an empty tag is passed on as it is,
// as gettwprn() and getzuser() do.
PickerDescriptor base(const char* table, const char* alias, const char* tag, const char* group,
                      const char* caption, const char* title = nullptr) {
    PickerDescriptor d;
    d.table = L(table) + QStringLiteral(".dbf");
    d.alias = L(alias);
    d.tag = L(tag);
    d.group = L(group);
    d.caption = L(caption);
    d.title = L(title ? title : caption);
    return d;
}

// ---- Culverts, bridges and guardrails -------------------------------------------------

enum class Structure { Culvert, Bridge, Guard };

// The source fields of a structure record and when each is copied.
struct Source {
    // Field name in the culvert or guard table the picker reads.
    const char* field;
    // Condition handed to copyTo() with the field, whatever the target table.
    When when;
};
// Tied by position to StructureTargets::fields, so an entry can't be moved or inserted here
// without the same change in each target row. The last two, at indexes 7 and 8, are the length and
// width sources that structureCopies() singles out by number.
const Source kStructureSources[] = {
    {"route_no", When::NotBlank}, {"road_name", When::NotBlank}, {"log_point", When::Positive},
    {"loccode", When::NotBlank},  {"fromloc", When::NotBlank},   {"toloc", When::NotBlank},
    {"unit", When::NotBlank},     {"length", When::Positive},    {"diameter_n", When::Positive},
};

// The target of each source for one target table; null where nothing is written.
struct StructureTargets {
    // Table name without extension; it becomes the part before the dot in the copy key.
    const char* table;
    // One slot for each entry of kStructureSources, in that order. The size is written out by
    // hand: a row with too few names compiles, and its missing slots are null, which reads as "not
    // copied".
    const char* fields[9];
};
// The row order matters as well: structureCopies() swaps results 3 and 4, project and zlog, for
// guardrails, so a new row belongs at the end unless that swap is changed with it.
const StructureTargets kStructureTargets[] = {
    {"rm3det", {"route", "rdname", "blog", "loccode", "bloc", "eloc", "twp", "length", nullptr}},
    {"rm3time", {"route", "rdname", "blog", "loccode", "bloc", "eloc", "twp", "length", nullptr}},
    {"rm3head",
     {"rtno", "rdname", "log_point", "roadsec", "bloc", "eloc", "twp", "length", nullptr}},
    {"project",
     {"route", "roadname", "beglog", "loccode", "fromloc", "toloc", "twp", "length", "width"}},
    {"zlog", {"route", "rdname", "log_point", "loccode", "location", "toloc", "twp", nullptr,
              nullptr}},
};

// Gives `to` minus `from`, or a default Value when `to` is zero or negative, which is taken as
// "not entered". With begfeet 100 and endfeet 350 the result is 250; with endfeet 0 it is the
// default Value and not -100. A positive `to` below `from` still gives a negative number.
data::Value difference(const data::Cursor& c, const char* from, const char* to) {
    if (c.number(to) <= data::Decimal{}) return {};
    return data::Value::number(c.number(to) - c.number(from));
}

// Makes one copy target for each row of kStructureTargets, keyed by the table and the field that
// holds this kind of structure's number. A culvert yields rm3det.culv_no, rm3time.culv_no and so
// on, a bridge rm3det.bridge.
std::vector<CopyTarget> structureCopies(Structure s) {
    // The field filled in the target table, which for a bridge differs from the source: bridges
    // are numbered by culv_no in the culvert table but stored as `bridge`.
    const char* own = s == Structure::Culvert ? "culv_no"
                      : s == Structure::Bridge ? "bridge"
                                               : "guard_no";
    std::vector<CopyTarget> out;
    for (const StructureTargets& t : kStructureTargets) {
        // Work orders differ from the other tables twice below: they take a bridge's length and
        // width, and a guardrail's computed length.
        const bool project = QLatin1String(t.table) == "project";
        CopyTarget c{L(t.table) + u'.' + L(own), {}};
        for (size_t i = 0; i < std::size(kStructureSources); ++i) {
            // A null slot means this table has no place for the source, for example the width
            // anywhere but in project.
            if (!t.fields[i]) continue;
            // Guardrails carry no length or width of their own; a bridge gives them only to a
            // work order.
            if (i >= 7 && (s == Structure::Guard || (s == Structure::Bridge && !project)))
                continue;
            // The target field comes first in copyTo() and the source second. For a culvert on a
            // worksheet line, i = 2 gives blog from log_point when that is positive.
            c.pairs.push_back(
                copyTo(t.fields[i], kStructureSources[i].field, kStructureSources[i].when));
        }
        // The loop above has left out the stored length for guardrails, so these two pairs are
        // what can write project.length for them.
        if (s == Structure::Guard && project) {
            // The footage, then the transitions when there are any: the last one stays.
            CopyPair feet{{}, L("length"), When::Computed};
            // The function captures nothing and reads the guard record it is handed when the copy
            // is made, so the figure belongs to the chosen record. begfeet 0 and endfeet 250 give
            // 250.
            feet.compute = [](const data::Cursor& g) { return difference(g, "begfeet", "endfeet"); };
            CopyPair trans{{}, L("length"), When::Computed};
            trans.compute = [](const data::Cursor& g) { return difference(g, "btrans", "etrans"); };
            // Both pairs write the same field, so the order of these two pushes decides which one
            // prevails.
            c.pairs.push_back(std::move(feet));
            c.pairs.push_back(std::move(trans));
        }
        out.push_back(std::move(c));
    }
    // Guardrail targets come in their own order.
    if (s == Structure::Guard) std::swap(out[3], out[4]);
    return out;
}

// One of the nine forms: its kind and which of the three orders it opens in.
enum class By { Number, Road, Route };

// Builds nine pickers from two choices. The kind decides table, filter, stems and copies; the
// order decides the tag, which column leads and which button sorts in place.
PickerDescriptor structurePicker(Structure s, By by) {
    // Indexed by the numeric values of Structure and By, so these rows and columns follow the
    // order of the enumerators. The names must agree with the rows in makers().
    static const char* const names[3][3] = {{"getculv", "getculrd", "getculrt"},
                                            {"getbrdg", "getbrgrd", "getbrgrt"},
                                            {"getguard", "getgrdrd", "getgrdrt"}};
    const bool guard = s == Structure::Guard;
    // Also indexed by By. Bridges use the culv_no tag because they are opened on the culvert
    // table.
    const char* tags[] = {guard ? "guard_no" : "culv_no", "roadname", "route"};
    const char* caption = s == Structure::Culvert  ? "Select Culvert"
                          : s == Structure::Bridge ? "Select Bridge"
                                                   : "Select Guardrail";
    PickerDescriptor d = guard ? base("guard", "guard2", tags[int(by)], "Guardrail", caption)
                               : base("culvert", "culvert2", tags[int(by)], "Culvert/Bridge",
                                      caption);
    // Culverts and bridges share one table and are told apart by typestr; guardrails have a table
    // to themselves and need no filter.
    if (!guard) {
        const std::string kind = s == Structure::Culvert ? "CULVERT" : "BRIDGE";
        // The kind is captured by value because the filter runs after this function has returned.
        // Trailing blanks of the field are dropped before the comparison, which is otherwise
        // exact, letter case included.
        d.filter = [kind](const data::Cursor& c) {
            return data::trimRight(c.text("typestr")) == kind;
        };
    }
    // Kept as a variable because the key field is taken from it later, wherever the column ends
    // up.
    const PickerColumn number = guard ? col("guard_no", 150, "Guardrail #")
                                      : col("culv_no", 100, "Structure #");
    const PickerColumn route = col("route_no", 75, "Route");
    const PickerColumn road = col("road_name", guard ? 200 : 175, "Road Name");
    std::vector<PickerColumn> rest = {col("log_point", 75, "Log Point"),
                                      col("loccode", 100, "Road Section")};
    if (!guard) rest.push_back(col("unit", 50, "Twp"));
    // Puts the column the list is ordered by first, so what the eye follows matches the index.
    switch (by) {
        case By::Number:
            d.columns = {number, route, road};
            break;
        case By::Road:
            d.columns = {road, number, route};
            break;
        case By::Route:
            // The bridge and guardrail lists by route show the number second.
            d.columns = s == Structure::Culvert ? std::vector{route, road, number}
                                                : std::vector{route, number, road};
            break;
    }
    // The trailing columns are the same in each of the three orders, so they are added after the
    // switch.
    d.columns.insert(d.columns.end(), rest.begin(), rest.end());
    // The pick yields the structure's number even when the list leads with road name or route.
    d.keyField = number.field;
    const char* captions[] = {guard ? "Guardrail #" : "Structure #", "Road Name", "Route"};
    // The button for the present order sorts in place and the other two open the sibling pickers.
    // For getculrd, `by` is 1: button 0 opens getculv, button 1 carries the tag roadname and
    // button 2 opens getculrt.
    for (int b = 0; b < 3; ++b)
        d.sorts.push_back(b == int(by) ? inPlace(captions[b], tags[b])
                                       : opens(captions[b], names[int(s)][b]));
    // The "stru" stem is in the three sets alike, so a name with it doesn't tell which kind of
    // structure is meant; the choice among them has to be made before the picker is asked for.
    switch (s) {
        case Structure::Culvert:
            d.stems = stems({{1, "culvn"}, {2, "culvn"}, {3, "culvn"}, {2, "stru"}});
            break;
        case Structure::Bridge:
            d.stems = stems({{2, "brid"}, {2, "stru"}});
            break;
        case Structure::Guard:
            d.stems =
                stems({{1, "guardn"}, {2, "guardn"}, {2, "gardn"}, {3, "gardn"}, {2, "stru"}});
            break;
    }
    d.copies = structureCopies(s);
    return d;
}

// ---- A/R identifiers ------------------------------------------------------------------

PickerDescriptor gettwpr(bool byName) {
    // One builder for two pickers, gettwpr by identifier and gettwpr2 by company name. They differ
    // in tag, leading column and sort buttons, while the key, stems and balance column are shared.
    PickerDescriptor d = base("townr", "townr2", byName ? "tname" : "tunit", "Accounts Receivable",
                              "Select A/R Identifier");
    const PickerColumn unit = col("unit", 100, "A/R ID");
    const PickerColumn name = col("tname", 300, byName ? "A/R NAME" : " ");
    d.columns = byName ? std::vector{name, unit} : std::vector{unit, name};
    d.columns.push_back(col("balance", 200, "Current Balance"));
    // The identifier is what a pick yields, even from the list ordered by name.
    d.keyField = L("unit");
    // The buttons keep their places in both lists; what changes is which one sorts in place and
    // which one opens the other picker.
    d.sorts = {byName ? opens("A/R Identifier", "gettwpr") : inPlace("A/R Identifier", "tunit"),
               byName ? inPlace("Company Name", "tname") : opens("Company Name", "gettwpr2")};
    // Names that begin with unit come here from poptownr too; they are variables, as the
    // township picker takes them.
    d.stems = stems({{2, "rtwp"}, {2, "unit"}, {1, "billto"}, {1, "unit"}});
    return d;
}

// Unlike gettwpr(), this list yields the company name itself, for variables that hold a name. It
// opens townr under its own alias, names no index tag and offers no sort buttons.
PickerDescriptor gettwprn() {
    PickerDescriptor d =
        base("townr", "townr", "", "Accounts Receivable", "Select A/R Company Name");
    d.columns = {col("tname", 300, " "), col("unit", 50, "A/R ID")};
    d.keyField = L("tname");
    d.stems = stems({{2, "tnam"}});
    return d;
}

// ---- Mail routes and road ending locations --------------------------------------------

PickerDescriptor getcity() {
    PickerDescriptor d = base("mail", "mail", "city", "Mail Routes", "Select Mail Route",
                              "Select Mail Route (by City)");
    d.columns = {col("city", 150, "City"), col("tabval", 150, "Mail Route"),
                 col("state", 50, "State"), col("zip", 100, "Zip"), col("twp", 50, "Twp")};
    d.stems = stems({{2, "city"}});
    // For target tables that use the same names, state and zip, as the mail table; the others
    // below spell out their own pairs.
    const std::vector<CopyPair> stateZip = {copyTo("state"), copyTo("zip")};
    // With two arguments copyTo() names the target field and then the source, with one the same
    // name serves as both. So hinv.mail takes tabval, the mail route, and zname.unit takes twp.
    // permits has two addresses, and filling ccity must write cstate and czip, not state and zip.
    d.copies = {
        {L("hinv.city"), {copyTo("mail", "tabval"), copyTo("state"), copyTo("zip"), copyTo("twp")}},
        {L("zlog.city"), {copyTo("state"), copyTo("zip"), copyTo("twp")}},
        {L("zname.city"), {copyTo("state"), copyTo("zip"), copyTo("unit", "twp")}},
        {L("rm3head.city"), {copyTo("state"), copyTo("zip"), copyTo("twp")}},
        {L("town.city"), stateZip},
        {L("vemdept.city"), {copyTo("state"), copyTo("zipcode", "zip")}},
        {L("vjob.city"), stateZip},
        {L("vjobout.city"), stateZip},
        {L("ttranpay.city"), stateZip},
        {L("townr.city"), stateZip},
        {L("rinvloc.city"), stateZip},
        {L("permits.city"), stateZip},
        {L("permits.ccity"), {copyTo("cstate", "state"), copyTo("czip", "zip")}},
    };
    return d;
}

// Finds a road section by where it ends and then fills in the rest of the section. The ending
// location itself appears in no copy list, since it is the field being filled.
PickerDescriptor getrdelc() {
    PickerDescriptor d = base("rdmast", "rdmasts", "toloc", "Road Master List",
                              "Select Road Section", "Select Road Ending Location");
    d.columns = {col("toloc", 130, "To Location"), col("fromloc", 130, "From Location"),
                 col("loccode", 60, "Road Sec."),  col("route", 55, "Route"),
                 col("roadname", 160, "Road Name"), col("type", 55, "Type")};
    d.stems = stems({{2, "eloc"}});
    // Each table has its own names for the same road data: the section is loccode in most rows but
    // roadsec in rm3head, and the beginning log point is blog, log_point or beglog. The culvert
    // row alone asks for a positive beglog before writing log_point.
    d.copies = {
        {L("culvert.toloc"),
         {copyTo("road_name", "roadname"), copyTo("route_no", "route"), copyTo("loccode"),
          copyTo("subdiv"), copyTo("fromloc"), copyTo("log_point", "beglog", When::Positive),
          copyTo("unit", "twp")}},
        {L("guard.toloc"),
         {copyTo("road_name", "roadname"), copyTo("loccode"), copyTo("fromloc"),
          copyTo("log_point", "beglog"), copyTo("endlog"), copyTo("unit", "twp")}},
        {L("rm3det.eloc"),
         {copyTo("route"), copyTo("rdname", "roadname"), copyTo("loccode"),
          copyTo("bloc", "fromloc"), copyTo("blog", "beglog"), copyTo("elog", "endlog"),
          copyTo("distrct"), copyTo("sec"), copyTo("twp"), copyTo("length")}},
        {L("rm3head.eloc"),
         {copyTo("rtno", "route"), copyTo("rdname", "roadname"), copyTo("roadsec", "loccode"),
          copyTo("bloc", "fromloc"), copyTo("log_point", "beglog"), copyTo("elog", "endlog"),
          copyTo("distrct"), copyTo("sec"), copyTo("twp"), copyTo("length")}},
        {L("project.toloc"),
         {copyTo("roadname"),
          copyTo("route"),
          copyTo("length"),
          copyTo("width"),
          copyTo("loccode"),
          copyTo("fromloc"),
          copyTo("twp"),
          copyTo("beglog"),
          copyTo("endlog"),
          copyTo("sec"),
          copyTo("distrct"),
          copyTo("indate"),
          copyTo("type"),
          copyTo("class"),
          copyTo("cond"),
          copyTo("surfmat"),
          copyTo("priority", "pavecond"),
          copyTo("adt"),
          copyTo("truckpct"),
          copyTo("inspector")}},
        {L("zlog.toloc"),
         {copyTo("location", "fromloc"), copyTo("route"), copyTo("rdname", "roadname"),
          copyTo("twp"), copyTo("loccode"), copyTo("log_point", "beglog")}},
    };
    return d;
}

// ---- Work orders ----------------------------------------------------------------------

std::vector<SortButton> workOrderSorts() {
    // Shared by getwork() and getwork2(). getwork2() opens on recnum, for which there is no button
    // here, so these buttons lead away from that order but not back to it.
    return {inPlace("Road Name", "roadname"), inPlace("Route", "route"),
            inPlace("Work Order", "workord"), inPlace("Issue Date", "workord")};
}

// The worksheet rows both work-order pickers copy; the estimate-number picker has no
// estnum row in the line's copy and adds the work order number.
std::vector<CopyPair> worksheetFromProject(bool head, bool estimate) {
    // `head` chooses between the field names of rm3head and rm3det, `estimate` between the two
    // pickers. The result is an ordered list, and the estnum row sits at a different place for
    // head and line, hence the two separate tests for it.
    std::vector<CopyPair> p;
    if (head)
        p = {copyTo("rtno", "route"),      copyTo("rdname", "roadname"),
             copyTo("roadsec", "loccode"), copyTo("log_point", "beglog"),
             copyTo("elog", "endlog"),     copyTo("bloc", "fromloc"),
             copyTo("eloc", "toloc")};
    else
        p = {copyTo("route"),          copyTo("rdname", "roadname"), copyTo("loccode"),
             copyTo("blog", "beglog"), copyTo("elog", "endlog"),     copyTo("bloc", "fromloc"),
             copyTo("eloc", "toloc")};
    // These names are alike in both tables. The operation number and work code carry a condition,
    // so a work order without them does not send a blank or a zero to the worksheet; district,
    // section and township are copied unconditionally.
    for (CopyPair c :
         {copyTo("opno", "opno", When::NotBlank), copyTo("workcode", "workcode", When::Positive),
          copyTo("distrct"), copyTo("sec"), copyTo("twp")})
        p.push_back(c);
    // The two pickers mirror each other: the work order picker fills `project` and so brings the
    // estimate number along, while the estimate picker fills `estnum` and so brings the work order
    // number.
    if (head && !estimate) p.push_back(copyTo("estnum", "recnum"));
    p.push_back(copyTo("length"));
    for (const char* f : {"bridge", "culv_no", "sign_no", "guard_no"}) p.push_back(copyTo(f));
    if (!head && !estimate) p.push_back(copyTo("estnum", "recnum"));
    // An estimate may have no work order yet; the condition keeps a blank workord from being
    // copied to the worksheet's project field.
    if (estimate) p.push_back(copyTo("project", "workord", When::NotBlank));
    return p;
}

// Lists the project table by work order number. getwork2() lists the same table under the same
// alias by estimate number, so a change to the table's fields touches both.
PickerDescriptor getwork() {
    PickerDescriptor d = base("project", "project2", "workord", "Gravelmoor Work Order",
                              "Select Work Order/Project");
    d.columns = {col("workord", 70, "Project/\nWork Order"), col("pdesc", 150, "Description"),
                 col("wodate", 60, "Date"),                  col("replacev", 80, "Estimate"),
                 col("route", 50, "Route"),                  col("roadname", 100, "Road Name"),
                 col("loccode", 90, "Road Sec"),             col("fromloc", 100, "From Loc."),
                 col("toloc", 100, "To Loc.")};
    d.sorts = workOrderSorts();
    d.stems =
        stems({{2, "project"}, {3, "project"}, {2, "wonum"}, {1, "projectb"}, {1, "projecte"}});
    // The rsal target has its own names for the structure numbers, such as bridgenum for bridge,
    // and is written out here; the two worksheet targets share worksheetFromProject().
    d.copies = {
        {L("rsal.project"),
         {copyTo("route_no", "route"), copyTo("roadname"), copyTo("bridgenum", "bridge"),
          copyTo("culvertnum", "culv_no"), copyTo("signnum", "sign_no"),
          copyTo("guardnum", "guard_no")}},
        {L("rm3head.project"), worksheetFromProject(true, false)},
        {L("rm3det.project"), worksheetFromProject(false, false)},
    };
    return d;
}

// Same records as getwork(), but opened on recnum and led by the estimate number. The columns are
// close to those of getwork() without being the same: order, some widths and the heading of
// replacev differ.
PickerDescriptor getwork2() {
    PickerDescriptor d = base("project", "project2", "recnum", "Gravelmoor Work Order",
                              "Select Work Order/Project");
    d.columns = {col("recnum", 50, "Estimate #"),            col("pdesc", 150, "Description"),
                 col("wodate", 60, "Date"),                  col("workord", 80, "Project/\nWork Order"),
                 col("route", 50, "Route"),                  col("roadname", 100, "Road Name"),
                 col("replacev", 90, "Road\nEstimate"),      col("loccode", 50, "Section"),
                 col("fromloc", 100, "From Loc."),           col("toloc", 100, "To Loc.")};
    d.sorts = workOrderSorts();
    d.stems = stems({{2, "recnum"}, {2, "estnum"}, {3, "estnum"}});
    // The keys end in estnum, the field this picker fills, so they do not collide with the project
    // keys of getwork().
    d.copies = {{L("rm3head.estnum"), worksheetFromProject(true, true)},
                {L("rm3det.estnum"), worksheetFromProject(false, true)}};
    return d;
}

// ---- Work codes -----------------------------------------------------------------------

enum class Opcol { No, Code, Desc };

// Builds getopno, getopcod and getopdsc. This is the one builder that needs the context, because
// the running product decides which codes are shown.
PickerDescriptor workCodePicker(Opcol first, const ui::DataContext& ctx) {
    PickerDescriptor d = base("moptab", "moptab", first == Opcol::Desc ? "opdesc" : "workcode",
                              "Work Code", "Select Work Code");
    const PickerColumn no = col("opno", 125, "Operation Code-1");
    const PickerColumn code = col("opcode", 125, "Operation Code-2");
    const PickerColumn desc = col("opdesc", 200, "Description");
    // Sets the leading column and, to match it, which of the three buttons sorts in place. The
    // lists by number and by code both use the workcode tag; the one by description uses opdesc.
    switch (first) {
        case Opcol::No:
            d.columns = {no, code, desc};
            d.sorts = {inPlace("Operation Code 1", "workcode"),
                       opens("Operation Code-2", "getopcod"), opens("Description", "getopdsc")};
            break;
        case Opcol::Code:
            d.columns = {code, no, desc};
            d.sorts = {opens("Operation Code-1", "getopno"),
                       inPlace("Operation Code-2", "workcode"), opens("Description", "getopdsc")};
            break;
        case Opcol::Desc:
            d.columns = {desc, code, no};
            d.sorts = {opens("Operation Code-1", "getopno"), opens("Operation Code-2", "getopcod"),
                       inPlace("Description", "opdesc")};
            break;
    }
    d.columns.push_back(col("paytype", 100, "Pay Type"));
    // A pick yields opno in all three lists. Variables that want the other code get it through the
    // stem's valueField below.
    d.keyField = L("opno");
    // The running product's letter names the flag that hides a code from it.
    // Trailing blanks count on neither side; letter case does.
    const std::string app = data::trimRight(
        ctx.vars && ctx.vars->exists("curapp") ? ctx.vars->text("curapp") : std::string());
    // Without variables, without curapp or with another letter the filter is left unset and the
    // list is complete. With "M" a record is hidden when its field named M holds exactly "N"; "Y"
    // or a blank keeps it. The letter is read once, here, so a later change of curapp does not
    // affect a descriptor already built.
    if (app == "M" || app == "F" || app == "L")
        d.filter = [app](const data::Cursor& c) { return data::trimRight(c.text(app)) != "N"; };

    // The range variables: each stem's variable takes one code, a fixed one the other.
    struct Range {
        int length;
        // Text the variable's name begins with, as the stems made from it have position 1.
        const char* text;
        const char* value;      // what the named variable takes
        const char* companion;  // the fixed variable
    };
    // The rows become stems in this order. Longer texts stand before the shorter ones they begin
    // with, eopno5, eopno9 and eopno6 before eopno, so that a search from the front meets the more
    // specific one first; keep that when adding rows.
    static const Range ranges[] = {
        {6, "mopno5", "opno", "mopcode5"},  {6, "eopno5", "opno", "eopcode5"},
        {6, "mopno9", "opno", "mopcode9"},  {6, "eopno9", "opno", "eopcode9"},
        {6, "bopno6", "opno", "bworkcode6"}, {6, "eopno6", "opno", "eworkcode6"},
        {4, "dflt", nullptr, nullptr},      {5, "bopno", "opno", "bworkcode"},
        {5, "eopno", "opno", "eworkcode"},  {5, "copno", "opno", "cworkcode"},
        {5, "nopno", "opno", "nworkcode"},  {5, "bwork", "opcode", "bopno"},
        {5, "ework", "opcode", "eopno"},    {6, "mopcod", "opcode", "mopno9"},
        {6, "eopcod", "opcode", "eopno9"},  {5, "cwork", "opcode", "copno"},
        {5, "nwork", "opcode", "nopno"},
    };
    // Turns each row into a stem that sets two variables from one pick. For bopno the named
    // variable takes opno and bworkcode takes opcode; for bwork the named variable takes opcode
    // and bopno takes opno.
    for (const Range& r : ranges) {
        PickerStem s{1, L(r.text)};
        // The dflt row has no value of its own: the variable named is not assigned, and the pick
        // goes to dfltopno and dfltworkcode instead.
        if (!r.value) {
            s.assignsOwn = false;
            s.also = {{L("dfltopno"), L("opno")}, {L("dfltworkcode"), L("opcode")}};
        } else {
            // The field that goes into the named variable overrides keyField for this stem, which
            // is needed where the variable holds the second code.
            s.valueField = L(r.value);
            const bool takesNo = QLatin1String(r.value) == "opno";
            // The companion gets whichever of the two codes the named variable did not take, so
            // the pair comes from one record.
            s.also = {{L(r.companion), L(takesNo ? "opcode" : "opno")}};
        }
        d.stems.push_back(std::move(s));
    }
    // Fields only through the copy table.
    d.writeField = false;
    // Adds one copy target for each field name, all with the same pairs, so that a pick made from
    // either code field fills both. It holds `d` by reference and is used only within this
    // function.
    auto both = [&d](const char* table, std::initializer_list<const char*> names,
                     std::vector<CopyPair> pairs) {
        for (const char* n : names) d.copies.push_back({L(table) + u'.' + L(n), pairs});
    };
    // The log also stores the description, so a third field can start the pick and the description
    // is copied with the codes.
    both("zlog", {"opno", "opcode", "opdesc"},
         {copyTo("opno"), copyTo("opcode"), copyTo("opdesc")});
    both("ditchreq", {"opno", "opcode"}, {copyTo("opno"), copyTo("opcode")});
    // Here and in the tables that follow, the second code is stored as workcode, though its source
    // is still opcode.
    both("ditchwrk", {"opno"}, {copyTo("opno"), copyTo("workcode", "opcode")});
    for (const char* t : {"rm3head", "rm3det", "rm3time", "rm3day", "project", "wodetail",
                          "dwsfmast"})
        both(t, {"opno", "workcode"}, {copyTo("opno"), copyTo("workcode", "opcode")});
    // cr86 has six numbered pairs of code fields. For i = 3 both cr86.opno3 and cr86.opcode3 are
    // registered, and a pick from either writes opno3 and opcode3 while the other five pairs stay
    // untouched.
    for (int i = 1; i <= 6; ++i) {
        const QString n = QString::number(i);
        // Built directly, a CopyPair takes the source first and the target second, the reverse of
        // copyTo(). Swapping the two would look for opno3 in the code table.
        const std::vector<CopyPair> pairs = {{L("opno"), L("opno") + n},
                                             {L("opcode"), L("opcode") + n}};
        d.copies.push_back({L("cr86.opno") + n, pairs});
        d.copies.push_back({L("cr86.opcode") + n, pairs});
    }
    return d;
}

// ---- Project codes and crew worksheets ------------------------------------------------

PickerDescriptor getrm3cd(bool byDesc) {
    // Builds getrm3cd by code and getrm3c2 by description. The description order changes the tag,
    // the first two columns and the sort buttons; the rest is common to both.
    PickerDescriptor d =
        base("rm3code", "rm3code", byDesc ? "desc" : "special", "Project Code", "Select Project Code");
    const PickerColumn code = col("special", 100, "Project Code");
    const PickerColumn desc = col("desc", 200, "Description");
    d.columns = byDesc ? std::vector{desc, code} : std::vector{code, desc};
    // Added after the swap of the first two columns, so these five keep their place in both lists.
    for (PickerColumn c : {col("date", 50, "Date"), col("sign_no", 50, "Sign"),
                           col("culv_no", 50, "Culvert"), col("bridge", 50, "Bridge"),
                           col("guard_no", 50, "Guardrail")})
        d.columns.push_back(c);
    // The code is what is stored, also when the list is ordered by description.
    d.keyField = L("special");
    d.sorts = {byDesc ? opens("Project Code", "getrm3cd") : inPlace("Project Code", "special"),
               byDesc ? inPlace("Description", "desc") : opens("Description", "getrm3c2")};
    d.stems = stems({{2, "special"}, {3, "special"}});
    // A structure number the worksheet already holds stays.
    std::vector<CopyPair> blanks;
    // Source and target share one name here, and the TargetBlank condition looks at the target,
    // unlike NotBlank and Positive, which are used elsewhere for source values.
    for (const char* f : {"culv_no", "bridge", "guard_no", "sign_no"})
        blanks.push_back(copyTo(f, f, When::TargetBlank));
    // The same four pairs serve each worksheet table, since the structure fields have the same
    // names in all three.
    for (const char* t : {"rm3det", "rm3time", "rm3head"})
        d.copies.push_back({L(t) + QStringLiteral(".special"), blanks});
    return d;
}

// Picks a worksheet by its number. It reads rm3head under the alias dwshead, apart from the
// rm3head that is the copy target below.
PickerDescriptor getdwsws() {
    PickerDescriptor d = base("rm3head", "dwshead", "recnum", "Daily Crew Worksheet",
                              "Select Daily Crew Worksheet ", "Select Daily Crew Worksheet");
    d.columns = {col("recnum", 50, "WS#"),       col("date", 60, "Date"),
                 col("project", 80, "Project/\nWork Order"), col("rtno", 70, "Route"),
                 col("rdname", 90, "Road Name"), col("roadsec", 100, "Road Sec."),
                 col("bloc", 100, "From Loc."),  col("eloc", 100, "To Loc."),
                 col("special", 80, "Project Code")};
    // All five orders are in place, so there are no sibling pickers. The tags are index names and
    // need not equal the column's field: road name uses rdname1 and work order project1.
    d.sorts = {inPlace("Road Name", "rdname1"), inPlace("WS #", "recnum"),
               inPlace("Work Order", "project1"), inPlace("Date", "date"),
               inPlace("Project Code", "special")};
    d.stems = stems({{2, "recnum"}, {3, "recnum"}});
    // The entry has an empty list of pairs: picking a number for this field brings no other field
    // of the worksheet along.
    d.copies = {{L("rm3head.recnum"), {}}};
    return d;
}

// ---- Response log ---------------------------------------------------------------------

// The worksheet copies of a log entry; `last` is the log number row of the work-order
// picker or the work order row of the log-number picker.
std::vector<CopyPair> worksheetFromLog(bool head, CopyPair last) {
    // `head` chooses the layout of rm3head or rm3det, as in worksheetFromProject(). The two lists
    // are kept apart because both the names and the order of the rows differ.
    std::vector<CopyPair> p;
    // The header has room for the caller, so name, phone and address are copied along with the
    // call's instructions and date; the line gets road, location and codes only.
    if (head) {
        p = {copyTo("rtno", "route"),
             copyTo("rdname"),
             copyTo("roadsec", "loccode"),
             copyTo("opno", "opno", When::NotBlank),
             copyTo("workcode", "opcode", When::Positive),
             copyTo("twp")};
        for (const char* f : {"lname", "fname", "phone", "ad1", "ad2", "city", "state", "zip"})
            p.push_back(copyTo(f));
        p.push_back(copyTo("com2", "callinst"));
        p.push_back(copyTo("complete", "dated"));
        // Placed by the caller's choice of pair, but at a fixed spot in the list; in the line's
        // list it comes at the end of the first block.
        p.push_back(last);
        p.push_back(copyTo("bloc", "location"));
        p.push_back(copyTo("eloc", "toloc"));
        p.push_back(copyTo("log_point"));
    } else {
        p = {copyTo("route"),
             copyTo("rdname"),
             copyTo("loccode"),
             copyTo("bloc", "location"),
             copyTo("opno", "opno", When::NotBlank),
             copyTo("workcode", "opcode", When::Positive),
             copyTo("twp"),
             copyTo("eloc", "toloc"),
             copyTo("blog", "log_point"),
             last};
    }
    // The structure numbers have the same names in the log and in both worksheet tables, so they
    // follow for head and line alike.
    for (const char* f : {"culv_no", "guard_no", "sign_no", "bridge"}) p.push_back(copyTo(f));
    return p;
}

// Builds getzlogm, which yields a work order number, and getzlgm2, which yields a log number.
// `byLog` decides the tag, the stems, the copy keys and which of the two numbers leads.
PickerDescriptor getzlog(bool byLog) {
    PickerDescriptor d =
        base("zlog", "zlogsel", byLog ? "logno" : "wonumber", "Response Log",
             "Select Response Log Records", "Select Work Order from Response Log File");
    const PickerColumn wo = col("wonumber", 85, "Work Order #");
    const PickerColumn log = col("logno", 85, "Log #");
    // The two numbers trade the first and last places; the columns between them do not move.
    d.columns = {byLog ? log : wo,          col("date", 65, "Date"),
                 col("callinst", 150, "Problem"), col("route", 65, "Route"),
                 col("rdname", 200, "Road Name"), col("location", 100, "Location"),
                 byLog ? wo : log};
    d.sorts = {inPlace("Date", "date1"), inPlace("Road Name", "rdname"),
               inPlace("Work Order", "wonumber"), inPlace("Log #", "logno")};
    if (byLog) {
        d.stems = stems({{2, "logno"}});
        // The pick has filled the log number, so the extra row brings the work order: the
        // worksheet's project field takes wonumber.
        const CopyPair wonumber = copyTo("project", "wonumber");
        d.copies = {{L("rm3head.logno"), worksheetFromLog(true, wonumber)},
                    {L("rm3det.logno"), worksheetFromLog(false, wonumber)}};
    } else {
        d.stems =
            stems({{2, "proje"}, {2, "wonum"}, {1, "projectb"}, {1, "projecte"}, {3, "proje"}});
        // The reverse case: the work order has been filled, so the extra row brings the log
        // number.
        const CopyPair logno = copyTo("logno");
        d.copies = {
            {L("rsal.project"), {copyTo("route_no", "route"), copyTo("roadname", "rdname")}},
            {L("rm3head.project"), worksheetFromLog(true, logno)},
            {L("rm3det.project"), worksheetFromLog(false, logno)}};
    }
    return d;
}

// ---- Constituents and users -----------------------------------------------------------

enum class Constituent { Vendorno, Company, Phone, Lname };

// Four lists over the same zname records. The order of the enumerators matters, because `filled`
// below is indexed by their values.
PickerDescriptor constituentPicker(Constituent k) {
    const char* title = k == Constituent::Phone   ? "Select Constituent By Work/Cell Phone Number"
                        : k == Constituent::Lname ? "Select Constituent By Last Name"
                                                  : "Select Constituent By Company Name";
    // The lists by vendor number and by company share one index, name8, so the former shows the
    // number first but is not ordered by it.
    const char* tag = k == Constituent::Phone ? "IWORK" : k == Constituent::Lname ? "CLNAME" : "name8";
    PickerDescriptor d = base("zname", "znames", tag, "Vendor", "Select Constituent", title);
    const PickerColumn vendorno = col("vendorno", 50, "Vendor #");
    const PickerColumn supnam = col("supnam", 200, "Vendor Name");
    const PickerColumn lname = col("lname", k == Constituent::Lname ? 120 : 100, "Last Name");
    const PickerColumn fname = col("fname", 100, "First Name");
    const PickerColumn wphone = col("wphone", 100, "Work Phone");
    // Brings the wanted column to the front and sets the stems. The phone and name lists move the
    // vendor number to the end.
    switch (k) {
        case Constituent::Vendorno:
            d.columns = {vendorno, supnam, lname, fname, wphone};
            d.stems = stems({{2, "supnum"}});
            break;
        case Constituent::Company:
            d.columns = {supnam, lname, fname, wphone, vendorno};
            // "supnu" has to stay last in this list, because the next statement changes whichever
            // stem is at the back.
            d.stems = stems({{2, "cnam"}, {2, "supna"}, {2, "supnu"}});
            d.stems.back().valueField = L("vendorno");  // the number, not the name
            break;
        case Constituent::Phone:
            d.columns = {wphone, lname, fname, supnam, vendorno};
            d.stems = stems({{2, "phon"}});
            break;
        case Constituent::Lname:
            d.columns = {lname, fname, supnam, wphone, vendorno};
            d.stems = stems({{2, "lnam"}, {3, "lnam"}});
            break;
    }
    // Each target table's set, and the field each picker fills there (null: no target).
    struct Set {
        // Target table, the part of the copy key before the dot.
        const char* table;
        // Complete list for the table; the loop below takes out what the particular picker must
        // not write.
        std::vector<CopyPair> pairs;
        // Must follow the order of Constituent: vendor number, company, phone, last name. A null
        // means the table has no field that this picker fills.
        const char* filled[4];  // by Constituent
    };
    // permits keeps neither vendor number nor company and so has two nulls; ttranpay lacks only
    // the vendor number. Each set still lists every field a pick may bring to that table.
    const Set sets[] = {
        {"zlog",
         {copyTo("vendorno"), copyTo("cname", "supnam"), copyTo("lname"), copyTo("fname"),
          copyTo("phone", "wphone"), copyTo("phone2", "hphone"), copyTo("ad1"), copyTo("ad2"),
          copyTo("city"), copyTo("state"), copyTo("zip"), copyTo("fax")},
         {"vendorno", "cname", "phone", "lname"}},
        {"ttranpay",
         {copyTo("company", "supnam"), copyTo("lname"), copyTo("fname"), copyTo("phone", "wphone"),
          copyTo("ad1"), copyTo("ad2"), copyTo("city"), copyTo("state"), copyTo("zip")},
         {nullptr, "company", "phone", "lname"}},
        {"rm3head",
         {copyTo("vendorno"), copyTo("vendnam", "supnam"), copyTo("lname"), copyTo("fname"),
          copyTo("phone", "wphone"), copyTo("ad1"), copyTo("ad2"), copyTo("city"), copyTo("state"),
          copyTo("zip")},
         {"vendorno", "vendnam", "phone", "lname"}},
        {"permits",
         {copyTo("lname"), copyTo("fname"), copyTo("wphone"), copyTo("hphone"), copyTo("ad1"),
          copyTo("ad2"), copyTo("city"), copyTo("state"), copyTo("zip"), copyTo("email")},
         {nullptr, nullptr, "wphone", "lname"}},
    };
    // Derives up to four targets for this picker from the sets. For the phone list on zlog the key
    // is zlog.phone, and the twelve pairs shrink to ten, without phone and phone2; for the company
    // list only cname drops out and eleven remain.
    for (const Set& s : sets) {
        const char* filled = s.filled[int(k)];
        // No target is registered in this case, so a pick by vendor number adds nothing for
        // ttranpay or permits.
        if (!filled) continue;
        CopyTarget t{L(s.table) + u'.' + L(filled), {}};
        for (const CopyPair& p : s.pairs) {
            // The field that started the pick is left out of its own copy list, as it is filled by
            // the pick itself.
            if (p.target == L(filled)) continue;
            // The entry's second phone stays when its phone is what was filled.
            if (k == Constituent::Phone && QLatin1String(s.table) == "zlog" &&
                p.target == QLatin1String("phone2"))
                continue;
            t.pairs.push_back(p);
        }
        d.copies.push_back(std::move(t));
    }
    return d;
}

// A plain list with no filter, sort buttons, copies or index tag; the pick goes to names that have
// one of the three texts at the given place.
PickerDescriptor getzuser() {
    PickerDescriptor d = base("zuser", "zuser", "", "User", "Select User");
    d.columns = {col("id", 200, "User ID"), col("lastname", 200, "Last Name"),
                 col("firstname", 200, "First Name")};
    d.stems = stems({{2, "who"}, {2, "take"}, {4, "user"}});
    return d;
}

// ---- Vehicles and equipment -----------------------------------------------------------

// A stem whose name takes the key and whose fixed cost variables the two costs.
PickerStem withCosts(int start, const char* text, const char* perHour) {
    // The hourly cost has a different field name in each source table, rental for vehicles and
    // unit for the cost table, so it is a parameter; the cost per mile is cpm in both.
    PickerStem s{start, L(text)};
    s.also = {{L("newcost"), L(perHour)}, {L("newcpm"), L("cpm")}};
    return s;
}

// Takes equipment from the vehicle table. geteqp() offers the cost table for the same fields, so
// the target keys of the two overlap and the caller decides which picker applies.
PickerDescriptor getveh() {
    PickerDescriptor d = base("vehicle", "vehicle2", "inv_no", "Vehicle Master",
                              "Select Vehicle/Equipment");
    d.columns = {col("inv_no", 75, "Vehicle "), col("make", 145, "Make"),
                 col("model", 145, "Model"),    col("rental", 60, "Cost/Hr."),
                 col("miles", 55, "Odometer"),  col("hours", 55, "Hours"),
                 col("date", 55, "Date")};
    // "eqp" stands before "eq", which it begins with, so that a search from the front reaches the
    // stem that also sets newcost and newcpm.
    d.stems = {{2, L("veh")}, {2, L("vnum")}, withCosts(2, "eqp", "rental"), {2, L("eq")},
               {4, L("veh")}};
    const std::vector<CopyPair> costs = {copyTo("eq1cost", "rental"), copyTo("eq1cpm", "cpm")};
    // The targets differ in what they keep: wodetail takes the hourly cost alone, and the spreader
    // has its own pair of fields, scost and scpm, so that it doesn't overwrite the costs of eq1.
    d.copies = {{L("rm3det.eq1"), costs},
                {L("rm3time.eq1"), costs},
                {L("rm3time.spreader"), {copyTo("scost", "rental"), copyTo("scpm", "cpm")}},
                {L("wodetail.eq1"), {copyTo("eq1cost", "rental")}}};
    return d;
}

// Takes equipment from the general cost table, which holds other kinds of entries too.
PickerDescriptor geteqp() {
    PickerDescriptor d = base("mtable", "mtable", "cd", "Cost Table", "Select Equipment");
    // The type test is what restricts the list to equipment. Trailing blanks are dropped first; a
    // lower-case "e" does not match.
    d.filter = [](const data::Cursor& c) { return data::trimRight(c.text("cdtype")) == "E"; };
    d.columns = {col("cd", 75, "Code"), col("matdesc", 150, "Description"),
                 col("unit", 100, "Hourly Rate"), col("cpm", 100, "Cost Per Mile"),
                 col("vendor", 150, "Vendor")};
    // As in getveh(), the stem with costs comes ahead of the shorter one. Its hourly cost is read
    // from `unit`, which in this table holds the rate.
    d.stems = {{1, L("fake")}, withCosts(1, "ceq", "unit"), {2, L("eq")}, {2, L("item")}};
    const std::vector<CopyPair> costs = {copyTo("eq1cost", "unit"), copyTo("eq1cpm", "cpm")};
    // The item fields of ttran and ttran2 take a description as well as the unit cost, and no cost
    // per mile.
    const std::vector<CopyPair> item = {copyTo("ucost", "unit"), copyTo("idesc", "matdesc")};
    d.copies = {{L("ditchwrk.eq1"), {copyTo("eq1cost", "unit")}},
                {L("rm3det.eq1"), costs},
                {L("wodetail.eq1"), {copyTo("eq1cost", "unit")}},
                {L("rm3time.eq1"), costs},
                {L("rm3time.spreader"), {copyTo("scost", "unit"), copyTo("scpm", "cpm")}},
                {L("ttran.item"), item},
                {L("ttran2.item"), item}};
    return d;
}

// ---- Budget accounts and maintenance codes --------------------------------------------

std::vector<PickerColumn> accountColumns(int code, int desc, int fund, int unencumber) {
    // Keeps fields and headings equal for getbuexp() and buex2Form(), which differ in the widths
    // alone.
    return {col("code", code, "Account"), col("desc", desc, "Description"),
            col("fund", fund, "Fund"), col("unencumber", unencumber, "Unencumbered")};
}

PickerDescriptor getbuexp() {
    PickerDescriptor d = base("buexp", "buexp2", "code", "Expenditure Master",
                              "Select Budget Expenditure Account", "Select Budget Account");
    // Accounts whose acode is not "Y" are left out of the list; buex2Form() removes this test.
    d.filter = [](const data::Cursor& c) { return data::trimRight(c.text("acode")) == "Y"; };
    d.columns = accountColumns(150, 200, 150, 150);
    d.stems = stems({{2, "account"}, {2, "code"}, {2, "acct"}});
    return d;
}

PickerDescriptor getvcode() {
    PickerDescriptor d = base("vemtab", "vemtab2", "code", "Vehicle Maintenance Code",
                              "Select Maintenance Code");
    d.columns = {col("code", 100, "Code"),
                 col("descript", 150, "Description"),
                 col("costcat", 100, "Cost Category"),
                 col("intcode", 100, "Internal Code"),
                 col("hstcode", 100, "Classification\nCustom"),
                 col("typecost", 50, "M or O")};
    // A single button with no counterpart for the order the list opens in, which is by code.
    d.sorts = {inPlace("Sort List by Internal Code", "intcode")};
    // The button's caption already contains the words "Sort List by", so the separate label is
    // emptied.
    d.sortLabel.clear();
    d.stems = stems({{2, "code"}, {2, "mntcode"}});
    return d;
}

using Make = std::function<PickerDescriptor(const ui::DataContext&)>;

// The one list of picker names. A new picker needs a row here to be named, found or registered,
// and its name must be unique, since familyPicker() stops at the first match. The rows are built
// on the first call and live until the program ends, so the returned reference stays valid.
const std::vector<std::pair<QString, Make>>& makers() {
    // Adapts a builder without parameters to the common signature by ignoring the context. The
    // pointer is captured by value, so the result doesn't depend on this lambda's lifetime.
    auto fixed = [](PickerDescriptor (*f)()) {
        return [f](const ui::DataContext&) { return f(); };
    };
    auto structure = [](Structure s, By by) {
        return [s, by](const ui::DataContext&) { return structurePicker(s, by); };
    };
    // Passes the context on, since workCodePicker() reads curapp from it at the time of the call.
    auto workCode = [](Opcol c) {
        return [c](const ui::DataContext& ctx) { return workCodePicker(c, ctx); };
    };
    auto constituent = [](Constituent c) {
        return [c](const ui::DataContext&) { return constituentPicker(c); };
    };
    static const std::vector<std::pair<QString, Make>> rows = {
        {"getculv", structure(Structure::Culvert, By::Number)},
        {"getculrd", structure(Structure::Culvert, By::Road)},
        {"getculrt", structure(Structure::Culvert, By::Route)},
        {"getbrdg", structure(Structure::Bridge, By::Number)},
        {"getbrgrd", structure(Structure::Bridge, By::Road)},
        {"getbrgrt", structure(Structure::Bridge, By::Route)},
        {"getguard", structure(Structure::Guard, By::Number)},
        {"getgrdrd", structure(Structure::Guard, By::Road)},
        {"getgrdrt", structure(Structure::Guard, By::Route)},
        {"gettwpr", [](const ui::DataContext&) { return gettwpr(false); }},
        {"gettwpr2", [](const ui::DataContext&) { return gettwpr(true); }},
        {"gettwprn", fixed(&gettwprn)},
        {"getcity", fixed(&getcity)},
        {"getrdelc", fixed(&getrdelc)},
        {"getwork", fixed(&getwork)},
        {"getwork2", fixed(&getwork2)},
        {"getopno", workCode(Opcol::No)},
        {"getopcod", workCode(Opcol::Code)},
        {"getopdsc", workCode(Opcol::Desc)},
        {"getrm3cd", [](const ui::DataContext&) { return getrm3cd(false); }},
        {"getrm3c2", [](const ui::DataContext&) { return getrm3cd(true); }},
        {"getdwsws", fixed(&getdwsws)},
        {"getzlogm", [](const ui::DataContext&) { return getzlog(false); }},
        {"getzlgm2", [](const ui::DataContext&) { return getzlog(true); }},
        {"getzvndn", constituent(Constituent::Vendorno)},
        {"getzvend", constituent(Constituent::Company)},
        {"getzphon", constituent(Constituent::Phone)},
        {"getzlnam", constituent(Constituent::Lname)},
        {"getzuser", fixed(&getzuser)},
        {"getveh", fixed(&getveh)},
        {"geteqp", fixed(&geteqp)},
        {"getbuexp", fixed(&getbuexp)},
        {"getvcode", fixed(&getvcode)},
    };
    return rows;
}

}  // namespace

// The names in the order of makers(), copied once on the first call; the reference stays valid
// afterwards.
const std::vector<QString>& familyPickerNames() {
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        for (const auto& [name, make] : makers()) out.push_back(name);
        return out;
    }();
    return names;
}

// A variant of getbuexp() that is not in makers(), so neither lookup by name nor the registry
// offers it; a caller has to ask for it directly. What is not replaced here, such as table, tag
// and captions, follows getbuexp() and changes with it.
ui::PickerDescriptor buex2Form() {
    PickerDescriptor d = getbuexp();
    // The table the program opened under this alias, in its order, every account.
    d.alias = L("buexp");
    // An empty function takes the place of the acode test, which would otherwise be inherited.
    d.filter = {};
    // 30, 40, 30 and 30 characters wide.
    d.columns = accountColumns(30 * 8, 40 * 8, 30 * 8, 30 * 8);
    // Replaces the inherited stems instead of adding to them, so "code" and "acct" at the second
    // position no longer apply.
    d.stems = stems({{2, "account"}, {4, "act"}, {3, "act"}, {1, "ccode"}, {1, "ncode"}});
    return d;
}

// Builds the named picker afresh on each call, with the context as it is now. The comparison is
// exact, letter case included, and an unknown name gives a default descriptor that has not passed
// through base(), so callers have to be ready for one without a table.
ui::PickerDescriptor familyPicker(const QString& name, const ui::DataContext& ctx) {
    for (const auto& [n, make] : makers())
        if (n == name) return make(ctx);
    return {};
}

// Hands over the builders and not finished descriptors, so nothing is read from a context at
// registration; the product filter of the work code lists is settled when the builder is called.
void addFamilyPickers(ui::PickerRegistry& registry) {
    for (const auto& [name, make] : makers()) registry.add(name, make);
}

}  // namespace tb::family
