#include "upkeep/editors.h"

#include "rules/record.h"
#include "rules/sign_rules.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace tb::upkeep {

namespace {

const QStringList kYesNo = {" ", "Y", "N"};
const QStringList kDayNight = {" ", "D", "N"};

data::Cursor* cursorOf(const ui::DataContext& ctx, const char* alias) {
    return ctx.session ? ctx.session->find(alias) : nullptr;
}

void said(const rules::Outcome& o) {
    if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
}

}  // namespace

UpkeepEditor::UpkeepEditor(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setModal(true);
}

ui::TextBox* UpkeepEditor::box(const QString& source) const {
    return findChild<ui::TextBox*>(source);
}

ui::DropDown* UpkeepEditor::list(const QString& source) const {
    return findChild<ui::DropDown*>(source);
}

void employeeRule(const ui::DataContext& ctx, ui::TextBox* initials, const char* table,
                  const char* rate) {
    if (!initials) return;
    const std::string field =
        ui::fromQ(initials->ctl->controlSource()).substr(std::string(table).size() + 1);
    initials->ctl->gotFocus = [ctx, table, field] {
        data::Cursor* row = cursorOf(ctx, table);
        data::Cursor* emp = cursorOf(ctx, "dwsfmast");
        if (!row || !emp || row->eof()) return;
        if (data::lower(emp->order()) != "initial") emp->setOrder("initial");
        emp->seek(data::Value::text(row->text(field)));
        ctx.session->select(table);
    };
    initials->ctl->lostFocus = [ctx, initials, table, field, rate] {
        data::Cursor* row = cursorOf(ctx, table);
        if (!row || row->eof() || initials->ctl->isLocked()) return;
        data::Cursor* emp = cursorOf(ctx, "dwsfmast");
        std::optional<rules::CursorRecord> at;
        if (emp && !emp->eof()) at.emplace(*emp);
        rules::CursorRecord job(*row);
        rules::Changes ch(job);
        ch.set(rate, data::Value::number(rules::employeeRate(
                         row->text(field), at ? &*at : nullptr, initials->ctl->leftWithEsc())));
        std::string refused = ch.apply();
        if (!refused.empty()) ui::prompter().message(ui::toQ(refused));
        ctx.session->select(table);
    };
}

void labourRule(const ui::DataContext& ctx, ui::TextBox* hours, const char* table,
                const char* rate, const char* hoursField, const char* labor,
                std::function<void()> refreshed) {
    if (!hours) return;
    hours->ctl->lostFocus = [ctx, hours, table, rate, hoursField, labor, refreshed] {
        data::Cursor* row = cursorOf(ctx, table);
        if (hours->ctl->leftWithEsc() || hours->ctl->isLocked() || !row || row->eof()) return;
        rules::CursorRecord job(*row);
        said(rules::fillLabour(job, rate, hoursField, labor));
        if (refreshed) refreshed();
    };
}

void UpkeepEditor::employeeRule(ui::TextBox* initials, const char* table, const char* rate) {
    upkeep::employeeRule(context(), initials, table, rate);
}

void UpkeepEditor::labourRule(ui::TextBox* hours, const char* table, const char* rate,
                              const char* hoursField, const char* labor) {
    upkeep::labourRule(context(), hours, table, rate, hoursField, labor,
                       [this] { refreshForm(); });
}

ui::DropDown* UpkeepEditor::addList(ui::FormBuilder& fb, const QString& label,
                                    const QString& source, const QStringList& values) {
    auto* dd = new ui::DropDown(body);
    dd->setObjectName(source);
    dd->setValues(values);
    dd->ctl->setContext(context());
    dd->ctl->setControlSource(source);
    fb.addWidget(label, dd);
    return dd;
}

ui::DropDown* UpkeepEditor::addCodeList(ui::FormBuilder& fb, const QString& label,
                                        const QString& source, const char* alias,
                                        const char* field) {
    auto* dd = new ui::DropDown(body);
    dd->setObjectName(source);
    if (data::Cursor* codes = cursorOf(context(), alias))
        dd->setRows(*codes, {{QString::fromLatin1(field), 200}});
    dd->ctl->setContext(context());
    dd->ctl->setControlSource(source);
    fb.addWidget(label, dd);
    return dd;
}

// ---- insp2a

