/*
 * Runs the maintenance job form, where one job, its sign and its material lines are edited
 * together. A relation from the job's sign ID keeps the sign table on the job's sign, and the
 * steps run on leaving a box write into that sign row. Two values are remembered on entering a box
 * and used on leaving it: the sign's renewal fields for the sign work, and the old sign number for
 * the history question. The steps select `maint2` again when they finish their work on other
 * tables. The pages are built first; open() then fills the code lists and ties the tables
 * together.
 */
#include "upkeep/maint_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "data/paths.h"
#include "frame/menu_targets.h"
#include "purchasing/material_grid.h"
#include "rules/record.h"
#include "rules/stock.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/picker.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"
#include "upkeep/editors.h"
#include "upkeep/jobs.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

namespace {

using data::Value;

QString src(const char* field) { return QStringLiteral("maint2.") + QString::fromLatin1(field); }

// An outcome with no refusal text shows nothing.
void said(const rules::Outcome& o) {
    if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
}

}  // namespace

MaintForm::MaintForm(frame::AppContext* a, const ui::DataContext& ctx, QWidget* parent)
    : FlFrame({QStringLiteral("Sign Maintenance"), QStringLiteral("Materials")}, ctx, parent),
      app(a) {
    setObjectName(QStringLiteral("maint2"));
    setWindowTitle(QStringLiteral("Sign Maintenance"));
    Label1->setText(QStringLiteral("Sign Maintenance"));
    tables = {
        {QStringLiteral("maint2"), QStringLiteral("maint2.dbf")},
        // The sign before the lines: a save stores the job's stamps before a line's.
        {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
        {QStringLiteral("rsal"), QStringLiteral("rsal.dbf"), QStringLiteral("maint_id")},
        {QStringLiteral("raw"), QStringLiteral("raw.dbf"), QStringLiteral("rtag")},
        {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"), QStringLiteral("initial")},
        {QStringLiteral("tabcause"), QStringLiteral("tabcause.dbf"), QStringLiteral("cause")},
        {QStringLiteral("tabpwork"), QStringLiteral("tabpwork.dbf"), QStringLiteral("postwork")},
        {QStringLiteral("tabswork"), QStringLiteral("tabswork.dbf"), QStringLiteral("signwork")},
    };
    buildJobPage();
    buildMaterialsPage();
    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    guard = ui::PopupGuard::Both;
    // Runs numberJob whenever the form places the cursor, so that method has to cope with jobs
    // that already have their number.
    positioncursor = [this] { numberJob(); };
    browseScreen = [this] { frame::runMenuTarget("brsmaint", context(), app); };
    emptyBrowse = ui::EmptyBrowse::BeginAdd;
    if (ctx.vars) ctx.vars->setLogical("kvtcomp", true);
    // The button set taking the focus stands on the job shown again.
    connect(qApp, &QApplication::focusChanged, this,
            ui::guard(this, [this](QWidget*, QWidget* now) {
                // The signal fires for every focus change in the application, and `now` is null
                // when no widget has the focus. Only a widget inside the button set passes.
                if (!now || !txtbtns1->isAncestorOf(now) || !context().session) return;
                if (data::Cursor* c = context().session->find("maint2")) {
                    context().session->select("maint2");
                    // gridpop hands this record number to the materials menu as its job, so it has
                    // to follow the job shown.
                    headrec = c->recno();
                    if (context().vars) context().vars->setLogical("kvtcomp", true);
                }
            }));
}

data::Cursor& MaintForm::job() const { return context().session->cursor("maint2"); }
data::Cursor& MaintForm::sign() const { return context().session->cursor("sign"); }

// Knows the job page's lists only. The "Repair Cause" list on the materials page is bound to the
// same field as "Repair Reason" but is not entered in the map.
ui::DropDown* MaintForm::list(const QString& source) const {
    auto it = lists.find(source);
    return it == lists.end() ? nullptr : it->second;
}

void MaintForm::buildJobPage() {
    QWidget* p = page(0);
    ui::FormBuilder fb(p, context());
    auto add = [&](ui::FieldRow row) {
        ui::TextBox* b = fb.add(row);
        return b;
    };
    // Builds a list in one of two ways: with `values` its choices are fixed at once; without them
    // its alias and field wait in codeLists until open() has the table to read.
    auto addList = [&](const QString& label, const QString& source, const QStringList* values,
                       const char* alias = nullptr, const char* field = nullptr) {
        auto* dd = new ui::DropDown(p);
        dd->setObjectName(source);
        if (values)
            dd->setValues(*values);
        else
            codeLists.push_back({dd, alias, field});
        dd->ctl->setContext(context());
        dd->ctl->setControlSource(source);
        fb.addWidget(label, dd);
        lists[source] = dd;
        return dd;
    };
    add({.label = QStringLiteral("Maint.  ID:"),
         .source = src("maint_id"),
         .width = 20,
         .readOnly = true})
        ->setEnabled(false);
    // Kept in a variable, like the other boxes below whose entering or leaving runs a step; those
    // handlers are attached once the whole page is laid out.
    ui::TextBox* id =
        add({.label = QStringLiteral("Sign  ID:"), .source = src("sign_id"), .width = 20});
    ui::TextBox* number = add({.label = QStringLiteral("Sign Number:"),
                               .source = QStringLiteral("sign.sign_no"),
                               .width = 20,
                               .status = kSignNumberStatus});
    addList(QStringLiteral("History?:"), QStringLiteral("sign.activity"), &kYesNo);
    ui::TextBox* date = add({.label = QStringLiteral("Maintenance Date:"),
                             .source = src("date"),
                             .mask = QStringLiteral("99/99/9999")});
    add({.label = QStringLiteral("Time:"), .source = src("time"), .mask = QStringLiteral("99:99")});
    add({.label = QStringLiteral("Type:"), .source = src("rectype"), .width = 8});
    add({.label = QStringLiteral("Project/Work Order:"),
         .source = src("project"),
         .width = 16,
         .status = kWorkOrderStatus});
    ui::TextBox* employee = add({.label = QStringLiteral("Employee:"),
                                 .source = src("employee"),
                                 .width = 5,
                                 .status = kEmployeeStatus});
    ui::TextBox* hours = add({.label = QStringLiteral("Hours:"),
                              .source = src("hours"),
                              .mask = QStringLiteral("99.99")});
    add({.label = QStringLiteral("Total Labor Amount:"),
         .source = src("labor"),
         .mask = QStringLiteral("99999.99")});
    addList(QStringLiteral("Repair Reason:"), src("rep_cause1"), nullptr, "tabcause", "rep_cause");
    ui::DropDown* work =
        addList(QStringLiteral("Sign Work:"), src("rep_work1"), nullptr, "tabswork", "signwork");
    addList(QStringLiteral("Post Work:"), src("rep_work2"), nullptr, "tabpwork", "postwork");
    addList(QStringLiteral("Complete?:"), src("complete"), &kYesNo);
    addList(QStringLiteral("Priority:"), src("priority"), &kPriorities);
    addMemo(fb, p, context(), QStringLiteral("Notes:"), src("notes"));

    // This step and the three like it below run on leaving the box, and not at all while the box
    // is locked.
    id->ctl->lostFocus = [this, id] {
        if (!id->ctl->isLocked()) signIdLeft();
    };
    date->ctl->lostFocus = [this, date] {
        if (!date->ctl->isLocked()) dateLeft();
    };
    // Entering has to remember the sign before leaving rolls it up, because signWorkLeft passes
    // the remembered fields on to the roll-up.
    work->ctl->gotFocus = [this] { rememberSign(); };
    work->ctl->lostFocus = [this, work] {
        if (!work->ctl->isLocked()) signWorkLeft();
    };
    number->ctl->gotFocus = [this] { signNumberEntered(); };
    number->ctl->lostFocus = [this, number] {
        if (!number->ctl->isLocked()) signNumberLeft();
    };
    // Lets eventFilter see the right click on this box and open the picker of inactive signs.
    number->installEventFilter(this);
    // The two rules meet in `maint2.rate`, which has no box on this page: the employee sets it and
    // the hours use it. With a rate of 20.00, 1.50 hours make a labour of 30.00, but only while
    // labour is 0.
    employeeRule(employee, context(), src("rate"));
    labourRule(hours, context(), src("rate"), src("labor"), [this] { refreshForm(); });
}

void MaintForm::buildMaterialsPage() {
    QWidget* p = page(1);
    auto* v = new QVBoxLayout(p);
    auto* head = new QWidget(p);
    ui::FormBuilder fb(head, context());
    fb.add({.label = QStringLiteral("Maintenance Date:"),
            .source = src("date"),
            .mask = QStringLiteral("99/99/9999")});
    auto* cause = new ui::DropDown(head);
    codeLists.push_back({cause, "tabcause", "rep_cause"});
    cause->ctl->setContext(context());
    cause->ctl->setControlSource(src("rep_cause1"));
    fb.addWidget(QStringLiteral("Repair Cause:"), cause);
    fb.add({.label = QStringLiteral("Sign  ID:"), .source = src("sign_id"), .width = 20});
    fb.add({.label = QString(), .source = src("maint_id"), .width = 20, .readOnly = true})
        ->setEnabled(false);
    fb.addWidget(QStringLiteral("F11 for Sign Inventory "), new QLabel(head));
    fb.addWidget(QStringLiteral("F10 for All Inventory "), new QLabel(head));
    v->addWidget(head);

    purchasing::MaterialGridSetup setup;
    setup.parent = "maint2";
    // The job and its lines are joined by `maint_id` on both sides.
    setup.parentField = "maint_id";
    setup.childField = "maint_id";
    setup.childTag = "maint_id";
    setup.commentsFirst = true;
    setup.jobHeader = QStringLiteral("Maint ID");
    // Each entry names the line's field, then the field it comes from. The source is the job
    // unless a third value names another table, as for the route number and road name, which come
    // from the sign.
    setup.fromParent = {{"signnum", "sign_id"},
                        {"project", "project"},
                        {"rcvdate", "date"},
                        {"route_no", "route_no", "sign"},
                        {"roadname", "road_name", "sign"}};
    setup.duplicated = purchasing::duplicatedLineFields();
    setup.duplicated.push_back("project");
    setup.lookUpDatesToday = true;
    setup.faces = rules::FaceFields::Overwrite;
    setup.openEditor = [this] { frame::runMenuTarget("rsala", context(), app); };
    Grid1 = new purchasing::MaterialGrid(setup, context(), p);
    v->addWidget(Grid1, 1);
    Grid1->gridpop = [this](int bar) { gridpop(bar); };

    // Pages count from 0, so 1 is the materials page. The saved layout is restored only when the
    // grid already has its cursor model.
    flframe1->activate = [this](int pageNo) {
        if (pageNo != 1) return;
        txtbtns1->setGridAlias(QStringLiteral("rsal"));
        if (Grid1->cursorModel()) Grid1->restoreLayoutFile(context());
        refreshForm();
    };
    flframe1->deactivate = [this](int pageNo) {
        if (pageNo != 1 || !Grid1->cursorModel()) return;
        // A layout that cannot be written becomes a message, so the error does not break off the
        // change of page.
        try {
            Grid1->saveLayoutFile(context());
        } catch (const std::exception& e) {
            ui::prompter().message(QString::fromUtf8(e.what()));
        }
    };
}

// The order matters: the tables come first, then the lists that read them, then the sign's filter
// and relation, and last the move to the first job, so that the job shown already has its sign
// beside it.
bool MaintForm::open() {
    if (!openTables()) return false;
    data::Session& s = *context().session;
    // A code table that is not found leaves its list without rows; the form opens all the same.
    for (const CodeList& l : codeLists)
        if (data::Cursor* codes = s.find(l.alias))
            l.list->setRows(*codes, {{QString::fromLatin1(l.field), 200}});
    // History copies (no sign ID) are not the sign of any job.
    sign().setFilter({[](const data::Cursor& c) { return !data::trim(c.text("sign_id")).empty(); },
                      "!EMPTY(SIGN_ID)"});
    job().setRelation(sign(), [](const data::Cursor& c) { return c.get("sign_id"); });
    // The returned object is kept in a member so that it lives as long as the form.
    usage = Grid1->followAndPost(s, sign());
    s.select("maint2");
    job().goTop();
    headrec = job().recno();
    // With no jobs at all the table is at end of file from the start, and the buttons are told so.
    txtbtns1->atEnd(job().eof());
    return true;
}

// ---- job page

void MaintForm::numberJob() {
    data::Cursor& j = job();
    if (txtbtns1->EditMode() && !j.eof() && data::trim(j.text("maint_id")).empty()) {
        std::optional<std::string> id =
            context().paths ? takeMaintNumber(*context().paths, &ui::prompts()) : std::nullopt;
        if (!id) {
            // No job without a number: the one just added is given up.
            txtbtns1->doRevert();
            return;
        }
        j.replace("maint_id", Value::text(*id));
        refreshForm();
    }
    // Reached for numbered jobs only when a needed number could be had. The page is switched first
    // because the sign ID box that takes the focus is on page 0.
    flframe1->setCurrentIndex(0);
    if (ui::TextBox* id = box(src("sign_id"))) id->setFocus();
}

void MaintForm::signIdLeft() {
    data::Session& s = *context().session;
    data::Cursor& j = job();
    if (j.eof()) return;
    const std::string typed = j.text("sign_id");
    // Only installations with the `rightb` marker justify the ID. Typed "A12" then becomes 17
    // blanks and "A12", 20 characters in all; a blank ID is left alone.
    if (!data::trim(typed).empty() && context().paths &&
        context().paths->hasMarker(data::Marker::rightb)) {
        const std::string r = rightJustified(typed);
        if (r != typed) j.replace("sign_id", Value::text(r));
    }
    data::Cursor& sg = sign();
    // Seeks what the job now holds, after any justifying.
    if (sg.seek(j.get("sign_id")) && !sg.eof()) {
        ui::prompter().waitKey(signLine(sg, NumberTrim::Trailing));
        // The remembered fields have to belong to the sign just found; otherwise the sign work
        // step could work with those of the sign before it.
        rememberSign();
    } else {
        ui::prompter().waitKey(kSignNotFound);
    }
    s.select("maint2");
    refreshForm();
}

// With no sign in hand the fields remembered earlier stay as they are.
void MaintForm::rememberSign() {
    if (!context().session || !context().session->isOpen("sign") || sign().eof()) return;
    rules::CursorRecord s(sign());
    saved = rules::SignRenewal::of(s);
}

// Needs both a job and its sign. A refusal is shown by said(), and the form is redisplayed only
// when the stamp was applied.
void MaintForm::dateLeft() {
    data::Cursor& j = job();
    if (j.eof() || sign().eof()) return;
    rules::CursorRecord target(sign());
    rules::CursorRecord row(j);
    rules::Outcome o = rules::stampMaintDate(target, row);
    said(o);
    context().session->select("maint2");
    if (o.applied) refreshForm();
}

void MaintForm::signWorkLeft() {
    data::Session& s = *context().session;
    data::Cursor& j = job();
    if (j.eof() || sign().eof()) return;
    std::string newsign;
    if (data::Cursor* work = s.find("tabswork")) {
        // The seek goes by the active order, so that has to be `signwork` before the code is
        // looked up.
        if (data::lower(work->order()) != "signwork") work->setOrder("signwork");
        if (work->seek(Value::text(j.text("rep_work1"))) && !work->eof())
            newsign = work->text("newsign");
    }
    // A code the table does not have leaves `newsign` empty, and the roll-up is still called with
    // it.
    rules::CursorRecord target(sign());
    rules::CursorRecord row(j);
    rules::Outcome o = rules::rollUpNewSign(target, row, newsign, saved);
    said(o);
    s.select("maint2");
    if (o.applied) refreshForm();
}

// Sets the number that signNumberLeft compares against.
void MaintForm::signNumberEntered() {
    if (context().session && context().session->isOpen("sign"))
        sign_number = sign().text("sign_no");
}

void MaintForm::signNumberLeft() {
    data::Session& s = *context().session;
    data::Cursor& sg = sign();
    if (sg.eof()) return;
    std::string now = sg.text("sign_no");
    // Justifies only when the focus has gone to another text box; on leaving for a button or a
    // list the number stays as typed. The width is the text's own length, so "12   " becomes "
    // 12".
    if (!data::trim(now).empty() && context().paths &&
        context().paths->hasMarker(data::Marker::rightb) &&
        qobject_cast<ui::TextBox*>(QApplication::focusWidget()) != nullptr) {
        const std::string r = rightJustified(now, now.size());
        if (r != now) sg.replace("sign_no", Value::text(r));
        now = sg.text("sign_no");
        refreshForm();
    }
    // Only a change from one number to another raises the question. "100" to "101" asks; an
    // unchanged number, a cleared one, or a first number in a blank field does not.
    if (data::compareText(now, sign_number) == 0 || data::trim(now).empty() ||
        data::trim(sign_number).empty())
        return;
    if (ui::prompter().message(kHistoryQuestion, ui::Buttons::YesNo, ui::Icon::Question,
                               QStringLiteral(" ")) == ui::Answer::Yes) {
        // Seeks the job's sign again, so the copy is made from that row. The copy gets the old
        // number and the run date, and the present number then becomes the one to compare with.
        if (sg.seek(job().get("sign_id")) && !sg.eof()) {
            rules::historyCopy(sg, sign_number, runDate(context().vars));
            sign_number = sg.text("sign_no");
        } else {
            ui::prompter().waitKey(kSignRecordNotFound);
        }
    } else {
        ui::prompter().waitKey(kNotHistory);
    }
    s.select("maint2");
    refreshForm();
}

void MaintForm::historyPicker() {
    if (!txtbtns1->EditMode() || sign().eof()) return;
    // Commits what is typed in the focused box first, so the picker does not start with an edit
    // still pending.
    if (QWidget* f = QApplication::focusWidget())
        if (ui::FieldController* ctl = ui::FieldController::of(f)) ctl->commit();
    ui::openPicker(QStringLiteral("getisgnno"), QStringLiteral("sign.sign_no"), context());
    refreshForm();
    // Taking the number as it stands after the picker means that leaving the box sees no change
    // and does not ask about history.
    sign_number = sign().text("sign_no");
    context().session->select("maint2");
}

// ---- materials page

void MaintForm::gridpop(int bar) {
    // The menu gets pointers to `headrec` and `matrec`, so it can move them; `matrec` is read
    // again below to find the line to return to.
    ui::DetailHost h{.ctx = context(),
                     .grid = Grid1,
                     .headrec = &headrec,
                     .detrec = &matrec,
                     .updateRows = [this] { return txtbtns1->UpdateRows(); },
                     .buttons = txtbtns1};
    ui::detailGridpop(bar, h, Grid1->ops());
    data::Session& s = *context().session;
    if (!s.isOpen("rsal")) return;
    s.select("rsal");
    data::Cursor& lines = s.cursor("rsal");
    // The remembered line may be gone after the menu has run, so it is visited only if it still
    // exists.
    if (matrec > 0 && lines.exists(matrec) && lines.recno() != matrec) lines.go(matrec);
    Grid1->refreshGrid();
    // Columns can be dragged about, so logicalIndex(0) asks for the one now shown first, and the
    // current row is kept.
    if (QModelIndex i = Grid1->currentIndex(); i.isValid())
        Grid1->setCurrentIndex(
            Grid1->model()->index(i.row(), Grid1->horizontalHeader()->logicalIndex(0)));
    Grid1->setFocus();
    s.select("maint2");
}

// ---- keys

void MaintForm::keyPressEvent(QKeyEvent* e) try {
    // Only the bare keys open the pop-ups; with a modifier held they go on to the base class.
    // `kvtcomp` is not set back here: that happens when the focus next enters the button set.
    if ((e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6) && e->modifiers() == Qt::NoModifier) {
        // Posting waits while a pop-up runs, even when nothing opens.
        if (context().vars) context().vars->setLogical("kvtcomp", false);
        popupKey(e->key());
        if (context().session && context().session->isOpen("maint2"))
            context().session->select("maint2");
        e->accept();
        return;
    }
    FlFrame::keyPressEvent(e);
} catch (...) {
    // Qt does not support exceptions leaving an event handler, so the try around the whole
    // function ends them here.
    ui::handlerFailed(this);
}

bool MaintForm::eventFilter(QObject* o, QEvent* e) try {
    // Returning true stops the event, so the box's own context menu does not appear as well.
    if (o == box(QStringLiteral("sign.sign_no")) && e->type() == QEvent::ContextMenu) {
        historyPicker();
        return true;
    }
    return FlFrame::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

MaintForm* openMaintForm(frame::AppContext* app, const ui::DataContext& ctx) {
    return ui::openEntryForm<MaintForm>(app, ctx);
}

}  // namespace tb::upkeep
