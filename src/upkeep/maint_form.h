// The Sign Maintenance form `maint2`: one job of `maint2` on the pages "Sign Maintenance"
// (the job and its sign) and "Materials" (its usage lines, posted to their items at each
// save). Add numbers the job from the counter; leaving the sign ID finds the sign, the
// date and the sign work roll the job up into it, a changed sign number may leave a
// history copy; Browse is `brsmaint`.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rules/sign_rules.h"
#include "ui/flform.h"

namespace tb::frame {
struct AppContext;
}
namespace tb::rules {
class UsagePosting;
}
namespace tb::purchasing {
class MaterialGrid;
}
namespace tb::ui {
class TextBox;
class DropDown;
}  // namespace tb::ui

namespace tb::upkeep {

inline const QString kSignNumberStatus = QStringLiteral(
    "Press F10 to assign next sign number (System Variables form) - RIGHT CLICK TO SELECT "
    "INACTIVE SIGN FOR REPLACEMENT");
inline const QString kEmployeeStatus = QStringLiteral("Press F10 for a popup of valid Employees");

class MaintForm : public ui::FlFrame {
    Q_OBJECT
  public:
    MaintForm(frame::AppContext* app, const ui::DataContext& ctx,
                       QWidget* parent = nullptr);
    bool open() override;

    ui::DropDown* list(const QString& source) const;
    purchasing::MaterialGrid* Grid1 = nullptr;

    std::string sign_number;  // the sign's number when its box last got the focus
    int64_t headrec = 0;      // the job shown
    int64_t matrec = 1;       // the line the materials grid returns to after its menu

    // The steps of the job page.
    void numberJob();  // positioncursor: a job without an ID takes the next one
    void signIdLeft();
    void dateLeft();      // the date stamps the sign's last maintenance
    void rememberSign();  // entering the sign work: the sign's renewal fields as they stand
    void signWorkLeft();  // the new-sign roll-up, else the remembered fields put back
    void signNumberEntered();
    void signNumberLeft();
    void historyPicker();
    // The materials grid's menu handler (1 Add, 2 Remove, 3 Duplicate, 4 Edit).
    void gridpop(int bar);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildJobPage();
    void buildMaterialsPage();
    data::Cursor& job() const;
    data::Cursor& sign() const;

    frame::AppContext* app;
    std::map<QString, ui::DropDown*> lists;
    struct CodeList {
        ui::DropDown* list;
        const char* alias;
        const char* field;
    };
    std::vector<CodeList> codeLists;  // filled from their tables once open
    rules::SignRenewal saved;  // savereplace, savevisi, savereflect, savetime
    std::shared_ptr<rules::UsagePosting> usage;
};

// The Data Entry bar: the form in the main window; nullptr when its tables would not open.
MaintForm* openMaintForm(frame::AppContext* app, const ui::DataContext& ctx);

}  // namespace tb::upkeep