Insp2a::Insp2a(const ui::DataContext& ctx, QWidget* parent) : UpkeepEditor(ctx, parent) {
    setObjectName(QStringLiteral("insp2a"));
    setWindowTitle(QStringLiteral("INSP2A"));
    Label1->setText(QStringLiteral("Edit Inspection Record"));
    ui::FormBuilder fb(body, context());
    auto src = [](const char* f) { return QStringLiteral("insp2.") + QString::fromLatin1(f); };
    fb.add({
        {.label = QStringLiteral("Sign  ID:"),
         .source = src("sign_id"),
         .width = 20,
         .readOnly = true},
        {.label = QStringLiteral("Type:"), .source = src("rectype"), .width = 8},
        {.label = QStringLiteral("Work Order:"),
         .source = src("project"),
         .width = 16,
         .status = kWorkOrderStatus},
        {.label = QStringLiteral("Inspection Date:"),
         .source = src("date"),
         .mask = QStringLiteral("99/99/9999")},
        {.label = QStringLiteral("Inspector:"), .source = src("inspector"), .width = 5},
        {.label = QStringLiteral("Hours:"),
         .source = src("hours"),
         .mask = QStringLiteral("99.99")},
        {.label = QStringLiteral("Labor Amount:"),
         .source = src("labor"),
         .mask = QStringLiteral("99999.99")},
        {.label = QStringLiteral("Inspector:"), .source = src("insp2"), .width = 5},
        {.label = QStringLiteral("Hours:"),
         .source = src("hours2"),
         .mask = QStringLiteral("99.99")},
        {.label = QStringLiteral("Labor Amount:"),
         .source = src("labor2"),
         .mask = QStringLiteral("99999.99")},
    });
    // F5 in the read-only sign ID answers that it has no pop-up; it still takes the focus.
    if (ui::TextBox* id = box(src("sign_id"))) id->setFocusPolicy(Qt::StrongFocus);
    addList(fb, QStringLiteral("Sign Condition:"), src("cond_1"), kRatingWords);
    addList(fb, QStringLiteral("Pole Condition:"), src("cond_2"), kRatingWords);
    addList(fb, QStringLiteral("Visibility:"), src("cond_3"), kRatingWords);
    addList(fb, QStringLiteral("Reflectiveness:"), src("cond_4"), kRatingWords);
    fb.add({.label = QStringLiteral("Reflectivity:"),
            .source = src("reflect2"),
            .mask = QStringLiteral("999.99")});
    addList(fb, QStringLiteral("Repairs:"), src("repairs"), kYesNo);
    addList(fb, QStringLiteral("Priority:"), src("priority"), kPriorities);
    addList(fb, QStringLiteral("Day_night:"), src("day_night"), kDayNight);
    auto* notes = new ui::MemoBox(body);
    notes->setObjectName(src("notes"));
    notes->ctl->setContext(context());
    notes->ctl->setControlSource(src("notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    employeeRule(box(src("inspector")), "insp2", "rate");
    employeeRule(box(src("insp2")), "insp2", "rate2");
    labourRule(box(src("hours")), "insp2", "rate", "hours", "labor");
    labourRule(box(src("hours2")), "insp2", "rate2", "hours2", "labor2");
    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

// ---- maint2a

Maint2a::Maint2a(const ui::DataContext& ctx, QWidget* parent) : UpkeepEditor(ctx, parent) {
    setObjectName(QStringLiteral("maint2a"));
    setWindowTitle(QStringLiteral("MAINT2A"));
    Label1->setText(QStringLiteral("Edit Maintenance Record"));
    ui::FormBuilder fb(body, context());
    auto src = [](const char* f) { return QStringLiteral("maint2.") + QString::fromLatin1(f); };
    fb.add({
        {.label = QStringLiteral("Sign  ID:"),
         .source = src("sign_id"),
         .width = 20,
         .readOnly = true},
        {.label = QStringLiteral("Maintenance Date:"),
         .source = src("date"),
         .mask = QStringLiteral("99/99/9999")},
        {.label = QStringLiteral("Time:"), .source = src("time"), .mask = QStringLiteral("99:99")},
        {.label = QStringLiteral("Type:"), .source = src("rectype"), .width = 8},
        {.label = QStringLiteral("Project/Work Order:"),
         .source = src("project"),
         .width = 16,
         .status = kWorkOrderStatus},
        {.label = QStringLiteral("Employee:"), .source = src("employee"), .width = 5},
        {.label = QStringLiteral("Hours:"),
         .source = src("hours"),
         .mask = QStringLiteral("99.99")},
        {.label = QStringLiteral("Total Labor Amount:"),
         .source = src("labor"),
         .mask = QStringLiteral("99999.99")},
    });
    // The read-only sign ID takes the focus: F5 there picks a sign for the job.
    if (ui::TextBox* id = box(src("sign_id"))) id->setFocusPolicy(Qt::StrongFocus);
    addCodeList(fb, QStringLiteral("Repair Cause:"), src("rep_cause1"), "tabcause", "rep_cause");
    addCodeList(fb, QStringLiteral("Sign Work:"), src("rep_work1"), "tabswork", "signwork");
    addCodeList(fb, QStringLiteral("Post Work:"), src("rep_work2"), "tabpwork", "postwork");
    addList(fb, QStringLiteral("Complete?:"), src("complete"), kYesNo);
    addList(fb, QStringLiteral("Priority:"), src("priority"), kPriorities);
    auto* notes = new ui::MemoBox(body);
    notes->setObjectName(src("notes"));
    notes->ctl->setContext(context());
    notes->ctl->setControlSource(src("notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    employeeRule(box(src("employee")), "maint2", "rate");
    labourRule(box(src("hours")), "maint2", "rate", "hours", "labor");
    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

namespace {

template <class Editor>
bool runEditor(const ui::DataContext& ctx, const char* table) {
    if (ctx.session && ctx.session->isOpen(table)) ctx.session->select(table);
    {
        Editor dialog(ctx);
        dialog.refreshForm();
        dialog.exec();
    }
    return ctx.vars && ctx.vars->logical("keepedit");
}

}  // namespace

bool insp2a(const ui::DataContext& ctx) { return runEditor<Insp2a>(ctx, "insp2"); }
bool maint2a(const ui::DataContext& ctx) { return runEditor<Maint2a>(ctx, "maint2"); }

}  // namespace tb::upkeep
