/*
 * Builds the entry boxes of an item form from one table of fields and attaches the checks that run
 * as the user moves through them. The constructor picks the table's rows for the wanted layout,
 * splits them over two columns and keeps each widget under its field name. wireItemSteps comes
 * afterwards: it looks the widgets up by those names and hangs the handlers on their controllers.
 * The handlers find the current record through the session each time, so they follow the table
 * rather than hold on to a record.
 */
#include "items/item_boxes.h"

#include <QHBoxLayout>

#include "data/paths.h"
#include "items/item_rules.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::items {

namespace {

// Bits, so a row can belong to several layouts: FE is 1 | 4 = 5 and All is 7. A row is shown when
// its bits and the layout's bit have one in common.
enum Where : unsigned { F = 1, R = 2, E = 4, FE = F | E, All = F | R | E };
enum class Kind { Text, List, Memo };
enum class Status { None, Vendor, Vcode, OnHand, Legend };

// Text rows give a width or a mask, or neither for the dates. A null roadLabel means the road
// layout uses the common label.
struct Row {
    const char* field;
    const char* label;
    unsigned where;
    int width = 0;
    const char* mask = "";
    Kind kind = Kind::Text;
    Status status = Status::None;
    bool disabled = false;
    const char* roadLabel = nullptr;
};

const QString kQty = QStringLiteral("9,999,999.999");

const std::vector<Row>& rows() {
    // Row order is screen order, down the left column and then the right. Adding a row shifts the
    // split between them. The field name is also the key for later lookups, so it must be unique
    // here.
    static const std::vector<Row> r = {
        {"tagnum", "Inventory Item:", All, 18},
        {"loc", "Location:", All, 10},
        {"desc", "Item Description:", All, 50},
        {"catagory", "Item Category:", All, 3},
        {"type", "Type Item:", All, 10},
        {"invsrce", "Inventory Source:", All, 1},
        {"units", "Units:", All, 5},
        {"loc2", "Shelf/Bin Location:", All, 10},
        {"supnum", "Vendor #:", All, 0, "9999999", Kind::Text, Status::Vendor},
        {"supname", "Vendor Name:", All, 40, "", Kind::Text, Status::Vendor},
        {"phone", "Vendor Phone #:", All, 0, "999-999-9999"},
        {"altsup", "Alternate Supplier #:", FE, 0, "9999999"},
        {"stag", "Vendor Item #:", FE, 18},
        {"code", "Budget Account", FE, 18},
        {"acost", "Actual Cost:", All, 0, "999,999.999", Kind::Text, Status::None, false, "Cost:"},
        {"rtcost", "Retail Cost:", FE, 0, "999,999.99"},
        {"qtyhand", "Quantity On Hand:", All, 0, "9,999,999.999", Kind::Text, Status::OnHand, true},
        {"rcvqty", "Last Quantity Received:", All, 0, "9,999,999.999"},
        {"rcvdate", "Date Last Received:", All},
        {"sellqty", "Total Quantity Used:", All, 0, "9,999,999.999"},
        {"selldate", "Date Last Used:", All},
        {"lastqty", "Last Quantity Used:", All, 0, "9,999,999.999"},
        {"adjqty", "Last Adjustment Qty:", FE, 0, "9,999,999.999"},
        {"adjdate", "Date Last Adjustment:", FE},
        {"qtyord", "Quantity On Order:", All, 0, "9,999,999.999"},
        {"orddate", "Date Last Ordered:", All},
        {"reoqty", "Reorder Quantity:", All, 0, "9,999,999.999"},
        {"rqtyord", "Maximum Qty To Order:", All, 0, "9,999,999.999", Kind::Text, Status::None,
         false, "Max Qty To Order:"},
        {"jobnum", "Job # Ordered For:", FE, 12},
        {"anotheri", "Culvert/Bridge/Sign/Guardrail Inventory?", FE, 0, "", Kind::List},
        {"acode", "Active?", All, 0, "", Kind::List},
        {"pidate", "Date-Physical Inventory:", All},
        {"piqty", "Qty On Hand-Physical Inventory:", All, 0, "9,999,999.999"},
        {"calcdate", "Calculated:", FE, 0, "", Kind::Text, Status::None, true},
        {"origqty", "Calculated:", FE, 0, "9,999,999.999", Kind::Text, Status::None, true},
        {"vcode", "Maint. Code:", FE, 6, "", Kind::Text, Status::Vcode},
        {"legend", "MUTCD Code:", R, 12, "", Kind::Text, Status::Legend},
        {"back_color", "Background Color:", R, 15},
        {"leg_color", "Legend Color:", R, 14},
        {"size", "Size:", R, 20},
        {"mattype", "Blank Material Type:", R, 40},
        {"manuf", "Sheeting:", R, 40},
        {"signtype", "Type Sign:", R, 30},
        {"comments", "Comments:", FE, 0, "", Kind::Memo},
    };
    return r;
}

unsigned whereOf(ItemLayout l) {
    return l == ItemLayout::Full ? F : l == ItemLayout::Road ? R : E;
}

// The on-hand text appears on the full layout alone; elsewhere that box gets an empty status.
QString statusText(Status s, ItemLayout layout) {
    switch (s) {
        case Status::Vendor:
            return kVendorStatus;
        case Status::Vcode:
            return kVcodeStatus;
        case Status::OnHand:
            return layout == ItemLayout::Full ? kOnHandStatus : QString();
        case Status::Legend:
            return kLegendStatus;
        case Status::None:
            break;
    }
    return {};
}

}  // namespace

