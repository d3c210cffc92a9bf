// The usage report selection `selrsal` (Reports > Inventory Usage Reports) and the receipt
// report selection `selrrcp` (run by its launcher only): report-selection forms over the
// usage lines and the receipts, with their ranges, orders, types and layouts. Each runs its
// own dispatcher over a work table of its own selection, hence a class of its own.
#pragma once

#include "ui/report_selection.h"

namespace tb::invreports {

ui::ReportSelection selrsalScreen();
ui::ReportSelection selrrcpScreen();

class Selrsal : public ui::ReportSelectionForm {
    Q_OBJECT
  public:
    explicit Selrsal(const ui::DataContext& ctx, QWidget* parent = nullptr);
    void run();
};

class Selrrcp : public ui::ReportSelectionForm {
    Q_OBJECT
  public:
    explicit Selrrcp(const ui::DataContext& ctx, QWidget* parent = nullptr);
    void run();
};

}  // namespace tb::invreports
