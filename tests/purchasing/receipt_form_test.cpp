// The receipt form: the item look-up filling only empty fields and only while a receipt is
// added or edited, the MUTCD and vendor fills, the vendor master update with its branches
// and the conflict check, the order menu and its pickers, the manufacturer numbers, the
// requisition fill, posting on Save, Delete and Exit read back from the files, the cost
// question and the PDF page.
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <fstream>

#include "purchasing/cost_prompt.h"
#include "purchasing/dispatchers.h"
#include "purchasing/pdf_view.h"
#include "purchasing/pickers.h"
#include "purchasing/requisition.h"
#include "receipts_fixture.h"
#include "support/child_process.h"
#include "ui/dispatcher.h"

using namespace tb;
using namespace tb::purchasing;
using tbtest::num;
using tbtest::pickRow;
using tbtest::ReceiptsTest;
using tbtest::txt;
using ui::Answer;

namespace {

// Another workstation holds one record of a table until the parent is done.
TB_CHILD(HoldVendor, link) {
    auto t = xbase::Table::open(link.arg(0), xbase::OpenMode::Shared);
    if (!t->lockRecord(static_cast<uint32_t>(link.intArg(1)))) return 1;
    link.send();
    link.receive();
    return 0;
}

QByteArray digest(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

TEST_F(ReceiptsTest, LookUpFillsOnlyEmptyFieldsAndTakesTheItemsLocation) {
    openForm();
    btns().clickAdd();
    // A value the receipt already has is kept; an empty one takes the item's.
    set("tagnum", txt("POST"));
    set("cost", num(0));
    set("desc", txt("MY OWN TEXT"));
    set("supnum", num(42));
    set("supname", txt(""));
    set("loc2", txt(""));
    set("code", txt("9999-OWN"));
    set("loc", txt(""));
    form->getraw();
    struct Case {
        const char* field;
        const char* expected;
    } cases[] = {
        {"loc", "MAIN"},           // a blank location takes the item's first in order
        {"desc", "MY OWN TEXT"},   // kept
        {"units", "EA"},           // filled
        {"supname", "COUNTY STEEL"},
        {"phone", "555-310-7000"}, {"catagory", "PST"}, {"loc2", "BIN 4"},
        {"code", "9999-OWN"},      // kept
    };
    for (const Case& c : cases) EXPECT_EQ(t(c.field), c.expected) << c.field;
    EXPECT_EQ(n("supnum"), 42);  // kept
    EXPECT_EQ(n("cost"), 5);     // the item's posted cost
    EXPECT_EQ(form->QTYHAND1->text(), "100.000");

    // A location given is the one looked up.
    set("loc", txt("NORTH"));
    set("cost", num(0));
    form->getraw();
    EXPECT_EQ(t("loc"), "NORTH");
    EXPECT_EQ(n("cost"), 20);
    EXPECT_EQ(form->QTYHAND1->text(), "8.000");
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ReceiptsTest, QtyOnHandShowsThePickedItemAtOnce) {
    openForm();
    btns().clickAdd();
    QWidget* item = form->box("tagnum");
    struct Case {
        const char* item;
        const char* shown;
    } cases[] = {{"SIGN", "4.000"}, {"POST", "100.000"}};
    for (const Case& c : cases) {
        tbtest::whenShown<ui::Picker>([&c](ui::Picker& p) {
            const auto tags = tbtest::listed(p, 0);
            const auto at = std::find(tags.begin(), tags.end(), c.item);
            if (at == tags.end()) {
                ADD_FAILURE() << c.item;
                return p.reject();
            }
            pickRow(p, int(at - tags.begin()));
        });
        QApplication::setActiveWindow(form.get());
        item->setFocus();
        QTest::keyClick(item, Qt::Key_F5);
        EXPECT_EQ(t("tagnum"), c.item);
        EXPECT_EQ(form->QTYHAND1->text(), c.shown) << c.item;  // before the item is left
    }
}

TEST_F(ReceiptsTest, MovingOntoStoredReceiptsInViewStateWritesAndAsksNothing) {
    // Receipts with empty fields, one of an item the inventory lacks.
    addRows("rrcp", {{{"tagnum", txt("POST")}, {"loc", txt("")}, {"rcvqty", num(3)}},
                     {{"tagnum", txt("MISSING")}, {"loc", txt("MAIN")}, {"rcvqty", num(2)}},
                     {{"tagnum", txt("SIGN")}, {"loc", txt("MAIN")}}});
    const QByteArray before = digest(dataFile("rrcp.dbf"));
    openForm();
    for (const char* move : {"NEXT", "NEXT", "PREV", "TOP", "END"}) ASSERT_TRUE(btns().Navigate(move));
    btns().Navigate("TOP");
    EXPECT_EQ(form->QTYHAND1->text(), "100.000");  // shown for the blank location's first item
    EXPECT_FALSE(rrcp().hasChanges());
    EXPECT_FALSE(own().cursor("raw").hasChanges());
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join("|").toStdString();
    form.reset();
    EXPECT_EQ(digest(dataFile("rrcp.dbf")), before);
}

TEST_F(ReceiptsTest, AnItemTheInventoryLacksIsAskedAboutWhileEditing) {
    openForm();
    for (Answer a : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(a == Answer::Yes ? "yes" : "no");
        prompter.clear();
        addReceipt("NEWTHING", "MAIN", 1, 1);
        prompter.then(a);
        if (a == Answer::No) prompter.then(0);
        form->getraw();
        ASSERT_GE(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, kAddToInventory);
        EXPECT_EQ(prompter.shown[0].title, kNotInInventoryTitle);
        EXPECT_EQ(prompter.shown[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(t("type"), a == Answer::No ? "NO STOCK" : "");
        EXPECT_EQ(prompter.showed(kNotAdded), a == Answer::No);
        // A NO STOCK receipt is not looked up again, and shows the vehicle cue.
        prompter.clear();
        form->getraw();
        EXPECT_EQ(prompter.shown.empty(), a == Answer::No);
        EXPECT_EQ(form->box("loc2")->palette().color(QPalette::Base) == QColor(255, 255, 128),
                  a == Answer::No);
        btns().clickEdit();  // revert
    }
}

TEST_F(ReceiptsTest, MutcdCodeAndVendorNumberFillTheReceipt) {
    openForm();
    btns().clickAdd();
    set("cost", num(0));
    set("legend", txt("R1-1"));
    set("desc", txt("TO BE REPLACED"));
    form->mutcdFill();
    EXPECT_EQ(t("tagnum"), "R1-1");
    EXPECT_EQ(n("cost"), 38.5);
    EXPECT_EQ(t("desc"), "STOP");
    EXPECT_EQ(t("size"), "36X36");
    EXPECT_EQ(t("signtype"), "REGULATORY");
    EXPECT_EQ(t("manuf"), "");  // the code has no sheeting

    set("supnum", num(42));
    set("supname", txt("OLD NAME"));
    form->vendorLookup();
    EXPECT_EQ(t("supname"), "ACME");
    EXPECT_EQ(t("phone"), "555-201-4400");
    set("supnum", num(41));  // not on file: nothing changes
    form->vendorLookup();
    EXPECT_EQ(t("supname"), "ACME");
}

// ---- the vendor master

// A menu target replaced for one test and put back after it.
struct StubTarget {
    std::string name;
    frame::TargetFn saved;
    StubTarget(std::string n, frame::TargetFn fn)
        : name(std::move(n)), saved(frame::findMenuTarget(name)) {
        frame::replaceMenuTargets({{name, std::move(fn)}});
    }
    ~StubTarget() { frame::replaceMenuTargets({{name, saved}}); }
};

TEST_F(ReceiptsTest, AddVendorUpdatesByNumberOrNameAndAddsOnlyANewVendor) {
    struct Case {
        const char* what;
        double supnum;
        const char* supname;
        const char* said;
        uint32_t vendors;  // after
        uint32_t row;      // the vendor changed
        double number;     // its number after
    } cases[] = {
        {"by number", 42, "ACME SUPPLY", "Vendor Updated", 3, 1, 42},
        {"by name, keeps its number", 0, "COUNTY STEEL", "Vendor Updated", 3, 3, 500},
        {"new, without a number", 0, "BRAND NEW", "Vendor Added", 4, 4, 0},
        // The number's only vendor has a sub-code: a second 77 is added, the branch kept.
        {"number with a sub-code", 77, "SEVENS INC", "Vendor Added", 5, 5, 77},
        {"new number", 88, "EIGHTS", "Vendor Added", 6, 6, 88},
    };
    // The vendor edit is the next test's; here it only counts.
    int edits = 0;
    StubTarget vendorEdit("namea", [&edits](frame::AppContext&) { ++edits; });
    openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        btns().clickAdd();
        set("tagnum", txt("POST"));
        set("supnum", num(c.supnum));
        set("supname", txt(c.supname));
        btns().clickAdd();  // saved
        prompter.clear();
        prompter.then(0);
        form->addvendor();
        EXPECT_EQ(prompter.texts().value(0), c.said);
        EXPECT_EQ(readTable("name")->recordCount(), c.vendors);
        EXPECT_EQ(storedText("name", c.row, "supnam"), c.supname);
        EXPECT_EQ(storedText("name", c.row, "acode"), "Y");
        EXPECT_EQ(stored("name", c.row, "vendorno"), c.number);
    }
    EXPECT_EQ(storedText("name", 2, "supnam"), "SEVENS");
    EXPECT_EQ(storedText("name", 2, "acode"), "");
    EXPECT_EQ(edits, int(std::size(cases)));
}

TEST_F(ReceiptsTest, AddVendorOpensTheVendorEditAndKeepsOrDropsItsChanges) {
    bool keep = true;
    int opened = 0;
    StubTarget vendorEdit("namea", [&](frame::AppContext&) {
        ++opened;
        data::Cursor* sel = own().selected();
        ASSERT_NE(sel, nullptr);
        EXPECT_EQ(sel->alias(), "name");
        EXPECT_EQ(data::trimRight(sel->text("supnam")), "ACME");
        sel->replace("city", txt(keep ? "KEPT" : "DROPPED"));
        vars.setLogical("keeped2", keep);
    });
    addRows("rrcp", {{{"tagnum", txt("POST")}, {"loc", txt("MAIN")}, {"supnum", num(42)},
                      {"supname", txt("ACME")}}});
    openForm();
    for (bool k : {false, true}) {
        keep = k;
        prompter.then(0);
        form->addvendor();
        EXPECT_EQ(storedText("name", 1, "city"), k ? "KEPT" : "");
        EXPECT_FALSE(own().cursor("name").hasChanges());
        EXPECT_EQ(own().selectedAlias(), "rrcp");
        EXPECT_EQ(rrcp().recno(), 1);
    }
    EXPECT_EQ(opened, 2);
}

// The vendor's write fails: the failure is said, no vendor is left pending for a later
// save, and neither the receipt's save nor the vendor edit runs.
TEST_F(ReceiptsTest, AddVendorSaysAFailedWriteAndGoesNoFurther) {
    struct FailingWrite : data::CommitHook {
        bool prepare(data::Cursor&, std::string&) override { return true; }
        void write(data::Cursor&) override { throw std::runtime_error("disk full"); }
        void release() override {}
    };
    int edits = 0;
    StubTarget vendorEdit("namea", [&edits](frame::AppContext&) { ++edits; });
    openForm();
    btns().clickAdd();
    set("tagnum", txt("POST"));
    set("supnum", num(88));
    set("supname", txt("EIGHTS"));
    const uint32_t receipts = readTable("rrcp")->recordCount();
    data::addCommitHook(own().cursor("name"), std::make_shared<FailingWrite>());
    prompter.clear();
    prompter.then(0);
    form->addvendor();
    // Never "Vendor Added" for a vendor that was not stored.
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("Failed to update table: Error: disk full")}));
    EXPECT_EQ(readTable("name")->recordCount(), 3u);
    EXPECT_FALSE(own().cursor("name").hasChanges());
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(readTable("rrcp")->recordCount(), receipts);  // the receipt waits for its Save
    EXPECT_TRUE(btns().EditMode());
}

