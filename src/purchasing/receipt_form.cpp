/*
 * Runs the entry form for receipts: it builds the entry and PDF pages, fills a receipt from the
 * item, vendor, sign code and order tables, and saves it. Leaving a box starts the look-up for
 * that field, and the look-ups of item, vendor and sign code write to the receipt only while it is
 * being added or edited. Saving goes through saveReceipt, which checks for an item and settles the
 * cost question before the buttons' own save. The methods share the session's cursors, and several
 * select the receipt table again after using another one.
 */
#include "purchasing/receipt_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "data/commit.h"
#include "data/paths.h"
#include "frame/menu_targets.h"
#include "purchasing/cost_prompt.h"
#include "purchasing/dispatchers.h"
#include "purchasing/pdf_view.h"
#include "purchasing/requisition.h"
#include "rules/record.h"
#include "rules/sign_rules.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/keys.h"
#include "ui/picker.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::purchasing {

namespace {

const QString kMain = QStringLiteral("rrcp");
const QString kItemStatus = QStringLiteral(
    "Press F10 for Popup of Inventory Items - RIGHT MOUSE CLICK TO SELECT ORDER - F11 for "
    "Popup of Manufacturer Inventory Items");
const QString kVendorStatus = QStringLiteral("Press F10 for Popup of Vendors");
const QString kReqStatus =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK to SELECT, Press F11 to ASSIGN NEXT VALUE");
const QString kVehicleStatus = QStringLiteral("Press F10 to select Vehicle ");

QString src(const char* field) { return kMain + QLatin1Char('.') + QString::fromLatin1(field); }

}  // namespace

ReceiptForm::ReceiptForm(const ui::DataContext& ctx, QWidget* parent)
    : ReceiptLines(kMain, QStringList{QStringLiteral("Page1"), QStringLiteral("PDF")}, ctx,
                   parent) {
    setObjectName(kMain);
    setWindowTitle(QStringLiteral("RRCP"));
    Label1->setText(QStringLiteral("Receipt Transaction File"));
    tables = {{kMain, QStringLiteral("rrcp.dbf")},
              {QStringLiteral("raw"), QStringLiteral("raw.dbf"), QStringLiteral("rtag")},
              {QStringLiteral("name"), QStringLiteral("name.dbf"), QStringLiteral("supnum")},
              {QStringLiteral("rord"), QStringLiteral("rord.dbf"), QStringLiteral("rmnum3")},
              {QStringLiteral("sleg"), QStringLiteral("sleg.dbf"), QStringLiteral("slgnd")}};
    askCost = [this](const rules::CostQuestion& q) { return purchasing::askCost(q, this); };
    build();
    lineButtons([this] { positionCursor(); }, [this] { saveReceipt(); }, "brsrrcp");
    // Moving to another receipt changes the on-hand figure and the document shown, and no field
    // binding refreshes these two.
    txtbtns1->afterNavRefresh = [this] {
        getraw();
        refreshPdfPage();
    };
}

ReceiptForm::~ReceiptForm() = default;

