/*
 * Builds the entry form for one usage line and keeps its unbound boxes in step with the tables
 * behind it. The constructor lists the tables, lays out the bound boxes and hangs the steps on
 * them; open() then opens the tables and attaches the posting. Leaving a box, or moving to another
 * record, runs a look-up that reads raw, name or vehicle and selects the usage table again before
 * the form is redrawn. Look-ups write into the line only while it is being added or edited, so
 * browsing changes no data.
 */
#include "purchasing/usage_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>

#include "purchasing/dispatchers.h"
#include "purchasing/stock_form.h"
#include "rules/record.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/input_format.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::purchasing {

namespace {

const QString kMain = QStringLiteral("rsal");
const QString kItemStatus =
    QStringLiteral("Press F10 for Popup of Inventory Items/F11 for Popup of Sign Inventory");
const QString kProjectStatus = QStringLiteral(
    "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries");
const QString kVendorStatus = QStringLiteral("Press F10 for Popup of Vendors");
const QString kEditItemBar = QStringLiteral("Edit Inventory Master File");

// Prefixes a field with the table alias, as the bound boxes expect: src("cost") gives "rsal.cost".
QString src(const char* field) { return kMain + QLatin1Char('.') + QString::fromLatin1(field); }

// The box is disabled and bound to no field, so its text changes only when a look-up sets it. The
// width allows for the widest letter plus 12 pixels of frame: 13 characters at 10 pixels each make
// 142.
QLineEdit* display(QWidget* parent, const char* name, int chars, bool right = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(false);
    if (right) e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 12);
    return e;
}

}  // namespace

UsageForm::UsageForm(const ui::DataContext& ctx, QWidget* parent)
    : UsageLines(kMain, ctx, parent) {
    setObjectName(kMain);
    setWindowTitle(QStringLiteral("RSAL"));
    Label1->setText(QStringLiteral("Usage Transaction File"));
    tables = {{kMain, QStringLiteral("rsal.dbf")},
              {QStringLiteral("raw"), QStringLiteral("raw.dbf"), QStringLiteral("rtag")},
              {QStringLiteral("name"), QStringLiteral("name.dbf"), QStringLiteral("supnum")}};
    build();
    lineButtons([this] { positionCursor(); }, [this] { saveLine(); }, "brsrsal");
    // The four display boxes do not follow the record by themselves; without this they would still
    // show the previous line's item and vehicle after a move.
    txtbtns1->afterNavRefresh = [this] { getraw(); };
}

UsageForm::~UsageForm() = default;

