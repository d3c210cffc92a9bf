// The receipt form `rrcp` (Receipt Transaction File): one receipt at a time on the entry
// page and its attached PDF document on the PDF page. Saving posts the receipt to its item
// and the item's open order lines through the rules library, after the cost question;
// deleting takes the posting back. Leaving the item looks it up, the MUTCD code fills the
// sign fields, the vendor number fills the vendor; the order menu, the vendor master
// update and the item edit reach their forms and pickers by name.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>

#include "purchasing/line_form.h"
#include "purchasing/stock_form.h"
#include "rules/stock.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"

namespace tb::purchasing {

class PdfView;

inline const QString kNotInInventoryTitle = QStringLiteral("Item is not in the Inventory Master File");
inline const QString kAddToInventory =
    QStringLiteral("Would you like to add this record to the Inventory Master File?");
inline const QString kNotAdded = QStringLiteral("Item will not be not added to Inventory");
inline const QString kClickAddOrEdit = QStringLiteral("Click ADD or EDIT before Right Click");
inline const QString kVendorNotFound =
    QStringLiteral("Vendor is not in Vendor Master File-Click ADD ADDRESS first");
inline const QString kVendorUpdated = QStringLiteral("Vendor Updated");
inline const QString kVendorAdded = QStringLiteral("Vendor Added");
inline const QString kKvtUpdated = QStringLiteral("Vendor updated in KVT Master File");
inline const QString kLoadingPdf = QStringLiteral("Loading PDF ...");
inline const QString kOrderByItem = QStringLiteral("Select Order By Item");
inline const QString kOrderByRequisition = QStringLiteral("Select Order By Garage Requisition");
inline const QString kEditItemBar = QStringLiteral("Edit Inventory Master File");
inline const QString kComputerGenerated = QStringLiteral("COMPUTER GENERATED");

using ReceiptLines = LineForm<ui::FlFrame, rules::ReceiptPosting>;

class ReceiptForm : public ReceiptLines {
    Q_OBJECT
  public:
    explicit ReceiptForm(const ui::DataContext& ctx,
                         QWidget* parent = nullptr);
    ~ReceiptForm() override;

    // Opens the tables and puts the receipt posting on the receipts. False after a message.
    bool open() override;

    ui::DropDown* trantype1;
    QLineEdit* QTYHAND1;
    ui::MemoBox* txtPdfName;
    PdfView* oWB;
    QPushButton* cmdFindPdf;
    QPushButton* cmdAddVendor;
    QPushButton* cmdKvtVendor;

    // Asks the cost question; none leaves the item's costs as they are.
    std::function<std::optional<rules::CostChoice>(const rules::CostQuestion&)> askCost;

    QString cpdffilename;  // the document the PDF page shows

    data::Cursor* receipts() const { return lines(); }

    // Form methods.
    void getraw();
    void mutcdFill();
    void vendorLookup();
    void updateKvtVendor();
    void addvendor();
    void gridpop1(int bar);
    void gridpop2(int bar);
    void rightj1(const QString& field);
    void findPdf();
    void showpdf();
    void refreshPdfPage();
    // Add/Save in add or edit state: the cost question, then the save that posts.
    void saveReceipt();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // After a pop-up key Qty On Hand shows what was picked.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void build();
    void positionCursor();
    // The item of the receipt by item + location, a blank location taking the item's first;
    // raw stands on it when found.
    bool matchItem();
    bool findVendor(data::Cursor& name);
    // In an add or edit: a receipt that would post to the inventory names its item (a
    // "NO STOCK" one needs none); says so and goes to the box when not.
    bool itemGiven();
    void setShelfCue();
    // Qty On Hand: the matched item's quantity on hand, 0 when none matches; nothing else.
    void showOnHand();
    void orderMenu(const QPoint& at);
    void itemMenu(const QPoint& at);
    bool runNamed(const char* name);
};

// The Data Entry bar's launcher: the form over the receipts in the main window.
ReceiptForm* openReceiptForm(const ui::DataContext& ctx,
                             frame::AppContext* app = nullptr);

}  // namespace tb::purchasing