void ReceiptForm::build() {
    using R = ui::FieldRow;
    const ui::DataContext& ctx = context();

    // The receipt type above the pages.
    auto* top = new QWidget(body);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(new QLabel(QStringLiteral("Receipt Type:"), top));
    trantype1 = new ui::DropDown(top);
    trantype1->setObjectName(QStringLiteral("trantype1"));
    trantype1->setValues({QString(), QStringLiteral("RECEIPT"), QStringLiteral("ADJUSTMENT"),
                          QStringLiteral("TRANSFER")});
    trantype1->setEditable(false);
    trantype1->ctl->setContext(ctx);
    trantype1->ctl->setControlSource(src("trantype"));
    topRow->addWidget(trantype1);
    topRow->addStretch(1);
    static_cast<QVBoxLayout*>(body->layout())->insertWidget(0, top);

    // The entry page.
    QWidget* entry = page(0);
    // The page and, further down, the item box send their events through eventFilter, which opens
    // a different menu for each.
    entry->installEventFilter(this);
    auto* grid = new QGridLayout(entry);
    auto* left = new QWidget(entry);
    grid->addWidget(left, 0, 0, 2, 1);
    auto add = [](ui::FormBuilder& fb, const R& r) { return fb.add(r); };
    {
        ui::FormBuilder fb(left, ctx);
        for (const R& r : std::vector<R>{
                 {.label = "Inventory Item:", .source = src("tagnum"), .width = 18, .status = kItemStatus},
                 {.label = "Location:", .source = src("loc"), .width = 10},
                 {.label = "Quantity:", .source = src("rcvqty"), .mask = "9,999,999.999"},
                 {.label = "Cost:", .source = src("cost"), .mask = "999,999.999"},
                 {.label = "Date:", .source = src("rcvdate"), .width = 10},
                 {.label = "Description:", .source = src("desc"), .width = 30},
                 {.label = "Units:", .source = src("units"), .width = 5}})
            add(fb, r);
        QTYHAND1 = new QLineEdit(left);
        QTYHAND1->setObjectName(QStringLiteral("QTYHAND1"));
        // For display only: the box has no control source, and getraw and showOnHand write its
        // text.
        QTYHAND1->setEnabled(false);
        QTYHAND1->setAlignment(Qt::AlignRight);
        QTYHAND1->setMaximumWidth(QTYHAND1->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 13 + 12);
        fb.addWidget(QStringLiteral("Qty On Hand:"), QTYHAND1);
        for (const R& r : std::vector<R>{
                 {.label = "Vendor #:", .source = src("supnum"), .mask = "9999999", .status = kVendorStatus},
                 {.label = "Vendor Name:", .source = src("supname"), .width = 40, .status = kVendorStatus},
                 {.label = "Vendor Phone #:", .source = src("phone"), .mask = "999-999-9999"},
                 {.label = "Purchase Order #:", .source = src("pono"), .width = 10},
                 {.label = "Garage Requisition:", .source = src("req"), .width = 10, .status = kReqStatus,
                  .popup = "getjreq"},
                 {.label = "Requisition:", .source = src("accntreq"), .width = 10},
                 {.label = "Shelf/Bin or Vehicle:", .source = src("loc2"), .width = 10},
                 {.label = "Item Category:", .source = src("catagory"), .width = 3},
                 {.label = "Budget Account:", .source = src("code"), .width = 18},
                 {.label = "Comments:", .source = src("comments"), .width = 50}})
            add(fb, r);
    }
    box(QStringLiteral("loc2"))->setObjectName(QStringLiteral("LOC21"));
    box(QStringLiteral("tagnum"))->setObjectName(QStringLiteral("tagnum1"));
    box(QStringLiteral("loc"))->setObjectName(QStringLiteral("loc1"));
    box(QStringLiteral("tagnum"))->installEventFilter(this);

    auto* sign = new QGroupBox(QStringLiteral("SIGN INVENTORY"), entry);
    grid->addWidget(sign, 0, 1, Qt::AlignTop);
    {
        auto* inner = new QVBoxLayout(sign);
        auto* w = new QWidget(sign);
        inner->addWidget(w);
        ui::FormBuilder fb(w, ctx);
        for (const R& r : std::vector<R>{{.label = "MUTCD Code:", .source = src("legend"), .width = 12},
                                         {.label = "Background Color:", .source = src("back_color"), .width = 15},
                                         {.label = "Legend Color:", .source = src("leg_color"), .width = 14},
                                         {.label = "Size:", .source = src("size"), .width = 20},
                                         {.label = "Blank Material Type:", .source = src("mattype"), .width = 40},
                                         {.label = "Sheeting:", .source = src("manuf"), .width = 40},
                                         {.label = "Type Sign:", .source = src("signtype"), .width = 30}})
            add(fb, r);
        box(QStringLiteral("legend"))->setObjectName(QStringLiteral("legend1"));
    }
    auto* buttons = new QHBoxLayout;
    cmdAddVendor = new QPushButton(QStringLiteral("Add/Update Vendor Master File"), entry);
    cmdAddVendor->setObjectName(QStringLiteral("cmdvendor"));
    cmdKvtVendor = new QPushButton(QStringLiteral("Update Vendor in KVT Master File "), entry);
    cmdKvtVendor->setObjectName(QStringLiteral("cmdkvt"));
    for (QPushButton* p : {cmdAddVendor, cmdKvtVendor}) {
        p->setAutoDefault(false);
        buttons->addWidget(p);
    }
    buttons->addStretch(1);
    // Under the sign's fields, beside the item's: the form fits the screen.
    grid->addLayout(buttons, 1, 1);
    grid->setRowStretch(2, 1);
    connect(cmdAddVendor, &QPushButton::clicked, this,
            ui::guard(cmdAddVendor, [this] { addvendor(); }));
    connect(cmdKvtVendor, &QPushButton::clicked, this,
            ui::guard(cmdKvtVendor, [this] { updateKvtVendor(); }));

    // The PDF page.
    QWidget* pdf = page(1);
    auto* pbox = new QVBoxLayout(pdf);
    auto* copies = new QHBoxLayout;
    // Disabled copies of three entry fields, bound to the same sources, so that the PDF page tells
    // which receipt the document belongs to.
    for (auto [label, field] : {std::pair{"Inventory Item:", "tagnum"}, std::pair{"Quantity:", "rcvqty"},
                                std::pair{"Date:", "rcvdate"}}) {
        copies->addWidget(new QLabel(QString::fromLatin1(label), pdf));
        auto* t = new ui::TextBox(pdf);
        t->setObjectName(QStringLiteral("pdf_") + QString::fromLatin1(field));
        t->ctl->setContext(ctx);
        t->ctl->setControlSource(src(field));
        t->setEnabled(false);
        copies->addWidget(t);
    }
    cmdFindPdf = new QPushButton(QStringLiteral("Find PDF File"), pdf);
    cmdFindPdf->setObjectName(QStringLiteral("cmdfindpdf"));
    cmdFindPdf->setAutoDefault(false);
    copies->addWidget(cmdFindPdf);
    copies->addStretch(1);
    pbox->addLayout(copies);
    txtPdfName = new ui::MemoBox(pdf);
    txtPdfName->setObjectName(QStringLiteral("txtPdfName"));
    txtPdfName->ctl->setContext(ctx);
    txtPdfName->ctl->setControlSource(src("pdffile"));
    txtPdfName->setMaximumHeight(txtPdfName->fontMetrics().height() * 3);
    pbox->addWidget(txtPdfName);
    oWB = new PdfView(pdf);
    pbox->addWidget(oWB, 1);
    connect(cmdFindPdf, &QPushButton::clicked, this, ui::guard(cmdFindPdf, [this] { findPdf(); }));
    txtPdfName->ctl->lostFocus = [this] { refreshPdfPage(); };
    flframe1->activate = [this](int p) {
        if (p == 1) refreshPdfPage();
    };

    // The steps of the boxes.
    ui::FieldController* tag = box(QStringLiteral("tagnum"))->ctl;
    // This step right-justifies the number and lets the box be left with any content; the item
    // look-up and its question are in lostFocus.
    tag->valid = [this] {
        rightj1(QStringLiteral("tagnum"));
        return true;
    };
    tag->lostFocus = [this] { getraw(); };
    // The same item can be stocked at several locations, so a new location can mean another item
    // record and another quantity on hand.
    box(QStringLiteral("loc"))->ctl->lostFocus = [this] { getraw(); };
    // Remembers the last date entered, which positionCursor gives to a later receipt that has
    // none. An emptied date box keeps the earlier one.
    box(QStringLiteral("rcvdate"))->ctl->lostFocus = [this] {
        if (data::Cursor* c = receipts(); c && !c->eof() && !c->date("rcvdate").empty())
            origdate = c->date("rcvdate");
    };
    box(QStringLiteral("supnum"))->ctl->lostFocus = [this] { vendorLookup(); };
    box(QStringLiteral("legend"))->ctl->lostFocus = [this] { mutcdFill(); };
    // A requisition that is filled in runs the requisition fill. A failure is only shown as a
    // message: the step still returns true, so the user is not held in the box.
    box(QStringLiteral("req"))->ctl->valid = [this] {
        data::Cursor* c = receipts();
        if (c && !c->eof() && !blankText(c->text("req"))) {
            try {
                getgreqr(context());
            } catch (const std::exception& e) {
                ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
            }
            refreshForm();
        }
        return true;
    };
}

