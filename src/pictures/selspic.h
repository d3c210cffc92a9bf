// The Sign Picture File Report Selection `selspic`: every record of the picture file, by
// road name or by photo date and time, in the layout `signpic`.
#pragma once

#include "ui/report_selection.h"

namespace tb::pictures {

ui::ReportSelection selspicScreen();

class Selspic : public ui::ReportSelectionForm {
    Q_OBJECT
  public:
    explicit Selspic(const ui::DataContext& ctx, QWidget* parent = nullptr)
        : ui::ReportSelectionForm(selspicScreen(), ctx, parent) {}
};

}  // namespace tb::pictures
