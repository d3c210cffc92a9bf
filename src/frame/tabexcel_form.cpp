#include "frame/tabexcel_form.h"

#include "frame/app_context.h"
#include "report/output.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/rptform.h"

namespace tb::frame {

TabExcelForm::TabExcelForm(const ui::DataContext& ctx, QWidget* parent)
    : XlsfileForm(QStringLiteral("tabexcel"), QStringLiteral("Export a Table to Excel"), ctx,
                  parent),
      open([](const std::filesystem::path& f) { ui::showDocument(f); }) {}

void TabExcelForm::runExport(const std::filesystem::path& table) {
    exportTableToSheet(table.string(), dataFolder(), ui::prompter(), open);
}

void openTabexcel(AppContext& app) {
    TabExcelForm form(ui::programContext(), &app.window);
    if (!form.ok()) return;
    form.exec();
}

}  // namespace tb::frame