bool ReceiptForm::open() {
    return openLines([](data::Cursor& rrcp, data::Session& s) {
        return rules::postReceipts(rrcp, {.items = s.cursor("raw").storePtr(),
                                          .orders = s.cursor("rord").storePtr()});
    });
}

bool ReceiptForm::runNamed(const char* name) { return frame::runMenuTarget(name, context(), app); }

// ---- look-ups

bool ReceiptForm::matchItem() {
    data::Cursor* rrcp = receipts();
    // The qualified name is needed: inside the class the bare name finds this member and not the
    // free function with two arguments.
    return rrcp && context().session && purchasing::matchItem(*context().session, *rrcp);
}

// Looks up the receipt's item and shows its quantity on hand; in an add or edit it also fills the
// receipt or asks about an unknown item. It runs on leaving the item or location box and also
// after a move to another record, so outside an edit it must not write to the receipt or ask
// anything.
void ReceiptForm::getraw() {
    // Reset first, so a blank, no-stock or unknown item shows zero and not the figure of the
    // previous receipt.
    QTYHAND1->setText(QStringLiteral("0.000"));
    data::Cursor* rrcp = receipts();
    if (rrcp && !rrcp->eof() && !blankText(rrcp->text("tagnum")) && !isNoStock(*rrcp)) {
        try {
            if (matchItem()) {
                data::Cursor& raw = context().session->cursor("raw");
                QTYHAND1->setText(ui::toQ(raw.number("qtyhand").rescaled(3).toString()));
                // Only a receipt being added or edited takes the item's values.
                if (editing()) {
                    rules::CursorRecord receipt(*rrcp), item(raw);
                    // The matched record may be at another location than the one entered. The
                    // receipt then takes that location, so it names the record it was filled from;
                    // equal values are not written again.
                    if (data::compare(rrcp->get("loc"), raw.get("loc")) != 0)
                        receipt.set("loc", raw.get("loc"));
                    // Pairs of receipt field and item field. The names are the same except for
                    // cost, which comes from acost.
                    static const std::pair<const char*, const char*> fills[] = {
                        {"cost", "acost"},         {"desc", "desc"},
                        {"units", "units"},        {"supnum", "supnum"},
                        {"supname", "supname"},    {"phone", "phone"},
                        {"catagory", "catagory"},  {"loc2", "loc2"},
                        {"legend", "legend"},      {"size", "size"},
                        {"manuf", "manuf"},        {"signtype", "signtype"},
                        {"back_color", "back_color"}, {"leg_color", "leg_color"},
                        {"mattype", "mattype"},    {"code", "code"}};
                    // What is already entered stays: a typed description is kept, while blank
                    // units take the item's. A blank item value is not copied.
                    for (auto [to, from] : fills)
                        if (receipt.blank(to) && !item.blank(from)) receipt.set(to, item.get(from));
                }
            } else if (editing()) {
                // Asked only in an add or edit. No marks the receipt as no-stock in its type; with
                // any other answer the type is left as it is.
                ui::Answer a = ui::prompter().message(kAddToInventory, ui::Buttons::YesNo,
                                                      ui::Icon::Question, kNotInInventoryTitle);
                if (a == ui::Answer::No) {
                    rrcp->replace("type", data::Value::text(rules::kNoStock));
                    ui::prompter().waitKey(kNotAdded);
                }
            }
        } catch (const std::exception& e) {
            ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        }
    }
    setShelfCue();
    if (rrcp) context().session->select(rrcp->alias());
    refreshForm();
}