TEST_F(ReceiptsTest, AddVendorDoesNotOverwriteAnotherUsersChangeUnasked) {
    StubTarget vendorEdit("namea", [](frame::AppContext&) {});
    addRows("rrcp", {{{"supnum", num(42)}, {"supname", txt("ACME RENAMED")}}});
    openForm();
    for (Answer overwrite : {Answer::No, Answer::Yes}) {
        const std::string theirs = overwrite == Answer::No ? "THEIRS" : "THEIRS AGAIN";
        // The form has read the vendor (its buffer holds it); another workstation then
        // saves a change to it.
        data::Cursor& name = own().cursor("name");
        ASSERT_TRUE(name.go(1));
        name.replace("hphone", txt("555-000-0000"));
        {
            auto t = xbase::Table::open(dataFile("name.dbf"), xbase::OpenMode::Shared);
            xbase::Record r = t->read(1);
            t->set(r, t->fieldIndex("supnam"), xbase::Value::text(theirs));
            t->write(1, r);
        }
        prompter.clear();
        prompter.then(overwrite);
        if (overwrite == Answer::Yes) prompter.then(0);
        form->addvendor();
        EXPECT_TRUE(prompter.showed(QString::fromLatin1(data::kOverwriteQuestion)))
            << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.showed(kVendorUpdated), overwrite == Answer::Yes);
        EXPECT_EQ(storedText("name", 1, "supnam"), overwrite == Answer::No ? theirs : "ACME RENAMED");
        EXPECT_EQ(readTable("name")->recordCount(), 3u);
    }
}

