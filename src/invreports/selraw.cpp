#include "invreports/selraw.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <string_view>

#include "data/paths.h"
#include "frame/helpers.h"
#include "frame/table_registry.h"
#include "invreports/run_target.h"
#include "invreports/selraw_select.h"
#include "report/cursor_source.h"
#include "ui/prompter.h"

namespace tb::invreports {

namespace {

const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// A list's value held as wide as its longest entry, so every entry fits.
ui::SelectionChoice choice(const char* label, const char* name, QStringList values,
                           const QString& initial) {
    qsizetype width = 0;
    for (const QString& v : values) width = std::max(width, v.size());
    return {QString::fromLatin1(label), QString::fromLatin1(name), values,
            initial.leftJustified(width)};
}

QString chosen(const data::Variables& v, const char* name) {
    return v.exists(name) ? ui::toQ(v.text(name)).trimmed() : QString();
}

}  // namespace

namespace {

// The FIFO value the reports write, for an item table without one.
std::vector<data::ComputedColumn> fifoColumn() {
    const frame::TableDef* raw = frame::findTable("raw");
    if (raw)
        for (const xbase::FieldDef& f : raw->fields)
            if (data::upper(f.name) == "FIFOVAL") return {};
    return {{xbase::field("FIFOVAL", 'N', 14, 3), [](const data::Cursor&) {
                 return data::Value::number(data::Decimal{0, 3});
             }}};
}

// Once the items are in the work table: the computations, the filter, and the ledger
// as the layout's child rows or as its own rows.
void prepareRun(ui::SelectionRun& r) {
    const SelrawOptions o = selrawOptions(r.vars);
    const auto say = [](const std::string& text) { ui::prompter().waitNoWait(ui::toQ(text)); };
    SelrawRun run = computeSelraw(r.session, r.result.store(), r.vars, say);
    r.result.refresh();
    r.result.setFilter({[o](const data::Cursor& c) { return passesFilter(o, c); }, {}});
    if (!run.ledger) return;
    if (r.session.isOpen("rtranst")) r.session.close("rtranst");  // a failed run's
    data::Cursor& ledger = r.session.open("rtranst", run.ledger);
    if (run.layoutReadsLedger) {
        r.layoutRows = &ledger;
        return;
    }
    const bool byLocation = run.byLocation;
    ledger.setOrder("product2", [byLocation](data::RecordStore& st, const data::StoredRow& row) {
        auto text = [&](const char* f) { return st.value(row, st.fieldIndex(f)).asText(); };
        return data::Value::text(lineKey(text("tagnum"), text("loc"), byLocation));
    });
    r.childRows = [&ledger, byLocation](report::CursorSource& rows) {
        auto key = [byLocation](const data::Cursor& c) {
            return data::Value::text(lineKey(c.text("tagnum"), c.text("loc"), byLocation));
        };
        rows.addChildren("rtranst", ledger, key, key);
    };
}

// The report types, as rawrpts lists them when the form opens, sorted.
QStringList reportTypes(const ui::ReportSelectionForm& form) {
    QStringList types;
    if (!form.ok() || !form.context().session) return types;
    data::Cursor& names = form.context().session->cursor("rawrpts");
    for (bool more = names.goTop(); more; more = names.skip(1))
        if (QString n = ui::toQ(data::trim(names.text("rptname"))); !n.isEmpty()) types << n;
    types.sort();
    types.removeDuplicates();
    names.goTop();
    return types;
}

// The form's own rows below the lists: the report type, the period, the amount and the
// year end headings; and the controls entered only under some report types.
void buildSelraw(ui::ReportSelectionForm& form) {
    const ui::DataContext& own = form.context();
    QWidget* body = form.body;
    auto* grid = qobject_cast<QGridLayout*>(body->layout());
    if (!grid) return;
    int row = grid->rowCount();

    const QStringList types = reportTypes(form);
    size_t widest = 40;
    for (const QString& t : types) widest = std::max(widest, size_t(t.toUtf8().size()));
    form.declareRange(QStringLiteral("whatform1"),
                      data::Value::text(data::padRight("Complete Report", widest)));
    declareTarget(form);
    grid->addWidget(new QLabel(QStringLiteral("Report Type"), body), row, 0);
    grid->addWidget(ui::choiceList(body, own, QStringLiteral("whatform1"), types), row++, 1, 1, 2);

    // The period, entered only while the totals are recalculated.
    form.declareRange(QStringLiteral("btdate"), data::Value::date({}));
    form.declareRange(QStringLiteral("etdate"),
                      data::Value::date(data::Date::fromYmd(2099, 12, 31)));
    grid->addWidget(new QLabel(QStringLiteral("From"), body), row, 0);
    ui::TextBox* from = ui::rangeBox(body, own, QStringLiteral("btdate"), true, {});
    grid->addWidget(from, row++, 1);
    // To beside From, in the To column: the form fits the screen.
    auto* until = new QHBoxLayout;
    until->setContentsMargins(0, 0, 0, 0);
    until->addWidget(new QLabel(QStringLiteral("To"), body));
    ui::TextBox* to = ui::rangeBox(body, own, QStringLiteral("etdate"), true, {});
    until->addWidget(to, 1);
    grid->addLayout(until, row - 1, 2);

    data::Variables* vars = own.vars;
    form.declareRange(QStringLiteral("minamount1"),
                      data::Value::number(data::Decimal{-99999999, 2}));
    grid->addWidget(
        new QLabel(QStringLiteral("Include Inventory Amounts (Difference for Reconciliation) >=:"),
                   body),
        row, 0, 1, 2);  // over the From column: the labels' column stays narrow
    ui::TextBox* amount = ui::rangeBox(body, own, QStringLiteral("minamount1"), false, {});
    amount->ctl->setFormat(ui::InputFormat(QStringLiteral("9999999.99")));
    grid->addWidget(amount, row++, 2);

    // Year end headings.
    const std::string company = vars && vars->exists("cfcompany") ? vars->text("cfcompany") : "";
    int y = 0, m = 0, d = 0;
    data::Date today = data::Date::today();
    if (vars && vars->exists("cfsysdate") && !vars->get("cfsysdate").asDate().empty())
        today = vars->get("cfsysdate").asDate();
    today.toYmd(y, m, d);
    form.declareRange(QStringLiteral("prtdept"), data::Value::text(data::padRight(company, 40)));
    form.declareRange(QStringLiteral("prtfund"), data::Value::text(std::string(40, ' ')));
    form.declareRange(QStringLiteral("prtyear"), data::Value::text(std::to_string(y)));
    form.declareRange(QStringLiteral("rname"), data::Value::text(""));
    // The department on the heading's row, the fund and the fiscal year on the next, in
    // their order: the form fits the screen.
    const int headingRow = row++;
    grid->addWidget(new QLabel(QStringLiteral("Year End Report Headings"), body), headingRow, 0);
    const std::pair<const char*, const char*> headings[] = {
        {"Department", "prtdept"}, {"Fund", "prtfund"}, {"Fiscal Year", "prtyear"}};
    for (auto [caption, name] : headings) {
        auto* label = new QLabel(QString::fromLatin1(caption), body);
        ui::TextBox* box = ui::rangeBox(body, own, QString::fromLatin1(name), false, {});
        box->ctl->setFormat(ui::InputFormat());
        if (name == std::string_view("prtfund")) {
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row, 1);
            continue;
        }
        auto* beside = new QHBoxLayout;
        beside->setContentsMargins(0, 0, 0, 0);
        beside->addWidget(label);
        beside->addWidget(box, 1);
        grid->addLayout(beside, name == std::string_view("prtdept") ? headingRow : row, 2);
    }

