#include "invreports/selraw.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "data/paths.h"
#include "frame/helpers.h"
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
    s.popup = ui::dispatchers().find(QStringLiteral("popkvtr"));
    return s;
}

Selraw::Selraw(const ui::DataContext& ctx, QWidget* parent)
    : ui::ReportSelectionForm(selrawScreen(), ctx, parent) {
    const ui::DataContext& own = context();
    auto* grid = qobject_cast<QGridLayout*>(body->layout());
    if (!grid) return;
    int row = grid->rowCount();

    row = ui::addRangeRows(grid, body, own, selrawNumberRanges(), row);
    for (const ui::SelectionRange& r : selrawNumberRanges()) {
        declareRange(r.from, ui::rangeDefault(r, false));
        declareRange(r.to, ui::rangeDefault(r, true));
    }

    // The report types, as rawrpts lists them when the form opens.
    if (ok() && own.session) {
        data::Cursor& names = own.session->cursor("rawrpts");
        for (bool more = names.goTop(); more; more = names.skip(1))
            if (QString n = ui::toQ(data::trim(names.text("rptname"))); !n.isEmpty()) types << n;
        types.sort();
        types.removeDuplicates();
        names.goTop();
    }
    size_t widest = 40;
    for (const QString& t : types) widest = std::max(widest, size_t(t.toUtf8().size()));
    declareRange(QStringLiteral("whatform1"),
                 data::Value::text(data::padRight("Complete Report", widest)));
    grid->addWidget(new QLabel(QStringLiteral("Report Type"), body), row, 0);
    grid->addWidget(ui::choiceList(body, own, QStringLiteral("whatform1"), types), row++, 1, 1, 2);

    // The period, entered only while the totals are recalculated.
    declareRange(QStringLiteral("btdate"), data::Value::date({}));
    declareRange(QStringLiteral("etdate"), data::Value::date(data::Date::fromYmd(2099, 12, 31)));
    grid->addWidget(new QLabel(QStringLiteral("From"), body), row, 0);
    ui::TextBox* from = ui::rangeBox(body, own, QStringLiteral("btdate"), true, {});
    grid->addWidget(from, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), row, 0);
    ui::TextBox* to = ui::rangeBox(body, own, QStringLiteral("etdate"), true, {});
    grid->addWidget(to, row++, 1);

    data::Variables* vars = own.vars;
    declareRange(QStringLiteral("minamount1"), data::Value::number(data::Decimal{-99999999, 2}));
    grid->addWidget(
        new QLabel(
            QStringLiteral("Include Inventory Amounts (Difference for Reconciliation) >=:"), body),
        row, 0);
    ui::TextBox* amount = ui::rangeBox(body, own, QStringLiteral("minamount1"), false, {});
    amount->ctl->setFormat(ui::InputFormat(QStringLiteral("9999999.99")));
    grid->addWidget(amount, row++, 1);

    // Year end headings.
    const std::string company = vars && vars->exists("cfcompany") ? vars->text("cfcompany") : "";
    int y = 0, m = 0, d = 0;
    data::Date today = data::Date::today();
    if (vars && vars->exists("cfsysdate") && !vars->get("cfsysdate").asDate().empty())
        today = vars->get("cfsysdate").asDate();
    today.toYmd(y, m, d);
    declareRange(QStringLiteral("prtdept"), data::Value::text(data::padRight(company, 40)));
    declareRange(QStringLiteral("prtfund"), data::Value::text(std::string(40, ' ')));
    declareRange(QStringLiteral("prtyear"), data::Value::text(std::to_string(y)));
    declareRange(QStringLiteral("rname"), data::Value::text(""));
    grid->addWidget(new QLabel(QStringLiteral("Year End Report Headings"), body), row++, 0);
    const std::pair<const char*, const char*> headings[] = {
        {"Department", "prtdept"}, {"Fund", "prtfund"}, {"Fiscal Year", "prtyear"}};
    for (auto [caption, name] : headings) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), body), row, 0);
        ui::TextBox* box = ui::rangeBox(body, own, QString::fromLatin1(name), false, {});
        box->ctl->setFormat(ui::InputFormat());
        grid->addWidget(box, row++, 1, 1, 2);
    }

    // Controls entered only under some report types keep their value otherwise.
    auto is = [vars](const char* name, const QString& value) {
        return [vars, name, value] { return vars && chosen(*vars, name) == value; };
    };
    from->ctl->when = is("recalc1", kYes);
    to->ctl->when = is("recalc1", kYes);
    if (auto* po = findChild<ui::DropDown*>(QStringLiteral("mpoopt1")))
        po->ctl->when = is("whatform1", QString::fromLatin1(rawtype::kCondensed));
    if (auto* direct = findChild<ui::DropDown*>(QStringLiteral("mdirect1")))
        direct->ctl->when = [vars] {
            return vars && isUsageType(ui::fromQ(chosen(*vars, "whatform1")));
        };

    // Item numbers typed into the item range are right-justified under the marker.
    for (const char* name : {"btagnum", "etagnum"}) {
        auto* box = findChild<ui::TextBox*>(QString::fromLatin1(name));
        if (!box) continue;
        box->ctl->lostFocus = [box, own, n = std::string(name)] {
            if (!own.vars || !own.paths || !own.paths->hasMarker(data::Marker::rightj)) return;
            own.vars->setText(n, frame::rightJustified(own.vars->text(n), 18));
            box->ctl->refresh();
        };
    }

    if (QPushButton* b = button(QStringLiteral("XLSCOM")))
        b->setObjectName(QStringLiteral("XLSBUTTON"));
    textBoxCheck = false;
    cmdoptsClick = [this] { run(); };
    refreshForm();
}