// Another workstation holds the vendor record: the clerk is told only that it failed;
// once it is free the same button stores it and says so.
TEST_F(ReceiptsTest, AddVendorSaysUpdatedOnlyOnceTheVendorIsStored) {
    int edits = 0;
    StubTarget vendorEdit("namea", [&edits](frame::AppContext&) { ++edits; });
    addRows("rrcp", {{{"tagnum", txt("POST")}, {"loc", txt("MAIN")}, {"supnum", num(42)},
                      {"supname", txt("ACME RENAMED")}}});
    openForm();
    {
        tbtest::ChildProcess other("HoldVendor", {dataFile("name.dbf").string(), "1"});
        ASSERT_EQ(other.receive(), 'x');
        prompter.clear();
        form->addvendor();
        other.send();
        EXPECT_EQ(other.wait(), 0);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromLatin1(data::kFailedToUpdate) +
                                                QString::fromLatin1(data::kRecordInUse)});
        EXPECT_EQ(storedText("name", 1, "supnam"), "ACME");
        EXPECT_EQ(edits, 0);
    }
    prompter.clear();
    prompter.then(0);
    form->addvendor();
    EXPECT_EQ(prompter.texts().value(0), kVendorUpdated);
    EXPECT_EQ(storedText("name", 1, "supnam"), "ACME RENAMED");
    EXPECT_EQ(edits, 1);
}

