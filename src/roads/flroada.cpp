#include "roads/flroada.h"

#include <map>

#include "roads/dispatchers.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace tb::roads {

namespace {

const QString kSelect = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select ");

ui::FieldRow text(const char* label, const char* field, int width, QString status = {},
                  QString popup = {}) {
    return {.label = label,
            .source = QStringLiteral("rdmast.") + field,
            .width = width,
            .status = std::move(status),
            .popup = std::move(popup)};
}

ui::FieldRow number(const char* label, const char* field, const char* mask) {
    return {.label = label, .source = QStringLiteral("rdmast.") + field, .mask = mask};
}

ui::FieldRow date(const char* label, const char* field) {
    return {.label = label, .source = QStringLiteral("rdmast.") + field};
}

// The fields of the road form's "Road Section" page.
std::vector<ui::FieldRow> sectionRows() {
    const QString twp = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Townships");
    const QString snow =
        QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Existing Snow Routes");
    return {
        text("Route:", "route", 7, kSelect, "routes"),
        text("Road Name:", "roadname", 32, kSelect, "road names"),
        number("Length:", "length", "9,999,999.99"),
        text("Road Section:", "loccode", 15, kSelect, "road sections"),
        text("Subdivision:", "subdiv", 30, kSelect, "subdivisions"),
        text("From:", "fromloc", 30),
        text("To:", "toloc", 30),
        number("Width-ROW:", "width", "9,999,999.99"),
        text("Township:", "twp", 3, twp, "townships"),
        number("Beginning Log Point:", "beglog", "999.9999"),
        number("Ending Log Point:", "endlog", "999.9999"),
        number("Section:", "sec", "999"),
        text("District:", "distrct", 1),
        number("Width-Surface:", "width2", "9,999,999.99"),
        number("Width-Road Bed:", "width3", "9,999,999.99"),
        date("Inspection Date:", "indate"),
        text("Surface Type:", "type", 15),
        text("Class:", "class", 20),
        text("Condition:", "cond", 1),
        text("Surface Materials:", "surfmat", 1),
        number("Road Factor", "factor", "99.9"),
        text("Start House #:", "stroadno", 5),
        number("Replace $:", "replacev", "999999999.99"),
        number("Repair $:", "repairv", "999999999.99"),
        date("Next Inspection Due:", "inspdue"),
        number("Avg. Daily Traffic", "adt", "999999"),
        number("Pct Truck Traffic", "truckpct", "999"),
        number("Priority", "pavecond", "999.9"),
        text("Inspector:", "inspector", 5, kSelect, "employees"),
        text("Road Dir:", "roaddir", 2),
        date("Improvement Date:", "resurf"),
        text("State Inv#:", "stateinv", 10),
        text("Federal Aid #:", "fedaid", 10),
        text("Snow Route:", "snroute", 7, snow, "snow routes"),
        {.source = QStringLiteral("rdmast.recnum"), .readOnly = true},
    };
}

}  // namespace

FlRoada::FlRoada(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setObjectName(QStringLiteral("flroada"));
    setWindowTitle(QStringLiteral("FLROADA"));
    Label1->setText(QStringLiteral("Edit Road Master File"));
    setModal(true);
    ui::FormBuilder fb(body, context());
    fb.add(sectionRows());
    auto* notes = new ui::MemoBox(body);
    notes->setObjectName(QStringLiteral("rdmast.notes"));
    notes->ctl->setContext(context());
    notes->ctl->setControlSource(QStringLiteral("rdmast.notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    if (ui::TextBox* recnum = fb.box(QStringLiteral("rdmast.recnum"))) recnum->setEnabled(false);
    if (ui::TextBox* pct = fb.box(QStringLiteral("rdmast.truckpct"))) {
        pct->ctl->valid = [this] {
            data::Cursor* c = context().session ? context().session->find("rdmast") : nullptr;
            if (!c || c->get("truckpct").asDouble() <= 100) return true;
            ui::prompter().waitKey(QStringLiteral("PERCENTAGE SHOULD BE 100 OR LESS"));
            return false;
        };
    }
    popup1 = &poproad();
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

ui::TextBox* FlRoada::box(const QString& source) const { return findChild<ui::TextBox*>(source); }

bool flroada(const ui::DataContext& ctx) {
    if (ctx.session && ctx.session->isOpen("rdmast")) ctx.session->select("rdmast");
    {
        FlRoada dialog(ctx);
        dialog.refreshForm();
        dialog.exec();
    }
    return ctx.vars && ctx.vars->logical("keepedit");
}

}  // namespace tb::roads
