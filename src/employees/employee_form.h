// The Employee Rates File form `dwsfmast`: one employee at a time in record order, with the
// identifier and time exit checks, the right-justified vehicle and spreader numbers, F5
// through `poppaytp`, the shortcut menu "Create Duplicate Record" and the browse screen
// `brsdwsem` behind the Browse button.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "frame/helpers.h"
#include "ui/dispatcher.h"
#include "ui/flform.h"

namespace tb::ui {
class TextBox;
class DropDown;
}  // namespace tb::ui

namespace tb::employees {

inline const QString kDuplicateId = QStringLiteral("Employee ID already exists");
inline const QString kDuplicateBar = QStringLiteral("Create Duplicate Record");

// The clock time checks: a blank time passes; otherwise hour 01 to 24 and minutes 00 to
// 59, and for Time Out an hour not before Time In's (hours only).
bool timeInValid(std::string_view timein);
bool timeOutValid(std::string_view timeout, std::string_view timein);

// How many records of the whole table other than the current one hold the identifier
// (five characters, letter case as stored): filters aside, deleted records left out,
// pending changes as they stand. The cursor keeps its filter, order and record.
int otherHolders(data::Cursor& dwsfmast, const std::string& identifier);

// An underscore and four letters or digits from the clock.
std::string placeholderId();

// Trailing blanks moved to the front, to the field's width; blank stays blank.
using frame::rightJustified;

class EmployeeForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit EmployeeForm(const ui::DataContext& ctx,
                          QWidget* parent = nullptr);

    ui::DropDown* inactive;

    // The exit checks, as the boxes run them when left.
    bool identifierValid();
    bool timeInCheck();
    bool timeOutCheck();
    void timeWorked();
    // Right-justifies "alias.field" when the marker `rightk` exists.
    void rightk1(const QString& source);
    // The shortcut menu's handler; bar 1 copies the record.
    void gridpop1(int bar);

  protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    ui::Dispatcher popup;
};

EmployeeForm* openEmployeeForm(const ui::DataContext& ctx);

}  // namespace tb::employees
