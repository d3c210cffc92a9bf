/*
 * Shows the current sign2 record in a modal dialog for editing and either commits or reverts it on
 * closing. The constructor builds the fields from one table of rows, bound to the cursor, and
 * hooks rules to the boxes whose values affect others. The cursor is put into table buffering
 * before editing, so changes wait there until saveAndClose commits them or revertAndClose drops
 * them. Both record the outcome in the variable keepedit, and closing the dialog any other way
 * counts as a revert.
 */
#include "signs/signa.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include "codes/getsleg.h"
#include "data/commit.h"
#include "data/paths.h"
#include "rules/record.h"
#include "rules/sign_rules.h"
#include "signs/dispatchers.h"
#include "signs/named.h"
#include "signs/sign_form.h"
#include "signs/sign_record.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace tb::signs {

namespace {

// The first entry is a blank, so a field can be left unanswered or set back to that.
const QStringList kYesNo = {" ", "Y", "N"};

// A width of 0 sets no length limit. A status text does double duty: a row that has one also gets
// the popup list. list makes a Yes/No drop-down, for which width, mask and status are not used,
// and shown makes the field display only.
struct Row {
    const char* label;
    const char* field;
    int width = 0;
    const char* mask = "";
    const char* status = "";
    bool list = false;
    bool shown = false;
};

// The order here is the order on the form: the first half of the rows fills the left column and
// the rest the right. Moving a row can therefore move it across.
const std::vector<Row>& rows() {
    static const std::vector<Row> r = {
        {"Type:", "type", 30},
        {"Description 1:", "desc", 60},
        {"Sign Number:", "sign_no", 20, "",
         "Press F10 to assign next sign number (System Variables form)"},
        {"Route:", "route_no", 7, "", "Press F10 for Popup of Valid Routes"},
        {"Road Name:", "road_name", 32, "", "Press F10 for Popup of Valid Road Names"},
        {"Township:", "unit", 3, "", "Press F10 for Popup of Valid Townships"},
        {"Intersecting Route:", "inter_rout", 7, "", "Press F10 for Popup of Valid Routes"},
        {"Intersecting Road:", "inter_road", 32, "", "Press F10 for Popup of Valid Road Names"},
        {"Sign ID:", "sign_id", 20, "", "", false, true},
        {"Road Section:", "loccode", 15, "", "Press F10 for Popup of Valid Road Sections"},
        {"Subdivision:", "subdiv", 40, "", "Press F10 for Popup of Valid Subdivisions"},
        {"Lot:", "lot", 15},
        {"Touring Route:", "tourrt", 7, "", "Press F10 for Popup of Valid Routes"},
        {"Beginning Point:", "beginpt", 30},
        {"Breakaway?:", "break", 0, "", "", true},
        {"Size:", "size", 10},
        {"Side:", "side", 1},
        {"Dir. Facing:", "dirface", 2},
        {"History?:", "activity", 0, "", "", true},
        {"Sheeting:", "manuf", 40},
        {"Support Type:", "support", 40},
        {"Date Erected:", "dateer"},
        {"Road Dir.:", "roaddir", 2},
        {"MUTCD Code:", "legend", 12, "", "Press F10 for Popup of Valid Legends"},
        {"Log Point:", "log_point", 0, "999.9999"},
        {"miles … feet", "log_feet", 0, "9999999"},
        {"Maint. Resp.:", "owner", 40},
        {"Comments:", "comments", 49},
        {"#Supports", "numpost", 0, "999"},
        {"#Signs", "numsign", 0, "999"},
        {"Height:", "height", 5},
        {"Offset:", "offset", 5},
        {"Classification:", "sign_class", 40},
        {"Background Color:", "back_color", 15},
        {"Legend Color:", "leg_color", 15},
        {"Blank Material:", "mattype", 40},
        {"Location:", "fromloc", 30},
        {"Comment:", "adddesc", 30},
    };
    return r;
}

QString src(const char* f) { return QStringLiteral("sign2.") + QString::fromLatin1(f); }

}  // namespace

