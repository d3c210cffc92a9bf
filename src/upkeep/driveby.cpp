/*
 * Builds a dialog bound to variables instead of table fields, then turns the values into stamps on
 * signs and one inspection row. The constructor declares each variable before making the box bound
 * to it, attaches the rate and labour rules, and opens the tables in the form's own session.
 * Continue leads to enter(), which commits the boxes, makes sure the log record exists, walks the
 * filtered signs and then appends and saves the inspection. Refusals on the way are thrown, so
 * they end in one handler that clears the filter and shows the text.
 */
#include "upkeep/driveby.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "data/commit.h"
#include "rules/record.h"
#include "rules/sign_rules.h"
#include "ui/bound_widgets.h"
#include "ui/browse_selection.h"
#include "ui/prompter.h"
#include "upkeep/brsjobs.h"
#include "upkeep/editors.h"

namespace tb::upkeep {

namespace {

using ui::textRange;

// The variable cfsysdate wins where it exists; without it, or without any variables, the date is
// today's.
data::Date runDate(const data::Variables* vars) {
    if (vars && vars->exists("cfsysdate")) return vars->date("cfsysdate");
    return data::Date::today();
}

// A value of the dialog: the box bound to it, in the grid's next row.
struct Values {
    QWidget* body;
    QGridLayout* grid;
    // Held by reference, so a Values must not outlive the context; it is used only while the
    // constructor runs.
    const ui::DataContext& ctx;
    // The next free grid row. put and across move it on, and the constructor also sets it around
    // the range rows.
    int row = 0;

    // The box bound to name, placed nowhere yet.
    ui::TextBox* bound(const char* name, int width, const QString& mask = {},
                       const QString& format = {}) {
        auto* b = new ui::TextBox(body);
        b->setObjectName(QString::fromLatin1(name));
        b->ctl->setContext(ctx);
        b->ctl->setControlSource(QString::fromLatin1(name));
        b->ctl->setFormat(ui::InputFormat(mask, format));
        // A width of 0 sets no length limit; the date box and the masked number boxes pass 0.
        if (width > 0) b->setMaxLength(width);
        return b;
    }
    ui::TextBox* box(const char* label, const char* name, int width, const QString& mask = {},
                     const QString& format = {}) {
        ui::TextBox* b = bound(name, width, mask, format);
        put(label, b);
        return b;
    }
    // A row of widgets after label, so the form fits the screen.
    QHBoxLayout* across(const char* label) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(label), body), row, 0);
        // Spans columns 1 and 2, which are the From and To columns of the range rows in the same
        // grid.
        grid->addLayout(h, row++, 1, 1, 2);
        return h;
    }
    // w later in a row, its label beside it.
    void beside(QHBoxLayout* h, const char* label, QWidget* w) {
        h->addWidget(new QLabel(QString::fromLatin1(label), body));
        h->addWidget(w);
    }
    void put(const char* label, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), body), row, 0);
        grid->addWidget(w, row++, 1, 1, 2);
    }
};

}  // namespace

// The constructor uses this list for the variables and the rows, and enter() uses it again for the
// filter, so a range added here reaches all three.
std::vector<ui::SelectionRange> drivebyRanges() {
    const ui::SelectionRange log =
        ui::numberRange("Log Point", "log_point", "logb2", "loge2", "999.9999");
    return {
        textRange("Township I.D.", "unit", "unitb2", "unite2", 3),
        textRange("Road Name", "road_name", "roadnameb2", "roadnamee2", 32),
        textRange("Route", "route_no", "routeb2", "routee2", 7),
        textRange("Side Of Road", "side", "sideb2", "sidee2", 1),
        log,
    };
}

