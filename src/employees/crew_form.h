// The Crew Table File form `rm3crew`: one crew at a time in record order; F5 runs the
// road-maintenance dispatcher, which fills the foreman from the employee list.
#pragma once

#include <map>

#include "ui/flform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::employees {

class CrewForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit CrewForm(const ui::DataContext& ctx, QWidget* parent = nullptr);

  private:
};

CrewForm* openCrewForm(const ui::DataContext& ctx);

}  // namespace tb::employees
