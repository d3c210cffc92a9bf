/*
 * Connects the export form to exportTableToSheet, with the finished sheet shown through the
 * replaceable open function.
 */
#include "frame/tabexcel_form.h"

#include "report/output.h"
#include "ui/prompter.h"
#include "ui/rptform.h"

namespace tb::frame {

TabExcelForm::TabExcelForm(const ui::DataContext& ctx, QWidget* parent)
    : XlsfileForm(QStringLiteral("tabexcel"), QStringLiteral("Export a Table to Excel"), ctx,
                  parent),
      open([](const std::filesystem::path& f) { ui::showDocument(f); }) {}

// The result is not needed here, since exportTableToSheet shows its own messages.
void TabExcelForm::runExport(const std::filesystem::path& table) {
    exportTableToSheet(table.string(), dataFolder(), ui::prompter(), open);
}

}  // namespace tb::frame
