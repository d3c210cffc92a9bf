/*
 * Describes two browse screens, one over usage lines and one over receipt lines, and runs either
 * as a modal dialog. Each selection function fills a BrowseSelection by value with the filter
 * ranges, sort orders, base condition, grid columns and pop-ups; the shared runner then moves that
 * value into a form on the stack. The parts are tied together by plain strings: a range's variable
 * names come back in the justify list, and the default order repeats a label from the order list.
 * A rename therefore has to be made in each place, since the compiler cannot see the link.
 */
#include "purchasing/brsrsal.h"

namespace tb::purchasing {

namespace {

using ui::BrowseCondition;
using ui::SelectionRange;
using Op = BrowseCondition::Op;

using ui::browseRange;

// Takes the range by value and hands it back, so that it can wrap a browseRange call inside the
// initializer lists below.
SelectionRange typed(SelectionRange r) {
    r.asTyped = true;
    return r;
}

// A range over a whole-number field. Width, mask and upper limit belong together: seven positions,
// seven nines in the mask, and 9999999 as the largest number they can hold. Widening the field
// means changing all three.
SelectionRange whole(const char* label, const char* field, const char* from, const char* to) {
    SelectionRange r = browseRange(label, field, from, to, 7);
    r.mask = QStringLiteral("9999999");
    r.decimals = 0;
    r.highest = data::Decimal{9999999, 0};
    return r;
}

// Joins alias and field into the control source, so "rsal" and "cost" give "rsal.cost". A null
// header falls back to the field name. The editable argument reads better in the column lists but
// is stored inverted, as readOnly.
ui::GridColumn col(const char* alias, const char* field, const char* header, bool editable,
                   int width = 90) {
    return ui::GridColumn{.controlSource = QString::fromLatin1(alias) + u'.' + QString::fromLatin1(field),
                          .header = QString::fromLatin1(header ? header : field),
                          .width = width,
                          .readOnly = !editable};
}

// One helper serves both screens because each table keeps its quantity in rcvqty. The test is for
// inequality, not for greater than zero, so lines with a negative quantity stay in the browse.
BrowseCondition notZero() {
    return BrowseCondition{"rcvqty", Op::NotEqual, data::Value::number(data::Decimal{})};
}

const char* const kItems = "Press F10 for Popup of Inventory Items";

// The form lives on the stack and exec blocks, so the screen is gone when this returns. A form
// that is not ok is dropped before configure sees it. The test on configure is needed because
// calling an empty std::function throws.
void run(ui::BrowseSelection sel, const ui::DataContext& ctx, QWidget* parent,
         const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    ui::BrowseSelectionForm screen(std::move(sel), ctx, parent);
    if (!screen.ok()) return;
    if (configure) configure(screen);
    screen.exec();
}

}  // namespace

ui::BrowseSelection brsrsalSelection() {
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brsrsal");
    s.caption = QStringLiteral("Inventory Usage File Browse");
    s.alias = QStringLiteral("rsal");
    s.table1 = "Rsal";
    // Each entry gives the caption, the field, the variables for the low and high end, and the
    // width. Two ranges concern bridges and differ by field: "Bridge/Structure" is the whole
    // number in bridge, while "Bridge Number" is the 20-wide bridgenum.
    s.ranges = {
        browseRange("Inv. Item", "tagnum", "btagnum2", "etagnum2", 18, kItems),
        browseRange("Location", "loc", "begloc2a", "endloc2a", 10),
        whole("Vendor #", "supnum", "bsupnum2", "esupnum2"),
        browseRange("Vendor Name", "supname", "bsupname2", "esupname2", 40),
        browseRange("Item Desc.", "desc1", "bdesc2", "edesc2", 30),
        browseRange("Date", "rcvdate", "bdate2", "edate2", 0),
        browseRange("Route", "route_no", "broute2", "eroute2", 7),
        browseRange("Vehicle/Eqp. #", "vnum", "bvnum2", "evnum2", 10),
        browseRange(
            "Project/W.O.", "project", "bproject2", "eproject2", 20,
            "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries"),
        whole("Bridge/Structure", "bridge", "bbridge2", "ebridge2"),
        browseRange("Sign ID", "signnum", "bsignnum2", "esignnum2", 20),
        browseRange("Culvert Number", "culvertnum", "bculvnum2", "eculvnum2", 20),
        browseRange("Guardrail Number", "guardnum", "bguardnum2", "eguardnum2", 20),
        browseRange("Bridge Number", "bridgenum", "bbridgenum2", "ebridgenum2", 20),
        browseRange("Budget Account", "code", "bacct2", "eacct2", 18),
        typed(browseRange("Charged Directly?", "chg_dir", "bchgd", "echgd", 1)),
    };
    s.orderVar = QStringLiteral("rpt_srt21");
    // Label first, then two names that can differ, as for Date with "saldat" and "rcvdate".
    // Bridge/Structure gives only the first of the two, so the last member keeps its default.
    s.orders = {
        {QStringLiteral("Inventory Item"), "rmnum4", "tagnum"},
        {QStringLiteral("Date"), "saldat", "rcvdate"},
        {QStringLiteral("Project"), "project", "project"},
        {QStringLiteral("Bridge/Structure"), "bridge"},
        {QStringLiteral("Vehicle/Equipment"), "vnum", "vnum"},
        {QStringLiteral("Budget Account"), "code", "code"},
        {QStringLiteral("Sign ID"), "signnum", "signnum"},
    };
    // Has to be spelled exactly like the label of the first order above.
    s.orderDefault = QStringLiteral("Inventory Item");
    s.base = notZero();
    s.editChoice = QStringLiteral("brsed1f");
    s.layout = QStringLiteral("rsal");
    s.readOnlyLayout = QStringLiteral("rsalNE");
    s.windowTitle = QStringLiteral("Rsal");
    // The lambda captures nothing, so it stays valid after this function has returned and builds a
    // new column list on each call.
    s.columns = [](data::Cursor&) {
        ui::GridColumn charged = col("rsal", "chg_dir", "Charged Directly?", true, 60);
        // An empty string means the value is accepted; otherwise the text is the message. Trailing
        // blanks are cut first, so "Y " passes, while "y", an empty field and a value that is not
        // text are refused.
        charged.refuse = [](const data::Value& v) {
            const std::string t = v.isText() ? data::trimRight(v.asText()) : std::string();
            return t == "Y" || t == "N" ? QString() : kMustBeYorN;
        };
        // Item, location and quantity are the read-only columns here. Two columns carry the header
        // "Bridge", one over bridge and one over bridgenum, so tell them apart by field.
        return std::vector<ui::GridColumn>{
            col("rsal", "tagnum", "Inv. Item", false, 140),
            col("rsal", "loc", "Location", false),
            col("rsal", "rcvdate", "Date Used", true),
            col("rsal", "comments", "Comments", true, 200),
            col("rsal", "desc1", "Desc 1", true, 200),
            col("rsal", "desc2", "Desc 2", true, 200),
            col("rsal", "cost", "Cost", true),
            col("rsal", "project", "Project", true, 140),
            col("rsal", "code", "Acct Code", true, 140),
            col("rsal", "roadname", "Road Name", true, 200),
            col("rsal", "route_no", "Route", true),
            col("rsal", "bridge", "Bridge", true),
            col("rsal", "vnum", "Vehicle", true),
            col("rsal", "price", "Price", true),
            col("rsal", "rcvqty", "Qty. Used", false),
            col("rsal", "supnum", "Vendor No.", true),
            col("rsal", "supname", "Vendor Name", true, 200),
            col("rsal", "signnum", "Sign ID", true, 150),
            col("rsal", "culvertnum", "Culvert", true, 150),
            col("rsal", "bridgenum", "Bridge", true, 150),
            col("rsal", "guardnum", "Guardrail", true, 150),
            col("rsal", "empid", "Employee ID", true),
            col("rsal", "maint_id", "Sign Maintenance ID", true, 150),
            charged,
        };
    };
    // The lookup by name runs while the selection is being built, so both dispatchers must be
    // registered before the screen is opened.
    s.popup = ui::dispatchers().find(QStringLiteral("popkvtr"));
    s.popup6 = ui::dispatchers().find(QStringLiteral("popkvtr2"));
    s.textBoxCheck = false;
    // Names the range variables from above with the same widths: 18 for items, 10 for vehicles, 20
    // for signs. Both ends of a range are listed so that low and high are treated alike. The sign
    // entries give no marker and keep the default.
    s.justify = {{QStringLiteral("btagnum2"), 18, data::Marker::rightj},
                 {QStringLiteral("etagnum2"), 18, data::Marker::rightj},
                 {QStringLiteral("bvnum2"), 10, data::Marker::rightk},
                 {QStringLiteral("evnum2"), 10, data::Marker::rightk},
                 {QStringLiteral("bsignnum2"), 20},
                 {QStringLiteral("esignnum2"), 20}};
    return s;
}

// Built like the usage selection, but with its own variable names (btagnum3 beside btagnum2,
// rpt_srt31 beside rpt_srt21), so the two screens share no range or order variable. Keep new names
// distinct in the same way.
ui::BrowseSelection brsrrcpSelection() {
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brsrrcp");
    s.caption = QStringLiteral("Inventory Receipt File Browse");
    s.alias = QStringLiteral("rrcp");
    s.table1 = "Rrcp";
    // The description field is called desc in this table, where the usage lines have desc1.
    s.ranges = {
        browseRange("Inv. Item", "tagnum", "btagnum3", "etagnum3", 18, kItems),
        browseRange("Location", "loc", "begloc3a", "endloc3a", 10),
        browseRange("Shelf/Bin or Vehicle", "loc2", "begveh3a", "endveh3a", 10),
        whole("Vendor #", "supnum", "bsupnum3", "esupnum3"),
        browseRange("Vendor Name", "supname", "bsupname3", "esupname3", 40),
        browseRange("Item Desc.", "desc", "bdesc3", "edesc3", 30),
        browseRange("Date", "rcvdate", "bdate3", "edate3", 0),
        typed(browseRange("Garage Requisition:", "req", "breq3", "ereq3", 10)),
        typed(browseRange("Requisition:", "accntreq", "bacctreq3", "eacctreq3", 10)),
        typed(browseRange("Purchase Order #:", "pono", "bpono3", "epono3", 10)),
        typed(browseRange("Item Type", "type", "btype3", "etype3", 10)),
    };
    s.orderVar = QStringLiteral("rpt_srt31");
    s.orders = {
        {QStringLiteral("Inventory Item"), "rmnum2", "tagnum"},
        {QStringLiteral("Date"), "rcpdat", "rcvdate"},
        {QStringLiteral("P.O. Number"), "pono", "pono"},
        {QStringLiteral("Req. Number"), "accntreq", "accntreq"},
        {QStringLiteral("Garage Req. Number"), "req", "req"},
        {QStringLiteral("Vendor Name"), "supname", "supname"},
        {QStringLiteral("Description"), "desc", "desc"},
        {QStringLiteral("Shelf/Bin-Vehicle"), "loc2", "loc2"},
    };
    s.orderDefault = QStringLiteral("Inventory Item");
    s.base = notZero();
    s.editChoice = QStringLiteral("brsed1e");
    s.layout = QStringLiteral("rrcp");
    s.readOnlyLayout = QStringLiteral("rrcpNE");
    s.windowTitle = QStringLiteral("Rrcp");
    s.columns = [](data::Cursor&) {
        // A column without a control source: its value is worked out from the row when asked for,
        // so 12 pieces at a cost of 2.50 show 30. It is read-only because there is no field to
        // write an edit to.
        ui::GridColumn total;
        total.header = QStringLiteral("Total");
        total.width = 100;
        total.readOnly = true;
        total.format = ui::InputFormat(QStringLiteral("99,999,999.999"));
        total.value = [](const data::Cursor& r) {
            return data::Value::number(r.number("rcvqty") * r.number("cost"));
        };
        // Item, location, quantity, total and trantype are read-only. The columns given a null
        // header show their field name, so type is headed "type".
        return std::vector<ui::GridColumn>{
            col("rrcp", "tagnum", "Inventory Item", false, 140),
            col("rrcp", "loc", "Location", false),
            col("rrcp", "cost", "Cost Each", true),
            col("rrcp", "rcvqty", "Qty.", false),
            total,
            col("rrcp", "rcvdate", "Date", true),
            col("rrcp", "supnum", "Vendor No.", true),
            col("rrcp", "supname", "Vendor Name", true, 200),
            col("rrcp", "req", "Req. #", true),
            col("rrcp", "pono", "P.O. #", true),
            col("rrcp", "comments", "Comments", true, 200),
            col("rrcp", "desc", "Description", true, 200),
            col("rrcp", "type", nullptr, true),
            col("rrcp", "code", "Budget Account", true, 140),
            col("rrcp", "loc2", "Shelf/Bin or Vehicle", true),
            col("rrcp", "onjob", nullptr, true),
            col("rrcp", "trantype", nullptr, false),
        };
    };
    s.popup = ui::dispatchers().find(QStringLiteral("popkvtr"));
    s.textBoxCheck = false;
    // Only the item range is listed here; the width matches the 18 of that range.
    s.justify = {{QStringLiteral("btagnum3"), 18, data::Marker::rightj},
                 {QStringLiteral("etagnum3"), 18, data::Marker::rightj}};
    return s;
}

// Makes a new selection for each call, so changes that configure makes to one screen do not reach
// the next.
void brsrsal(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    run(brsrsalSelection(), ctx, parent, configure);
}

void brsrrcp(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    run(brsrrcpSelection(), ctx, parent, configure);
}

}  // namespace tb::purchasing