void Selraw::run() {
    if (!ok() || out.prtwhere == "Exit" || !context().vars || !context().session) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    data::Variables& v = *context().vars;
    data::Session& s = *context().session;
    const SelrawOptions o = selrawOptions(v);
    const auto say = [](const std::string& text) {
        ui::prompter().waitNoWait(ui::toQ(text));
    };
    std::string refused;
    std::optional<SelrawRun> prepared;
    try {
        prepared = prepareSelraw(s, v, say, &refused);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    if (!prepared) {
        ui::prompter().message(ui::toQ(refused), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    SelrawRun& r = *prepared;
    v.setText("rname", r.title);

    data::Cursor& work = s.open("workfile", r.work);
    work.setFilter({[o](const data::Cursor& c) { return passesFilter(o, c); }, "selraw filter"});
    data::Cursor* ledger = r.ledger ? &s.open("rtranst", r.ledger) : nullptr;
    const bool byLocation = r.byLocation;
    auto key = [byLocation](const data::Cursor& c) {
        return data::Value::text(lineKey(c.text("tagnum"), c.text("loc"), byLocation));
    };
    std::unique_ptr<report::CursorSource> rows;
    if (ledger && r.layoutReadsLedger) {
        ledger->goTop();
        s.select("rtranst");
        rows = std::make_unique<report::CursorSource>(*ledger);
    } else {
        work.goTop();
        s.select("workfile");
        rows = std::make_unique<report::CursorSource>(work);
        if (ledger) {
            ledger->setOrder("product2", [byLocation](data::RecordStore& st,
                                                      const data::StoredRow& row) {
                auto text = [&](const char* f) { return st.value(row, st.fieldIndex(f)).asText(); };
                return data::Value::text(lineKey(text("tagnum"), text("loc"), byLocation));
            });
            rows->addChildren("rtranst", *ledger, key, key);
        }
    }
    frx2xls1().rdata = r.layoutReadsLedger ? "Rtranst" : "Workfile";
    const std::string layout = selrawLayout(o.type, o.order, o.poNumbers, out.prtwhere == "XLS");
    out.ReportFileName = layout;
    if (out.prtwhere == "Printer") ui::prompter().waitNoWait(QStringLiteral("Printing Selected Report"));
    output(ui::toQ(layout), *rows, layoutFolder);
    rows.reset();
    s.close("workfile");
    if (ledger) s.close("rtranst");
    s.select("raw");
}

}  // namespace tb::invreports
