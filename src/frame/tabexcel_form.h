// The form `tabexcel`: exports a table the user names to a formatted spreadsheet.
#pragma once

#include "frame/tabexcel.h"
#include "frame/xlsfile_form.h"

namespace tb::frame {

class TabExcelForm : public XlsfileForm {
    Q_OBJECT
  public:
    explicit TabExcelForm(const ui::DataContext& ctx,
                          QWidget* parent = nullptr);
    Opener open;  // the desktop's spreadsheet program unless a test sets another

  protected:
    void runExport(const std::filesystem::path& table) override;
};

}  // namespace tb::frame
