// The Township Master File form `fltown` over `town`, in stored order.
#pragma once

#include "ui/flform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::roads {

class FlTown : public ui::FlForm {
    Q_OBJECT
  public:
    explicit FlTown(const ui::DataContext& ctx, QWidget* parent = nullptr);
    ui::TextBox* unit;

  private:
};

FlTown* openFltown(const ui::DataContext& ctx);

}  // namespace tb::roads
