/*
 * Describes the item, cost and code pick lists as data: the table and alias to open, columns,
 * filter, sort buttons, the fields a pick copies to the caller, and steps to run after it.
 * itemPicker turns a picker name into a freshly built descriptor, and addItemPickers registers a
 * factory for each known name. Sibling lists share one builder and differ by a table row or an
 * enum value. The lambdas in a descriptor run after its builder has returned, so they hold their
 * state by value or through a shared pointer.
 */
#include "items/pickers.h"

#include <memory>

#include "data/value.h"
#include "items/item_edit.h"

namespace tb::items {

namespace {

using ui::CopyPair;
using ui::CopyTarget;
using ui::copyTo;
using ui::PickerColumn;
using ui::PickerDescriptor;
using ui::PickerStem;

QString q(const char* s) { return QString::fromLatin1(s); }

const auto& col = ui::charColumn;

// Drops trailing blanks but keeps case, so the names compared with the result must be spelled
// exactly.
std::string trimmed(const QString& s) { return data::trimRight(ui::fromQ(s)); }

// ---- the item lists

enum class Family { Materials, Items };

// One of the five orders of a family.
struct ItemOrder {
    const char* materials;  // picker names
    const char* items;
    const char* sortField;  // first column
    const char* tag;        // opening order of the materials list
    const char* itemsTag;   // of the item list
    const char* button;     // the sort button of this order
    const char* buttonTag;  // what that button sorts by
};

// The vector is static so that its rows keep their addresses, by which itemList recognises its own
// order. In the first row the materials list opens by tagnum while its button sorts by rtag; in
// the other rows the tags agree.
const std::vector<ItemOrder>& itemOrders() {
    static const std::vector<ItemOrder> v = {
        {"getmatgp", "getraw", "tagnum", "tagnum", "rtag", "Material", "rtag"},
        {"getmattp", "getrawtp", "type", "type", "type", "Type", "type"},
        {"getmatds", "getrawds", "desc", "desc", "desc", "Description", "desc"},
        {"getmatsb", "getrawsb", "loc2", "loc2", "loc2", "Shelf/Bin", "loc2"},
        {"getmatsp", "getrawsp", "supname", "supname", "supname", "Supplier", "supname"},
    };
    return v;
}

// Moves the sort field's column to the front and leaves the rest in their fixed order: "supname"
// gives supname, tagnum, loc and so on to supnum. A field that is not in the table would leave the
// order unchanged.
std::vector<PickerColumn> itemColumns(Family f, const char* sortField) {
    const std::vector<PickerColumn> all = {
        col("tagnum", 18, f == Family::Materials ? "Material" : "Item"),
        col("loc", 10, "Location"),
        col("loc2", 10, "Shelf/Bin"),
        col("qtyhand", 13, "Qty Hand"),
        col("desc", 30, "Description"),
        col("acost", 11, "Cost"),
        col("units", 5, "Units"),
        col("type", 10, "Type"),
        col("supname", 25, "Supplier Name"),
        col("supnum", 8, "Supplier #"),
    };
    std::vector<PickerColumn> out;
    for (const PickerColumn& c : all)
        if (c.field == q(sortField)) out.push_back(c);
    for (const PickerColumn& c : all)
        if (c.field != q(sortField)) out.push_back(c);
    return out;
}

// Which locations the list shows; shared by a list and the sisters its sort buttons open.
enum class Locations { Opening, Mine, All };

// Only N makes a record inactive; a blank acode still counts as active.
bool active(const data::Cursor& c) { return data::trimRight(c.text("acode")) != "N"; }

// Each entry pairs the name of the calling field with what a pick writes beside it. copyTo names
// the caller's field first and the list's field second, so copyTo("cost", "acost") fills cost from
// acost; one name serves for both when they are the same.
std::vector<CopyTarget> materialsCopies() {
    std::vector<CopyTarget> v = {
        {q("signmat.tagnum"),
         {copyTo("loc"), copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"),
          copyTo("desc")}},
        {q("rsal.tagnum"),
         {copyTo("loc"), copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"),
          copyTo("desc1", "desc")}},
        {q("rm3det.mat1"), {copyTo("mat1loc", "loc"), copyTo("mat1cost", "acost")}},
        {q("ttran.item"),
         {copyTo("loc"), copyTo("ucost", "acost"), copyTo("idesc", "desc"),
          copyTo("idesc2", "comments")}},
        {q("ttran2.item"),
         {copyTo("loc"), copyTo("ucost", "acost"), copyTo("idesc", "desc"),
          copyTo("idesc2", "comments")}},
        {q("ttranpay.item"), {copyTo("loc"), copyTo("ucost", "acost"), copyTo("idesc", "desc")}},
        {q("wodetail.mat1"), {copyTo("mat1loc", "loc"), copyTo("mat1cost", "acost")}},
        {q("vehparts.part1"),
         {copyTo("loc1", "loc"), copyTo("cost1", "acost"), copyTo("desc1", "desc")}},
        {q("vfluid.part1"),
         {copyTo("loc1", "loc"), copyTo("cost1", "acost"), copyTo("desc1", "desc")}},
        {q("vjobpart.part1"),
         {copyTo("loc1", "loc"), copyTo("cost1", "acost"), copyTo("desc1", "desc")}},
        {q("rm3det.fuelpart"), {copyTo("fuelunit", "acost")}},
        {q("dwsfmast.material"), {copyTo("location", "loc")}},
    };
    // Five numbered sets of fields: n = 2 makes "rm3time.mat2", filling mat2loc from loc and
    // mat2cost from acost. The pairs are written out directly here, with the list's field first,
    // the reverse of copyTo.
    for (int n = 1; n <= 5; ++n) {
        const QString i = QString::number(n);
        v.push_back({QStringLiteral("rm3time.mat") + i,
                     {{q("loc"), QStringLiteral("mat%1loc").arg(i)},
                      {q("acost"), QStringLiteral("mat%1cost").arg(i)}}});
    }
    return v;
}

// The longer lists build on each other: order is receipt plus type and stag, and work is order
// plus four quantities. A field added to one of them reaches each entry that uses it.
std::vector<CopyTarget> itemCopies() {
    const std::vector<CopyPair> receipt = {
        copyTo("loc"),     copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"),
        copyTo("desc"),    copyTo("catagory"),      copyTo("loc2"),   copyTo("phone"),
        copyTo("supname"), copyTo("code")};
    const std::vector<CopyPair> order = {copyTo("loc"),   copyTo("cost", "acost"), copyTo("supnum"),
                                         copyTo("units"), copyTo("desc"),          copyTo("type"),
                                         copyTo("stag"),  copyTo("catagory"),      copyTo("loc2"),
                                         copyTo("phone"), copyTo("supname"),       copyTo("code")};
    // A copy, so the quantities added next do not reach rord.tagnum, which uses order itself.
    std::vector<CopyPair> work = order;
    for (const char* f : {"qtyhand", "qtyord", "rqtyord", "reoqty"}) work.push_back(copyTo(f));
    const std::vector<CopyPair> part = {copyTo("loc1", "loc"), copyTo("cost1", "acost"),
                                        copyTo("desc1", "desc")};
    return {
        {q("rsal.tagnum"),
         {copyTo("loc"), copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"),
          copyTo("code")}},
        {q("rrcp.tagnum"), receipt},
        {q("rord.tagnum"), order},
        {q("rquo.tagnum"),
         {copyTo("loc"), copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"), copyTo("desc"),
          copyTo("type"), copyTo("stag"), copyTo("code"), copyTo("phone"), copyTo("supname")}},
        {q("radj.tagnum"),
         {copyTo("loc"), copyTo("cost", "acost"), copyTo("supnum"), copyTo("units"),
          copyTo("code")}},
        {q("workfile.tagnum"), work},
        {q("vemcost.part"), {copyTo("cost", "acost"), copyTo("desc"), copyTo("code", "vcode")}},
        {q("vfluid.part1"), part},
        {q("vjobpart.part1"), part},
        {q("stdpart.part1"), part},
        {q("buidet.item"),
         {copyTo("price", "acost"), copyTo("desc"), copyTo("vendorno", "supnum"),
          copyTo("vendor", "supname"), copyTo("loc")}},
    };
}

// The caller's record a name of the form alias.field stands for; nullptr when none.
data::Cursor* callerOf(const QString& popfield, const ui::DataContext& ctx) {
    auto t = ui::Target::resolve(popfield, ctx);
    // A name that doesn't resolve, one that stands for a variable, and a table at its end all give
    // nullptr, so callers need a single test.
    if (!t || !t->isField() || t->fieldCursor()->eof()) return nullptr;
    return t->fieldCursor();
}

// A variable the caller's screen made; never created here.
void setVariable(const ui::DataContext& ctx, const char* name, const data::Value& v) {
    if (ctx.vars && ctx.vars->exists(name)) ctx.vars->set(name, v);
}

// Gives a default without overwriting what the user has entered. A caller whose table lacks the
// target field is left alone, so the same call can serve several tables.
void copyWhenBlank(data::Cursor& caller, const char* target, const data::Cursor& pick,
                   const char* source) {
    if (caller.fieldIndex(target) < 0) return;
    if (!data::trim(caller.text(target)).empty()) return;
    caller.replace(target, pick.get(source));
}

// fuel = fuelqty × fuelunit, not rounded.
void recomputeFuel(data::Cursor& caller) {
    // Reads fuelunit from the caller's record, so the new unit cost must already be there: with
    // fuelqty 10 and fuelunit 3.459, fuel is given 34.59. Tables without fuel or fuelqty are
    // skipped.
    if (caller.fieldIndex("fuel") < 0 || caller.fieldIndex("fuelqty") < 0) return;
    caller.replace("fuel", data::Value::number(caller.number("fuelqty") * caller.number("fuelunit")));
}

PickerDescriptor itemList(Family f, const ItemOrder& opening, const ui::DataContext& ctx) {
    PickerDescriptor d;
    d.table = QStringLiteral("raw.dbf");
    // These must stay the aliases editAlias gives for Raw3 and Raw2: the edit form opened from
    // this list finds the list's cursor by that name.
    d.alias = f == Family::Materials ? QStringLiteral("rawpop") : QStringLiteral("raw2");
    d.tag = q(f == Family::Materials ? opening.tag : opening.itemsTag);
    d.caption = f == Family::Materials ? QStringLiteral("Select Materials")
                                       : QStringLiteral("Select Inventory Item");
    d.title = d.caption;
    d.columns = itemColumns(f, opening.sortField);
    d.keyField = QStringLiteral("tagnum");
    // Read once, while the descriptor is built; a later change of cfinvloc shows only in a list
    // built after it.
    const std::string home = data::trimRight(ctx.vars ? ctx.vars->text("cfinvloc") : std::string());
    // The filter and the two location buttons each hold this pointer, so a button's change is seen
    // the next time the filter runs, long after this function has returned.
    auto shown = std::make_shared<Locations>(Locations::Opening);
    d.filter = [home, shown](const data::Cursor& c) {
        if (!active(c)) return false;
        // With home "EAST", Opening and Mine both show EAST alone. With a blank home, Opening
        // shows every location, while Mine shows just the records whose location is blank.
        // Inactive items were already turned away above, even for All.
        if (*shown == Locations::All || (*shown == Locations::Opening && home.empty()))
            return true;
        return data::trimRight(c.text("loc")) == home;
    };
    // The list's own button re-sorts in place; each other one opens the sister list.
    for (const ItemOrder& o : itemOrders()) {
        ui::SortButton b{q(o.button), q(o.buttonTag)};
        // Compares addresses, so opening must be an element of itemOrders() and not a copy; a copy
        // would give the list's own button a list to open as well. In getmattp, Type keeps opens
        // empty and Material opens getmatgp.
        if (&o != &opening) b.opens = q(f == Family::Materials ? o.materials : o.items);
        d.sorts.push_back(std::move(b));
    }
    const EditForm edit = f == Family::Materials ? EditForm::Raw3 : EditForm::Raw2;
    d.buttons = {
        {QStringLiteral("Show MY Location"),
         [shown](data::Cursor&) {
             *shown = Locations::Mine;
             return false;
         }},
        {QStringLiteral("Show ALL Locations"),
         [shown](data::Cursor&) {
             *shown = Locations::All;
             return false;
         }},
        {QStringLiteral("Add NEW Inventory Item"),
         [edit, ctx](data::Cursor& view) {
             // The edit form runs inside this call, so once it has been shown, the new record has
             // been saved or dropped before the list carries on.
             addNewItem(edit, view, ctx);
             return true;
         }},
    };
    // The cursor argument is not needed: the form looks up the same view by alias and edits the
    // record it stands on.
    d.rightClick = [edit, ctx](data::Cursor&) { editItem(edit, ctx); };
    d.hint = QStringLiteral("Right Mouse Click to Edit Exisiting Inventory Record");

    if (f == Family::Materials) {
        d.stems = {{2, q("mat")},  {2, q("part")},      {2, q("cd")},       {2, q("item")},
                   {3, q("mat")},  {1, q("materialb")}, {1, q("materiale")}};
        d.copies = materialsCopies();
        d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
            const std::string name = trimmed(popfield);
            // A list opened from a variable has no calling record, and then none of the steps
            // below apply.
            data::Cursor* caller = callerOf(popfield, ctx);
            if (!caller) return;
            if (name == "vjobpart.part1") copyWhenBlank(*caller, "partcode1", pick, "vcode");
            if (name == "rm3det.fuelpart") {
                // The copy for this field has put the item's acost into fuelunit; without this
                // step fuel would still show the amount at the old cost.
                recomputeFuel(*caller);
                copyWhenBlank(*caller, "vemcode", pick, "vcode");
            }
        };
    } else {
        d.stems = {{1, q("cmatt"), q("cloct"), q("loc")},
                   {1, q("nmatt"), q("nloct"), q("loc")},
                   {2, q("mat")},
                   {1, q("btag")},
                   {1, q("etag")}};
        d.copies = itemCopies();
        // The type order's list takes the quantity in every case.
        const bool always = std::string_view(opening.items) == "getrawtp";
        d.afterPick = [ctx, always](data::Cursor& pick, const QString& popfield) {
            const std::string name = trimmed(popfield);
            if (name.starts_with("cmatt")) {
                // Outside the type order an amount already entered is kept: with amt2trx at 5 and
                // 40 on hand, getrawtp sets 40 and getraw leaves 5. Existence is tested first, so
                // a missing variable is neither read nor created.
                if (ctx.vars && ctx.vars->exists("amt2trx") &&
                    (always || ctx.vars->number("amt2trx") == data::Decimal{}))
                    ctx.vars->set("amt2trx", pick.get("qtyhand"));
            }
            // A shorter prefix than the one above: a name beginning "cmatt" gets both the quantity
            // and the location, while "cmat1" would get the location alone.
            if (name.starts_with("cmat")) setVariable(ctx, "cloc", pick.get("loc"));
            if (name.starts_with("nmat")) setVariable(ctx, "nloc", pick.get("loc"));
            if (name == "vfluid.part1" || name == "vjobpart.part1" || name == "stdpart.part1")
                if (data::Cursor* caller = callerOf(popfield, ctx))
                    copyWhenBlank(*caller, "partcode1", pick, "vcode");
        };
    }
    return d;
}

// ---- the cost table's lists

enum class CostOrder { Code, Description, Vendor, All };

// Each order puts its own sort column first and keeps the others in the same sequence, so the
// first column shows what the list is sorted by.
std::vector<PickerColumn> costColumns(CostOrder o) {
    PickerColumn cd = col("cd", 10, "Code");
    PickerColumn desc = col("matdesc", 30, "Description");
    PickerColumn unit = col("unit", 10, "Cost");
    PickerColumn type = col("unittype", 8, "Type Unit");
    PickerColumn vendor = col("vendor", 20, "Vendor");
    switch (o) {
        case CostOrder::Code:
            return {cd, desc, unit, type, vendor};
        case CostOrder::Description:
            return {desc, cd, unit, type, vendor};
        case CostOrder::Vendor:
            return {vendor, cd, desc, unit, type};
        case CostOrder::All:
            break;
    }
    // This list is the one without a filter on cdtype, so it shows that field next to the code,
    // under a blank heading.
    return {cd, {q("cdtype"), 30, q(" ")}, desc, unit, type, vendor};
}

PickerDescriptor costList(CostOrder o, const ui::DataContext& ctx) {
    PickerDescriptor d;
    d.table = QStringLiteral("mtable.dbf");
    d.alias = QStringLiteral("mtable");
    // Code and All both fall through to the cd tag.
    d.tag = o == CostOrder::Description ? q("matdesc") : o == CostOrder::Vendor ? q("vendor") : q("cd");
    d.caption = QStringLiteral("Select Materials");
    d.title = o == CostOrder::All ? QStringLiteral("Select Materials/Equipment from Cost Table File")
                                  : d.caption;
    d.columns = costColumns(o);
    d.keyField = QStringLiteral("cd");
    // The unfiltered list also gets no sort buttons, since its sisters would show only the M
    // records.
    if (o != CostOrder::All) {
        d.filter = [](const data::Cursor& c) { return data::trimRight(c.text("cdtype")) == "M"; };
        // The list's own button re-sorts in place; each other one opens the sister list.
        const std::pair<CostOrder, ui::SortButton> buttons[] = {
            {CostOrder::Description, {q("Description"), q("matdesc")}},
            {CostOrder::Vendor, {q("Supplier"), q("vendor")}},
            {CostOrder::Code, {q("Material"), q("cd")}},
        };
        // Taken by value: the array is const, and b has to be changed and then moved into the
        // descriptor.
        for (auto [order, b] : buttons) {
            // In getmat2, for example, Description re-sorts in place, Supplier opens getmat3 and
            // Material opens getmat.
            if (order != o)
                b.opens = order == CostOrder::Code ? q("getmat")
                          : order == CostOrder::Description ? q("getmat2")
                                                            : q("getmat3");
            d.sorts.push_back(std::move(b));
        }
    }
    d.stems = {{2, q("cd")}, {1, q("cmat"), q("newcost"), q("unit")}, {2, q("mat")}, {2, q("item")}};
    // In this table the cost is the field unit, as its column heading says, where the item lists
    // take theirs from acost.
    d.copies = {
        {q("ditchwrk.mat1"), {copyTo("mat1cost", "unit")}},
        {q("rm3det.mat1"), {copyTo("mat1cost", "unit")}},
        {q("wodetail.mat1"), {copyTo("mat1cost", "unit"), copyTo("unittype")}},
        {q("ttran.item"), {copyTo("ucost", "unit"), copyTo("idesc", "matdesc")}},
        {q("ttran2.item"), {copyTo("ucost", "unit"), copyTo("idesc", "matdesc")}},
        {q("rm3det.fuelpart"), {copyTo("fuelunit", "unit")}},
        {q("RM3time.FUELPART"), {copyTo("fuelunit", "unit")}},
    };
    // Here too the list's field comes first: n = 3 makes "RM3time.mat3" and fills mat3cost from
    // unit.
    for (int n = 1; n <= 5; ++n)
        d.copies.push_back({QStringLiteral("RM3time.mat%1").arg(n),
                            {{q("unit"), QStringLiteral("mat%1cost").arg(n)}}});
    // A fuel line's amount follows its new unit cost.
    d.afterPick = [ctx](data::Cursor&, const QString& popfield) {
        const std::string name = trimmed(popfield);
        // The comparison is exact, so both spellings must stay the same as in the copies above.
        // For any other field a pick needs no further step.
        if (name != "rm3det.fuelpart" && name != "RM3time.FUELPART") return;
        if (data::Cursor* caller = callerOf(popfield, ctx)) recomputeFuel(*caller);
    };
    return d;
}

// ---- code pickers

struct CodePicker {
    const char* name;
    const char* table;
    const char* tag;
    const char* code;
    const char* codeHeading;
    // The second column's field: cname for the locations, desc for the other three tables.
    const char* nameField;
    const char* nameHeading;
    const char* caption;
    const char* title;
    // Pairs of a start position and a text, turned into picker stems by codeList.
    std::vector<std::pair<int, const char*>> stems;
    const char* group;  // said when the table is missing
};

const std::vector<CodePicker>& codePickers() {
    static const std::vector<CodePicker> v = {
        {"getinvl", "rinvloc", "loc", "loc", "Location", "cname", " ",
         "Select Inventory Location", "Select Inventory Location",
         {{3, "invloc"}, {4, "loc"}, {2, "loc"}}, "Inventory Locations"},
        {"getrawc", "rawcat", "cat", "cat", "Category", "desc", "Description",
         "Select Inventory Category", "Inventory Category Table File", {{2, "cat"}, {4, "cat"}},
         "Inventory Category"},
        {"getrawt", "rawtype", "type", "type", "Type", "desc", "Description",
         "Select Inventory Type", "Inventory Type Table File", {{2, "type"}, {4, "type"}},
         "Inventory Type"},
        {"getraws", "rawsrce", "srce", "srce", "Source", "desc", "Description",
         "Select Inventory Source", "Inventory Source Table File", {{2, "srce"}, {4, "srce"}},
         "Inventory Source"},
    };
    return v;
}

// Sets neither filter, sort buttons, copies nor a step after the pick. The row for "rawcat" opens
// rawcat.dbf under the alias rawcat, with cat as both first column and key and desc as the second
// column.
PickerDescriptor codeList(const CodePicker& p) {
    PickerDescriptor d;
    d.table = q(p.table) + QStringLiteral(".dbf");
    d.alias = q(p.table);
    d.tag = q(p.tag);
    d.caption = q(p.caption);
    d.title = q(p.title);
    d.columns = {col(p.code, 10, p.codeHeading), col(p.nameField, 40, p.nameHeading)};
    d.keyField = q(p.code);
    for (auto [start, text] : p.stems) d.stems.push_back({start, q(text)});
    d.group = q(p.group);
    return d;
}

}  // namespace

