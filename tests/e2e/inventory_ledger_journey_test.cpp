// The inventory ledger journey through the menus of a started program on the demo: a
// receipt and a usage line entered through their forms, then Reports > Inventory Master
// File Reports with the posted-cost ledger from June 2025 on, written to its preset PDF;
// read back, every item's beginning quantity plus what was received, less what was used,
// plus what was adjusted is its ending quantity.
#include <QProcess>
#include <QRegularExpression>

#include "journey.h"
#include "purchasing/receipt_form.h"
#include "purchasing/usage_form.h"
#include "ui/bound_widgets.h"
#include "ui/rptform.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

using tb::data::Decimal;

Decimal number(const QString& text) {
    Decimal d;
    Decimal::parse(QString(text).remove(',').toStdString(), d);
    return d.rescaled(3);
}

TEST_F(Journey, LedgerOfTheDemoItemsBalancesOnEveryItem) {
    // A receipt of 4 posts at their posted cost.
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Receipt Transaction File Form"})
                  .forms,
              QStringList{"RRCP"});
    auto* receipt = activeForm<tb::purchasing::ReceiptForm>();
    ASSERT_NE(receipt, nullptr);
    click(receipt->txtbtns1->cmdAdd);
    type(receipt->box("tagnum"), "POST-U-10");
    type(receipt->box("loc"), "MAIN");
    type(receipt->box("rcvqty"), "4");
    type(receipt->box("cost"), "21.75");
    click(receipt->txtbtns1->cmdAdd);
    EXPECT_FALSE(receipt->txtbtns1->EditMode) << prompter.texts().join(" | ").toStdString();
    closeForms();

    // A usage line of 3 of them.
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Usage Transaction File Form"})
                  .forms,
              QStringList{"RSAL"});
    auto* usage = activeForm<tb::purchasing::UsageForm>();
    ASSERT_NE(usage, nullptr);
    click(usage->txtbtns1->cmdAdd);
    type(usage->box("tagnum"), "POST-U-10");
    type(usage->box("loc"), "MAIN");
    type(usage->box("rcvqty"), "3");
    click(usage->txtbtns1->cmdAdd);
    EXPECT_FALSE(usage->txtbtns1->EditMode) << prompter.texts().join(" | ").toStdString();
    closeForms();
    ASSERT_GE(rows("rrcp").size(), 3u);
    ASSERT_GE(rows("rsal").size(), 3u);

    QString preset;
    whenModal([this, &preset](QWidget* m) {
        auto* type = m->findChild<tb::ui::DropDown*>("whatform1");
        ASSERT_NE(type, nullptr);
        // Chosen as from the open list.
        const int ledger = type->findText("Ledger Report (based on Posted Cost)");
        ASSERT_GE(ledger, 0);
        type->setCurrentIndex(ledger);
        emit type->activated(ledger);
        type->ctl->leave();
        auto* recalc = m->findChild<tb::ui::DropDown*>("recalc1");
        ASSERT_NE(recalc, nullptr);
        recalc->setCurrentIndex(recalc->findText("Yes"));
        emit recalc->activated(recalc->currentIndex());
        recalc->ctl->leave();
        auto* from = m->findChild<QLineEdit*>("btdate");
        ASSERT_NE(from, nullptr);
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, "06012025");
        QTest::keyClick(from, Qt::Key_Tab);
        auto* name = m->findChild<QLineEdit*>("pdffilename");
        ASSERT_NE(name, nullptr);
        preset = name->text();
        m->findChild<QPushButton*>("Command3")->click();  // Create File
        m->findChild<QPushButton*>("cmdexit")->click();
    });
    const Outcome o = run({"Reports", "Inventory Master File Reports"});
    EXPECT_EQ(o.dialogs, QStringList{"Inventory Master File Report Selection"});
    EXPECT_TRUE(o.messages().contains(tb::ui::kFileCreated + '\n' + preset)) << o.describe();
    ASSERT_TRUE(fs::exists(preset.toStdString())) << preset.toStdString();

    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split('\n');
    // An item's line: its number, location and description, then B, R, U, A and E.
    const QRegularExpression quantity(QStringLiteral("-?[0-9,]+\\.[0-9]{3}"));
    int items = 0;
    bool receiptListed = false;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("Receipt")) && line.contains(QStringLiteral("4.000")))
            receiptListed = true;
        if (!line.startsWith(QStringLiteral("R1-1 30")) && !line.startsWith(QStringLiteral("POST-U-10")))
            continue;
        QStringList q;
        for (auto it = quantity.globalMatch(line); it.hasNext();) q << it.next().captured();
        ASSERT_EQ(q.size(), 5) << line.toStdString();
        const Decimal b = number(q[0]), r = number(q[1]), u = number(q[2]), a = number(q[3]),
                      e = number(q[4]);
        EXPECT_EQ(b + r - u + a, e) << line.toStdString();
        ++items;
    }
    EXPECT_EQ(items, 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(receiptListed) << lines.join('\n').toStdString();
}

}  // namespace
}  // namespace e2e