TEST_F(ReceiptsTest, ItemEditAndTheItemsVendorReachTheMatchedItem) {
    addRows("rrcp", {{{"tagnum", txt("POST")}, {"loc", txt("NORTH")}, {"supnum", num(42)},
                      {"supname", txt("ACME")}}});
    openForm();
    // The item's vendor: outside an add or edit it is stored at once.
    prompter.then(0);
    form->updateKvtVendor();
    EXPECT_EQ(prompter.texts(), QStringList{kKvtUpdated});
    EXPECT_EQ(stored("raw", 1, "supnum"), 42);
    EXPECT_EQ(storedText("raw", 1, "supname"), "ACME");
    EXPECT_EQ(stored("raw", 2, "supnum"), 500);

    // The item edit opens on the matched item; what it keeps is saved, else dropped.
    const frame::TargetFn real = frame::findMenuTarget("rawa");
    bool keep = false;
    tbtest::standInItemEdit(own(), vars, keep);
    for (bool k : {false, true}) {
        keep = k;
        form->gridpop2(1);
        EXPECT_EQ(storedText("raw", 1, "desc"), k ? "KEPT" : "U POST");
        EXPECT_FALSE(own().cursor("raw").hasChanges());
        EXPECT_EQ(own().selectedAlias(), "rrcp");
    }
    // An item the inventory lacks opens nothing.
    btns().clickEdit();
    set("tagnum", txt("NOWHERE"));
    set("type", txt("NO STOCK"));  // not added by the save
    btns().clickAdd();
    prompter.clear();
    form->gridpop2(1);
    EXPECT_EQ(prompter.texts(), QStringList{kItemNotInInventory});
    frame::replaceMenuTargets({{"rawa", real}});
}

