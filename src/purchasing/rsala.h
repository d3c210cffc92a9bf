// The material line editor `rsala`: a modal linked edit form over the caller's current
// `rsal` line, returning `keepedit`. Leaving the item takes the item's first location and
// its cost, vendor, units and description; it posts nothing (the caller's save does).
#pragma once

#include <QString>

#include "ui/rptform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::purchasing {

inline const QString kSignsStatus = QStringLiteral("Press F10 for a popup of valid Signs");

class Rsala : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Rsala(const ui::DataContext& ctx, QWidget* parent = nullptr);
    // Leaving "Inventory Item:".
    void itemLeft(bool escaped);
};

// Opens the editor modally on the current `rsal` line and returns `keepedit`.
bool rsala(const ui::DataContext& ctx);

}  // namespace tb::purchasing
