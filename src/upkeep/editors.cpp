/*
 * Supplies the parts the upkeep dialogs share, and the two modal editors for inspection and
 * maintenance records. The employee rule stores a rate when an initials box is left, and the
 * labour rule uses that rate when the hours box is left. Both look their names up at that moment,
 * so they serve table fields and plain variables alike. The builders name each list and memo after
 * its control source, by which lists are found later. The editors put these pieces together, and
 * their entry functions select the table, run the dialog and return the keepedit variable.
 */
#include "upkeep/editors.h"

#include <QApplication>
#include <QKeyEvent>

#include "rules/record.h"
#include "rules/sign_rules.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace tb::upkeep {

namespace {

// Null without a session and also when find has no such alias, so callers must test the result.
data::Cursor* cursorOf(const ui::DataContext& ctx, const char* alias) {
    return ctx.session ? ctx.session->find(alias) : nullptr;
}

// An empty refusal means the rule went through and nothing is shown.
void said(const rules::Outcome& o) {
    if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
}

// Bound names as one record for the rules: a field of an open cursor is read and written
// in its buffer (and checked to fit), a variable as it is.
class BoundRecord : public rules::Record {
  public:
    // Keeps its own copy of the context, so it does not depend on how long the caller's object
    // lives.
    explicit BoundRecord(const ui::DataContext& ctx) : ctx(ctx) {}
    // Null for a variable or an unknown name: there is no field definition to check a value
    // against.
    const data::FieldDef* field(std::string_view name) const override {
        auto t = target(name);
        if (!t || !t->isField()) return nullptr;
        return &t->fieldCursor()->fields()[size_t(t->fieldIndex())];
    }
    // A name that cannot be resolved reads as a default Value, and set() ignores it; neither
    // reports an error.
    data::Value get(std::string_view name) const override {
        auto t = target(name);
        return t ? t->read() : data::Value();
    }
    void set(std::string_view name, data::Value v) override {
        if (auto t = target(name)) t->write(v);
    }
    // The table of the field looked up last, so the answer depends on the calls before it and is
    // empty until a field has been resolved.
    std::string table() const override { return owner; }

  private:
    std::optional<ui::Target> target(std::string_view name) const {
        auto t = ui::Target::resolve(ui::toQ(std::string(name)), ctx);
        // Noted during the lookup because table() is not told which field is meant. Resolving a
        // variable leaves the earlier name in place.
        if (t && t->isField()) owner = t->fieldCursor()->store().name();
        return t;
    }
    ui::DataContext ctx;
    mutable std::string owner;
};

// A field past the end of its table takes no rule.
bool atRecord(const std::optional<ui::Target>& t) {
    // False for an unresolved target, true for a variable, which has no record to run past.
    return t && (!t->isField() || !t->fieldCursor()->eof());
}

// Runs fn, then selects the table of the bound field, or for a value what was selected.
template <class Fn>
void keepingSelection(const ui::DataContext& ctx, const ui::Target& bound, Fn fn) {
    // Read before fn runs, since fn may move the selection. The alias is kept instead of the
    // pointer, so a table closed by fn is noticed by isOpen and not selected.
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    const std::string alias = bound.isField() ? bound.fieldCursor()->alias()
                              : sel           ? sel->alias()
                                              : std::string();
    fn();
    if (!alias.empty() && ctx.session->isOpen(alias)) ctx.session->select(alias);
}

}  // namespace