Driveby::Driveby(const ui::DataContext& ctx, QWidget* parent)
    : RptForm(ctx, parent, ui::SessionUse::Own) {
    // The boxes, rules and tables below use the form's own context. From here on the caller's ctx
    // serves only for the run date.
    const ui::DataContext& own = context();
    session.setName("driveby");
    setObjectName(QStringLiteral("driveby"));
    setWindowTitle(QStringLiteral("Drive By Inspection Entry"));
    Label1->setText(QStringLiteral("Drive By Inspection Entry Form"));

    auto blanks = [](size_t n) { return data::Value::text(std::string(n, ' ')); };
    const data::Value zero = data::Value::number(data::Decimal{0, 2});
    declareRange(QStringLiteral("dateb2"), data::Value::date(runDate(ctx.vars)));
    const std::vector<ui::SelectionRange> ranges = drivebyRanges();
    // Each range becomes two variables: rangeDefault gives the From value with false and the To
    // value with true.
    for (const ui::SelectionRange& r : ranges) {
        declareRange(r.from, ui::rangeDefault(r, false));
        declareRange(r.to, ui::rangeDefault(r, true));
    }
    // Wide enough for every entry of its list.
    declareRange(QStringLiteral("condb2"),
                 data::Value::text(data::padRight(rules::kSameCondition, 9)));
    for (const char* n : {"inspectorb2", "insp2b2"})
        declareRange(QString::fromLatin1(n), blanks(5));
    for (const char* n : {"hoursb2", "laborb2", "hours2b2", "labor2b2"})
        declareRange(QString::fromLatin1(n), zero);
    declareRange(QStringLiteral("dayb2"), blanks(1));
    declareRange(QStringLiteral("projectb2"), blanks(12));
    declareRange(QStringLiteral("notesb2"), data::Value::text(""));
    declareRange(QStringLiteral("rate1"), data::Value::number(data::Decimal{0, 4}));
    declareRange(QStringLiteral("rate2"), data::Value::number(data::Decimal{0, 4}));

    auto* grid = new QGridLayout(body);
    Values v{body, grid, own};
    v.box("Inspection Date", "dateb2", 0, {}, QStringLiteral("K"));
    grid->addWidget(new QLabel(QStringLiteral("Selected Signs:"), body), v.row, 0);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), v.row, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), v.row++, 2);
    // The row counter is handed over and taken back, so the condition list follows directly under
    // the last range.
    v.row = ui::addRangeRows(grid, body, own, ranges, v.row);
    for (const ui::SelectionRange& r : ranges)
        for (const QString& name : {r.from, r.to}) {
            // The boxes made by addRangeRows are found again by the names of their variables; one
            // that is not found is passed over.
            auto* b = findChild<ui::TextBox*>(name);
            if (b && r.width > 0) b->setMaxLength(r.width);
            if (b && r.field == "road_name")
                b->ctl->setFormat(ui::InputFormat({}, QStringLiteral("!K")));
        }
    v.put("Sign Condition",
          ui::choiceList(body, own, QStringLiteral("condb2"), kDriveByConditions));
    // Each inspector with his hours and labour on one row.
    auto inspectorRow = [&v](const char* inspector, const char* hours, const char* labor,
                             ui::TextBox*& hoursBox) {
        QHBoxLayout* row = v.across("Inspector:");
        ui::TextBox* who = v.bound(inspector, 5);
        row->addWidget(who);
        hoursBox = v.bound(hours, 0, QStringLiteral("99.99"));
        v.beside(row, "Hours:", hoursBox);
        v.beside(row, "Labor Amount:", v.bound(labor, 0, QStringLiteral("99999.99")));
        row->addStretch(1);
        return who;
    };
    // Filled by inspectorRow through its reference parameter: the labour rules need the hours
    // boxes, while the function's result is already taken by the inspector box.
    ui::TextBox* hours = nullptr;
    ui::TextBox* hours2 = nullptr;
    ui::TextBox* inspector = inspectorRow("inspectorb2", "hoursb2", "laborb2", hours);
    ui::TextBox* inspector2 = inspectorRow("insp2b2", "hours2b2", "labor2b2", hours2);
    v.put("Day_night:", ui::choiceList(body, own, QStringLiteral("dayb2"), kDayNight));
    v.box("Project:", "projectb2", 12)->ctl->statusText = kWorkOrderStatus;
    auto* notes = new ui::MemoBox(body);
    notes->setObjectName(QStringLiteral("notesb2"));
    notes->ctl->setContext(own);
    notes->ctl->setControlSource(QStringLiteral("notesb2"));
    v.put("Notes:", notes);

    // The first inspector's initials fill rate1, from which his hours fill laborb2; the second
    // goes through rate2 and labor2b2 in the same way. The two rates are variables with no box of
    // their own, so they must stay declared above.
    employeeRule(inspector, own, QStringLiteral("rate1"));
    employeeRule(inspector2, own, QStringLiteral("rate2"));
    // The rule writes the labour amount to its variable and not to the box, so the form is
    // refreshed to show it.
    labourRule(hours, own, QStringLiteral("rate1"), QStringLiteral("laborb2"),
               [this] { refreshForm(); });
    labourRule(hours2, own, QStringLiteral("rate2"), QStringLiteral("labor2b2"),
               [this] { refreshForm(); });

    addDialogButtons(QStringLiteral("cmdcont"), QStringLiteral("&Continue"));
    // A choice other than Continue does nothing in this handler.
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") enter();
    };
    popup1 = ui::dispatchers().find(QStringLiteral("popsignr"));
    popup2 = ui::dispatchers().find(QStringLiteral("popkvtr2"));

    // sign is opened without buffering, so its stamps are not held back for a later save. insp2 is
    // table-buffered, which is what lets enter() revert a refused row or save it with UpdateRows.
    // dwsfmast is there for employeeRule, which seeks it by initials.
    tables = {
        {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id"),
         data::Buffering::None},
        {QStringLiteral("insp2"), QStringLiteral("insp2.dbf"), {}, data::Buffering::Table},
        {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"), QStringLiteral("initial"),
         data::Buffering::None},
    };
    // openTables works from the list above, so the list is filled first. If it fails, ok() is
    // false and enter() returns without doing anything.
    opened = openTables();
    if (opened) session.select("sign");
    refreshForm();
}