Signa::Signa(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setObjectName(QStringLiteral("signa"));
    setWindowTitle(QStringLiteral("SIGNA"));
    Label1->setText(QStringLiteral("Add/Update Sign Record"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* cols = new QHBoxLayout(body);
    QWidget* halves[2] = {new QWidget(body), new QWidget(body)};
    for (QWidget* h : halves) cols->addWidget(h, 1, Qt::AlignTop);
    ui::FormBuilder left(halves[0], context());
    ui::FormBuilder right(halves[1], context());
    // Rounded up, so an odd number of rows gives the left column the extra one. The 38 rows here
    // split into 19 and 19, and the left column ends with "History?:".
    const size_t half = (rows().size() + 1) / 2;
    for (size_t i = 0; i < rows().size(); ++i) {
        const Row& r = rows()[i];
        ui::FormBuilder& fb = i < half ? left : right;
        if (r.list) {
            auto* dd = new ui::DropDown(halves[i < half ? 0 : 1]);
            dd->setObjectName(src(r.field));
            dd->setValues(kYesNo);
            dd->ctl->setContext(context());
            dd->ctl->setControlSource(src(r.field));
            fb.addWidget(QString::fromUtf8(r.label), dd);
            continue;
        }
        ui::TextBox* b = fb.add({.label = QString::fromUtf8(r.label),
                                 .source = src(r.field),
                                 .width = r.width,
                                 .mask = QString::fromLatin1(r.mask),
                                 .status = QString::fromLatin1(r.status),
                                 .popup = *r.status ? QStringLiteral("list") : QString(),
                                 .readOnly = r.shown});
        if (r.shown) b->setEnabled(false);
        // The size is held to 10 characters here.
        if (r.width > 0 && !r.shown) b->setMaxLength(r.width);
    }
    // The boxes are found by object name, which is the control source; a field renamed in rows()
    // must be renamed here as well.
    box(src("legend"))->ctl->lostFocus = [this] { legendLeft(); };
    box(src("sign_no"))->ctl->lostFocus = [this] { signNumberLeft(); };
    box(src("log_point"))->ctl->lostFocus = [this] { logPointLeft(); };
    box(src("log_feet"))->ctl->lostFocus = [this] { logFeetLeft(); };
    box(src("inter_rout"))->ctl->lostFocus = [this] { dorvaLeft(); };
    box(src("offset"))->ctl->lostFocus = [this] { dorvaLeft(); };
    popup1 = &nqxbpop3();

    auto* buttons = new QWidget(this);
    auto* h = new QHBoxLayout(buttons);
    auto add = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), buttons);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, pressing Enter in a text box could click one of the buttons, since push
        // buttons in a QDialog are auto-default.
        b->setAutoDefault(false);
        h->addWidget(b);
        return b;
    };
    connect(add("cmdsave", "End Edit/SAVE"), &QPushButton::clicked, this,
            ui::guard(this, &Signa::saveAndClose));
    connect(add("cmdrevert", "End Edit/REVERT"), &QPushButton::clicked, this,
            ui::guard(this, &Signa::revertAndClose));
    connect(add("cmdmap", "Display on Google Maps"), &QPushButton::clicked, this,
            ui::guard(this, &Signa::showMap));
    layout()->addWidget(buttons);
    buffer();
}

// Looked up afresh on each call and null when there is no session or sign2 is not open, so callers
// test the result before use.
data::Cursor* Signa::sign2() const {
    return context().session ? context().session->find("sign2") : nullptr;
}

// The mode is switched just when the cursor has no pending changes and is not in table buffering
// yet, so repeated calls do no harm to an edit in progress. It runs on construction, on showing
// and on each activation.
void Signa::buffer() {
    data::Cursor* c = sign2();
    if (c && c->buffering() != data::Buffering::Table && !c->hasChanges())
        c->setBuffering(data::Buffering::Table);
}

