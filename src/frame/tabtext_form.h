// The form `tabtext`: exports a table the user names to a text file.
#pragma once

#include "frame/xlsfile_form.h"

namespace tb::frame {

struct AppContext;

class TabTextForm : public XlsfileForm {
    Q_OBJECT
  public:
    explicit TabTextForm(const ui::DataContext& ctx = ui::programContext(),
                         QWidget* parent = nullptr);
    QPushButton* Command1 = nullptr;     // "TXT File to be Created"
    ui::TextBox* pdffilename = nullptr;  // bound to the program-wide pdffilename

  protected:
    void runExport(const std::filesystem::path& table) override;
};

// The System menu's "Export Tables to Text Files".
void openTabtext(AppContext& app);

}  // namespace tb::frame