// Sets up a lookup in two halves. Taking the focus puts dwsfmast on the initials already in the
// box; leaving it passes the typed initials and the record dwsfmast then stands on to
// employeeRate, and stores the result under rate. No seek is made on leaving, so whatever moved
// dwsfmast in between decides which record is used.
void employeeRule(ui::TextBox* initials, const ui::DataContext& ctx, const QString& rate) {
    if (!initials) return;
    initials->ctl->gotFocus = [initials, ctx] {
        auto held = initials->ctl->target();
        data::Cursor* emp = cursorOf(ctx, "dwsfmast");
        if (!atRecord(held) || !emp) return;
        keepingSelection(ctx, *held, [&] {
            // seek searches by the active order, so it must be initial; the order is set only when
            // another one is active.
            if (data::lower(emp->order()) != "initial") emp->setOrder("initial");
            // A value that is not text is looked up as an empty string.
            emp->seek(data::Value::text(held->read().isText() ? held->read().asText() : ""));
        });
    };
    initials->ctl->lostFocus = [initials, ctx, rate = ui::fromQ(rate)] {
        auto held = initials->ctl->target();
        // Leaving with Esc applies no rule, so the stored rate stays as it was.
        if (initials->ctl->leftWithEsc() || !atRecord(held)) return;
        keepingSelection(ctx, *held, [&] {
            data::Cursor* emp = cursorOf(ctx, "dwsfmast");
            std::optional<rules::CursorRecord> at;
            // employeeRate gets a null record when dwsfmast is not open or stands at its end, and
            // then has only the typed initials to go by.
            if (emp && !emp->eof()) at.emplace(*emp);
            const data::Value typed = held->read();
            BoundRecord values(ctx);
            rules::Changes ch(values);
            ch.set(rate, data::Value::number(rules::employeeRate(
                             typed.isText() ? typed.asText() : "", at ? &*at : nullptr, false)));
            std::string refused = ch.apply();
            if (!refused.empty()) ui::prompter().message(ui::toQ(refused));
        });
    };
}

// rate and labor are names, not values: they can be fields such as insp2.rate or variables such as
// rate1, and are resolved each time the box is left.
void labourRule(ui::TextBox* hours, const ui::DataContext& ctx, const QString& rate,
                const QString& labor, std::function<void()> refresh) {
    if (!hours) return;
    hours->ctl->lostFocus = [hours, ctx, rate = ui::fromQ(rate), labor = ui::fromQ(labor),
                             refresh = std::move(refresh)] {
        auto held = hours->ctl->target();
        if (hours->ctl->leftWithEsc() || !atRecord(held)) return;
        BoundRecord values(ctx);
        // The name of the hours comes from the box's own control source, so the rule reads exactly
        // what the box is bound to.
        said(rules::fillLabour(values, rate, ui::fromQ(hours->ctl->controlSource()), labor));
        // The amount was written beneath its box, so the caller's refresh is what makes it
        // visible. It runs after a refusal too, and an empty function is allowed.
        if (refresh) refresh();
    };
}

ui::DropDown* addList(ui::FormBuilder& fb, QWidget* parent, const ui::DataContext& ctx,
                      const QString& label, const QString& source, const QStringList& values) {
    auto* dd = new ui::DropDown(parent);
    // Named after its source, because UpkeepEditor::list finds lists by that name.
    dd->setObjectName(source);
    dd->setValues(values);
    dd->ctl->setContext(ctx);
    dd->ctl->setControlSource(source);
    fb.addWidget(label, dd);
    return dd;
}

ui::MemoBox* addMemo(ui::FormBuilder& fb, QWidget* parent, const ui::DataContext& ctx,
                     const QString& label, const QString& source) {
    auto* memo = new ui::MemoBox(parent);
    memo->setObjectName(source);
    memo->ctl->setContext(ctx);
    memo->ctl->setControlSource(source);
    fb.addWidget(label, memo);
    return memo;
}

// Turns a bare maint2 field name into its form row: label, mask or width, and whether it is
// locked. A name without a case of its own still gives a bound row, but one with no label, mask or
// width.
ui::FieldRow jobField(const char* field) {
    const QString source = QStringLiteral("maint2.") + QString::fromLatin1(field);
    // Compared as a string_view because == between two const char pointers would compare addresses
    // and not letters.
    const std::string_view f(field);
    auto masked = [&](const char* label, const char* mask) {
        return ui::FieldRow{.label = QString::fromLatin1(label),
                            .source = source,
                            .mask = QString::fromLatin1(mask)};
    };
    auto wide = [&](const char* label, int width) {
        return ui::FieldRow{.label = QString::fromLatin1(label), .source = source, .width = width};
    };
    if (f == "sign_id" || f == "maint_id") {
        ui::FieldRow r = wide(f == "sign_id" ? "Sign  ID:" : "Maint.  ID:", 20);
        r.readOnly = true;
        return r;
    }
    if (f == "date") return masked("Maintenance Date:", "99/99/9999");
    if (f == "time") return masked("Time:", "99:99");
    if (f == "hours") return masked("Hours:", "99.99");
    if (f == "labor") return masked("Total Labor Amount:", "99999.99");
    if (f == "rectype") return wide("Type:", 8);
    if (f == "employee") return wide("Employee:", 5);
    if (f == "project") {
        ui::FieldRow r = wide("Project/Work Order:", 16);
        r.status = kWorkOrderStatus;
        return r;
    }
    return {.source = source};
}