Driveby::~Driveby() {
    // Runs whether or not openTables succeeded, so tables opened before a failure are closed too.
    closeTables();
    session.closeAll();
}

void Driveby::enter() {
    data::Variables* vars = context().vars;
    if (!opened || !vars) return;
    // A box can still hold typed text that has not reached its variable. Everything below reads
    // the variables, so this has to come first.
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    // inspectorb2 starts as five blanks, so it is trimmed before the test. Nothing has been
    // written yet when this returns.
    if (data::trim(vars->text("inspectorb2")).empty()) {
        ui::prompter().waitKey(kNoInspector);
        return;
    }
    data::Cursor& sign = session.cursor("sign");
    data::Cursor& insp = session.cursor("insp2");
    const data::Date day = vars->date("dateb2");
    // condb2 starts padded to nine characters, the length of "Excellent", so the blanks must go
    // before it is compared with kSameCondition. A blank choice becomes an empty string.
    const std::string cond = data::trimRight(vars->text("condb2"));
    try {
        // The drive-by log record, made once.
        sign.clearFilter();
        // seek searches the current order, so sign_id has to be active. On later runs the record
        // is found and nothing is appended.
        sign.setOrder("sign_id");
        if (!sign.seek(data::Value::text(kDriveBySignId))) {
            sign.append();
            sign.replace("sign_id", data::Value::text(kDriveBySignId));
            sign.replace("road_name", data::Value::text(kDriveByRoad));
        }
        // Every sign in the ranges, and the log record whatever its fields; each is
        // written as the walk reaches it.
        sign.setFilter(ui::orAlways(
            ui::browseFilter(ui::rangeConditions(drivebyRanges(), *vars, true)),
            [](const data::Cursor& c) { return data::trim(c.text("sign_id")) == kDriveBySignId; },
            std::string("SIGN_ID=\"") + kDriveBySignId + "\""));
        for (bool at = sign.goTop(); at; at = sign.skip(1)) {
            rules::CursorRecord stamped(sign);
            rules::Outcome o = rules::stampDriveBy(stamped, cond, day);
            // Thrown so that it leaves through the handler below, which clears the filter before
            // it shows the text.
            if (!o.refused.empty()) throw std::runtime_error(o.refused);
        }
        // The range filter served the walk only; sign is left unfiltered for whatever uses it next
        // in the open dialog.
        sign.clearFilter();

        insp.append();
        rules::CursorRecord row(insp);
        // Collects the values set below; nothing is refused until apply(), which returns the
        // reason, or an empty string when all went in.
        rules::Changes ch(row);
        auto var = [&](const char* n) { return vars->get(n); };
        ch.set("sign_id", data::Value::text(kDriveBySignId));
        // "Good" is written to cond_1 as it stands. "Same" names no condition of its own, so the
        // field keeps what append gave it.
        if (cond != rules::kSameCondition) ch.set("cond_1", data::Value::text(cond));
        ch.set("date", data::Value::date(day));
        ch.set("notes",
               data::Value::text(rules::driveByRemark(
                   vars->text("notesb2"), day, vars->text("routeb2"), vars->text("routee2"))));
        ch.set("inspector", var("inspectorb2"));
        ch.set("rate", var("rate1"));
        ch.set("labor", var("laborb2"));
        ch.set("hours", var("hoursb2"));
        // insp2 is here a field of the table of the same name and holds the second inspector's
        // initials.
        ch.set("insp2", var("insp2b2"));
        ch.set("rate2", var("rate2"));
        ch.set("labor2", var("labor2b2"));
        ch.set("hours2", var("hours2b2"));
        ch.set("priority", data::Value::text("None"));
        ch.set("repairs", data::Value::text("N"));
        ch.set("day_night", var("dayb2"));
        ch.set("rectype", data::Value::text("DRIVEBY"));
        ch.set("project", var("projectb2"));
        if (std::string refused = ch.apply(); !refused.empty()) {
            // The appended row is already in the buffer. Without the revert it would stay pending
            // while the dialog is open and go out with the next save.
            insp.revert();
            throw std::runtime_error(refused);
        }
        if (!data::UpdateRows(session, &ui::prompts())) return;  // it said why
    } catch (const std::exception& e) {
        // An exception can leave the walk with the range filter still on, and the same cursor is
        // used again at the next Continue.
        sign.clearFilter();
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    // Leaves sign selected, as the constructor does once the tables are open.
    session.select("sign");
    ui::prompter().waitKey(kDriveByMade);
}

}  // namespace tb::upkeep