void UsageForm::build() {
    using R = ui::FieldRow;
    const ui::DataContext& ctx = context();
    // The body and, further down, both columns get the filter, so that a right click on the space
    // around the boxes also reaches eventFilter.
    body->installEventFilter(this);
    auto* grid = new QGridLayout(body);
    auto* left = new QWidget(body);
    auto* right = new QWidget(body);
    grid->addWidget(left, 0, 0, Qt::AlignTop);
    grid->addWidget(right, 0, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    for (QWidget* w : {left, right}) w->installEventFilter(this);
    auto add = [](ui::FormBuilder& fb, const std::vector<R>& rows) { fb.add(rows); };
    {
        ui::FormBuilder fb(left, ctx);
        add(fb, {{.label = "Inventory Item:", .source = src("tagnum"), .width = 18, .status = kItemStatus},
                 {.label = "Cost:", .source = src("cost"), .mask = "999,999.999"},
                 {.label = "Quantity:", .source = src("rcvqty"), .mask = "9,999,999.999"},
                 {.label = "Date:", .source = src("rcvdate"), .width = 10},
                 {.label = "Location:", .source = src("loc"), .width = 10},
                 {.label = "Units:", .source = src("units"), .width = 5}});
        QTYHAND1 = display(left, "QTYHAND1", 13, true);
        fb.addWidget(QStringLiteral("Qty On Hand:"), QTYHAND1);
        rawdesc = display(left, "rawdesc", 30);
        fb.addWidget(QStringLiteral("Description:"), rawdesc);
        add(fb, {{.label = "Comments:", .source = src("comments"), .width = 50},
                 {.label = "Amount Received:", .source = src("price"), .mask = "9,999,999.99"},
                 {.label = "Description:", .source = src("desc1"), .width = 30},
                 {.label = "Description:", .source = src("desc2"), .width = 30},
                 {.label = "Route:", .source = src("route_no"), .width = 7},
                 {.label = "Road Name:", .source = src("roadname"), .width = 30},
                 {.label = "Vehicle/Equipment #", .source = src("vnum"), .width = 10}});
        auto* vehicle = new QWidget(left);
        auto* row = new QHBoxLayout(vehicle);
        row->setContentsMargins(0, 0, 0, 0);
        vehmake = display(vehicle, "vehmake", 20);
        vehmodel = display(vehicle, "vehmodel", 20);
        row->addWidget(vehmake);
        row->addWidget(vehmodel);
        row->addStretch(1);
        fb.addWidget(QString(), vehicle);
    }
    {
        ui::FormBuilder fb(right, ctx);
        add(fb, {{.label = "Project/W.O.:", .source = src("project"), .width = 20, .status = kProjectStatus},
                 {.label = "Budget Account:", .source = src("code"), .width = 20},
                 {.label = "Bridge/Structure:", .source = src("bridge"), .mask = "9999999"},
                 {.label = "", .source = src("bridgenum"), .width = 20},
                 {.label = "Vendor #:", .source = src("supnum"), .mask = "9999999", .status = kVendorStatus},
                 {.label = "Vendor Name:", .source = src("supname"), .width = 40, .status = kVendorStatus},
                 {.label = "Sign ID:", .source = src("signnum"), .width = 20},
                 {.label = "Culvert Number:", .source = src("culvertnum"), .width = 20},
                 {.label = "Guardrail Number:", .source = src("guardnum"), .width = 20},
                 {.label = "Employee ID:", .source = src("empid"), .width = 5},
                 {.label = "Maint ID:", .source = src("maint_id"), .width = 20},
                 {.label = "Charged Directly?", .source = src("chg_dir"), .width = 1}});
    }
    // Only the object names change here. The code goes on asking box() for these two by field
    // name, as the steps below and positionCursor do.
    box(QStringLiteral("tagnum"))->setObjectName(QStringLiteral("tagnum1"));
    box(QStringLiteral("loc"))->setObjectName(QStringLiteral("loc1"));

    // The steps of the boxes.
    ui::FieldController* tag = box(QStringLiteral("tagnum"))->ctl;
    // The refresh shows the text as it was rewritten in the field. The step returns true in every
    // case, so an unknown item never holds the user in the box.
    tag->valid = [this, tag] {
        rightJustifyField(src("tagnum"), context(), true);
        tag->refresh();
        return true;
    };
    tag->lostFocus = [this] { getraw(); };
    box(QStringLiteral("loc"))->ctl->lostFocus = [this] { getraw(); };
    // The date left here is carried forward in origdate: positionCursor puts it into the next line
    // that has none, so a batch of lines for one day needs its date typed once.
    box(QStringLiteral("rcvdate"))->ctl->lostFocus = [this] {
        if (data::Cursor* c = lines(); c && !c->eof()) origdate = c->date("rcvdate");
    };
    box(QStringLiteral("supnum"))->ctl->lostFocus = [this] { vendorLookup(); };
    box(QStringLiteral("vnum"))->ctl->lostFocus = [this] { vehicleLookup(false); };
    // Sign and maintenance IDs are kept right-justified, as their counters write them.
    for (const char* f : {"signnum", "maint_id"}) {
        ui::FieldController* c = box(QString::fromLatin1(f))->ctl;
        // f and c are captured by value because both loop variables are gone by the time the step
        // runs; f points at a string literal, which lasts as long as the program.
        c->valid = [this, f, c] {
            rightJustifyField(src(f), context(), false);
            c->refresh();
            return true;
        };
    }
    // The trimmed text is compared exactly: Y, N and blanks pass in silence, while a small y or an
    // X brings the warning.
    box(QStringLiteral("chg_dir"))->ctl->valid = [this] {
        data::Cursor* c = lines();
        if (c && !c->eof()) {
            const std::string v = data::trim(c->text("chg_dir"));
            if (!v.empty() && v != "Y" && v != "N") ui::prompter().waitKey(kChargedDirectlyWarning);
        }
        return true;  // warned, and kept
    };
}

bool UsageForm::open() {
    // The vehicles belong to a sibling product: looked up only where its table is.
    if (ui::tableExists(QStringLiteral("vehicle"), context()))
        tables.push_back({QStringLiteral("vehicle"), QStringLiteral("vehicle.dbf"),
                          QStringLiteral("inv_no")});
    // The posting is handed the store behind the session's own raw cursor, so it works on the same
    // items that getraw reads.
    return openLines([](data::Cursor& rsal, data::Session& s) {
        return rules::postUsage(rsal, {.items = s.cursor("raw").storePtr()});
    });
}

// ---- look-ups

void UsageForm::getraw() {
    QTYHAND1->setText(ui::formatNumber(data::Decimal{}, 3, true));
    rawdesc->clear();
    data::Cursor* rsal = lines();
    data::Session* s = context().session;
    if (rsal && s && !rsal->eof() && !blankText(rsal->text("tagnum")) && !isNoStock(*rsal)) {
        try {
            if (matchItem(*s, *rsal)) {
                data::Cursor& raw = s->cursor("raw");
                QTYHAND1->setText(ui::formatNumber(raw.number("qtyhand"), 3, true));
                rawdesc->setText(ui::toQ(data::trimRight(raw.text("desc"))));
                // Only a line being added or edited takes the item's values.
                if (editing()) {
                    // The location follows the item whenever the two differ; the other fields are
                    // filled only where the line is blank and the item is not. A line with a cost
                    // of 2.50 keeps it though the item's acost is 3.00, but a line with a blank
                    // cost takes the 3.00.
                    rules::CursorRecord line(*rsal), item(raw);
                    if (data::compare(rsal->get("loc"), raw.get("loc")) != 0)
                        line.set("loc", raw.get("loc"));
                    static const std::pair<const char*, const char*> fills[] = {
                        {"cost", "acost"},     {"units", "units"}, {"supnum", "supnum"},
                        {"supname", "supname"}, {"code", "code"}};
                    for (auto [to, from] : fills)
                        if (line.blank(to) && !item.blank(from)) line.set(to, item.get(from));
                }
            }
        } catch (const std::exception& e) {
            ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        }
    }
    // This runs even when no item was found, and with true, so that a line without a known vehicle
    // does not show the make and model of the line before.
    vehicleLookup(true);
    if (rsal && s) s->select(rsal->alias());
    refreshForm();
}

// With blankWhenMissing false an unknown or empty number leaves the make and model as they were;
// only a match replaces them. No field of the line is written, so this may run in View state too.
void UsageForm::vehicleLookup(bool blankWhenMissing) {
    data::Cursor* rsal = lines();
    data::Session* s = context().session;
    data::Cursor* vehicle = s ? s->find("vehicle") : nullptr;
    bool found = false;
    if (rsal && vehicle && !rsal->eof()) {
        const std::string vnum = data::trimRight(rsal->text("vnum"));
        if (!vnum.empty()) {
            vehicle->setOrder("inv_no");
            // The trimmed number is compared again after the seek, so a key that merely begins
            // with the typed one cannot pass: 12 must not show vehicle 123.
            found = vehicle->seek(data::Value::text(vnum), data::TextCompare::Exact) &&
                    data::trimRight(vehicle->text("inv_no")) == vnum;
        }
    }
    if (found) {
        vehmake->setText(ui::toQ(data::trimRight(vehicle->text("make"))));
        vehmodel->setText(ui::toQ(data::trimRight(vehicle->text("model"))));
    } else if (blankWhenMissing) {
        vehmake->clear();
        vehmodel->clear();
    }
    if (rsal && s) s->select(rsal->alias());
}

void UsageForm::vendorLookup() {
    data::Cursor* rsal = lines();
    data::Cursor* name = context().session ? context().session->find("name") : nullptr;
    if (!editing() || !rsal || rsal->eof() || !name) return;
    try {
        // An unknown number ends the look-up here, and a vendor name typed by hand stays in the
        // line.
        if (!seekVendor(*name, rsal->number("supnum"))) return;
        rsal->replace("supname", name->get("supnam"));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    context().session->select(rsal->alias());
    refreshForm();
}

// ---- menus and buttons

void UsageForm::gridpop2(int bar) {
    data::Cursor* rsal = lines();
    if (bar != 1 || !rsal) return;
    // saveLine goes along as a callback, so the line can be saved through the same path as the
    // Save button.
    editLineItem(*this, *rsal, app, [this] { saveLine(); }, true);
}

void UsageForm::itemMenu(const QPoint& at) {
    QMenu menu(this);
    QAction* edit = menu.addAction(kEditItemBar);
    // exec returns null when the menu is dismissed, which never equals the action, so nothing is
    // opened then.
    if (menu.exec(at) == edit) gridpop2(1);
}

// Text boxes are left out so that they keep their own context menu. The try covers the whole body
// because an exception must not travel through Qt's event loop.
bool UsageForm::eventFilter(QObject* o, QEvent* e) try {
    if (e->type() == QEvent::ContextMenu && o->isWidgetType() &&
        !qobject_cast<ui::TextBox*>(o)) {
        itemMenu(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return UsageLines::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

void UsageForm::positionCursor() {
    data::Cursor* rsal = lines();
    // A revert ends in View state: nothing is written then.
    if (!editing() || !rsal || rsal->eof()) return;
    try {
        // Only gaps are filled. A line that already has a date keeps it, and the default location
        // from cfinvloc is written only while no item is entered, so editing an existing line does
        // not move it to another location.
        if (rsal->date("rcvdate").empty()) rsal->replace("rcvdate", data::Value::date(origdate));
        if (blankText(rsal->text("tagnum")) && context().vars)
            rsal->replace("loc", data::Value::text(context().vars->text("cfinvloc")));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    refreshForm();
    box(QStringLiteral("tagnum"))->setFocus();
}

void UsageForm::saveLine() {
    // The focused box may hold text not yet written to the line, so it is committed before the
    // save; otherwise the last entry could be missing from what is posted.
    commitFocused();
    txtbtns1->doSave();
    if (data::Cursor* rsal = lines()) context().session->select(rsal->alias());
}

UsageForm* openUsageForm(const ui::DataContext& ctx, frame::AppContext* app) {
    return ui::openEntryFormWithApp<UsageForm>(app, ctx);
}

}  // namespace tb::purchasing
