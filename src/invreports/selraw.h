// The Inventory Master File Report Selection form `selraw` (form object KVTMAST): the
// ranges over `raw`, the period, the report type from `rawrpts`, nine orders and the
// options; its dispatcher selects the items, computes the period totals or the ledger
// with its FIFO values, filters, and runs the layout of the report type. The report types
// read when it opens, the period and heading boxes and the refusal of a period are its own.
#pragma once

#include "ui/report_selection.h"

namespace tb::invreports {

// The screen's table: ranges, lists, tables and F5 dispatcher.
ui::ReportSelection selrawScreen();

class Selraw : public ui::ReportSelectionForm {
    Q_OBJECT
  public:
    explicit Selraw(const ui::DataContext& ctx, QWidget* parent = nullptr);
    // The report dispatcher, entered with the target in prtwhere.
    void run();
    // The report names of the Report Type list, sorted.
    const QStringList& reportTypes() const { return types; }

  private:
    QStringList types;
};

}  // namespace tb::invreports