// ---- orders, manufacturer numbers, requisitions

TEST_F(ReceiptsTest, OrderPickCopiesTheOpenLineAndAddsItsOutstandingQuantity) {
    orders("POST", {{"20260105", 10, 10}, {"20260110", 12, 4}});  // the first is closed
    orders("BOLT", {{"20260107", 5, 0}}, "NO STOCK");
    openForm();
    // Outside add and edit the right-click only says so.
    prompter.then(0);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(form->box("tagnum"), &rightClick);
    EXPECT_EQ(prompter.texts(), QStringList{kClickAddOrEdit});

    btns().clickAdd();
    set("pono", txt("MINE"));
    std::vector<std::string> items;
    for (int pass = 0; pass < 2; ++pass) {
        tbtest::whenShown<ui::Picker>([&items](ui::Picker& p) {
            EXPECT_EQ(p.windowTitle(), kOrderCaption);
            items = tbtest::listed(p);
            pickRow(p, int(std::find(items.begin(), items.end(), "POST") - items.begin()));
        });
        form->gridpop1(1);
        // A new receipt takes the outstanding 8; a second pick adds 8 again.
        EXPECT_EQ(n("rcvqty"), 8 * (pass + 1));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"BOLT", "POST"}));  // the closed line is left out
    EXPECT_EQ(t("tagnum"), "POST");
    EXPECT_EQ(form->QTYHAND1->text(), "100.000");  // the picked line's item at MAIN
    EXPECT_EQ(t("supname"), "ACME");
    EXPECT_EQ(t("req"), "GR-9");
    EXPECT_EQ(t("accntreq"), "AR-9");
    EXPECT_EQ(n("cost"), 6);
    EXPECT_EQ(t("pono"), "MINE");  // not copied
    EXPECT_FALSE(own().cursor("rord").filter());
    EXPECT_EQ(own().cursor("rord").order(), "rmnum3");
    EXPECT_EQ(own().selectedAlias(), "rrcp");

    // A line of a non-stock item makes the receipt NO STOCK; by requisition the
    // requisition comes first.
    tbtest::whenShown<ui::Picker>([](ui::Picker& p) {
        EXPECT_EQ(tbtest::listed(p, 0), (std::vector<std::string>{"GR-9", "GR-9"}));
        auto items = tbtest::listed(p, 1);
        pickRow(p, int(std::find(items.begin(), items.end(), "BOLT") - items.begin()));
    });
    form->gridpop1(2);
    EXPECT_EQ(t("tagnum"), "BOLT");
    EXPECT_EQ(t("type"), "NO STOCK");
}

