#include "roads/selrdmast.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "report/cursor_source.h"
#include "roads/dispatchers.h"
#include "roads/selrdmast_select.h"
#include "roads/selrdmast_widgets.h"

namespace tb::roads {

Selrdmast::Selrdmast(const ui::DataContext& ctx, QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent) {
    const ui::DataContext& own = context();
    setObjectName(QStringLiteral("RDMAST"));
    setWindowTitle(QStringLiteral("Road Master File Report Selection"));
    Label1->setText(QStringLiteral("Road Master File Report Selection"));
    for (const ReportRange& r : selrdmastRanges()) {
        declareRange(r.from, selrdmastDefault(r, false));
        declareRange(r.to, selrdmastDefault(r, true));
    }
    declareRange(QStringLiteral("rpt_srt2"), data::Value::text("Road Name"));
    declareRange(QStringLiteral("rpt_type2"), data::Value::text("One Line Format"));

    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 0, 2);
    int row = 1;
    for (const ReportRange& r : selrdmastRanges()) {
        grid->addWidget(new QLabel(r.label, body), row, 0);
        grid->addWidget(rangeBox(body, own, r.from, r.width == 0, r.status), row, 1);
        grid->addWidget(rangeBox(body, own, r.to, r.width == 0, r.status), row, 2);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Report Order"), body), row, 0);
    grid->addWidget(choiceList(body, own, QStringLiteral("rpt_srt2"), selrdmastOrders()), row++, 1,
                    1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Report Type"), body), row, 0);
    grid->addWidget(choiceList(body, own, QStringLiteral("rpt_type2"), selrdmastTypes()), row++, 1,
                    1, 2);

    addReportButtons(QStringLiteral("RDMAST"), true);
    if (QPushButton* b = button(QStringLiteral("cmdpdfname")))
        b->setObjectName(QStringLiteral("cmdGetDir"));
    cmdoptsClick = [this] { dispatch(); };
    popup1 = &poproadr();
    textBoxCheck = true;
    tables = {{QStringLiteral("rdmast"), QStringLiteral("rdmast.dbf")},
              {QStringLiteral("town"), QStringLiteral("town.dbf"), QStringLiteral("tunit")}};
    for (ui::FormTable& t : tables) t.buffering = data::Buffering::None;
    opened = openTables();
    refreshForm();
}

Selrdmast::~Selrdmast() {
    closeTables();
    session.closeAll();
}

void Selrdmast::dispatch() {
    if (!opened || out.prtwhere == "Exit" || !context().vars) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    const QString type = ui::toQ(v.text("rpt_type2")).trimmed();
    const QString order = ui::toQ(v.text("rpt_srt2")).trimmed();
    data::Cursor& rdmast = session.cursor("rdmast");
    data::Cursor& town = session.cursor("town");
    // Each run replaces the previous result set.
    data::Cursor& my = session.open("mycursor", selectRdmast(rdmast, v, type, order));
    town.setOrder("tunit");
    my.setRelation(town, [](const data::Cursor& c) { return c.get("twp"); });
    my.goTop();
    session.select("mycursor");
    frx2xls1().rdata = "Mycursor";
    const QString layout = selrdmastLayout(type, order);
    out.ReportFileName = ui::fromQ(layout);
    report::CursorSource source(my);
    output(layout, source, layoutFolder);
}

}  // namespace tb::roads
