// The form `tabtext`: exports a table the user names to a text file.
#pragma once

#include "frame/xlsfile_form.h"

namespace tb::frame {

class TabTextForm : public XlsfileForm {
    Q_OBJECT
  public:
    explicit TabTextForm(const ui::DataContext& ctx,
                         QWidget* parent = nullptr);
    QPushButton* Command1 = nullptr;     // "TXT File to be Created"
    ui::TextBox* pdffilename = nullptr;  // bound to the program-wide pdffilename

  protected:
    void runExport(const std::filesystem::path& table) override;
};

}  // namespace tb::frame
