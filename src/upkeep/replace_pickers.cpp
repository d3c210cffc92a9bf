/*
 * Describes the sign inventory pickers and the tables that say which picker opens for which field.
 * Both pickers come from one builder that varies the index tag, the order of the first two columns
 * and the target of a sort button. A list of copy rules, keyed by the field the picker was opened
 * for, tells which values of the chosen item go into the calling record. The dispatchers are built
 * on first use and handed to the registry by name, where the replacement form looks them up, so
 * registration has to come before that form is built.
 */
#include "upkeep/replace_pickers.h"

#include "data/cursor.h"

namespace tb::upkeep {

namespace {

using ui::CopyPair;
using ui::copyTo;
using ui::PickerColumn;

QString q(const char* s) { return QString::fromLatin1(s); }

PickerColumn col(const char* field, int width, const char* heading) {
    return {q(field), width, q(heading)};
}

// Gives one entry per field that can open the picker, with the values it brings along. Mind the
// two notations: copyTo names the target first and then the inventory field, while a pair in
// braces names the inventory field first. copyTo with a single name uses it for both sides.
std::vector<ui::CopyTarget> signItemCopies() {
    const std::vector<CopyPair> part = {copyTo("loc1", "loc"), copyTo("cost1", "acost"),
                                        copyTo("desc1", "desc")};
    std::vector<CopyPair> job = part;
    // The code is copied when the target is still blank, so a code already entered stays. The
    // other values of this entry are copied without that condition.
    job.push_back({q("vcode"), q("partcode1"), CopyPair::When::TargetBlank});
    std::vector<ui::CopyTarget> v = {
        {q("rsal.tagnum"),
         {copyTo("loc"), copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"),
          copyTo("desc1", "desc")}},
        {q("rm3det.mat1"), {copyTo("mat1loc", "loc"), copyTo("mat1cost", "acost")}},
        {q("ttran.item"), {copyTo("loc"), copyTo("ucost", "acost"), copyTo("idesc", "desc")}},
        {q("ttran2.item"), {copyTo("loc"), copyTo("ucost", "acost"), copyTo("idesc", "desc")}},
        {q("ttranpay.item"), {copyTo("loc"), copyTo("ucost", "acost"), copyTo("idesc", "desc")}},
        {q("wodetail.mat1"), {copyTo("mat1loc", "loc"), copyTo("mat1cost", "acost")}},
        {q("vehparts.part1"), part},
        {q("vfluid.part1"), part},
        {q("vjobpart.part1"), job},
        {q("RM3DET.FUELPART"),
         {copyTo("fuelunit", "acost"), {q("vcode"), q("vemcode"), CopyPair::When::TargetBlank}}},
        {q("dwsfmast.material"), {copyTo("location", "loc")}},
    };
    // The five numbered material fields follow one pattern: for n = 3 the entry is rm3time.mat3,
    // filling mat3loc from loc and mat3cost from acost.
    for (int n = 1; n <= 5; ++n) {
        const QString i = QString::number(n);
        v.push_back({QStringLiteral("rm3time.mat") + i,
                     {{q("loc"), QStringLiteral("mat%1loc").arg(i)},
                      {q("acost"), QStringLiteral("mat%1cost").arg(i)}}});
    }
    return v;
}

// byCode puts the MUTCD code first and orders by it; otherwise the item number leads. Filter,
// remaining columns and copy rules are the same, so a change to them reaches both pickers.
ui::PickerDescriptor signItems(bool byCode) {
    ui::PickerDescriptor d;
    d.table = q("raw.dbf");
    d.alias = q("rawpop");
    d.tag = byCode ? q("legend") : q("tagnum");
    // The mark is compared exactly after trimming, so a lower-case "y" does not count.
    d.filter = [](const data::Cursor& c) { return data::trim(c.text("anotheri")) == "Y"; };
    d.caption = d.title = q("Select Sign Inventory");
    d.keyField = q("tagnum");
    const PickerColumn item = col("tagnum", 120, "Inventory Item");
    const PickerColumn code = col("legend", 55, "MUTCD ");
    d.columns =
        byCode ? std::vector<PickerColumn>{code, item} : std::vector<PickerColumn>{item, code};
    for (const PickerColumn& c :
         {col("qtyhand", 50, "Qty Hand"), col("desc", 170, "Description"),
          col("mattype", 150, "Blank Material"), col("manuf", 150, "Sheeting"),
          col("size", 100, "Size"), col("back_color", 75, "Back Color"),
          col("leg_color", 75, "Legend Color")})
        d.columns.push_back(c);
    ui::SortButton items{q("Inventory Item"), q("rtag")};
    ui::SortButton codes{q("MUTCD Code"), q("legend")};
    // The button for the other leading column is given the other picker to open: the list by code
    // names getmatsi on its item button, the list by item names getmutcd on its code button.
    if (byCode)
        items.opens = q("getmatsi");
    else
        codes.opens = q("getmutcd");
    d.sorts = {items, codes};
    d.stems = {{2, q("mat")}, {2, q("part")},      {2, q("cd")},       {2, q("item")},
               {3, q("mat")}, {1, q("materialb")}, {1, q("materiale")}};
    d.copies = signItemCopies();
    d.group = q("Inventory Master");
    return d;
}

constexpr auto Name = ui::PopupCase::Match::Name;

}  // namespace

ui::PickerDescriptor getmatsi(const ui::DataContext&) { return signItems(false); }
ui::PickerDescriptor getmutcd(const ui::DataContext&) { return signItems(true); }

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. A row ties a field to the picker for it; both employee fields share getemp. A new field
// on the form that needs a picker needs a row here.
const ui::Dispatcher& signrpop() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        kUsageItemRow,
        kUsageLocationRow,
        {Name, 1, "rsal.vnum", "getveh"},
        {Name, 1, "rsal.roadname", "getroad"},
        {Name, 1, "rsal.route_no", "getroute"},
        {Name, 1, "rsal.supnum", "getvend"},
        {Name, 1, "rsal.supname", "getname"},
        {Name, 1, "rsal.culvertnum", "getculv", "culvert", "Culvert/Bridge"},
        {Name, 1, "rsal.signnum", "getsignid", "sign", "Sign"},
        {Name, 1, "rsal.guardnum", "getguard", "guard", "Guardrail"},
        {Name, 1, "rsal.bridgenum", "getbrdg", "culvert", "Culvert/Bridge"},
        {Name, 1, "rsal.empid", "getemp", "dwsfmast", "Employee Rates"},
        {Name, 1, "rsal.empid2", "getemp", "dwsfmast", "Employee Rates"},
        {Name, 1, "rsal.project", "getwork", "project", "Gravelmoor Work Order"},
        {Name, 1, "rsal.code", "getbuexp", "buexp", "Expenditure Master"},
        {Name, 1, "sign.sign_no", "signass"},
    });
    return d;
}

// The second table serves the same work order field as signrpop but with getzlogm, so two keys on
// one field can offer two lists. The item row is the shared one.
const ui::Dispatcher& sgnrpop2() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Name, 1, "rsal.project", "getzlogm", "zlog", "Response Log"},
        kUsageItemRow,
    });
    return d;
}

// The names given here are the ones other code looks up as text: the sort buttons use the picker
// names, and the replacement form uses the dispatcher names.
void addReplacementPopups(ui::PickerRegistry& pickers, ui::DispatcherRegistry& dispatchers) {
    pickers.add(q("getmatsi"), getmatsi);
    pickers.add(q("getmutcd"), getmutcd);
    dispatchers.add(q("signrpop"), signrpop());
    dispatchers.add(q("sgnrpop2"), sgnrpop2());
}

}  // namespace tb::upkeep
