/*
 * Describes the road master browse as data and leaves the work to the shared browse-selection
 * screen. The range and order tables feed one selection record, which both the screen and the
 * standalone filter are built from. The view helper serves the embedded grid and the grid window
 * alike, so the two show the same columns. The form's constructor routes its window through a
 * replaceable function.
 */
#include "roads/brsroad.h"

#include <algorithm>

#include "roads/dispatchers.h"
#include "ui/flform.h"
#include "ui/grid.h"

namespace tb::roads {

namespace {

const QString kNames =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Names");
const QString kRoutes = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Routes");
const QString kSnow =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Snow Routes");
const QString kSections =
    QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Road Sections");
const QString kTwpFrom =
    QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Townships");
const QString kTwpTo =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships");

// The status for the upper bound is set separately, as it is not among the arguments of
// ui::browseRange. Township is the one range that gives it.
BrowseRange range(const char* label, const char* field, const char* from, const char* to, int width,
                  const QString& status = {}, const QString& toStatus = {}) {
    BrowseRange r = ui::browseRange(label, field, from, to, width, status);
    r.toStatus = toStatus;
    return r;
}

// Widths are 8 per character of field length, held between 50 and 240: a length of 3 gives 24,
// raised to 50; 15 gives 120; 32 gives 256, cut to 240. Memo fields stay read-only even in the
// editable grid.
std::vector<ui::GridColumn> everyField(const data::Cursor& rdmast) {
    std::vector<ui::GridColumn> cols;
    for (const data::FieldDef& f : rdmast.fields()) {
        QString name = ui::toQ(f.name).toLower();
        cols.push_back({.controlSource = name,
                        .header = name,
                        .width = std::clamp(int(f.length) * 8, 50, 240),
                        .readOnly = f.type == 'M'});
    }
    return cols;
}

// The view keeps a pointer to the caller's cursor, so the cursor must outlive it.
ui::BrowseView rdmastView(data::Cursor& rdmast, bool editable) {
    ui::BrowseView v;
    v.rows = &rdmast;
    v.columns = everyField(rdmast);
    v.editable = editable;
    v.layout = rdmastGridLayout(editable);
    v.title = QStringLiteral("Rdmast");
    return v;
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to it stay valid.
// The field names here are the ones buildOrder lists in brsroadSelection().
const std::vector<BrowseRange>& brsroadRanges() {
    static const std::vector<BrowseRange> rows = {
        range("Inspection Date", "indate", "bindate7", "eindate7", 0),
        range("Inspection Due Date", "inspdue", "binspdue7", "einspdue7", 0),
        range("Road Name", "roadname", "brdname7", "erdname7", 32, kNames),
        range("Route", "route", "broute7", "eroute7", 7, kRoutes),
        range("Snow Route", "snroute", "bsnroute7", "esnroute7", 7, kSnow),
        range("Road Section", "loccode", "bloc7", "eloc7", 15, kSections),
        range("Township", "twp", "btwp7", "etwp7", 3, kTwpFrom, kTwpTo),
        range("District", "distrct", "bdistrct7", "edistrct7", 1),
        range("Road Direction", "roaddir", "bdir7", "edir7", 2),
    };
    return rows;
}

// The first row doubles as the fallback order in brsroadSelection(), whose orderDefault names the
// same caption; moving another row to the front would set the two apart.
const std::vector<ui::BrowseOrder>& brsroadOrders() {
    static const std::vector<ui::BrowseOrder> rows = {
        {QStringLiteral("Road Name"), "roadname", "roadname"},
        {QStringLiteral("Route"), "route", "route"},
        {QStringLiteral("Road Section"), "loccode", "loccode"},
        {QStringLiteral("Snow Route"), "snroute", "snroute"},
        {QStringLiteral("Direction/Section/Road Section"), "roaddir", "roaddir"},
    };
    return rows;
}

// Blanks around the caption are ignored but letter case counts: " Route " gives "route", while
// "ROUTE" matches nothing and gives "roadname".
std::string brsroadTag(const QString& caption) {
    for (const ui::BrowseOrder& o : brsroadOrders())
        if (o.caption == caption.trimmed()) return o.tag;
    return "roadname";
}

data::Value brsroadDefault(const BrowseRange& r, bool to) { return ui::rangeDefault(r, to); }

ui::BrowseSelection brsroadSelection() {
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brsroad");
    s.caption = QStringLiteral("Road Master File Browse");
    s.alias = QStringLiteral("rdmast");
    s.table1 = "Rdmast";
    s.ranges = brsroadRanges();
    // The same nine fields as the ranges, in another sequence: indate is first on the screen but
    // fourth here. A range added to the table needs its field here too.
    s.buildOrder = {"roadname", "route", "snroute", "indate", "inspdue",
                    "loccode",  "twp",   "distrct", "roaddir"};
    s.orderVar = QStringLiteral("rpt_srt7");
    s.orders = brsroadOrders();
    s.orderDefault = QStringLiteral("Road Name");
    // Must follow the assignment of orders, as front() needs a filled list. brsroadFilter()
    // dereferences this value.
    s.fallback = s.orders.front();
    s.base = ui::BrowseCondition{"length", ui::BrowseCondition::Op::AtLeast,
                                 data::Value::number(data::Decimal{0, 0})};
    s.editChoice = QStringLiteral("brsrd1");
    s.layout = rdmastGridLayout(true);
    s.readOnlyLayout = rdmastGridLayout(false);
    s.windowTitle = QStringLiteral("Rdmast");
    s.columns = everyField;
    s.popup = &poproadr();
    s.rangeHeading = QStringLiteral("Include");
    return s;
}

// Works without a screen: the selection is built afresh, and the order passed is the Road Name
// fallback, whatever sort the user has chosen.
data::Filter brsroadFilter(const data::Variables& vars) {
    const ui::BrowseSelection s = brsroadSelection();
    return ui::selectionFilter(s, vars, *s.fallback);
}

QString rdmastGridLayout(bool editable) {
    return editable ? QStringLiteral("rdmast") : QStringLiteral("rdmastne");
}

ui::Grid* rdmastGrid(QWidget* parent, data::Cursor& rdmast, bool editable) {
    return ui::browseGrid(parent, rdmastView(rdmast, editable));
}

void showRdmastGrid(data::Cursor& rdmast, bool editable, const ui::DataContext& ctx) {
    ui::showBrowseWindow(rdmastView(rdmast, editable), ctx);
}

Brsroad::Brsroad(const ui::DataContext& ctx, QWidget* parent)
    : BrowseSelectionForm(brsroadSelection(), ctx, parent) {
    // Captures its own copy of ctx, so it does not depend on the caller's reference staying alive.
    openGrid = [ctx](data::Cursor& c, bool editable) { showRdmastGrid(c, editable, ctx); };
    // Reads openGrid when a window is asked for, so a function assigned after construction takes
    // effect and an empty one opens nothing. Only the cursor and the editable flag are passed on;
    // showRdmastGrid() builds its view anew from them.
    openWindow = [this](const ui::BrowseView& v) {
        if (openGrid) openGrid(*v.rows, v.editable);
    };
}

void brsroad(ui::FlForm& form) {
    // Lives on the stack with the form as its parent. exec() returns only when the screen closes,
    // and the screen is then destroyed and drops out of the parent's children, so it is not
    // deleted twice.
    Brsroad screen(form.context(), &form);
    screen.exec();
}

}  // namespace tb::roads