    // Controls entered only under some report types keep their value otherwise.
    auto is = [vars](const char* name, const QString& value) {
        return [vars, name, value] { return vars && chosen(*vars, name) == value; };
    };
    from->ctl->when = is("recalc1", kYes);
    to->ctl->when = is("recalc1", kYes);
    if (auto* po = form.findChild<ui::DropDown*>(QStringLiteral("mpoopt1")))
        po->ctl->when = is("whatform1", QString::fromLatin1(rawtype::kCondensed));
    if (auto* direct = form.findChild<ui::DropDown*>(QStringLiteral("mdirect1")))
        direct->ctl->when = [vars] {
            return vars && isUsageType(ui::fromQ(chosen(*vars, "whatform1")));
        };
}

// A run over a refused period says why and runs nothing; else the title and the target
// are the layouts' values.
bool startSelraw(const ui::DataContext& own, const std::string& prtwhere) {
    data::Variables& v = *own.vars;
    const SelrawOptions o = selrawOptions(v);
    if (refusedPeriod(o)) {
        ui::prompter().message(ui::toQ(periodRefusal(o)), ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    v.setText("rname", selrawTitle(o.type, o.order));
    v.setText("prtwhere", prtwhere);
    sayPrinting(v);
    return true;
}

}  // namespace

ui::ReportSelection selrawScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("KVTMAST");
    s.caption = QStringLiteral("Inventory Master File Report Selection");
    s.ranges = selrawRanges();
    s.choices = {
        choice("Report Order", "whichsrtp", selrawOrders(), QStringLiteral("Inventory Item")),
        choice("Active?", "incactj",
               {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")},
               QStringLiteral("Active")),
        choice("Include ONLY LOW QUANTITY Inventory Items?", "mlow1", {kNo, kYes}, kNo),
        choice("Recalculate Totals?", "recalc1", {kNo, kYes}, kNo),
        choice("Print P.O. Number?", "mpoopt1", {kNo, kYes}, kNo),
        choice("Include Usage...", "mdirect1",
               {QStringLiteral("Not Charged Directly"), QStringLiteral("Charged Directly"),
                QStringLiteral("ALL")},
               QStringLiteral("Not Charged Directly")),
    };
    s.tables = {
        {QStringLiteral("raw"), QStringLiteral("raw.dbf")},
        {QStringLiteral("radj"), QStringLiteral("radj.dbf"), QStringLiteral("rmnum1")},
        {QStringLiteral("rord"), QStringLiteral("rord.dbf"), QStringLiteral("rmnum3")},
        {QStringLiteral("rquo"), QStringLiteral("rquo.dbf"), QStringLiteral("rquo1")},
        {QStringLiteral("rrcp"), QStringLiteral("rrcp.dbf"), QStringLiteral("rmnum2")},
        {QStringLiteral("rsal"), QStringLiteral("rsal.dbf"), QStringLiteral("rmnum4")},
        {QStringLiteral("rtrans"), QStringLiteral("rtrans.dbf")},
        {QStringLiteral("rawrpts"), QStringLiteral("rawrpts.dbf")},
    };
    s.popup = QStringLiteral("popkvtr");
    s.popupUnbound = true;  // F5 from any control, with an empty name from a button
    s.xlsButton = QStringLiteral("XLSBUTTON");
    s.records = ui::Records::WorkTable;
    s.workAlias = QStringLiteral("workfile");
    s.computed = fifoColumn();
    // The ledger lines a run makes (the layouts' child rows, or their rows) and the
    // headings the form declares as it builds.
    if (const frame::TableDef* ledger = frame::findTable("rtrans")) s.madeColumns = ledger->fields;
    s.madeColumns.push_back(xbase::field("USEDFOR", 'C', 40));
    s.madeValues = {"rname", "prtdept", "prtfund", "prtyear"};
    s.progress = true;
    s.order = [](const data::Variables& v) {
        const SelrawOptions o = selrawOptions(v);
        return selrawSort(o.type, o.order);
    };
    s.layout = [](const data::Variables& v) {
        const SelrawOptions o = selrawOptions(v);
        return ui::toQ(selrawLayout(o.type, o.order, o.poNumbers, target(v) == "XLS"));
    };
    s.prepare = &prepareRun;
    s.after = [](ui::SelectionRun& r) {
        if (r.session.isOpen("rtranst")) r.session.close("rtranst");
    };
    s.start = &startSelraw;
    s.build = &buildSelraw;
    return s;
}

}  // namespace tb::invreports