// The quantity part of getraw alone: it fills no receipt fields from the item and asks no
// question. It is used after a popup, which may have changed the item.
void ReceiptForm::showOnHand() {
    QString shown = QStringLiteral("0.000");
    data::Cursor* rrcp = receipts();
    try {
        if (rrcp && !rrcp->eof() && !blankText(rrcp->text("tagnum")) && !isNoStock(*rrcp) &&
            matchItem())
            shown = ui::toQ(context().session->cursor("raw").number("qtyhand").rescaled(3).toString());
    } catch (const std::exception&) {
        // Leaving the item says why it cannot be looked up.
    }
    QTYHAND1->setText(shown);
    if (rrcp) context().session->select(rrcp->alias());
}

// For a no-stock receipt the shelf box turns yellow and its status line asks for a vehicle.
// Otherwise both are set back, so the cue does not stay on when the next receipt is a stocked one.
void ReceiptForm::setShelfCue() {
    ui::TextBox* b = box(QStringLiteral("loc2"));
    data::Cursor* rrcp = receipts();
    const bool noStock = rrcp && !rrcp->eof() && isNoStock(*rrcp);
    QPalette p = b->palette();
    p.setColor(QPalette::Base, noStock ? QColor(255, 255, 128) : QColor(Qt::white));
    b->setPalette(p);
    b->ctl->statusText = noStock ? kVehicleStatus : QStringLiteral(" ");
}