TEST_F(ReceiptsTest, ManufacturerNumbersJoinPartsAndItemsAndFillTheVendor) {
    openForm();
    // POST is kept at two locations: listed twice; the part of no item is not listed.
    auto rows = manufacturerParts(ctx);
    ASSERT_TRUE(rows);
    std::vector<std::string> names;
    for (uint32_t r = 1; r <= rows->count(); ++r)
        names.push_back(data::trimRight(rows->value(rows->read(r), 2).asText()));
    EXPECT_EQ(names, (std::vector<std::string>{"ACME", "ZED STEEL", "ZED STEEL"}));

    struct Case {
        double cost;
        double after;
    } cases[] = {{0, 4.5}, {12, 12}};
    for (const Case& c : cases) {
        btns().clickAdd();
        set("supnum", num(1));
        set("supname", txt("SOMEONE"));
        set("cost", num(c.cost));
        std::vector<std::string> second;
        // Supplier swaps to getmfgr2 (same rows, vendor first); pick ZED there.
        tbtest::whenShown<ui::Picker>([&second](ui::Picker& p) {
            EXPECT_EQ(p.windowTitle(), kMfgrCaption);
            EXPECT_EQ(tbtest::listed(p), (std::vector<std::string>{"3M-R11", "UC-10", "UC-10"}));
            for (QPushButton* b : p.findChildren<QPushButton*>())
                if (b->text() == "Supplier") {
                    tbtest::whenShown<ui::Picker>(
                        [&second](ui::Picker& p2) {
                            second = tbtest::listed(p2);
                            pickRow(p2, 1);
                        });
                    b->click();
                }
        });
        QApplication::setActiveWindow(form.get());
        form->box("tagnum")->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form->box("tagnum"));
        ASSERT_TRUE(form->popupKey(Qt::Key_F6));
        EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(second, (std::vector<std::string>{"ACME", "ZED STEEL", "ZED STEEL"}));
        EXPECT_EQ(t("tagnum"), "POST");
        EXPECT_EQ(n("supnum"), 500);
        EXPECT_EQ(t("supname"), "ZED STEEL");
        EXPECT_EQ(n("cost"), c.after);
        EXPECT_FALSE(own().isOpen("temp"));
        btns().clickEdit();  // revert
    }
}

TEST_F(ReceiptsTest, RequisitionFillsOnlyEmptyFields) {
    openForm();
    btns().clickAdd();
    set("req", txt("GR-1"));
    set("supnum", num(42));
    set("supname", txt("ACME"));
    getgreqr(form->context());
    EXPECT_EQ(n("supnum"), 42);
    EXPECT_EQ(t("supname"), "ACME");
    EXPECT_EQ(t("accntreq"), "AR-1");
    EXPECT_EQ(t("pono"), "PO-1");
    EXPECT_EQ(t("code"), "5100-MAT");
    EXPECT_FALSE(own().isOpen("rhead3"));
    EXPECT_EQ(own().selectedAlias(), "rrcp");

    // While a requisition picker is open, and for a number without a header: nothing.
    set("accntreq", txt(""));
    own().open("rhead2", dataFile("rhead.dbf"));
    own().select("rrcp");
    getgreqr(form->context());
    EXPECT_EQ(t("accntreq"), "");
    own().close("rhead2");
    set("req", txt("GR-404"));
    getgreqr(form->context());
    EXPECT_EQ(t("accntreq"), "");
}

// ---- posting

TEST_F(ReceiptsTest, AReceiptWithoutItemNumberIsRefusedWithNothingWritten) {
    orders("", {{"20260101", 10, 0}});
    openForm();
    addReceipt("", "MAIN", 4, 6);
    set("supnum", num(91));
    set("supname", txt("NEW VENDOR"));
    for (auto save : std::vector<std::function<void()>>{[&] { btns().clickAdd(); },
                                                        [&] { form->addvendor(); }}) {
        prompter.clear();
        save();
        EXPECT_TRUE(prompter.showed(QString::fromLatin1(tb::rules::kReceiptNeedsItem)));
        EXPECT_TRUE(btns().EditMode()) << "the edit is kept";
        EXPECT_EQ(n("rcvqty"), 4);
        EXPECT_EQ(readTable("rrcp")->recordCount(), 0u);
        EXPECT_EQ(readTable("raw")->recordCount(), 3u);
        EXPECT_EQ(readTable("name")->recordCount(), 3u);
        EXPECT_EQ(stored("rord", 1, "totrcvd"), 0);
    }
    set("tagnum", txt("POST"));
    btns().clickAdd();
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(stored("raw", 2, "qtyhand"), 104);
}

