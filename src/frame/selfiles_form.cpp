#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "data/paths.h"
#include "frame/selfiles.h"
#include "report/cursor_source.h"
#include "ui/bound_widgets.h"
#include "ui/prompter.h"

namespace tb::frame {

using ui::fromQ;
using ui::toQ;

SelFiles::SelFiles(const ui::DataContext& ctx, QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent) {
    setObjectName(QStringLiteral("selfiles"));
    setWindowTitle(QStringLiteral("NQX Table Listing"));
    Label1->setText(QStringLiteral("NQX Table Listing"));
    out.ReportFileName = "filestat";
    declareRange(QStringLiteral("selmod"), data::Value::text("All"));

    auto* row = new QHBoxLayout(body);
    row->addWidget(new QLabel(QStringLiteral("Select Module to Print"), body));
    module = new ui::DropDown(body);
    module->setObjectName(QStringLiteral("selmod"));
    QStringList choices;
    for (const ListingModule& m : listingModules()) choices << toQ(std::string(m.choice));
    module->setValues(choices);
    module->ctl->setContext(context());
    module->ctl->setControlSource(QStringLiteral("selmod"));
    module->ctl->refresh();
    row->addWidget(module);

    addReportButtons(QStringLiteral("SELFILES"), true);
    cmdoptsClick = [this] { dispatch(); };

    try {
        std::filesystem::path file = ctx.paths ? ctx.paths->tablePath("filestat.dbf")
                                               : std::filesystem::path("filestat.dbf");
        data::Cursor& c = session.open("filestat", file);
        c.setOrder("tablename");
        c.goTop();
        opened = true;
    } catch (const std::exception& e) {
        ui::prompter().message(toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
}

SelFiles::~SelFiles() { session.closeAll(); }

void SelFiles::dispatch() {
    const std::string target = out.prtwhere;
    if (target == "Exit" || !opened) return;
    module->ctl->commit();
    std::string choice =
        context().vars ? context().vars->text("selmod") : fromQ(module->currentText());
    data::Cursor& c = session.cursor("filestat");
    c.setShowDeleted(false);
    c.setOrder("tablename");
    c.setFilter(moduleFilter(data::trim(choice)));
    c.goTop();
    if (target == "XLS") session.select("filestat");
    std::string layout = listingLayout(data::trim(choice));
    out.ReportFileName = layout;
    report::CursorSource source(c);
    output(toQ(layout), source, layoutFolder);
    // After a spreadsheet or PDF the restriction stays until the next output.
    if (target == "Printer" || target == "Screen") {
        c.clearFilter();
        c.goTop();
    }
}

}  // namespace tb::frame