// Fills the sign fields from the code table when the code box is left. Leaving with Esc, a blank
// code or a code not in the table changes nothing.
void ReceiptForm::mutcdFill() {
    data::Cursor* rrcp = receipts();
    data::Cursor* sleg = context().session ? context().session->find("sleg") : nullptr;
    ui::TextBox* code = box(QStringLiteral("legend"));
    if (!editing() || !rrcp || rrcp->eof() || !sleg || code->ctl->leftWithEsc()) return;
    const std::string legend = data::trimRight(rrcp->text("legend"));
    if (legend.empty()) return;
    // With the tag the code is sought in the index; without it the table is searched record by
    // record, comparing with trailing blanks removed.
    if (hasTag(*sleg, "slgnd")) {
        sleg->setOrder("slgnd");
        if (!sleg->seek(data::Value::text(legend))) return;
    } else if (!sleg->locate([&](const data::Cursor& c) {
                   return data::trimRight(c.text("legend")) == legend;
               })) {
        return;
    }
    rules::CursorRecord receipt(*rrcp), mutcd(*sleg);
    rules::Outcome o = rules::applyMutcdDefaults(rules::MutcdSite::ReceiptForm, receipt, mutcd);
    if (!o.refused.empty())
        ui::prompter().message(ui::toQ(o.refused), ui::Buttons::Ok, ui::Icon::Stop);
    context().session->select(rrcp->alias());
    refreshForm();
}

void ReceiptForm::vendorLookup() {
    data::Cursor* rrcp = receipts();
    data::Cursor* name = context().session ? context().session->find("name") : nullptr;
    if (!editing() || !rrcp || rrcp->eof() || !name) return;
    // Only a number found in the vendor table writes; an unknown one leaves the name and phone
    // already entered.
    if (!seekVendor(*name, rrcp->number("supnum"))) return;
    rrcp->replace("supname", name->get("supnam"));
    rrcp->replace("phone", name->get("hphone"));
    refreshForm();
}