ItemBoxes::ItemBoxes(QWidget* body, const ui::DataContext& ctx, const QString& alias,
                     ItemLayout layout, int stagChars)
    : alias_(alias) {
    // Pointers into the static table, which stay valid because it is never changed.
    std::vector<const Row*> shown;
    for (const Row& r : rows())
        if (r.where & whereOf(layout)) shown.push_back(&r);
    auto* columns = new QHBoxLayout(body);
    QWidget* halves[2] = {new QWidget(body), new QWidget(body)};
    for (QWidget* h : halves) columns->addWidget(h, 1, Qt::AlignTop);
    ui::FormBuilder left(halves[0], ctx);
    ui::FormBuilder right(halves[1], ctx);
    // Rounded up, so an odd row goes to the left: the full layout's 37 rows split 19 and 18, the
    // road layout's 32 split 16 and 16.
    const size_t half = (shown.size() + 1) / 2;
    for (size_t i = 0; i < shown.size(); ++i) {
        const Row& r = *shown[i];
        ui::FormBuilder& side = i < half ? left : right;
        QWidget* parent = halves[i < half ? 0 : 1];
        const QString source = alias + u'.' + QLatin1String(r.field);
        const QString label = QString::fromLatin1(
            layout == ItemLayout::Road && r.roadLabel ? r.roadLabel : r.label);
        QWidget* w = nullptr;
        if (r.kind == Kind::Text) {
            QString mask = QString::fromLatin1(r.mask);
            int width = r.width;
            // The length of this field is the caller's to give, so the table's width is
            // overridden; stagChars 18 gives a mask of eighteen X.
            if (QLatin1String(r.field) == QLatin1String("stag")) {
                mask = QString(stagChars, u'X');
                width = stagChars;
            }
            // The string_view makes the tagnum test compare characters; two plain const char
            // pointers would compare addresses.
            ui::TextBox* box = side.add({.label = label,
                                         .source = source,
                                         .width = width,
                                         .mask = mask,
                                         .status = statusText(r.status, layout),
                                         .format = r.field == std::string_view("tagnum")
                                                       ? QStringLiteral("!")
                                                       : QString(),
                                         .readOnly = r.disabled});
            // Disabled as well as read-only, so the box can't take the focus either.
            if (r.disabled) box->setEnabled(false);
            w = box;
        } else if (r.kind == Kind::List) {
            // Lists and memos are created here rather than by the builder, so their name, context
            // and source are set by hand, with the context given before the source.
            auto* dd = new ui::DropDown(parent);
            dd->setObjectName(source);
            // The empty third choice lets the field be blank again, not just Y or N.
            dd->setValues({QStringLiteral("Y"), QStringLiteral("N"), QString()});
            dd->ctl->setContext(ctx);
            dd->ctl->setControlSource(source);
            side.addWidget(label, dd);
            w = dd;
        } else {
            auto* memo = new ui::MemoBox(parent);
            memo->setObjectName(source);
            memo->ctl->setContext(ctx);
            memo->ctl->setControlSource(source);
            side.addWidget(label, memo);
            w = memo;
        }
        // Keyed by the bare field name, without the alias, so the same lookups work for whichever
        // view the form is over.
        widgets[QLatin1String(r.field)] = w;
    }
}

// A field outside the current layout gives nullptr, such as vcode on the road layout; callers have
// to test for it.
QWidget* ItemBoxes::widget(const QString& field) const {
    auto it = widgets.find(field);
    return it == widgets.end() ? nullptr : it->second;
}

// Also nullptr for a field shown as a list or memo, since the cast fails for those.
ui::TextBox* ItemBoxes::box(const QString& field) const {
    return qobject_cast<ui::TextBox*>(widget(field));
}

