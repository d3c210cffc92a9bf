// The inventory cost question `wchcost`: the average of the old and the new cost, or the
// new cost, to 1, 2 or 3 decimals. The formula is the rules library's (chooseCost).
#pragma once

#include <QComboBox>
#include <optional>

#include "rules/stock.h"
#include "ui/rptform.h"

namespace tb::purchasing {

inline const QString kAverageCost = QStringLiteral("Cost replaced with Average Cost");
inline const QString kNewCost = QStringLiteral("Cost replaced with New Cost");

class CostPrompt : public ui::RptForm {
    Q_OBJECT
  public:
    explicit CostPrompt(const rules::CostQuestion& q, QWidget* parent = nullptr);

    QComboBox* mcostdec;
    QPushButton* cmdavg;
    QPushButton* cmdnew;
    // The answer given; none when the dialog was closed another way.
    const std::optional<rules::CostChoice>& choice() const { return chosen; }

  private:
    void answer(rules::CostAnswer a);
    std::optional<rules::CostChoice> chosen;
};

// Asks the question modally over parent; none when closed without an answer.
std::optional<rules::CostChoice> askCost(const rules::CostQuestion& q, QWidget* parent);

}  // namespace tb::purchasing