// The rows keep the order of the names given, so the caller's list sets the order on the form.
std::vector<ui::FieldRow> jobFields(std::initializer_list<const char*> fields) {
    std::vector<ui::FieldRow> rows;
    for (const char* f : fields) rows.push_back(jobField(f));
    return rows;
}

// Lays out the insp2 boxes first and attaches the rules last, because the rules are given boxes
// that must already exist. The caller decides whether the sign ID is locked and how the form is
// refreshed after a labour amount changes.
void addInspectionFields(ui::FormBuilder& fb, QWidget* parent, const ui::DataContext& ctx,
                         bool signIdReadOnly, std::function<void()> refresh) {
    auto src = [](const char* f) { return QStringLiteral("insp2.") + QString::fromLatin1(f); };
    fb.add({
        {.label = QStringLiteral("Sign  ID:"),
         .source = src("sign_id"),
         .width = 20,
         .readOnly = signIdReadOnly},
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
    // F5 in a read-only sign ID answers that it has no pop-up; it still takes the focus.
    if (signIdReadOnly)
        if (ui::TextBox* id = fb.box(src("sign_id"))) id->setFocusPolicy(Qt::StrongFocus);
    addList(fb, parent, ctx, QStringLiteral("Sign Condition:"), src("cond_1"), kRatingWords);
    addList(fb, parent, ctx, QStringLiteral("Pole Condition:"), src("cond_2"), kRatingWords);
    addList(fb, parent, ctx, QStringLiteral("Visibility:"), src("cond_3"), kRatingWords);
    addList(fb, parent, ctx, QStringLiteral("Reflectiveness:"), src("cond_4"), kRatingWords);
    fb.add({.label = QStringLiteral("Reflectivity:"),
            .source = src("reflect2"),
            .mask = QStringLiteral("999.99")});
    addList(fb, parent, ctx, QStringLiteral("Repairs:"), src("repairs"), kYesNo);
    addList(fb, parent, ctx, QStringLiteral("Priority:"), src("priority"), kPriorities);
    addList(fb, parent, ctx, QStringLiteral("Day_night:"), src("day_night"), kDayNight);
    addMemo(fb, parent, ctx, QStringLiteral("Notes:"), src("notes"));
    // fb.box finds a box by its source, so these lines must follow the rows above. Both rules
    // ignore a null box, so a row that was taken out would only lose its rule.
    employeeRule(fb.box(src("inspector")), ctx, src("rate"));
    employeeRule(fb.box(src("insp2")), ctx, src("rate2"));
    // refresh is copied here and must not be moved, since the second hours box needs it as well.
    labourRule(fb.box(src("hours")), ctx, src("rate"), src("labor"), refresh);
    labourRule(fb.box(src("hours2")), ctx, src("rate2"), src("labor2"), refresh);
}

// With sign_no "  12  ", legend "STOP", desc "30X30" and empty comments, NumberTrim::Both gives
// "SIGN 12-STOP-30X30-"; otherwise the leading blanks stay and it gives "SIGN   12-STOP-30X30-".
// The comments are added untrimmed.
QString signLine(const data::Cursor& sign, NumberTrim number) {
    const std::string no = number == NumberTrim::Both ? data::trim(sign.text("sign_no"))
                                                      : data::trimRight(sign.text("sign_no"));
    return ui::toQ("SIGN " + no + "-" + data::trim(sign.text("legend")) + "-" +
                   data::trim(sign.text("desc")) + "-" + sign.text("comments"));
}

UpkeepEditor::UpkeepEditor(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setModal(true);
}

// Works because addList and addCodeList name each list after its control source; null when there
// is no list for source.
ui::DropDown* UpkeepEditor::list(const QString& source) const {
    return findChild<ui::DropDown*>(source);
}

ui::DropDown* UpkeepEditor::addCodeList(ui::FormBuilder& fb, const QString& label,
                                        const QString& source, const char* alias,
                                        const char* field) {
    auto* dd = new ui::DropDown(body);
    dd->setObjectName(source);
    // If the code table is not open, the list is still made and bound to its field, but it gets no
    // rows.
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
    // The refresh handler holds this, which is sound because the boxes that keep it belong to the
    // dialog's own body.
    addInspectionFields(fb, body, context(), true, [this] { refreshForm(); });
    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

// The try covers the whole function because an exception must not pass through Qt's event
// dispatch; handlerFailed deals with it here.
void Insp2a::keyPressEvent(QKeyEvent* e) try {
    // The sign ID cannot change here: no pop-up opens in it.
    const int k = e->key();
    // Caught before the base class sees the key, and only for plain F5 or F6 while the sign ID has
    // the focus. Shift+F5, or F5 in another box, goes on to the base class as usual.
    if ((k == Qt::Key_F5 || k == Qt::Key_F6) && e->modifiers() == Qt::NoModifier &&
        QApplication::focusWidget() == box(QStringLiteral("insp2.sign_id"))) {
        ui::prompter().waitKey(ui::kNoPopup);
        e->accept();
        return;
    }
    UpkeepEditor::keyPressEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

// ---- maint2a

Maint2a::Maint2a(const ui::DataContext& ctx, QWidget* parent) : UpkeepEditor(ctx, parent) {
    setObjectName(QStringLiteral("maint2a"));
    setWindowTitle(QStringLiteral("MAINT2A"));
    Label1->setText(QStringLiteral("Edit Maintenance Record"));
    ui::FormBuilder fb(body, context());
    auto src = [](const char* f) { return QStringLiteral("maint2.") + QString::fromLatin1(f); };
    // These boxes have to exist before the focus policy and the two rules below look them up by
    // source.
    fb.add(
        jobFields({"sign_id", "date", "time", "rectype", "project", "employee", "hours", "labor"}));
    // The read-only sign ID takes the focus: F5 there picks a sign for the job.
    if (ui::TextBox* id = box(src("sign_id"))) id->setFocusPolicy(Qt::StrongFocus);
    // The bound field and the column that fills its list have different names: rep_work1 takes its
    // rows from signwork in tabswork, and rep_work2 from postwork in tabpwork.
    addCodeList(fb, QStringLiteral("Repair Cause:"), src("rep_cause1"), "tabcause", "rep_cause");
    addCodeList(fb, QStringLiteral("Sign Work:"), src("rep_work1"), "tabswork", "signwork");
    addCodeList(fb, QStringLiteral("Post Work:"), src("rep_work2"), "tabpwork", "postwork");
    addList(fb, body, context(), QStringLiteral("Complete?:"), src("complete"), kYesNo);
    addList(fb, body, context(), QStringLiteral("Priority:"), src("priority"), kPriorities);
    addMemo(fb, body, context(), QStringLiteral("Notes:"), src("notes"));
    // maint2.rate has no box on this form. It links the two rules: the employee box writes it and
    // the hours box reads it.
    employeeRule(box(src("employee")), context(), src("rate"));
    labourRule(box(src("hours")), context(), src("rate"), src("labor"), [this] { refreshForm(); });
    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

namespace {

// Editor must be constructible from a context alone, and table must be the alias its boxes are
// bound to. The result is false when there are no variables to read keepedit from.
template <class Editor>
bool runEditor(const ui::DataContext& ctx, const char* table) {
    // Done before the dialog is built, so the editor starts with its own table selected; a table
    // that is not open is left out.
    if (ctx.session && ctx.session->isOpen(table)) ctx.session->select(table);
    {
        // The inner block destroys the dialog before keepedit is read, so the result is taken once
        // the editor is completely gone.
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
