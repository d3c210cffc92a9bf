// The sign form's pages 4 to 6: the materials, inspections and maintenance grids, their
// menus, cell rules, roll-ups and layout files.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "data/commit.h"
#include "data/paths.h"
#include "frame/sysvarb_settings.h"
#include "purchasing/material_grid.h"
#include "rules/numbers.h"
#include "rules/record.h"
#include "rules/stock.h"
#include "signs/named.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/keys.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"
#include "upkeep/tables.h"

namespace tb::signs {

namespace {

using data::Value;

// Each of these value lists opens with a single space, which gives the user a way to set a cell
// back to blank. The two priority lists differ: jobs also offer "None", so they can't share one
// list.
const QStringList kRatings = {" ", "Excellent", "Good", "Fair", "Poor", "Unknown"};
const QStringList kDayNight = {" ", "D", "N"};
const QStringList kYesNo = {" ", "Y", "N"};
const QStringList kInspectionPriorities = {" ", "High", "Medium", "Low", "Next Year"};
const QStringList kJobPriorities = {" ", "High", "Medium", "Low", "None", "Next Year"};
const QString kPopupEntries =
    QStringLiteral("DOUBLE CLICK, Press F10 or RIGHT MOUSE CLICK for Popup of Valid Entries");
const QColor kPopupCell(255, 255, 128);  // cells with a list of valid entries
const QColor kEditCell(192, 192, 192);   // free-text and amount cells while edited

// These are the fields that Duplicate carries to the new inspection. Hours, labour, rates and the
// second inspector are not named, so a copy isn't asked to repeat time and cost. A new column that
// should survive duplication has to be added here as well as to the grid.
const std::vector<std::string> kInspectionCopied = {
    "sign_id", "date",      "rectype",   "project", "cond_1",   "cond_2", "cond_3",
    "cond_4",  "day_night", "inspector", "repairs", "priority", "notes",  "reflect2"};
// maint_id is left out on purpose: it identifies one job, and maintenanceOps writes a fresh number
// on the copy after these fields are duplicated.
const std::vector<std::string> kJobCopied = {
    "sign_id",   "date",   "rectype", "project",  "time",  "complete", "rep_cause1", "rep_work1",
    "rep_work2", "rep_m1", "rep_m2",  "priority", "notes", "employee", "hours",      "labor"};

// Builds an editor factory rather than an editor, since the grid supplies the parent when a cell
// is opened. The list is captured by value, so the factory holds its own copy however long the
// grid keeps it.
std::function<QWidget*(QWidget*)> values(const QStringList& list) {
    return [list](QWidget* parent) {
        auto* d = new ui::DropDown(parent);
        d->setValues(list);
        return d;
    };
}

// Shows the reason when a rule refused its change and stays silent otherwise, so callers can pass
// on an outcome without testing it first.
void said(const rules::Outcome& o) {
    if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
}

// The cfsysdate variable takes precedence over the machine's clock, so new rows carry the
// program's working date when one is set. The clock is used when there are no variables or that
// one doesn't exist.
Value today(const ui::DataContext& ctx) {
    if (ctx.vars && ctx.vars->exists("cfsysdate")) return ctx.vars->get("cfsysdate");
    return Value::date(data::Date::today());
}

ui::DetailColumn column(const char* field, const char* header, int width) {
    return {field, QString::fromUtf8(header), width};
}

// A grid of the sign's inspections or jobs (child, linked by sign_id) with its menu and
// its saved layout.
ui::DetailGrid* signDetailGrid(const char* name, const char* child,
                               std::vector<ui::DetailColumn> cols, const char* layoutFile,
                               const char* orderPrefix, const char* widthPrefix, QWidget* page) {
    // Both child tables hang on the sign through sign_id, which serves as the link field and as
    // the index tag. The order of the menu texts matters: their positions are the bar numbers 1 to
    // 4 that the menu handlers receive, so an entry can't be moved here alone.
    return new ui::DetailGrid(
        {.name = QString::fromLatin1(name),
         .child = child,
         .parent = "sign",
         .childField = "sign_id",
         .childTag = "sign_id",
         .columns = std::move(cols),
         .menu = {QStringLiteral("Add Record"), QStringLiteral("Remove Record"),
                  QStringLiteral("Duplicate This Record"), QStringLiteral("Edit This Record")},
         .layoutFile = QString::fromLatin1(layoutFile),
         .orderPrefix = QString::fromLatin1(orderPrefix),
         .widthPrefix = QString::fromLatin1(widthPrefix),
         .emptyWhenBlank = true,
         .downArrowMenu = true},
        page);
}

}  // namespace

// Pages count from 0, so the form's fourth page is 3. The null for other pages is relied on:
// gridOrder and gridSave can be called with any page number and do nothing where there is no grid.
ui::DetailGrid* SignForm::grid(int pageNo) const {
    switch (pageNo) {
        case 3:
            return Grid1;
        case 4:
            return Grid2;
        case 5:
            return Grid3;
        default:
            return nullptr;
    }
}

// A host is made afresh for each menu call. It holds pointers to headrec and to the grid's row
// member, not copies, so a row number written during the menu step is what the handler reads from
// that member afterwards.
ui::DetailHost SignForm::host(ui::DetailGrid* g, int64_t* row) {
    return {.ctx = context(),
            .grid = g,
            .headrec = &headrec,
            .detrec = row,
            .updateRows = [this] { return updateRows(); },
            .buttons = txtbtns1};
}

// Creates the three grids, gives their columns the cell rules, then places them and connects menus
// and page changes. It has to run before followGrids, which uses the grid pointers set here.
void SignForm::buildGridPages() {
    // ---- Materials
    purchasing::MaterialGridSetup materials;
    materials.openEditor = [this] { runNamed("rsala", context(), app); };
    Grid1 = new purchasing::MaterialGrid(materials, context(), page(3));
    {
        auto* bar = new QWidget(page(3));
        ui::FormBuilder fb(bar, context());
        fb.add({.label = QStringLiteral("Inventory Item-Replacement Sign in KVT:"),
                .source = QStringLiteral("sign.tagnum"),
                .width = 18,
                .status = QStringLiteral("Press F10 for Popup of Valid Inventory Items (KVT)")});
        fb.addWidget(QStringLiteral("F10 for All Inventory "), new QLabel(bar));
        fb.addWidget(QStringLiteral("F11 for Sign Inventory "), new QLabel(bar));
        // The bar takes position 1, under the page's first item, which is why the materials grid
        // goes in at 2 further down while the other two pages use 1.
        static_cast<QVBoxLayout*>(page(3)->layout())->insertWidget(1, bar);
    }

    // ---- Inspections
    {
        std::vector<ui::DetailColumn> cols = {
            column("date", "Date", 80),
            column("rectype", "Type", 70),
            column("project", "Project", 110),
            column("cond_1", "Sign Condition", 95),
            column("cond_2", "Pole Condition", 95),
            column("cond_3", "Visibility", 80),
            column("cond_4", "Reflectiveness", 95),
            column("day_night", "Day/Night", 70),
            column("inspector", "Inspector", 70),
            column("repairs", "Repairs", 60),
            column("priority", "Priority", 80),
            column("notes", "Notes", 160),
            column("reflect2", "Reflectivity", 80),
            column("hours", "Hours-Inspector 1", 110),
            column("labor", "Labor-Inspector 1", 110),
            column("insp2", "Inspector 2", 80),
            column("hours2", "Hours-Inspector 2", 110),
            column("labor2", "Labor-Inspector 2", 110),
        };
        // The helper refers to cols itself, so columns are adjusted in place by field name. It may
        // be used only until cols is moved into the grid at the end of this block.
        auto col = [&cols](const char* field) -> ui::DetailColumn& {
            return ui::detailColumn(cols, field);
        };
        for (const char* f : {"cond_1", "cond_2", "cond_3", "cond_4"})
            col(f).editor = values(kRatings);
        col("day_night").editor = values(kDayNight);
        col("repairs").editor = values(kYesNo);
        col("priority").editor = values(kInspectionPriorities);
        col("reflect2").format = ui::InputFormat(QStringLiteral("999.99"));
        for (const char* f :
             {"cond_3", "cond_4", "day_night", "inspector", "repairs", "priority", "insp2"}) {
            col(f).statusText = kPopupEntries;
            col(f).background = kPopupCell;
        }
        // Repairs, Priority, Reflectivity and Inspector 2: a double-click is F10.
        for (const char* f : {"repairs", "priority", "reflect2", "insp2"})
            col(f).dblClick = [] {
                // The double-click does nothing when no F10 handler is bound at that moment.
                if (ui::f10Bound()) ui::f10key();
            };
        for (const char* f : {"notes", "hours", "labor", "hours2"}) {
            col(f).editBackground = kEditCell;
            // The marker is looked for each time such a cell gets the focus, so setting or
            // removing it takes effect without reopening the form. Caps lock is only switched on
            // here, not off again.
            col(f).gotFocus = [this] {
                if (context().paths && context().paths->hasMarker(data::Marker::capslock))
                    frame::capsLockSwitch()(true);
            };
        }
        // Leaving one of these cells rolls the inspection up into the sign at once. The remaining
        // columns, such as notes or repairs, have no such step.
        for (const char* f : {"date", "cond_1", "cond_2", "cond_3", "cond_4", "reflect2"})
            col(f).left = [this] { updinsp(); };
        // Both inspectors share one rule and differ only in the field names passed. rate and rate2
        // are fields of the row without a column of their own; they are stored so that the hours
        // rule can price the work without another look-up.
        col("inspector").left = [this] { inspectorLeft("inspector", "rate", "hours", "labor"); };
        col("insp2").left = [this] { inspectorLeft("insp2", "rate2", "hours2", "labor2"); };
        col("hours").left = [this] { inspectionHoursLeft("rate", "hours", "labor"); };
        col("hours2").left = [this] { inspectionHoursLeft("rate2", "hours2", "labor2"); };
        Grid2 = signDetailGrid("Grid2", "insp2", std::move(cols), "NQXBG2", "BGRID2O", "BGRID2W",
                               page(4));
    }

    // ---- Maintenance
    {
        std::vector<ui::DetailColumn> cols = {
            column("date", "Date", 80),
            column("rectype", "Type", 70),
            column("project", "Project", 110),
            column("time", "Time", 50),
            column("complete", "Complete", 65),
            column("rep_cause1", "Repair Reason", 140),
            column("rep_work1", "Sign Work", 140),
            column("rep_work2", "Post Work", 140),
            column("rep_m1", "Rep_m1", 80),
            column("rep_m2", "Rep_m2", 80),
            column("priority", "Priority", 80),
            column("employee", "Employee", 70),
            column("hours", "Hrs.", 60),
            column("labor", "Labor Amount", 90),
            column("notes", "Notes", 160),
            column("maint_id", "Maint ID", 90),
        };
        auto col = [&cols](const char* field) -> ui::DetailColumn& {
            return ui::detailColumn(cols, field);
        };
        col("time").format = ui::InputFormat(QStringLiteral("99:99"));
        col("complete").editor = values(kYesNo);
        // The cursor is looked up when an editor is created, not when the page is built, so the
        // grid can be set up before the code tables are open. Without a session or table the
        // drop-down simply has no rows. alias and field are kept as plain pointers, so pass string
        // literals, which last as long as the program.
        auto codeList = [this](const char* alias, const char* field) {
            return [this, alias, field](QWidget* parent) {
                auto* d = new ui::DropDown(parent);
                if (data::Cursor* codes =
                        context().session ? context().session->find(alias) : nullptr)
                    d->setRows(*codes, {{QString::fromLatin1(field), 200}});
                return d;
            };
        };
        col("rep_cause1").editor = codeList("tabcause", "rep_cause");
        col("rep_work1").editor = codeList("tabswork", "signwork");
        col("rep_work2").editor = codeList("tabpwork", "postwork");
        col("rep_m1").hidden = col("rep_m2").hidden = true;
        col("priority").editor = values(kJobPriorities);
        // The ID comes from the counter when a job is added or duplicated, so it must not be typed
        // over.
        col("maint_id").readOnly = true;
        col("maint_id").layoutKey = -1;  // its designed place and width always
        for (const char* f : {"date", "complete", "rep_cause1", "rep_work1", "rep_work2", "rep_m1",
                              "rep_m2", "priority", "labor"})
            col(f).left = [this] { updmaint(); };
        // Entering and leaving work as a pair: entry puts the rates file on the employee in the
        // cell, and employeeLeft reads whatever record that file then stands on.
        col("employee").gotFocus = [this] { employeeEntered(); };
        col("employee").left = [this] {
            employeeLeft();
            updmaint();
        };
        // The labour is filled first, so that the roll-up reads the row with its new amount.
        // Swapping the two calls would roll up the row as it was before the hours were priced.
        col("hours").left = [this] {
            maintenanceHoursLeft();
            updmaint();
        };
        Grid3 = signDetailGrid("Grid3", "maint2", std::move(cols), "NQXBG3", "BGrid3O", "BGrid3W",
                               page(5));
    }

    for (int p : {3, 4, 5}) {
        auto* v = static_cast<QVBoxLayout*>(page(p)->layout());
        v->insertWidget(p == 3 ? 2 : 1, grid(p), 1);
    }
    Grid1->gridpop = [this](int bar) { gridpop(bar); };
    Grid2->gridpop = [this](int bar) { gridpop2(bar); };
    Grid3->gridpop = [this](int bar) { gridpop3(bar); };

    // On entering a grid page, the button set is pointed at that page's table and the saved layout
    // is applied. Page 4, for instance, takes tables[1], "insp2".
    flframe1->activate = [this](int p) {
        static const char* tables[] = {"rsal", "insp2", "maint2"};
        // This test keeps p - 3 within the three entries of tables, so it must stay ahead of the
        // index.
        if (p < 3 || p > 5) return;
        txtbtns1->setGridAlias(QString::fromLatin1(tables[p - 3]));
        gridOrder(p);
    };
    // No range test is needed here, because gridSave ignores pages without a grid.
    flframe1->deactivate = [this](int p) { gridSave(p); };
}

// Ties the grids to their tables so that they show the lines of the current sign. The tables must
// be open and buildGridPages must have run. Until then the grids may have no cursor model, a case
// that gridOrder and gridSave check for.
void SignForm::followGrids() {
    data::Session& s = *context().session;
    data::Cursor& signs = s.cursor("sign");
    // Each save posts the lines' changes to their items and stamps the sign of a sign item.
    usage = Grid1->followAndPost(s, signs);
    Grid2->follow(signs, s.cursor("insp2"));
    Grid3->follow(signs, s.cursor("maint2"));
}

void SignForm::gridOrder(int p) {
    if (ui::DetailGrid* g = grid(p); g && g->cursorModel()) g->restoreLayoutFile(context());
}

void SignForm::gridSave(int p) {
    ui::DetailGrid* g = grid(p);
    if (!g || !g->cursorModel()) return;
    // A layout that can't be written is reported and then dropped, so the exception doesn't escape
    // into the page change that called this.
    try {
        g->saveLayoutFile(context());
    } catch (const std::exception& e) {
        ui::prompter().message(QString::fromUtf8(e.what()));
    }
}

// The cell rules call this after changing the sign, while the user is still working in a grid.
// Leaving the grids out keeps their current cell undisturbed.
void SignForm::refreshFields() {
    lockControls();
    for (ui::FieldController* c : controllers()) c->refresh();
    refreshExtras();
}

// ---- menus

void SignForm::afterGridMenu(ui::DetailGrid* g, const char* table, int64_t row) {
    // Common ending of the three menu handlers. row is passed by value, but the handlers read it
    // from the member after the menu step, so it is the row that step settled on.
    data::Session& s = *context().session;
    if (!s.isOpen(table)) return;
    s.select(table);
    data::Cursor& c = s.cursor(table);
    // A removed row or a row number of 0 leaves the cursor where the menu step put it, and a
    // cursor already on the row isn't moved again.
    if (row > 0 && c.exists(row) && c.recno() != row) c.go(row);
    g->refreshGrid();
    // The cursor cell goes to the column shown leftmost, which needn't be model column 0 once
    // columns have been dragged. If Date (0) is moved behind Type (1) and Project (2),
    // logicalIndex(0) gives 1 and the Type cell becomes current.
    if (QModelIndex i = g->currentIndex(); i.isValid())
        g->setCurrentIndex(g->model()->index(i.row(), g->horizontalHeader()->logicalIndex(0)));
    g->setFocus();
    // The menu step works with the child table selected; the form's own steps expect to find the
    // sign selected again.
    s.select("sign");
}

// The materials grid brings its own operations, unlike the other two, whose operations are built
// by this form.
void SignForm::gridpop(int bar) {
    ui::DetailHost h = host(Grid1, &matrec);
    ui::detailGridpop(bar, h, Grid1->ops());
    afterGridMenu(Grid1, "rsal", matrec);
}

void SignForm::gridpop2(int bar) {
    ui::DetailHost h = host(Grid2, &insprec);
    ui::detailGridpop(bar, h, inspectionOps());
    afterGridMenu(Grid2, "insp2", insprec);
}

void SignForm::gridpop3(int bar) {
    ui::DetailHost h = host(Grid3, &maintrec);
    ui::detailGridpop(bar, h, maintenanceOps());
    afterGridMenu(Grid3, "maint2", maintrec);
}

ui::DetailOps SignForm::inspectionOps() {
    ui::DetailOps o;
    o.add = [](ui::DetailHost& h, data::Cursor& insp, data::Cursor& signs) {
        // The row is appended and linked to the sign first, because the date is written to
        // whatever row the cursor stands on.
        ui::appendLinkedRow(h, insp, signs);
        insp.replace("date", today(h.ctx));
    };
    o.remove = [](ui::DetailHost& h, data::Cursor& insp, data::Cursor&) {
        ui::removeDetailRow(h, insp);
    };
    o.duplicate = [](ui::DetailHost& h, data::Cursor& insp, data::Cursor&) {
        ui::duplicateDetailRow(h, insp, kInspectionCopied);
    };
    o.edit = [this](ui::DetailHost& h, data::Cursor& insp, data::Cursor& signs) {
        if (!insp.eof())
            ui::editDetailRow(h, insp, signs, [this] { runNamed("insp2a", context(), app); });
    };
    return o;
}

ui::DetailOps SignForm::maintenanceOps() {
    // The next ID from the counter, at once; nothing when it could not be had (the
    // counter said why).
    auto takeId = [](ui::DetailHost& h) -> std::optional<std::string> {
        // Without paths the counter can't be reached, and the caller gives up as it does when no
        // number is returned.
        if (!h.ctx.paths) return std::nullopt;
        return upkeep::takeMaintNumber(*h.ctx.paths, &ui::prompts());
    };
    ui::DetailOps o;
    o.add = [takeId](ui::DetailHost& h, data::Cursor& job, data::Cursor& signs) {
        // The number is taken before the row is appended, so a failed counter leaves no job
        // without an ID behind.
        std::optional<std::string> id = takeId(h);
        if (!id) return;
        ui::appendLinkedRow(h, job, signs);
        job.replace("maint_id", Value::text(*id));
        job.replace("date", today(h.ctx));
    };
    o.remove = [](ui::DetailHost& h, data::Cursor& job, data::Cursor&) {
        ui::removeDetailRow(h, job);
    };
    o.duplicate = [takeId](ui::DetailHost& h, data::Cursor& job, data::Cursor&) {
        // Tested before the counter is touched, so that asking to duplicate a missing or deleted
        // job uses up no number.
        if (job.eof() || job.deleted()) return;
        std::optional<std::string> id = takeId(h);
        if (!id) return;
        // The new number is written only when a copy was really made; otherwise it would overwrite
        // the ID of the job the cursor still stands on.
        if (ui::duplicateDetailRow(h, job, kJobCopied)) job.replace("maint_id", Value::text(*id));
    };
    o.edit = [this](ui::DetailHost& h, data::Cursor& job, data::Cursor& signs) {
        if (!job.eof())
            ui::editDetailRow(h, job, signs, [this] { runNamed("maint2a", context(), app); });
    };
    return o;
}

// ---- cell rules

void SignForm::updinsp() {
    // Copies the current inspection's findings into the sign under the rules of rollUpInspection.
    // Nothing happens when either cursor is at its end. The sign's fields are redisplayed only if
    // something was applied, and insp2 is left selected because the user is still in its grid.
    data::Session& s = *context().session;
    data::Cursor& insp = s.cursor("insp2");
    if (insp.eof() || sign().eof()) return;
    rules::CursorRecord target(sign());
    rules::CursorRecord row(insp);
    rules::Outcome o = rules::rollUpInspection(target, row);
    said(o);
    if (o.applied) refreshFields();
    s.select("insp2");
}

void SignForm::updmaint() {
    data::Session& s = *context().session;
    data::Cursor& job = s.cursor("maint2");
    if (job.eof() || sign().eof()) return;
    std::string newsign;
    // The job's sign work code may name a new sign. The table must be in signwork order for the
    // seek to match on that code. If the table isn't open or the code isn't found, newsign stays
    // empty and the roll-up still runs.
    if (data::Cursor* work = s.find("tabswork")) {
        if (data::lower(work->order()) != "signwork") work->setOrder("signwork");
        if (work->seek(Value::text(job.text("rep_work1"))) && !work->eof())
            newsign = work->text("newsign");
    }
    rules::CursorRecord target(sign());
    rules::CursorRecord row(job);
    // maintRollup is a member, so it lasts from one cell to the next, whereas the inspection
    // roll-up is a plain function call. The job's ID is passed along with the row to tell it which
    // job is being rolled up.
    rules::Outcome o = maintRollup.apply(target, row, job.text("maint_id"), newsign);
    said(o);
    if (o.applied) refreshFields();
    s.select("maint2");
}

// Looks up the person by initials, then stores rate and labour together. For the second inspector
// the names are insp2, rate2, hours2 and labor2, so the first inspector's figures are untouched.
void SignForm::inspectorLeft(const char* initials, const char* rate, const char* hours,
                             const char* labor) {
    data::Session& s = *context().session;
    data::Cursor& insp = s.cursor("insp2");
    if (insp.eof()) return;
    // The initials in the cell are looked up; the labour is priced again whatever it held.
    std::optional<rules::CursorRecord> found;
    // When the employee file isn't open or the initials aren't in it, found stays empty and
    // employeeRate is given a null record along with the initials.
    data::Cursor* emp = s.find("dwsfmast");
    if (emp) {
        if (data::lower(emp->order()) != "initial") emp->setOrder("initial");
        if (emp->seek(Value::text(insp.text(initials))) && !emp->eof()) found.emplace(*emp);
    }
    const data::Decimal r =
        rules::employeeRate(insp.text(initials), found ? &*found : nullptr, false);
    rules::CursorRecord row(insp);
    rules::Changes ch(row);
    ch.set(rate, Value::number(r));
    // The labour is worked out from r and not from the row's rate field, since that change is
    // still waiting in ch and the row holds the old rate until apply runs.
    ch.set(labor, Value::number(rules::labour(r, insp.number(hours))));
    std::string refused = ch.apply();
    if (!refused.empty()) ui::prompter().message(ui::toQ(refused));
    // The labour cell isn't the one being left, so the grid is told to repaint to show its new
    // amount.
    Grid2->viewport()->update();
    s.select("insp2");
}

// Prices the hours with the rate already stored in the row, without going back to the employee
// file. The rate changes when the inspector cell is left, not here.
void SignForm::inspectionHoursLeft(const char* rate, const char* hours, const char* labor) {
    data::Session& s = *context().session;
    data::Cursor& insp = s.cursor("insp2");
    if (insp.eof()) return;
    rules::CursorRecord row(insp);
    rules::Changes ch(row);
    ch.set(labor, Value::number(rules::labour(insp.number(rate), insp.number(hours))));
    std::string refused = ch.apply();
    if (!refused.empty()) ui::prompter().message(ui::toQ(refused));
    Grid2->viewport()->update();
}

void SignForm::employeeEntered() {
    data::Session& s = *context().session;
    data::Cursor& job = s.cursor("maint2");
    data::Cursor* emp = s.find("dwsfmast");
    if (job.eof() || !emp) return;
    // The seek matches on initials, so the file must be in that order first. The order is set only
    // when it differs.
    if (data::lower(emp->order()) != "initial") emp->setOrder("initial");
    emp->seek(Value::text(job.text("employee")));
}

void SignForm::employeeLeft() {
    data::Session& s = *context().session;
    data::Cursor& job = s.cursor("maint2");
    if (job.eof()) return;
    // The employee the rates file stands on: the one in the cell on entry, or the one the
    // picker chose.
    std::optional<rules::CursorRecord> at;
    // No seek is made here: moving the file would lose the record the picker chose. A file that
    // isn't open or stands at its end gives no record, and employeeRate gets null.
    if (data::Cursor* emp = s.find("dwsfmast"); emp && !emp->eof()) at.emplace(*emp);
    rules::CursorRecord row(job);
    rules::Changes ch(row);
    // Only the rate is written. It has no column in this grid, so no repaint follows, and the
    // labour is filled when the Hours cell is left.
    ch.set("rate",
           Value::number(rules::employeeRate(job.text("employee"), at ? &*at : nullptr, false)));
    std::string refused = ch.apply();
    if (!refused.empty()) ui::prompter().message(ui::toQ(refused));
    s.select("maint2");
}

void SignForm::maintenanceHoursLeft() {
    data::Cursor& job = context().session->cursor("maint2");
    if (job.eof()) return;
    rules::CursorRecord row(job);
    // fillLabour writes through row into the current job, and a refusal is shown to the user. The
    // repaint that follows brings the Labor Amount cell up to date.
    said(rules::fillLabour(row));
    Grid3->viewport()->update();
}

}  // namespace tb::signs
