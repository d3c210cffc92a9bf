/*
 * Sets up and runs the browse over the item table under the alias raw, in a general form and a
 * road stock form. brsrawSelection describes the screen as data: ranges, orders, fixed condition,
 * layouts and keys. brsraw hands that to the browse form, which asks for the columns later, once
 * it has a cursor. The column checks keep a reference to that cursor and look at its current row,
 * so the cursor must outlive the columns.
 */
#include "items/brsraw.h"

#include "items/history.h"
#include "items/item_rules.h"

namespace tb::items {

namespace {

using ui::BrowseCondition;
using ui::SelectionRange;
using Op = BrowseCondition::Op;

using ui::browseRange;

// The field width is the length of the mask, so "9999999.999" gives 11 characters and "9999999"
// gives 7. Changing a mask also changes how much can be typed.
SelectionRange number(const char* label, const char* field, const char* from, const char* to,
                      const char* mask, int decimals, data::Decimal lowest, data::Decimal highest) {
    SelectionRange r = browseRange(label, field, from, to, int(std::string_view(mask).size()));
    r.mask = QString::fromLatin1(mask);
    r.decimals = decimals;
    r.lowest = lowest;
    r.highest = highest;
    return r;
}

const data::Decimal kMaxQty{9999999999, 3};  // 9999999.999

// Without a header the field name itself is shown. The raw prefix must match the alias set in
// brsrawSelection.
ui::GridColumn col(const char* field, const char* header = nullptr, int width = 90) {
    return ui::GridColumn{.controlSource = QStringLiteral("raw.") + QString::fromLatin1(field),
                          .header = QString::fromLatin1(header ? header : field),
                          .width = width};
}

// Serves as both the fixed condition of the road form and the condition kept on clearing, so that
// the two cannot drift apart.
BrowseCondition roadStock() {
    return BrowseCondition{"anotheri", Op::Equal, data::Value::text("Y"), true};
}

// A changed item number or location that another item already has.
std::function<QString(const data::Value&)> uniqueKey(data::Cursor& rows, const char* field) {
    // An empty string accepts the value and any other text refuses it. The typed half of the key
    // is joined with the other half from the current row: changing the location of item "A1" from
    // "YARD" to "SHOP" counts items "A1" at "SHOP" and refuses if there is one. An unchanged
    // value, trailing blanks aside, is accepted before counting, so that a row is not refused
    // because of its own key.
    const std::string other = std::string_view(field) == "tagnum" ? "loc" : "tagnum";
    return [&rows, f = std::string(field), other](const data::Value& v) {
        if (rows.eof()) return QString();
        const std::string typed = data::trimRight(v.isText() ? v.asText() : std::string());
        if (typed == data::trimRight(rows.text(f))) return QString();
        const data::Value tagnum = f == "tagnum" ? data::Value::text(typed) : rows.get("tagnum");
        const data::Value loc = f == "loc" ? data::Value::text(typed) : rows.get("loc");
        return countItemKey(rows, tagnum, loc) > 0 ? kItemExists : QString();
    };
}

}  // namespace

std::vector<ui::GridColumn> itemBrowseColumns(data::Cursor& rows) {
    ui::GridColumn tagnum = col("tagnum", "Inventory Item", 140);
    tagnum.refuse = uniqueKey(rows, "tagnum");
    ui::GridColumn loc = col("loc", "Location");
    loc.refuse = uniqueKey(rows, "loc");
    ui::GridColumn comments = col("comments", nullptr, 200);
    comments.firstChars = 50;
    ui::GridColumn another = col("anotheri", "Another Inventory?", 60);
    // Only capital Y or N passes. Trailing blanks are ignored, but a blank value, a lower-case
    // letter or a leading blank is refused.
    another.refuse = [](const data::Value& v) {
        const std::string t = v.isText() ? data::trimRight(v.asText()) : std::string();
        return t == "Y" || t == "N" ? QString() : kMustBeYN;
    };
    return {
        tagnum,
        col("desc", "Description", 240),
        col("qtyhand", "Qty. On Hand"),
        col("acost", "Actual Cost"),
        loc,
        col("catagory", "Category", 60),
        col("type"),
        col("qtyord", "Qty. On Order"),
        col("orddate", "Date Ordered"),
        col("supnum", "Supplier No."),
        col("supname", "Supplier Name", 200),
        col("phone", "Supplier Phone", 110),
        col("altsup", "Alt. Supplier"),
        col("reoqty", "Reorder Qty."),
        col("rqtyord", "Max Qty To Order"),
        col("rtcost", "Retail Cost"),
        col("loc2", "Shelf/Bin Loc"),
        comments,
        another,
        col("rcvdate", "Date Last Received"),
        col("pidate", "Physical Inventory Date"),
        col("piqty", "Physical Inventory Quantity"),
        col("invsrce", "Inv. Source", 60),
        col("vcode", "Maint. Code", 70),
        col("signtype", "Sign Type", 160),
        col("back_color", nullptr, 110),
        col("leg_color", nullptr, 110),
        col("size", nullptr, 110),
        col("legend", "MUTCD Code", 100),
        col("mattype", "Blank Material", 200),
    };
}

// The road flag changes the form name, window title, fixed condition and what clearing keeps; it
// also drops the quantity-on-hand switch and the F4 key. Everything else is shared, so a change
// here normally affects both forms.
ui::BrowseSelection brsrawSelection(bool road) {
    ui::BrowseSelection s;
    s.formName = QString::fromLatin1(road ? "brsrawrd" : "brsraw");
    s.caption = QStringLiteral("Inventory Master File Browse");
    s.alias = QStringLiteral("raw");
    s.table1 = "Raw";
    const char* items = "Press F10 for Popup of Inventory Items";
    // Quantity on hand may be negative, unlike quantity on order. The lowest value is -999999.999,
    // with one digit fewer than the highest, so that the minus sign still fits the mask's 11
    // characters.
    SelectionRange onHand = number("Qty On Hand", "qtyhand", "bqtyhandB", "eqtyhandB",
                                   "9999999.999", 3, data::Decimal{-999999999, 3}, kMaxQty);
    onHand.boundDecimals = 2;
    s.ranges = {
        browseRange("Inv. Item", "tagnum", "btagnumB", "etagnumB", 18, items),
        number("Vendor #", "supnum", "bsupnumB", "esupnumB", "9999999", 0, data::Decimal{},
               data::Decimal{9999999, 0}),
        number("Qty On Order", "qtyord", "bqtyordB", "eqtyordB", "9999999.999", 3,
               data::Decimal{}, kMaxQty),
        onHand,
        browseRange("MUTCD Code", "legend", "blegend", "elegend", 12),
        browseRange("Inv. Source", "invsrce", "begsrceB", "endsrceB", 1),
        browseRange("Location", "loc", "beglocB", "endlocB", 10),
        browseRange("Shelf/Bin", "loc2", "begbin2B", "endbin2B", 10),
        browseRange("Item Type", "type", "btypeB", "etypeB", 10),
        browseRange("Category", "catagory", "bcatgyB", "ecatgyB", 3),
        browseRange("Vendor Name", "supname", "bsupnameB", "esupnameB", 40),
        browseRange("Item Desc.", "desc", "bdescB", "edescB", 30),
        browseRange("Job No.", "jobnum", "bjobnumB", "ejobnumB", 12),
        browseRange("Physical Inv. Date", "pidate", "bdatepi", "edatepi", 0),
        browseRange("Date Received", "rcvdate", "bdater", "edater", 0),
    };
    s.orderVar = QStringLiteral("rpt_srt4");
    s.orders = {
        {QStringLiteral("Inventory Item"), "tagnum", "tagnum"},
        {QStringLiteral("Item Description"), "desc", "desc"},
        {QStringLiteral("Vendor"), "supnum"},
        {QStringLiteral("Item Type"), "type", "type"},
        {QStringLiteral("Item Category"), "catagory", "catagory"},
        {QStringLiteral("Shelf/Bin Location"), "loc2", "loc2"},
        {QStringLiteral("MUTCD Code"), "legend", "legend"},
    };
    s.orderDefault = QStringLiteral("Inventory Item");
    s.fallback = ui::BrowseOrder{QStringLiteral("Item Description"), "desc", "desc"};
    ui::BrowseList active{{QStringLiteral("Active?"),
                           QStringLiteral("incactm"),
                           {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")},
                           QStringLiteral("Active")},
                          [](const QString& item) -> std::optional<BrowseCondition> {
                              // "All", or any text other than the two tested, returns no
                              // condition, so the list then filters nothing. An item whose acode
                              // is neither Y nor N shows up only in that case.
                              const QString t = item.trimmed();
                              if (t != u"Active" && t != u"Inactive") return std::nullopt;
                              return BrowseCondition{"acode", Op::Equal,
                                                     data::Value::text(t == u"Active" ? "Y" : "N")};
                          }};
    s.lists = {std::move(active)};
    // The general form always limits the rows to an alternate supplier number of zero or more, and
    // the road form to items marked Y in anotheri. These conditions apply besides what the user
    // enters.
    s.base = road ? roadStock() : BrowseCondition{"altsup", Op::AtLeast, data::Value::number(data::Decimal{})};
    if (road) s.clearKeeps = roadStock();
    s.editChoice = QStringLiteral("brsed1");
    s.layout = QStringLiteral("raw");
    s.readOnlyLayout = QStringLiteral("rawNE");
    if (!road)
        s.secondEdit = ui::BrowseSecondEdit{QStringLiteral("chgqoh"),
                                            QStringLiteral("Allow Editing QTY ON HAND?"),
                                            {QStringLiteral("raw.qtyhand")},
                                            QStringLiteral("rawVW")};
    s.append = true;
    s.deletable = true;
    s.windowTitle = road ? kRoadBrowseTitle : kItemBrowseTitle;
    // The columns are built from the cursor passed in, because their checks need the rows being
    // browsed and there is no cursor yet when the selection is described.
    s.columns = [](data::Cursor& rows) { return itemBrowseColumns(rows); };
    s.popup = ui::dispatchers().find(QStringLiteral("popkvtr"));
    s.textBoxCheck = false;
    std::vector<int> keys = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3};
    if (!road) keys.push_back(Qt::Key_F4);
    // The key list is captured by value because this runs after brsrawSelection has returned. The
    // returned pointer owns the HistoryKeys object, which lives until its last holder lets go;
    // shared_ptr<void> still destroys it as its real type.
    s.whileOpen = [keys](const ui::DataContext& ctx) -> std::shared_ptr<void> {
        return std::make_shared<HistoryKeys>(keys, ctx);
    };
    // Both bounds of the item range are justified to 18, the width given to that range above. The
    // three have to change together.
    s.justify = {{QStringLiteral("btagnumB"), 18, data::Marker::rightj},
                 {QStringLiteral("etagnumB"), 18, data::Marker::rightj}};
    return s;
}

// Returns without showing anything if the form reports that it is not ok. The optional configure
// runs after that check and before exec, so it can adjust a form that is ready but not yet
// running, and it must not keep the reference, as the form is destroyed on return.
void brsraw(const ui::DataContext& ctx, QWidget* parent, bool road,
            const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    ui::BrowseSelectionForm screen(brsrawSelection(road), ctx, parent);
    if (!screen.ok()) return;
    if (configure) configure(screen);
    screen.exec();
}

}  // namespace tb::items