ui::FieldController* ItemBoxes::controller(const QString& field) const {
    QWidget* w = widget(field);
    return w ? ui::FieldController::of(w) : nullptr;
}

// True lets the user leave the field. With no session, table or current record there is nothing to
// compare and the answer is true.
bool itemKeyCheck(const ItemSteps& steps) {
    if (!steps.ctx.session) return true;
    data::Cursor* items = steps.ctx.session->find(ui::fromQ(steps.alias));
    if (!items || items->eof()) return true;
    // One record with this number and location is the normal case; from two on the key is a
    // duplicate.
    if (countItemKey(*items, items->get("tagnum"), items->get("loc")) <= 1) return true;
    ui::prompter().waitKey(steps.duplicate);
    // Runs after the message is answered, and the false that follows still refuses the field.
    if (steps.onDuplicate) steps.onDuplicate();
    return false;
}

void maintenanceCodePopup(const ui::DataContext& ctx, const QString& alias) {
    if (!ctx.session) return;
    data::Cursor* items = ctx.session->find(ui::fromQ(alias));
    // A code already entered is left alone: the list is offered just for a blank one.
    if (!items || items->eof() || !data::trim(items->text("vcode")).empty()) return;
    const QString name = alias + QStringLiteral(".vcode");
    if (ctx.vars) {
        // Set before the picker opens, so the target, for example "raw2.vcode", is there when it
        // runs.
        ctx.vars->declare("popfield1");
        ctx.vars->setText("popfield1", ui::fromQ(name));
    }
    // The fleet product's pop-up, once something registered it; until then nothing opens.
    if (ui::pickers().has(QStringLiteral("vcodepop"))) ui::openPicker(QStringLiteral("vcodepop"), name, ctx);
}

// Handlers are attached only for fields the layout has. Each captures its own copy of steps, so
// the caller's may go out of scope, but whatever its pointers and callbacks refer to must outlive
// the boxes.
void wireItemSteps(ItemBoxes& boxes, const ItemSteps& steps) {
    // Gives nullptr when the table is closed or past its last record, so handlers need just one
    // test.
    auto cursor = [steps]() -> data::Cursor* {
        if (!steps.ctx.session) return nullptr;
        data::Cursor* c = steps.ctx.session->find(ui::fromQ(steps.alias));
        return c && !c->eof() ? c : nullptr;
    };
    if (ui::FieldController* tag = boxes.controller(QStringLiteral("tagnum"))) {
        // The number is justified and stored before the key check, so duplicates are looked for
        // under the form that is kept. This happens only when the rightj marker is present, and
        // the record is written only if the text changed.
        tag->valid = [steps, cursor] {
            data::Cursor* c = cursor();
            if (c && steps.ctx.paths && steps.ctx.paths->hasMarker(data::Marker::rightj)) {
                std::string now = c->text("tagnum");
                std::string justified = rightJustify(now, c->fields()[size_t(c->fieldIndex("tagnum"))].length);
                if (justified != now) c->replace("tagnum", data::Value::text(justified));
                if (steps.refresh) steps.refresh();
            }
            return itemKeyCheck(steps);
        };
    }
    // The key is number and location together, so changing either one runs the same check.
    if (ui::FieldController* loc = boxes.controller(QStringLiteral("loc")))
        loc->valid = [steps] { return itemKeyCheck(steps); };
    if (ui::FieldController* sup = boxes.controller(QStringLiteral("supnum"))) {
        sup->lostFocus = [steps, cursor] {
            data::Cursor* c = cursor();
            data::RecordStore* vendors = steps.vendors ? steps.vendors() : nullptr;
            // The order of the tests matters: fillVendor does the writing, so it runs only with a
            // record and a vendor store, and the form is refreshed only if it returns true.
            if (c && vendors && fillVendor(*c, *vendors) && steps.refresh) steps.refresh();
        };
    }
    // Forms that leave physicalCount off still show the count box, but leaving it changes nothing
    // else.
    if (steps.physicalCount)
        if (ui::FieldController* pi = boxes.controller(QStringLiteral("piqty"))) {
            pi->lostFocus = [steps, cursor] {
                data::Cursor* c = cursor();
                if (c && applyPhysicalCount(*c) && steps.refresh) steps.refresh();
            };
        }
    if (ui::FieldController* vcode = boxes.controller(QStringLiteral("vcode"))) {
        vcode->when = [steps, vcode] {
            // A locked box can be entered but must not offer a list that would write to the field.
            if (vcode->isLocked()) return true;
            maintenanceCodePopup(steps.ctx, steps.alias);
            vcode->refresh();  // the code the list wrote, in the box being entered
            // Entry is allowed whether or not a code was chosen.
            return true;
        };
    }
}

}  // namespace tb::items
