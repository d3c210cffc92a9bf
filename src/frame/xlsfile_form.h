// What both table export forms share: the remembered table path `infile1` bound to
// `xlsfile`, "Select Table to Export", "Continue" and "Exit".
#pragma once

#include <QPushButton>
#include <filesystem>

#include "data/session.h"
#include "ui/rptform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::frame {

class XlsfileForm : public ui::RptForm {
    Q_OBJECT
  public:
    XlsfileForm(const QString& name, const QString& title, const ui::DataContext& ctx,
                QWidget* parent);
    ~XlsfileForm() override;

    bool ok() const { return opened; }  // false when `xlsfile` could not be opened
    ui::TextBox* infile1 = nullptr;
    QPushButton* cmdGetDir = nullptr;
    QPushButton* Command3 = nullptr;  // Continue
    QPushButton* Command2 = nullptr;  // Exit

    // Continue: the table is looked for and remembered, then the form's own export runs.
    void cont();

  protected:
    // The export once the table is found and remembered.
    virtual void runExport(const std::filesystem::path& table) = 0;
    std::filesystem::path dataFolder() const;
    QWidget* rows = nullptr;  // the form's rows of controls

  private:
    data::Session session{"xlsfile"};
    bool opened = false;
};

}  // namespace tb::frame
