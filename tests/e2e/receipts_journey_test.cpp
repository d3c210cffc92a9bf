// The receipts journey through the menus of a started program on the demo: 10 posts
// received against the open order picked from the item field's right-click menu, at a new
// cost answered with the average, a garage requisition numbered with F6, a delivery note
// attached and shown on the PDF page, then saved; the item's stock and cost, the order
// line and the new requisition read back from the files.
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>

#include "journey.h"
#include "purchasing/cost_prompt.h"
#include "purchasing/pdf_view.h"
#include "purchasing/receipt_form.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

TEST_F(Journey, ReceiptAgainstAnOpenOrderWithItsCostAndDeliveryNote) {
    const fs::path note = root / "delivery.pdf";
    {
        QPdfWriter w(QString::fromStdString(note.string()));
        QPainter p(&w);
        p.drawText(200, 200, "COUNTY STEEL delivery note");
    }
    const size_t demoReceipts = rows("rrcp").size();
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Receipt Transaction File Form"})
                  .forms,
              QStringList{"RRCP"});
    auto* form = activeForm<tb::purchasing::ReceiptForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    ASSERT_TRUE(form->txtbtns1->EditMode());

    // Right-click on the item: "Select Order By Item", the open line of POST-U-10.
    QWidget* item = form->box("tagnum");
    focus(item);
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().value(0)->text(), tb::purchasing::kOrderByItem);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    pickNext("POST-U-10");
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4), item->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(item, &rightClick);
    settle();
    EXPECT_EQ(form->box("rcvqty")->text().trimmed(), "15.000");  // what the order still needs
    EXPECT_EQ(form->box("supname")->text().trimmed(), "COUNTY STEEL");
    type(form->box("rcvqty"), "10");
    type(form->box("cost"), "23");
    EXPECT_EQ(form->box("loc")->text().trimmed(), "MAIN");
    const size_t requisitions = rows("rhead").size();

    // F6 in the requisition box: the next garage requisition number, a new requisition.
    press(form->box("req"), Qt::Key_F6);
    settle();
    EXPECT_EQ(form->box("req")->text().trimmed(), "0043");

    // The delivery note on the PDF page.
    form->flframe1->setCurrentIndex(1);
    prompter.then(QString::fromStdString(note.string()));
    click(form->cmdFindPdf);
    EXPECT_EQ(form->flframe1->tabText(1), "PDF (DISPLAYED)");
    if (tb::purchasing::PdfView::available()) {
        EXPECT_EQ(form->oWB->pageCount(), 1);
    }

    // Saved: the new cost asks, answered with the average to 2 decimals.
    bool asked = false;
    whenModal([&asked](QWidget* m) {
        auto* d = qobject_cast<tb::purchasing::CostPrompt*>(m);
        ASSERT_NE(d, nullptr) << m->windowTitle().toStdString();
        asked = true;
        d->mcostdec->setCurrentIndex(1);
        d->cmdavg->click();
    });
    click(form->txtbtns1->cmdAdd);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(form->txtbtns1->EditMode());

    const auto receipts = rows("rrcp");
    ASSERT_EQ(receipts.size(), demoReceipts + 1);
    EXPECT_EQ(receipts.back().at("tagnum"), "POST-U-10");
    EXPECT_EQ(receipts.back().at("rcvqty"), "10");
    EXPECT_EQ(receipts.back().at("pdffile"), note.string());
    bool found = false;
    for (const auto& r : rows("raw"))
        if (r.at("tagnum") == "POST-U-10" && r.at("loc") == "MAIN") {
            found = true;
            EXPECT_EQ(r.at("qtyhand"), "50");
            EXPECT_EQ(r.at("acost"), "22");  // (40 × 21.75 + 10 × 23) / 50
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(rows("rord").front().at("totrcvd"), "15");
    EXPECT_EQ(receipts.back().at("req"), "0043");
    const auto heads = rows("rhead");
    ASSERT_EQ(heads.size(), requisitions + 1);
    EXPECT_EQ(heads.back().at("req"), "0043");
    EXPECT_EQ(heads.back().at("supname"), "COUNTY STEEL");
    expectIndexesSound(dataFolder() / "raw.dbf");
    expectIndexesSound(dataFolder() / "rrcp.dbf");
    expectIndexesSound(dataFolder() / "rord.dbf");
}

}  // namespace
}  // namespace e2e