// A "NO STOCK" receipt posts nothing to the inventory: without an item number it still
// saves, fills the open order lines of its (blank) item and reaches the vendor master.
TEST_F(ReceiptsTest, ANoStockReceiptNeedsNoItemNumber) {
    StubTarget vendorEdit("namea", [](frame::AppContext&) {});
    orders("", {{"20260101", 10, 0}});
    openForm();
    addReceipt("", "MAIN", 4, 6);
    set("type", txt(tb::rules::kNoStock));
    set("supnum", num(91));
    set("supname", txt("NEW VENDOR"));
    prompter.then(0).then(0);
    form->addvendor();  // stores the vendor, then saves the receipt
    EXPECT_FALSE(prompter.showed(QString::fromLatin1(tb::rules::kReceiptNeedsItem)))
        << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.showed(kVendorAdded));
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(readTable("name")->recordCount(), 4u);
    EXPECT_EQ(readTable("rrcp")->recordCount(), 1u);
    EXPECT_EQ(readTable("raw")->recordCount(), 3u);
    EXPECT_EQ(stored("rord", 1, "totrcvd"), 4);
}

TEST_F(ReceiptsTest, SaveDeleteAndExitPostToTheItemAndTheOrderLinesOnDisk) {
    orders("POST", {{"20260105", 6, 0}, {"20260110", 12, 0}});
    openForm();
    addReceipt("POST", "MAIN", 10, 5);
    btns().clickAdd();  // Save
    ASSERT_FALSE(btns().EditMode());
    EXPECT_EQ(stored("raw", 2, "qtyhand"), 110);
    EXPECT_EQ(stored("rord", 1, "totrcvd"), 6);
    EXPECT_EQ(stored("rord", 2, "totrcvd"), 4);
    EXPECT_TRUE(asked.empty());  // the same cost asks nothing

    // Exit while editing saves the change first: 2 more.
    btns().clickEdit();
    set("rcvqty", num(12));
    btns().clickExit();
    form.reset();
    EXPECT_EQ(stored("raw", 2, "qtyhand"), 112);
    EXPECT_EQ(stored("rord", 2, "totrcvd"), 6);
    EXPECT_EQ(stored("rrcp", 1, "rcvqty"), 12);

    // Delete gives it all back, newest order line first.
    openForm();
    prompter.then(Answer::Yes);
    btns().clickDelete();
    EXPECT_EQ(stored("raw", 2, "qtyhand"), 100);
    EXPECT_EQ(stored("rord", 1, "totrcvd"), 0);
    EXPECT_EQ(stored("rord", 2, "totrcvd"), 0);
    EXPECT_TRUE(readTable("rrcp")->read(1).deleted());
    expectIndexesSound("raw");
    expectIndexesSound("rord");
}

TEST_F(ReceiptsTest, CostQuestionIsAskedBeforeTheSaveAndItsAnswerStored) {
    struct Case {
        rules::CostAnswer a;
        int decimals;
        double acost, rtcost;
    } cases[] = {
        // (100 × 5 + 10 × 7.125) / 110 = 5.19318...
        {rules::CostAnswer::Average, 1, 5.2, 7}, {rules::CostAnswer::Average, 2, 5.19, 7},
        {rules::CostAnswer::Average, 3, 5.193, 7}, {rules::CostAnswer::New, 1, 7.1, 7.1},
        {rules::CostAnswer::New, 2, 7.13, 7.13},   {rules::CostAnswer::New, 3, 7.125, 7.13},
    };
    openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        {
            auto raw = frame::openIndexed(dataFile("raw.dbf"), xbase::OpenMode::Shared);
            xbase::Record r = raw->read(2);
            raw->set(r, raw->fieldIndex("acost"), num(5));
            raw->set(r, raw->fieldIndex("rtcost"), num(7));
            raw->set(r, raw->fieldIndex("qtyhand"), num(100));
            raw->write(2, r);
        }
        // The dialog itself: decimals from its drop-down, the answer from its button.
        tbtest::whenShown<CostPrompt>([&c](CostPrompt& d) {
            EXPECT_EQ(d.windowTitle(), "Inventory Cost Prompt");
            EXPECT_EQ(d.mcostdec->currentText(), "2");
            d.mcostdec->setCurrentIndex(c.decimals - 1);
            (c.a == rules::CostAnswer::Average ? d.cmdavg : d.cmdnew)->click();
        });
        form->askCost = [this](const rules::CostQuestion& q) {
            return tb::purchasing::askCost(q, form.get());
        };
        addReceipt("POST", "MAIN", 10, 7.125);
        btns().clickAdd();
        EXPECT_NEAR(stored("raw", 2, "acost"), c.acost, 1e-9);
        EXPECT_NEAR(stored("raw", 2, "rtcost"), c.rtcost, 1e-9);
        EXPECT_EQ(stored("raw", 2, "qtyhand"), 110);
    }
    // Closed without an answer: the costs stay.
    tbtest::whenShown<CostPrompt>([](CostPrompt& d) { d.reject(); });
    addReceipt("POST", "MAIN", 1, 9);
    btns().clickAdd();
    EXPECT_NEAR(stored("raw", 2, "acost"), 7.125, 1e-9);
    EXPECT_TRUE(prompter.showed(kNewCost));
}