void Signa::showEvent(QShowEvent* e) try {
    buffer();
    refreshForm();
    ui::RptForm::showEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

void Signa::changeEvent(QEvent* e) try {
    // Another window may have been used in between, so the buffering is checked again when this
    // one becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) buffer();
    ui::RptForm::changeEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

void Signa::saveAndClose() {
    // The button can be triggered while a box still holds text not yet in the record; without this
    // step the save would miss it.
    if (QWidget* f = QApplication::focusWidget())
        if (ui::FieldController* c = ui::FieldController::of(f)) c->commit();
    data::Cursor* c = sign2();
    if (c) {
        data::CommitOptions opts;
        opts.keepOnFailure = true;
        opts.declinedReason = ui::fromQ(kNotOverwritten);
        // A failed or declined commit leaves the dialog open with its changes, and keepedit is not
        // set, so the user can try again or revert.
        if (!data::commitCursor(*c, &ui::prompts(), opts).ok) {
            refreshForm();
            return;  // the changes stay on the form
        }
    }
    if (context().vars) context().vars->setLogical("keepedit", true);
    // Tells reject() that the outcome is settled, so it will not revert a second time.
    closing = true;
    accept();
}

void Signa::revertAndClose() {
    if (context().vars) context().vars->setLogical("keepedit", false);
    if (data::Cursor* c = sign2(); c && c->hasChanges()) {
        const data::RecNo keep = c->recno();
        c->revert();
        // After the revert the old record may no longer exist, for instance when it had just been
        // appended; the cursor then goes to the first record.
        if (!c->go(keep)) c->goTop();
    }
    closing = true;
    ui::RptForm::reject();
}

// QDialog routes Escape and the window's close button here, so they discard the changes just as
// the revert button does. Once closing is set, the call goes straight to the base class.
void Signa::reject() try {
    if (closing) {
        ui::RptForm::reject();
        return;
    }
    revertAndClose();
} catch (...) {
    ui::handlerFailed(this);
}

void Signa::showMap() { runNamed("viewgoo2", context()); }

void Signa::legendLeft() {
    data::Cursor* c = sign2();
    // A blank legend stops here, so clearing the code leaves the other fields as they are.
    if (!c || c->eof() || data::trim(c->text("legend")).empty()) return;
    codes::getsleg2(context());
    refreshForm();
}

// Applies just where the rightb marker is present. The number is written back only if alignment
// changed it, so passing through the box does not mark the record as changed.
void Signa::signNumberLeft() {
    data::Cursor* c = sign2();
    if (!c || c->eof() || !context().paths || !context().paths->hasMarker(data::Marker::rightb))
        return;
    const std::string n = c->text("sign_no");
    const std::string r = rightAligned(n);
    if (r != n) c->replace("sign_no", data::Value::text(r));
    refreshForm();
}

// With logFeetLeft this keeps miles and feet in step, whichever is entered first. The form is
// redrawn just when the rule reports that it filled something.
void Signa::logPointLeft() {
    data::Cursor* c = sign2();
    if (!c || c->eof()) return;
    rules::CursorRecord target(*c);
    if (rules::fillLogFeet(target)) refreshForm();
}

void Signa::logFeetLeft() {
    data::Cursor* c = sign2();
    if (!c || c->eof()) return;
    rules::CursorRecord target(*c);
    if (rules::fillLogPoint(target)) refreshForm();
}

// Shared by the intersecting route and the offset, so leaving either one applies the rule. It
// needs the dorva marker. A refusal is shown as a message, and the form is refreshed in both
// cases.
void Signa::dorvaLeft() {
    data::Cursor* c = sign2();
    if (!c || c->eof() || !context().paths || !context().paths->hasMarker(data::Marker::dorva))
        return;
    rules::CursorRecord target(*c);
    rules::Outcome o = rules::dorva(target);
    if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
    refreshForm();
}

// Blocks until the dialog closes and returns true just for a successful save; reverting, Escape
// and the close button give false.
bool adsign(const ui::DataContext& ctx) {
    Signa form(ctx);
    form.refreshForm();
    return form.exec() == QDialog::Accepted;
}

}  // namespace tb::signs
