/*
 * Takes the current rm3code line, finds or adds the maint2 job for its sign and day, and edits
 * that job in a modal form. adsmnt2 copies the line's values, opens the tables, puts maint2 on the
 * job and clears keepedit before it runs the form. The form's boxes are bound to maint2 and to the
 * current sign record, so edits go to those records while it is open. The save button sets
 * keepedit and the delete button marks the job deleted, and the alias selected at the start is
 * selected again at the end.
 */
#include "upkeep/adsmnt2.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include "data/paths.h"
#include "rules/sign_rules.h"
#include "ui/bound_widgets.h"
#include "ui/browse_selection.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"
#include "upkeep/jobs.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

namespace {

using data::Value;

QString src(const char* field) { return QStringLiteral("maint2.") + QString::fromLatin1(field); }

std::function<void(Maint3a&)>& runner() {
    static std::function<void(Maint3a&)> r;
    return r;
}

}  // namespace

// An empty function puts back the normal run, since adsmnt2 calls form.exec() when the runner is
// empty.
void setMaint3aRunner(std::function<void(Maint3a&)> run) { runner() = std::move(run); }

Maint3a::Maint3a(const ui::DataContext& ctx, QWidget* parent) : UpkeepEditor(ctx, parent) {
    setObjectName(QStringLiteral("maint3a"));
    setWindowTitle(QStringLiteral("MAINT3A"));
    Label1->setText(QStringLiteral("Add Sign Maintenance Record"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ui::FormBuilder fb(body, context());
    ui::FieldRow project = jobField("project");
    project.width = 12;
    project.status = kMaint3aWorkOrders;
    fb.add({jobField("rectype"), project, jobField("employee")});
    addList(fb, body, context(), QStringLiteral("Complete?:"), src("complete"), kYesNo);
    addList(fb, body, context(), QStringLiteral("Priority:"), src("priority"), kPriorities);
    addMemo(fb, body, context(), QStringLiteral("Notes:"), src("notes"));
    fb.add(jobFields({"sign_id", "date", "hours", "labor"}));
    addCodeList(fb, QStringLiteral("Repair Reason:"), src("rep_cause1"), "tabcause", "rep_cause");
    addCodeList(fb, QStringLiteral("Sign Work:"), src("rep_work1"), "tabswork", "signwork");
    addCodeList(fb, QStringLiteral("Post Work:"), src("rep_work2"), "tabpwork", "postwork");
    fb.add({
        jobField("time"),
        jobField("maint_id"),
        {.label = QStringLiteral("Sign Number:"),
         .source = QStringLiteral("sign.sign_no"),
         .width = 20,
         .status = kMaint3aSignNumber},
    });
    // sign.activity, like sign.sign_no above, belongs to the sign table, so a change here alters
    // the sign and not the job.
    addList(fb, body, context(), QStringLiteral("History?:"), QStringLiteral("sign.activity"),
            kYesNo);

    // Both rules are given maint2.rate, which has no box on this form.
    employeeRule(box(src("employee")), context(), src("rate"));
    labourRule(box(src("hours")), context(), src("rate"), src("labor"), [this] { refreshForm(); });
    // The number is kept when the box gets the focus because signNumberLeft needs the old one
    // after the field has changed.
    if (ui::TextBox* number = box(QStringLiteral("sign.sign_no"))) {
        number->ctl->gotFocus = [this] {
            if (data::Cursor* sg = context().session ? context().session->find("sign") : nullptr)
                sign_number = sg->text("sign_no");
        };
        number->ctl->lostFocus = [this] { signNumberLeft(); };
    }
    popup1 = ui::dispatchers().find(QStringLiteral("nqxmpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxmpop2"));

    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    auto* save = new QPushButton(QStringLiteral("End Edit/SAVE"), row);
    save->setObjectName(QStringLiteral("cmdsave"));
    auto* del = new QPushButton(QStringLiteral("End Edit/DELETE"), row);
    del->setObjectName(QStringLiteral("cmddelete"));
    // In a dialog, Enter pressed in a box can trigger an auto-default button, which here would end
    // the edit or delete the job.
    for (QPushButton* b : {save, del}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    // A click need not take the focus from a box, so its text is committed first; after accept()
    // it could be lost.
    connect(save, &QPushButton::clicked, this, ui::guard(save, [this] {
                if (QWidget* f = QApplication::focusWidget())
                    if (ui::FieldController* c = ui::FieldController::of(f)) c->commit();
                if (context().vars) context().vars->setLogical("keepedit", true);
                accept();
            }));
    connect(del, &QPushButton::clicked, this, ui::guard(del, [this] { deleteJob(); }));
    layout()->addWidget(row);
}

// Runs when the sign number box loses the focus: justifies the number, then asks whether a changed
// number is to go into the history.
void Maint3a::signNumberLeft() {
    data::Session* s = context().session;
    data::Cursor* sg = s ? s->find("sign") : nullptr;
    if (!sg || sg->eof()) return;
    std::string now = sg->text("sign_no");
    // Justifies only under the rightb marker, for a number that is not blank, and when the focus
    // went to another text box; a move to a button leaves the number as typed.
    if (!data::trim(now).empty() && context().paths &&
        context().paths->hasMarker(data::Marker::rightb) &&
        qobject_cast<ui::TextBox*>(QApplication::focusWidget()) != nullptr) {
        const std::string r = rightJustified(now, now.size());
        if (r != now) sg->replace("sign_no", Value::text(r));
        now = sg->text("sign_no");
    }
    // Both numbers must be non-blank: 12 changed to 15 asks, while a first number put in an empty
    // field does not.
    if (data::compareText(now, sign_number) != 0 && !data::trim(now).empty() &&
        !data::trim(sign_number).empty()) {
        // The field already holds the new number here, so historyCopy is handed the old one. Any
        // answer but No makes the copy.
        if (ui::prompter().message(kHistoryQuestion, ui::Buttons::YesNo, ui::Icon::Question) !=
            ui::Answer::No) {
            const data::Date day = runDate(context().vars);
            rules::historyCopy(*sg, sign_number, day, rules::numberRemark(sign_number, day));
            sign_number = sg->text("sign_no");
        } else {
            ui::prompter().waitKey(kNotHistory);
        }
    }
    if (s->isOpen("maint2")) s->select("maint2");
    refreshForm();
}

// Works the same for a job found and one just added. keepedit stays false, as adsmnt2 set it
// before the form ran.
void Maint3a::deleteJob() {
    if (data::Cursor* j = context().session ? context().session->find("maint2") : nullptr)
        if (!j->eof()) j->markDeleted();
    reject();
}

void adsmnt2(const ui::DataContext& ctx) {
    if (!ctx.session || !ctx.paths) return;
    data::Session& s = *ctx.session;
    data::Cursor* line = s.find("rm3code");
    if (!line || line->eof()) return;
    const std::string before = s.selectedAlias();
    auto back = [&] {
        if (before.empty() || s.isOpen(before)) s.select(before);
    };
    // These are copies, so the later steps do not depend on where rm3code stands.
    const std::string signId = line->text("sign_no");
    const data::Date day = line->date("date");
    const Value project = line->get("special");
    auto table = [](const char* alias, const char* order, data::Buffering b) {
        return ui::FormTable{QString::fromLatin1(alias), QString::fromLatin1(alias) + ".dbf",
                             QString::fromLatin1(order), b};
    };
    bool ran = ui::withTablesOpen(
        {table("maint2", "sign_id2", data::Buffering::None),
         table("tabcause", "cause", data::Buffering::Table),
         table("tabpwork", "postwork", data::Buffering::Table),
         table("tabswork", "signwork", data::Buffering::Table)},
        ctx, [&] {
            data::Cursor& jobs = s.cursor("maint2");
            // The key below fits only this order, and maint2 may have been open already under
            // another one.
            if (data::lower(jobs.order()) != "sign_id2") jobs.setOrder("sign_id2");
            // The first job of the sign on the day, in tag order.
            const std::string key = data::padRight(signId, 20) + day.dtos();
            // The ID is padded to 20 characters so the day starts at the 21st: A12 gets 17 blanks,
            // then eight digits, 28 characters in all. With no match a job is added, and only then
            // is the line's special stored as project; a job found keeps its own.
            if (!jobs.seek(Value::text(key)) || jobs.eof()) {
                const auto added = addNumberedJob(jobs, *ctx.paths, &ui::prompts(),
                                                  {{"sign_id", Value::text(signId)},
                                                   {"date", Value::date(day)},
                                                   {"project", project}});
                // This return leaves the lambda only; the function still goes on to its last
                // back().
                if (!added) {
                    back();
                    return;
                }
            }
            s.select("maint2");
            if (ctx.vars) ctx.vars->setLogical("keepedit", false);
            Maint3a form(ctx);
            form.refreshForm();
            if (runner())
                runner()(form);
            else
                form.exec();
        });
    (void)ran;
    back();
}

}  // namespace tb::upkeep
