#include "employees/listings.h"

#include <QGridLayout>
#include <QLabel>

#include "data/paths.h"
#include "report/cursor_source.h"
#include "ui/prompter.h"
#include "ui/report_selection.h"

namespace tb::employees {

const ListingDef& selempDef() {
    static const ListingDef s{
        QStringLiteral("dwsfmast"), QStringLiteral("initial"),
        QStringLiteral("DWSFMAST"), QStringLiteral("Employee Rates File Report Selection"),
        QStringLiteral("dwsfmast"), true};
    return s;
}

const ListingDef& selcrewDef() {
    static const ListingDef s{
        QStringLiteral("rm3crew"), QStringLiteral("crew"), QStringLiteral("CREW"),
        QStringLiteral("Crew Table File Report Selection"), QStringLiteral("rm3crew")};
    return s;
}

data::Filter activeFilter(const QString& choice) {
    const QString c = choice.trimmed();
    auto inactive = [](const data::Cursor& r) {
        return data::upper(data::trimRight(r.text("inactive"))) == "Y";
    };
    if (c == u"Active")
        return {[inactive](const data::Cursor& r) { return !inactive(r); }, "INACTIVE<>\"Y\""};
    if (c == u"Inactive") return {inactive, "INACTIVE=\"Y\""};
    return {};
}

EmployeeListing::EmployeeListing(const ListingDef& s, const ui::DataContext& ctx, QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent), def(s) {
    setObjectName(def.formName);
    setWindowTitle(def.caption);
    Label1->setText(def.caption);
    out.ReportFileName = ui::fromQ(def.layout);
    if (def.employeeChoices) {
        declareRange(kEmpOrder, data::Value::text("Employee ID"));
        declareRange(kEmpActive, data::Value::text("Active"));
        auto* grid = new QGridLayout(body);
        const ui::DataContext& own = context();
        grid->addWidget(new QLabel(QStringLiteral("Report Order"), body), 0, 0);
        grid->addWidget(
            ui::choiceList(body, own, kEmpOrder,
                           {QStringLiteral("Employee ID"), QStringLiteral("Employee Number")}),
            0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Active?"), body), 1, 0);
        grid->addWidget(ui::choiceList(body, own, kEmpActive,
                                       {QStringLiteral("Active"), QStringLiteral("Inactive"),
                                        QStringLiteral("All")}),
                        1, 1);
    }
    addReportButtons(def.formName, true);
    cmdoptsClick = [this] { dispatch(); };
    popup1 = popup2 = popup11 = nullptr;  // F5 does nothing here
    try {
        const std::string name = ui::fromQ(def.table) + ".dbf";
        const std::filesystem::path file =
            ctx.paths ? ctx.paths->tablePath(name) : std::filesystem::path(name);
        data::Cursor& c = session.open(ui::fromQ(def.table), file);
        c.setOrder(ui::fromQ(def.tag));
        c.goTop();
        opened = true;
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    refreshForm();
}

EmployeeListing::~EmployeeListing() { session.closeAll(); }

void EmployeeListing::dispatch() {
    if (!opened || out.prtwhere == "Exit") return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    data::Cursor& c = session.cursor(ui::fromQ(def.table));
    session.select(c.alias());
    c.setShowDeleted(false);
    if (def.employeeChoices && context().vars) {
        const data::Variables& v = *context().vars;
        const bool byNumber = ui::toQ(v.text(ui::fromQ(kEmpOrder))).trimmed() == u"Employee Number";
        c.setOrder(byNumber ? "emp01" : "initial");
        c.clearFilter();
        if (data::Filter f = activeFilter(ui::toQ(v.text(ui::fromQ(kEmpActive))))) c.setFilter(f);
    }
    c.goTop();
    report::CursorSource source(c);
    output(def.layout, source, layoutFolder);
    c.clearFilter();
}

}  // namespace tb::employees
