// The road section quick edit `flroada`: a modal dialog over the caller's current `rdmast`
// row with the fields of the road form's "Road Section" page, returning `keepedit`.
#pragma once

#include <QString>

#include "ui/rptform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::roads {

class FlRoada : public ui::RptForm {
    Q_OBJECT
  public:
    explicit FlRoada(const ui::DataContext& ctx, QWidget* parent = nullptr);
};

// Opens the dialog modally on the selected `rdmast` row and returns `keepedit`: true after
// "End Edit/SAVE", false after "End Edit/REVERT" or any other close. The caller saves or
// discards the row.
bool flroada(const ui::DataContext& ctx);

}  // namespace tb::roads