// ---- the PDF page

std::filesystem::path writePdf(const std::filesystem::path& file) {
    QPdfWriter w(QString::fromStdString(file.string()));
    QPainter p(&w);
    p.drawText(100, 100, "delivery note");
    p.end();
    return file;
}

TEST_F(ReceiptsTest, FindPdfFileStoresTheChoiceAndOnlyALocalPdfIsShown) {
    const auto pdf = writePdf(root / "note.pdf");
    std::ofstream(root / "note.txt") << "not a pdf";
    openForm();
    EXPECT_EQ(form->flframe1->tabText(1), "PDF");
    addReceipt("POST", "MAIN", 1, 5);
    prompter.then(QString::fromStdString(pdf.string()));
    form->findPdf();
    EXPECT_EQ(t("pdffile"), pdf.string());
    EXPECT_EQ(form->flframe1->tabText(1), "PDF (DISPLAYED)");
    if (PdfView::available()) {
        EXPECT_EQ(form->oWB->pageCount(), 1);
        EXPECT_TRUE(prompter.showed(kLoadingPdf));
    }
    // Cancelled: the stored path stays.
    prompter.then(QString());
    form->findPdf();
    EXPECT_EQ(t("pdffile"), pdf.string());
    btns().clickAdd();
    EXPECT_EQ(storedText("rrcp", 1, "pdffile"), pdf.string());

    // Outside add and edit the button asks nothing; a path that is no local PDF is not shown.
    prompter.clear();
    form->findPdf();
    EXPECT_TRUE(prompter.shown.empty());
    for (const std::string& p : {(root / "note.txt").string(), (root / "gone.pdf").string(),
                                 std::string("http://127.0.0.1/x.pdf")}) {
        EXPECT_FALSE(isLocalPdf(QString::fromStdString(p))) << p;
        EXPECT_FALSE(form->oWB->showFile(QString::fromStdString(p)));
        EXPECT_EQ(form->oWB->pageCount(), 0);
    }
    EXPECT_TRUE(isLocalPdf(QString::fromStdString(pdf.string())));
}

TEST(ReceiptCases, ItemAndRequisitionFieldsReachTheirPickers) {
    const ui::Dispatcher* f5 = ui::dispatchers().find(kInventoryPopup);
    const ui::Dispatcher* f6 = ui::dispatchers().find(kInventoryPopup2);
    ASSERT_TRUE(f5 && f6);
    auto picker = [](const ui::Dispatcher* d, const char* name) {
        int i = d->find(QString::fromLatin1(name));
        return i < 0 ? QString() : d->cases()[size_t(i)].picker;
    };
    EXPECT_EQ(picker(f6, "rrcp.tagnum"), "getmfgr1");
    EXPECT_EQ(picker(f6, "rrcp.req"), "getponor");
    EXPECT_EQ(picker(f5, "rrcp.tagnum"), "getraw");
    EXPECT_EQ(picker(f5, "rrcp.loc2"), "getveh");  // not the location's
    EXPECT_EQ(picker(f5, "rrcp.desc"), "");
}

}  // namespace
