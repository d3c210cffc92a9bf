// The System Variables form `sysvarb`: the owner's data, the folders, the marker options,
// the last sign number, the default inventory location and the GPS receiver settings.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "data/session.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/flform.h"
#include "ui/form_builder.h"

namespace tb::frame {

struct AppContext;

class SysvarbForm : public QWidget {
    Q_OBJECT
  public:
    explicit SysvarbForm(const ui::DataContext& program,
                         QWidget* parent = nullptr);
    ~SysvarbForm() override;

    // False when the form's tables could not be opened (the reason was shown).
    bool ok() const { return opened; }
    const ui::DataContext& context() const { return ctx; }

    ui::TextBox* box(const QString& source) const { return rows ? rows->box(source) : nullptr; }
    ui::DropDown* rightAdjust = nullptr;
    ui::DropDown* windowSize = nullptr;
    ui::DropDown* capsLock = nullptr;
    ui::DropDown* gpsPort = nullptr;
    ui::DropDown* gpsBaud = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdAbort = nullptr;
    QPushButton* cmdGetDir = nullptr;
    ui::Resizable Resizable2{this};

    void confirm();
    void abort();
    void selectDirectory();
    // F5 on the focused control.
    void popup();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void build();
    void refreshAll();
    std::vector<ui::FieldController*> controllers() const;
    void finish();

    data::Session session{"sysvarb"};
    ui::DataContext ctx;
    std::vector<QString> tablesOpened;
    std::unique_ptr<ui::FormBuilder> rows;
    ui::Dispatcher dispatcher;
    bool opened = false;
    bool finished = false;
};

// The System menu's "System Variables".
void sysvarb(AppContext& app);

}  // namespace tb::frame