// Copies the other way from getraw: the receipt's vendor number and name go into the item record.
// It needs a stocked item that matches, because the matched raw record is the one written.
void ReceiptForm::updateKvtVendor() {
    data::Cursor* rrcp = receipts();
    if (!rrcp || rrcp->eof() || blankText(rrcp->text("tagnum")) || isNoStock(*rrcp)) return;
    if (!matchItem()) return;
    data::Cursor& raw = context().session->cursor("raw");
    try {
        raw.replace("supnum", rrcp->get("supnum"));
        raw.replace("supname", rrcp->get("supname"));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    // Outside an add or edit no save follows: the item is stored now.
    bool stored = editing() || data::commitCursor(raw, &ui::prompts()).ok;
    if (stored) ui::prompter().waitKey(kKvtUpdated);
    context().session->select(rrcp->alias());
    refreshForm();
}

// Leaves the vendor cursor on the match, for the caller to write or edit. A number above zero
// decides alone, with no second try by name; the name is used only when there is no such number.
bool ReceiptForm::findVendor(data::Cursor& name) {
    data::Cursor* rrcp = receipts();
    const data::Decimal number = rrcp->number("supnum");
    if (number > data::Decimal{}) {
        // Only the vendor of that number without a 14-character sub-code: the shared
        // vendor master's branches are never renamed from a receipt.
        name.setOrder("nvend");
        return name.seek(data::Value::text(vendorKey(number) + std::string(14, ' ')),
                         data::TextCompare::Full);
    }
    name.setOrder("name8");
    return name.seek(rrcp->get("supname"));
}

// Works in a fixed order: update or append the vendor, store it, save the receipt if it is being
// edited, then open the vendor editor. A missing item or a vendor that cannot be stored ends the
// method before the receipt's save is reached.
void ReceiptForm::addvendor() {
    data::Cursor* rrcp = receipts();
    data::Session* s = context().session;
    data::Cursor* name = s ? s->find("name") : nullptr;
    if (!rrcp || rrcp->eof() || !name) return;
    // Nothing of a receipt that would post without its item is written.
    if (!itemGiven()) return;
    QString said;
    try {
        if (findVendor(*name)) {
            // A receipt without a vendor name leaves the vendor's as it is.
            if (!blankText(rrcp->text("supname"))) name->replace("supnam", rrcp->get("supname"));
            name->replace("acode", data::Value::text("Y"));
            said = kVendorUpdated;
        } else {
            name->append();
            name->replace("vendorno", data::Value::number(rrcp->number("supnum")));
            name->replace("supnam", rrcp->get("supname"));
            name->replace("acode", data::Value::text("Y"));
            said = kVendorAdded;
        }
    } catch (const std::exception& e) {
        // Drops the fields already replaced or the row just appended, so a later save cannot write
        // half a vendor.
        name->revert();
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    // Stored at once, through the conflict check: another user's change to the vendor is
    // not overwritten without asking.
    if (!data::commitCursor(*name, &ui::prompts()).ok) {
        // Said by the commit. Nothing of the vendor stays pending for a later save to write,
        // and neither the receipt's save nor the vendor edit runs on a vendor not stored.
        if (name->hasChanges()) name->revert();
        s->select(rrcp->alias());
        return;
    }
    // Only a stored vendor is said to be updated or added.
    ui::prompter().waitKey(said);
    s->select(rrcp->alias());
    if (editing()) saveReceipt();

    s->select(rrcp->alias());
    // Taken after the save and before the editor opens, so that the form can return to this
    // receipt when the editor has closed.
    const data::RecNo keep = rrcp->recno();
    if (!findVendor(*name)) {
        ui::prompter().waitNoWait(kVendorNotFound);
    } else {
        const bool kept = txtbtns1->linkedEdit(
            [this, s] {
                s->select("name");
                runNamed("namea");
            },
            QStringLiteral("keeped2"));
        // Discarded with the receipt's: the vendor's own changes too.
        if (!kept && name->hasChanges()) name->revert();
    }
    s->select(rrcp->alias());
    // Falls back to the first record when the number cannot be used: below 1, above the record
    // count, or refused by go.
    if (keep < 1 || keep > data::RecNo(rrcp->recordCount()) || !rrcp->go(keep)) rrcp->goTop();
    txtbtns1->NavRefresh();
}

// ---- menus

void ReceiptForm::gridpop1(int bar) {
    data::Cursor* rrcp = receipts();
    if (!rrcp || (bar != 1 && bar != 2)) return;
    const QString curfield = src("tagnum");
    // The item field is also named in the CURFIELD variable, for code that reads the current field
    // from there and not from the picker's argument.
    if (context().vars) {
        context().vars->declare("CURFIELD");
        context().vars->setText("CURFIELD", ui::fromQ(curfield));
    }
    ui::openPicker(bar == 1 ? QStringLiteral("getorder") : QStringLiteral("getord2"), curfield,
                   context());
    // The picker works on the form's own order cursor, with a filter for open lines and an order
    // that may differ. Both are put back, so later look-ups see all the lines in the rmnum3 order.
    if (data::Cursor* rord = context().session->find("rord")) {
        rord->clearFilter();
        rord->setOrder("rmnum3");
    }
    context().session->select(rrcp->alias());
    refreshForm();
    // The chosen line can bring another item, so the on-hand figure is read again. This avoids the
    // fill and the question that getraw would add.
    showOnHand();
}

void ReceiptForm::gridpop2(int bar) {
    data::Cursor* rrcp = receipts();
    if (bar != 1 || !rrcp) return;
    // Passes saveReceipt on, so a save asked for there goes through the same item and cost checks
    // as one from the buttons.
    editLineItem(*this, *rrcp, app, [this] { saveReceipt(); }, false);
}

void ReceiptForm::orderMenu(const QPoint& at) {
    if (!editing()) {
        ui::prompter().waitKey(kClickAddOrEdit);
        return;
    }
    // Commits the typed text first; a commit left until the box loses focus could write it over
    // the item taken from the order.
    if (ui::FieldController* c = box(QStringLiteral("tagnum"))->ctl) c->commit();
    QMenu menu(this);
    QAction* byItem = menu.addAction(kOrderByItem);
    QAction* byReq = menu.addAction(kOrderByRequisition);
    QAction* chosen = menu.exec(at);
    if (chosen == byItem)
        gridpop1(1);
    else if (chosen == byReq)
        gridpop1(2);
}

void ReceiptForm::itemMenu(const QPoint& at) {
    QMenu menu(this);
    QAction* edit = menu.addAction(kEditItemBar);
    if (menu.exec(at) == edit) gridpop2(1);
}

// The body is a function try block: an exception must not leave an event handler into Qt's event
// loop, so handlerFailed takes it and supplies the result.
bool ReceiptForm::eventFilter(QObject* o, QEvent* e) try {
    if (e->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        // The item box has its own menu and is tested before the page. Returning true also keeps
        // Qt's standard edit menu from opening.
        if (o == box(QStringLiteral("tagnum"))) {
            orderMenu(ce->globalPos());
            return true;
        }
        if (o == page(0)) {
            itemMenu(ce->globalPos());
            return true;
        }
    }
    return ReceiptLines::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

void ReceiptForm::keyPressEvent(QKeyEvent* e) try {
    // The key is judged first and the figure read last: only after the base class has handled F5
    // or F6 does the receipt hold the item whose quantity is to be shown.
    const bool popup = (e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6) &&
                       e->modifiers() == Qt::NoModifier;
    ReceiptLines::keyPressEvent(e);
    if (popup) showOnHand();
} catch (...) {
    ui::handlerFailed(this);
}

// ---- entry steps

void ReceiptForm::rightj1(const QString& field) {
    rightJustifyField(source(field), context(), true);
    refreshForm();
}

// Gives the receipt its starting values and puts the focus in the item box of the entry page.
// Values already present are kept, apart from the location of a receipt without an item.
void ReceiptForm::positionCursor() {
    data::Cursor* rrcp = receipts();
    // A revert ends in View state: nothing is written then.
    if (!editing() || !rrcp || rrcp->eof()) return;
    // A receipt whose comment is the computer-generated text keeps its empty date; any other
    // undated one takes the remembered date.
    if (rrcp->date("rcvdate").empty() &&
        ui::toQ(data::trimRight(rrcp->text("comments"))) != kComputerGenerated)
        rrcp->replace("rcvdate", data::Value::date(origdate));
    // The default location is given only while there is no item, so the location of a receipt for
    // a known item is not replaced.
    if (blankText(rrcp->text("tagnum")) && context().vars)
        rrcp->replace("loc", data::Value::text(context().vars->text("cfinvloc")));
    refreshForm();
    flframe1->setCurrentIndex(0);
    box(QStringLiteral("tagnum"))->setFocus();
}

// Tells whether the receipt may be saved. Outside an add or edit there is nothing to check, so the
// answer is true; a refusal leads the user back to the item box.
bool ReceiptForm::itemGiven() {
    data::Cursor* rrcp = receipts();
    if (!editing() || !rrcp || rrcp->eof()) return true;
    if (rules::CursorRecord receipt(*rrcp); !rules::receiptNeedsItem(receipt)) return true;
    ui::prompter().message(ui::toQ(rules::kReceiptNeedsItem), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
    flframe1->setCurrentIndex(0);
    box(QStringLiteral("tagnum"))->setFocus();
    return false;
}

void ReceiptForm::saveReceipt() {
    // Brings the text of the focused box into the record first, since a save can start before that
    // box is left.
    commitFocused();
    data::Cursor* rrcp = receipts();
    if (!itemGiven()) return;  // stays in the edit
    if (posting && rrcp && !rrcp->eof()) {
        try {
            // Settled before doSave, because the posting runs with the save and must have the
            // answer by then. With no question, no askCost or no choice nothing is recorded and
            // the save goes on; it also goes on after an error, once that is shown.
            if (auto q = posting->costQuestion(*rrcp, rrcp->recno()))
                if (askCost)
                    if (auto choice = askCost(*q)) posting->answerCost(rrcp->recno(), *choice);
        } catch (const std::exception& e) {
            ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        }
    }
    txtbtns1->doSave();
    // Puts the order lines back to the unfiltered rmnum3 order, as gridpop1 does after its picker.
    if (data::Cursor* rord = context().session ? context().session->find("rord") : nullptr) {
        rord->clearFilter();
        rord->setOrder("rmnum3");
    }
    if (rrcp) context().session->select(rrcp->alias());
}

// ---- the PDF page

void ReceiptForm::findPdf() {
    data::Cursor* rrcp = receipts();
    if (!editing() || !rrcp || rrcp->eof()) return;
    // The dialog starts in the folder of the attached file: /docs/a.pdf gives /docs. With nothing
    // attached no folder is proposed.
    QString start = ui::toQ(data::trimRight(rrcp->text("pdffile")));
    if (!start.isEmpty()) start = QFileInfo(start).absolutePath();
    const QString chosen = ui::prompter().file(
        {QStringLiteral("Find PDF File"), QStringLiteral("PDF files (*.pdf)"), start, false});
    // A cancelled dialog keeps the document attached.
    if (chosen.isEmpty()) return;
    try {
        rrcp->replace("pdffile", data::Value::text(ui::fromQ(chosen)));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    txtPdfName->ctl->refresh();
    refreshPdfPage();
}

void ReceiptForm::showpdf() {
    if (cpdffilename.isEmpty()) {
        oWB->clear();
        return;
    }
    // The same file is not loaded again, which matters because each move to a record and each
    // visit to the page comes here. A page count of 0 means that nothing is on view and lets the
    // load run.
    if (oWB->shownFile() == QFileInfo(cpdffilename).filePath() && oWB->pageCount() > 0) return;
    if (!isLocalPdf(cpdffilename)) {
        oWB->clear();
        return;
    }
    ui::prompter().waitNoWait(kLoadingPdf);
    oWB->showFile(cpdffilename);
}

// Brings the PDF page in line with the record: tab text, Find button, file name and view. It must
// run after a change of record, path or edit state, as the file name kept here is what showpdf
// reads.
void ReceiptForm::refreshPdfPage() {
    data::Cursor* rrcp = receipts();
    std::string path = rrcp && !rrcp->eof() ? rrcp->text("pdffile") : std::string();
    // A path that starts with a blank counts as none, which covers a field filled with blanks.
    const bool attached = !path.empty() && path[0] != ' ';
    flframe1->setTabText(1, attached ? QStringLiteral("PDF (DISPLAYED)") : QStringLiteral("PDF"));
    cmdFindPdf->setEnabled(editing());
    cpdffilename = attached ? ui::toQ(data::trimRight(path)) : QString();
    showpdf();
}

ReceiptForm* openReceiptForm(const ui::DataContext& ctx, frame::AppContext* app) {
    return ui::openEntryFormWithApp<ReceiptForm>(app, ctx);
}

}  // namespace tb::purchasing
