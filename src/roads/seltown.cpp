#include "roads/seltown.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "data/query.h"
#include "report/cursor_source.h"
#include "roads/dispatchers.h"
#include "roads/selrdmast_widgets.h"

namespace tb::roads {

namespace {
const QString kStatus =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships");
constexpr size_t kUnitWidth = 3;
}  // namespace

QString seltownLayout(const QString& type) {
    if (type.trimmed() == u"Detail") return QStringLiteral("Town");
    if (type.trimmed() == u"One Line Format") return QStringLiteral("Townc");
    return {};
}

std::shared_ptr<data::MemoryStore> selectTown(data::Cursor& town, const std::string& from,
                                              const std::string& to, const QString& order) {
    // The bounds as they stand, at their entry width.
    const std::string lo = data::padRight(from, kUnitWidth), hi = data::padRight(to, kUnitWidth);
    data::SelectSpec query;
    query.source = &town;
    query.where.where([lo, hi](const data::Cursor& c) {
        const std::string unit = data::upper(c.text("unit"));
        return data::compareText(unit, lo, data::TextCompare::Shorter) >= 0 &&
               data::compareText(unit, hi, data::TextCompare::Shorter) <= 0;
    });
    query.orderBy = {{order.trimmed() == u"Township I.D." ? "unit" : "tname"}};
    return data::selectRows(query, "mycursor");
}

Seltown::Seltown(const ui::DataContext& ctx, QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent) {
    const ui::DataContext& own = context();
    setObjectName(QStringLiteral("TOWNSHIP"));
    setWindowTitle(QStringLiteral("Township Master File Report Selection"));
    Label1->setText(QStringLiteral("Township Master File Report Selection"));
    declareRange(QStringLiteral("unitb3"), data::Value::text(std::string(kUnitWidth, ' ')));
    declareRange(QStringLiteral("unite3"), data::Value::text(std::string(kUnitWidth, 'Z')));
    declareRange(QStringLiteral("rpt_srt3"), data::Value::text("Township Name"));
    declareRange(QStringLiteral("rpt_type3"), data::Value::text("One Line Format"));

    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Township"), body), 1, 0);
    grid->addWidget(rangeBox(body, own, QStringLiteral("unitb3"), false, kStatus), 1, 1);
    grid->addWidget(rangeBox(body, own, QStringLiteral("unite3"), false, kStatus), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Report Order"), body), 2, 0);
    grid->addWidget(choiceList(body, own, QStringLiteral("rpt_srt3"),
                               {QStringLiteral("Township Name"), QStringLiteral("Township I.D.")}),
                    2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Report Type"), body), 3, 0);
    grid->addWidget(choiceList(body, own, QStringLiteral("rpt_type3"),
                               {QStringLiteral("Detail"), QStringLiteral("One Line Format")}),
                    3, 1, 1, 2);

    addReportButtons(QStringLiteral("TOWNSHIP"), true);
    if (QPushButton* b = button(QStringLiteral("cmdpdfname")))
        b->setObjectName(QStringLiteral("cmdGetDir"));
    cmdoptsClick = [this] { dispatch(); };
    popup1 = &poptown();
    textBoxCheck = true;
    tables = {{QStringLiteral("town"), QStringLiteral("town.dbf")}};
    tables.front().buffering = data::Buffering::None;
    opened = openTables();
    refreshForm();
}

Seltown::~Seltown() {
    closeTables();
    session.closeAll();
}

void Seltown::dispatch() {
    if (!opened || out.prtwhere == "Exit" || !context().vars) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    const QString layout = seltownLayout(ui::toQ(v.text("rpt_type3")));
    data::Cursor& my =
        session.open("mycursor", selectTown(session.cursor("town"), v.text("unitb3"),
                                            v.text("unite3"), ui::toQ(v.text("rpt_srt3"))));
    my.goTop();
    session.select("mycursor");
    frx2xls1().rdata = "Mycursor";
    out.ReportFileName = ui::fromQ(layout);
    report::CursorSource source(my);
    output(layout, source, layoutFolder);
}

}  // namespace tb::roads
