// The vendor edit form `namea`: a modal linked edit of the caller's current vendor record
// in `name`, with F5 through `namepop`. "End Edit/SAVE" leaves the changes pending for the
// caller and returns true; "End Edit/REVERT" (or any other close) returns false and drops
// them.
#pragma once

#include <QString>

#include "ui/rptform.h"

namespace tb::ui {
class DropDown;
class TextBox;
}  // namespace tb::ui

namespace tb::purchasing {

class VendorForm : public ui::RptForm {
    Q_OBJECT
  public:
    explicit VendorForm(const ui::DataContext& ctx,
                        QWidget* parent = nullptr);
    ui::DropDown* active() const { return acode; }

  private:
    ui::DropDown* acode = nullptr;
};

// Opens the form modally over the current `name` record (selected first) and returns its
// result, which is also left in `keepedit`.
bool namea(const ui::DataContext& ctx);

}  // namespace tb::purchasing
