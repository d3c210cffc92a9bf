// The Sign Inspection File form `insp2`: one inspection of `insp2` at a time with the
// standard buttons, the right-justified sign ID look-up that puts the sign in hand, the
// inspectors' rates and labour, the roll-up into the sign on Save, and Browse through
// `brsinsp`.
#pragma once

#include "ui/flform.h"
#include "upkeep/jobs.h"

namespace tb::ui {
class TextBox;
class DropDown;
}  // namespace tb::ui

namespace tb::upkeep {

class InspForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit InspForm(const ui::DataContext& ctx, QWidget* parent = nullptr);

    ui::DropDown* list(const QString& source) const;

    // Right-justifies the named field of the current inspection in its width.
    void rightb(const QString& field);
    // The roll-up of the current inspection into the sign in hand; insp2 is selected after.
    void updinsp();

  private:
    bool signIdLeft();
    void add();
    void save();
    void browse();
};

InspForm* openInspForm(const ui::DataContext& ctx);

}  // namespace tb::upkeep
