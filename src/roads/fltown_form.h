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
    explicit FlTown(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
    ui::TextBox* unit;
    ui::TextBox* box(const QString& source) const;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    std::map<QString, ui::TextBox*> boxes;
};

FlTown* openFltown(const ui::DataContext& ctx = ui::programContext());

}  // namespace tb::roads