// Names must match in full and in case, so "getmat" is not mistaken for "getmatgp". Each call
// builds a new descriptor from the ctx it is given, and an unknown name gives nullopt.
std::optional<ui::PickerDescriptor> itemPicker(const QString& name, const ui::DataContext& ctx) {
    for (const ItemOrder& o : itemOrders()) {
        if (name == q(o.materials)) return itemList(Family::Materials, o, ctx);
        if (name == q(o.items)) return itemList(Family::Items, o, ctx);
    }
    if (name == u"getmat") return costList(CostOrder::Code, ctx);
    if (name == u"getmat2") return costList(CostOrder::Description, ctx);
    if (name == u"getmat3") return costList(CostOrder::Vendor, ctx);
    if (name == u"getmtab") return costList(CostOrder::All, ctx);
    for (const CodePicker& p : codePickers())
        if (name == q(p.name)) return codeList(p);
    return std::nullopt;
}

// Has to agree with itemPicker. A picker known only there would never be registered, and a name
// listed only here would have no descriptor to give.
const std::vector<QString>& itemPickerNames() {
    static const std::vector<QString> names = [] {
        std::vector<QString> v;
        for (const ItemOrder& o : itemOrders()) {
            v.push_back(q(o.materials));
            v.push_back(q(o.items));
        }
        // These four names appear in no table, so they are repeated from itemPicker by hand. The
        // item and code names come from the same rows itemPicker searches.
        for (const char* n : {"getmat", "getmat2", "getmat3", "getmtab"}) v.push_back(q(n));
        for (const CodePicker& p : codePickers()) v.push_back(q(p.name));
        return v;
    }();
    return names;
}

void addItemPickers(ui::PickerRegistry& registry) {
    // The factory keeps its own copy of the name and builds the list when it is called, so the
    // home location is the one in force at that moment. The dereference relies on itemPicker
    // knowing each name in the list.
    for (const QString& name : itemPickerNames())
        registry.add(name, [name](const ui::DataContext& ctx) { return *itemPicker(name, ctx); });
}

}  // namespace tb::items
