/*
 * Builds a modal dialog with two answer buttons and a box for the number of decimals, and turns a
 * click into a CostChoice. Either button's handler calls the same answer method, which stores the
 * choice and then closes the dialog; the asking function reads it once exec has returned.
 */
#include "purchasing/cost_prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/error_boundary.h"
#include "ui/prompter.h"

namespace tb::purchasing {

CostPrompt::CostPrompt(const rules::CostQuestion&, QWidget* parent)
    : RptForm(ui::programContext(), parent) {
    setObjectName(QStringLiteral("wchcost"));
    setWindowTitle(QStringLiteral("Inventory Cost Prompt"));
    Label1->setText(QStringLiteral("Inventory Cost Has Changed"));
    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("Which Cost should be used in the Inventory Master File?"), body),
                    0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Round Cost To"), body), 1, 0);
    mcostdec = new QComboBox(body);
    mcostdec->setObjectName(QStringLiteral("mcostdec"));
    mcostdec->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Index 1 is the entry "2", so an answer given without touching the box rounds to two
    // decimals.
    mcostdec->setCurrentIndex(1);
    grid->addWidget(mcostdec, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("decimals"), body), 1, 2);
    cmdopts = new QButtonGroup(this);
    cmdopts->setObjectName(QStringLiteral("cmdopts"));
    auto* row = new QHBoxLayout;
    cmdavg = new QPushButton(QStringLiteral("&Average"), body);
    cmdavg->setObjectName(QStringLiteral("cmdavg"));
    cmdnew = new QPushButton(QStringLiteral("&New"), body);
    cmdnew->setObjectName(QStringLiteral("cmdnew"));
    for (QPushButton* b : {cmdavg, cmdnew}) {
        cmdopts->addButton(b);
        row->addWidget(b);
    }
    grid->addLayout(row, 2, 0, 1, 3);
    connect(cmdavg, &QPushButton::clicked, this,
            ui::guard(cmdavg, [this] { answer(rules::CostAnswer::Average); }));
    connect(cmdnew, &QPushButton::clicked, this,
            ui::guard(cmdnew, [this] { answer(rules::CostAnswer::New); }));
}

void CostPrompt::answer(rules::CostAnswer a) {
    ui::prompter().waitNoWait(a == rules::CostAnswer::Average ? kAverageCost : kNewCost);
    // 1, 2 or 3 for any other value.
    const int n = mcostdec->currentText().trimmed().toInt();
    // Text that is not a number reads as 0 and so ends at 3 as well. The choice is stored before
    // accept, because accept ends the exec that the caller is waiting in.
    chosen = rules::CostChoice{a, n == 1 || n == 2 ? n : 3};
    accept();
}

// The returned optional is a copy, made before the local dialog and its member are destroyed.
std::optional<rules::CostChoice> askCost(const rules::CostQuestion& q, QWidget* parent) {
    CostPrompt dialog(q, parent);
    dialog.exec();
    return dialog.choice();
}

}  // namespace tb::purchasing
