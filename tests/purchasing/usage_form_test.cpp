// The usage form: posting on Save, Delete and Exit read back from the files, the dates and
// location a new line starts with, the item look-up filling only empty fields and only
// while a line is added or edited, the vendor and vehicle look-ups, "Charged Directly?",
// the right-justified keys, the item edit, and F5 / F6 through the inventory dispatchers.
#include <QContextMenuEvent>
#include <fstream>

#include "frame/menu_targets.h"
#include "ui/browse_selection.h"
#include "purchasing/usage_form.h"
#include "receipts_fixture.h"
#include "support/tables.h"

using namespace tb;
using namespace tb::purchasing;
using tbtest::num;
using tbtest::txt;
using ui::Answer;

namespace {

// Fixture for the usage form with four items, two vendors and one vehicle. Tests drive the form's
// buttons and boxes, then compare the form's own cursor with what the files hold.
class UsageTest : public tbtest::InstallFixture {
  protected:
    UsageTest() : InstallFixture("tb_usage_", {"cfi", "cfs"}) {}

    // The item records are referred to by number later on: 1 is A, 2 is B, 3 is POST at NORTH and
    // 4 is POST at MAIN.
    void SetUp() override {
        InstallFixture::SetUp();
        vars.setText("cfinvloc", "MAIN      ");
        vars.setDate("cfsysdate", data::Date::fromYmd(2026, 3, 2));
        make({"rsal", "raw", "name", "vehicle"});
        // POST at NORTH stored first: a blank location still takes MAIN, first in order.
        addRows("raw", {item("A", "M", 100, 5), item("B", "M", 50, 6), item("POST", "NORTH", 8, 20),
                        item("POST", "MAIN", 30, 4)});
        addRows("name", {{{"vendorno", num(42)}, {"supnam", txt("ACME")}},
                         {{"vendorno", num(500)}, {"supnam", txt("COUNTY STEEL")}}});
        addRows("vehicle", {{{"inv_no", txt("T-12")}, {"make", txt("INTERNATIONAL")}, {"model", txt("7400")}}});
        session.setPrompts(&ui::prompts());
        // The log has to exist before the next statement, which dereferences it to build the
        // application context.
        log = std::make_unique<frame::ErrorLog>(root / "errorlog.txt");
        appContext = std::make_unique<frame::AppContext>(frame::AppContext{vars, *paths, window, *log});
    }
    // The form is destroyed first, while its application context still exists. Left to the
    // members' own destruction it would go last, since it is declared first, and would outlive the
    // context it points to.
    void TearDown() override {
        form.reset();
        InstallFixture::TearDown();
    }
    // Builds an item whose description comes from its tag ("ITEM POST"). Vendor, unit and account
    // are the same for all items, which is why the look-up test can expect 500, EA and 5100-ITEM
    // wherever POST is found.
    static tbtest::Row item(const char* tag, const char* loc, double onHand, double acost) {
        return {{"tagnum", txt(tag)},  {"loc", txt(loc)},         {"desc", xbase::Value::text("ITEM " + std::string(tag))},
                {"units", txt("EA")},  {"qtyhand", num(onHand)},  {"acost", num(acost)},
                {"supnum", num(500)},  {"supname", txt("COUNTY STEEL")}, {"code", txt("5100-ITEM")}};
    }
    // The application context is attached before open. The window must then become active, because
    // later steps depend on keyboard focus. A test that opens a second form resets the first one
    // beforehand; otherwise the new form would be built while the old one still held its tables.
    void openForm() {
        form = std::make_unique<UsageForm>(ctx);
        form->app = appContext.get();
        ASSERT_TRUE(form->open());
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The reference belongs to the current form, so it must be fetched again after a reset and a
    // new openForm.
    ui::TxtBtns& btns() { return *form->txtbtns1; }
    // The form's own own().
    data::Session& own() { return form ? *form->context().session : session; }
    // With a form open this is the form's cursor, so pending edits that are not yet in the file
    // are visible through it.
    data::Cursor& rsal() { return own().cursor("rsal"); }
    // Writes to the cursor and bypasses the box, so none of the box's leave handling runs. Tests
    // that need that handling use leave instead.
    void set(const char* field, xbase::Value v) { rsal().replace(field, std::move(v)); }
    std::string t(const char* field) { return data::trimRight(rsal().text(field)); }
    double n(const char* field) { return rsal().number(field).toDouble(); }
    // Reads the item from the file through a fresh handle, by record number, so a change still
    // held in the form's buffer does not count as posted.
    double onDisk(uint32_t recno, const char* field) const {
        auto tb = readTable("raw");
        return tb->get(tb->read(recno), tb->fieldIndex(field)).asDouble();
    }
    // Leaves a box the way the focus moving on does, after the line took value.
    void leave(const char* field, xbase::Value v) {
        set(field, std::move(v));
        // The box has to show the new value before it is left, because the value was put in the
        // cursor and not typed.
        form->refreshForm();
        form->box(QString::fromLatin1(field))->ctl->leave();
    }

    std::unique_ptr<UsageForm> form;
    ui::MainWindow window;
    std::unique_ptr<frame::ErrorLog> log;
    std::unique_ptr<frame::AppContext> appContext;
};

// The worked sequence of one line: new, quantity lowered, item changed, deleted; with an
// unchanged save between, and Exit saving the pending edit.
TEST_F(UsageTest, SaveExitAndDeletePostTheLinesChangesToItsItemsOnDisk) {
    // Runs one usage line through five steps, each starting from what the step before left on
    // disk, so their order matters.
    openForm();
    struct Step {
        const char* what;
        std::function<void()> act;
        double aHand, aUsed, bHand, bUsed;
    };
    // On hand plus used stays constant for each item, 100 for A and 50 for B. Lowering 5 to 3
    // returns 2 to A (95 to 97); changing the item returns the remaining 3 to A and takes them
    // from B (50 to 47).
    const Step steps[] = {
        {"new line A, M, 5",
         [&] {
             // The same button starts a line and, while one is being edited, saves it. The second
             // click below is therefore the save that posts the 5.
             btns().clickAdd();
             set("tagnum", txt("A"));
             set("loc", txt("M"));
             set("rcvqty", num(5));
             btns().clickAdd();
         },
         95, 5, 50, 0},
        {"edit and save unchanged", [&] {
             // Saving without a change must not post the quantity again; the expected numbers are
             // those of the step before.
             btns().clickEdit();
             btns().clickAdd();
         }, 95, 5, 50, 0},
        {"quantity 3",
         [&] {
             btns().clickEdit();
             set("rcvqty", num(3));
             btns().clickAdd();
         },
         97, 3, 50, 0},
        {"item B, then Exit with the edit pending",
         [&] {
             btns().clickEdit();
             set("tagnum", txt("B"));
             // Exit is pressed without a save. The form is then replaced, because the checks after
             // each step and the delete step need an open one.
             btns().clickExit();
             form.reset();
             openForm();
         },
         100, 0, 47, 3},
        {"deleted",
         [&] {
             // The answer is queued before the click, since the question is asked while the click
             // is being handled.
             prompter.then(Answer::Yes);
             btns().clickDelete();
         },
         100, 0, 50, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Stops here if a step left no form, as the next line dereferences it.
        ASSERT_TRUE(form);
        EXPECT_FALSE(btns().EditMode());
        EXPECT_EQ(onDisk(1, "qtyhand"), s.aHand);
        EXPECT_EQ(onDisk(1, "sellqty"), s.aUsed);
        EXPECT_EQ(onDisk(2, "qtyhand"), s.bHand);
        EXPECT_EQ(onDisk(2, "sellqty"), s.bUsed);
    }
    EXPECT_EQ(stored("rsal", 1, "tagnum").substr(0, 1), "B");  // the pending edit was written
    // Deleting marks the record and leaves it in the file, which is why its item could still be
    // read just above.
    EXPECT_TRUE(readTable("rsal")->read(1).deleted());
    // B keeps its last usage date even though the deletion brought its quantities back to 50 and
    // 0.
    auto raw = readTable("raw");
    EXPECT_EQ(raw->get(raw->read(2), raw->fieldIndex("selldate")).asDate(), data::Date::fromYmd(2026, 3, 2));
    expectIndexesSound("raw");
    expectIndexesSound("rsal");
}

// A sign's material line corrected here posts to the item and leaves the sign alone.
TEST_F(UsageTest, ASignsLineDeletedHereGivesItsQuantityBackOnly) {
    // The sign table is created so that it could be opened. That it is not open at the end then
    // says something about the form and not about an absent file.
    make({"sign"});
    // The line goes straight into the file, so its 4 were not taken from the item beforehand.
    // Deleting it still returns them, hence 104 and not 100.
    addRows("rsal", {{{"tagnum", txt("A")}, {"loc", txt("M")}, {"rcvqty", num(4)},
                      {"signnum", txt("                   7")}}});
    openForm();
    prompter.then(Answer::Yes);
    btns().clickDelete();
    // The first question has to be the ordinary delete question, with nothing about the sign asked
    // ahead of it.
    EXPECT_EQ(prompter.shown.front().text, ui::kDeleteQuestion);
    EXPECT_EQ(onDisk(1, "qtyhand"), 104);
    EXPECT_FALSE(own().isOpen("sign"));
}

// Follows the default date over three lines: the system date at first, then whatever date was last
// in the box when it was left, even if that edit was given up.
TEST_F(UsageTest, NewLinesTakeTheDateLastLeftAndTheDefaultLocation) {
    openForm();
    btns().clickAdd();
    // No date has been left yet, so the line takes cfsysdate and, for its location, cfinvloc.
    EXPECT_EQ(rsal().date("rcvdate"), data::Date::fromYmd(2026, 3, 2));
    EXPECT_EQ(t("loc"), "MAIN");
    EXPECT_EQ(QApplication::focusWidget(), form->box("tagnum"));
    set("tagnum", txt("A"));
    leave("rcvdate", xbase::Value::date(data::Date::fromYmd(2026, 2, 20)));
    btns().clickAdd();
    // Passed through on an existing line: its date still counts.
    btns().clickEdit();
    leave("rcvdate", xbase::Value::date(data::Date::fromYmd(2026, 1, 15)));
    // While a line is being edited this button reverts it, so January 15 is not saved. The next
    // new line must still start with it.
    btns().clickEdit();  // revert
    btns().clickAdd();
    EXPECT_EQ(rsal().date("rcvdate"), data::Date::fromYmd(2026, 1, 15));
}

// The line's blank location makes the choice of item visible: POST at MAIN shows 30.000, while
// taking the first record stored would show NORTH's 8.000.
TEST_F(UsageTest, LookUpFillsOnlyEmptyFieldsWhileALineIsAddedOrEdited) {
    addRows("rsal", {{{"tagnum", txt("POST")}, {"loc", txt("")}, {"rcvqty", num(1)}},
                     {{"tagnum", txt("POST")}, {"loc", txt("NORTH")}, {"type", txt("NO STOCK")}}});
    openForm();
    // In view state the line shows the item and takes nothing.
    EXPECT_EQ(form->QTYHAND1->text(), "30.000");
    EXPECT_EQ(form->rawdesc->text(), "ITEM POST");
    // Showing the item's figures must not dirty the line, or merely paging through lines would
    // leave changes to be saved.
    EXPECT_FALSE(rsal().hasChanges());
    btns().Navigate("NEXT");
    EXPECT_EQ(form->QTYHAND1->text(), "0.000");  // NO STOCK: not looked up
    EXPECT_EQ(form->rawdesc->text(), "");
    btns().Navigate("TOP");

    btns().clickEdit();
    set("cost", num(9));
    set("supname", txt("MY OWN"));
    // Runs the look-up directly, with the cost and supplier name already filled, so both kinds of
    // field, filled and empty, are tried in one call.
    form->getraw();
    struct Case {
        const char* field;
        const char* expected;
    } cases[] = {{"loc", "MAIN"},  // a blank location takes the item's first in order
                 {"units", "EA"},
                 {"supname", "MY OWN"},  // kept
                 {"code", "5100-ITEM"}};
    for (const Case& c : cases) EXPECT_EQ(t(c.field), c.expected) << c.field;
    EXPECT_EQ(n("cost"), 9);  // kept: only a cost of 0 is filled
    // The supplier number was empty and takes the item's 500 although the supplier name beside it
    // was kept: each field is judged by itself.
    EXPECT_EQ(n("supnum"), 500);
    // Once the location is given, the look-up follows it, and the figure changes from MAIN's 30 to
    // NORTH's 8.
    leave("loc", txt("NORTH"));
    EXPECT_EQ(form->QTYHAND1->text(), "8.000");
    // An unknown item clears the figure shown but leaves the line's location, and it raises no
    // message.
    leave("tagnum", txt("NOWHERE"));
    EXPECT_EQ(form->QTYHAND1->text(), "0.000");
    EXPECT_EQ(t("loc"), "NORTH");
    EXPECT_TRUE(prompter.shown.empty());
}

// Contrasts the two look-ups: a known vendor number overwrites the name on the line, whereas the
// vehicle's make and model are just shown on the form and not checked in the line.
TEST_F(UsageTest, VendorNumberAndVehicleAreLookedUp) {
    openForm();
    btns().clickAdd();
    set("supname", txt("OLD NAME"));
    leave("supnum", num(42));
    EXPECT_EQ(t("supname"), "ACME");  // whatever it held
    leave("supnum", num(77));
    EXPECT_EQ(t("supname"), "ACME");  // no such vendor
    leave("vnum", txt("T-12"));
    EXPECT_EQ(form->vehmake->text(), "INTERNATIONAL");
    EXPECT_EQ(form->vehmodel->text(), "7400");
    // An unknown vehicle leaves the earlier make on display until the line is saved; after the
    // save the display is worked out again and comes up blank.
    leave("vnum", txt("T-99"));
    EXPECT_EQ(form->vehmake->text(), "INTERNATIONAL");  // kept on leaving
    set("tagnum", txt("A"));
    btns().clickAdd();
    EXPECT_EQ(form->vehmake->text(), "");  // no such vehicle for the line shown
    // The form is closed before the vehicle table's files are removed, so the next form meets the
    // folder without them.
    form.reset();

    // Without the fleet's table the form opens all the same.
    tbtest::removeTable(root / "data", "vehicle");
    openForm();
    EXPECT_FALSE(own().isOpen("vehicle"));
    EXPECT_TRUE(prompter.shown.empty());
}

// Tries four values in turn on one new line. Just X is warned about, and it is neither blanked nor
// replaced, so the save at the end writes it.
TEST_F(UsageTest, ChargedDirectlyWarnsAndKeepsTheValue) {
    openForm();
    btns().clickAdd();
    for (const char* v : {"Y", "N", "", "X"}) {
        SCOPED_TRACE(v);
        prompter.clear();
        // An answer is queued for every value, though one prompt is expected. The clear before it
        // keeps an earlier value's messages out of this check.
        prompter.then(0);
        leave("chg_dir", txt(v));
        EXPECT_EQ(prompter.showed(kChargedDirectlyWarning), std::string(v) == "X");
        EXPECT_EQ(t("chg_dir"), v);
    }
    set("tagnum", txt("A"));
    btns().clickAdd();
    EXPECT_EQ(data::trimRight(stored("rsal", 1, "chg_dir")), "X");
}

TEST_F(UsageTest, SignAndMaintenanceIdsAreRightJustifiedTheItemOnlyUnderTheMarker) {
    // The round without the marker must come first, because the marker file stays in the data
    // folder once it is made.
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        // The file is created empty; its presence in the data folder is what the form reacts to.
        if (marker) std::ofstream(root / "data" / "rightj") << "";
        openForm();
        btns().clickAdd();
        leave("signnum", txt("77"));
        leave("maint_id", txt("12"));
        leave("tagnum", txt("A"));
        // The padding follows the field's width: "77" in 20 characters gets 18 blanks in front.
        // The item field is 18 wide, so "A" gets 17, in front with the marker and behind without
        // it.
        EXPECT_EQ(rsal().text("signnum"), std::string(18, ' ') + "77");
        EXPECT_EQ(rsal().text("maint_id"), std::string(18, ' ') + "12");
        EXPECT_EQ(rsal().text("tagnum"), marker ? std::string(17, ' ') + "A" : "A" + std::string(17, ' '));
        EXPECT_EQ(form->box("signnum")->text(), QString(18, u' ') + "77");
        // Gives up the new line, so the form closes with nothing pending and the second round
        // starts from the same data.
        btns().clickEdit();  // revert
        form.reset();
    }
}

// The line names POST at NORTH, so record 3 must be the one edited. POST at MAIN has the same tag,
// and a search by tag alone could end there.
TEST_F(UsageTest, EditInventoryMasterFileOpensTheLinesItem) {
    addRows("rsal", {{{"tagnum", txt("POST")}, {"loc", txt("NORTH")}, {"rcvqty", num(2)}},
                     {{"tagnum", txt("NOWHERE")}, {"loc", txt("MAIN")}}});
    openForm();
    // Kept so that the last statement can put the real target back; otherwise later tests in the
    // same process would run the replacement.
    const frame::TargetFn real = frame::findMenuTarget("rawa");
    bool keep = false;
    tbtest::standInItemEdit(own(), vars, keep);
    // The first round declines the item edit and the second keeps it. The usage line's own comment
    // is saved in both, because that save comes before the item is opened.
    for (bool k : {false, true}) {
        keep = k;
        // A line being edited is saved first.
        btns().clickEdit();
        set("comments", txt(k ? "SECOND" : "FIRST"));
        // The shortcut menu of the form outside its boxes.
        form->gridpop2(1);
        EXPECT_EQ(data::trimRight(stored("raw", 3, "desc")), k ? "KEPT" : "ITEM POST");
        EXPECT_EQ(data::trimRight(stored("rsal", 1, "comments")), k ? "SECOND" : "FIRST");
        // Neither outcome may leave the item's buffer changed, or a later save could write an edit
        // that was declined.
        EXPECT_FALSE(own().cursor("raw").hasChanges());
        EXPECT_EQ(own().selectedAlias(), "rsal");
        EXPECT_EQ(rsal().recno(), 1);
    }
    // The second line's item does not exist, so the same menu choice has to end in a message.
    btns().Navigate("NEXT");
    prompter.clear();
    form->gridpop2(1);
    EXPECT_EQ(prompter.texts(), QStringList{kItemNotInInventory});
    frame::replaceMenuTargets({{"rawa", real}});
}

TEST_F(UsageTest, F5OutsideViewStateAndF6AlwaysRunTheInventoryDispatchers) {
    // A full copy of the picker registry, taken before the runner is replaced and put back at the
    // end.
    const ui::PickerRegistry saved = ui::pickers();
    QStringList opened;
    // Records the picker's name in place of showing it. Returning false reports that nothing was
    // chosen, so no value is stored in the line.
    ui::pickers().setRunner([&opened](const QString& name, const ui::PickerDescriptor&,
                                      const QString&, const ui::DataContext&) {
        opened << name;
        return false;
    });
    // Adds an empty descriptor for a name that is not registered, so that both names can be opened
    // here; registered ones are left as they are.
    for (const char* p : {"getmatsi", "getraw"})
        if (!ui::pickers().has(p))
            ui::pickers().replace(p, [](const ui::DataContext&) { return ui::PickerDescriptor{}; });
    addRows("rsal", {{{"tagnum", txt("A")}, {"loc", txt("M")}}});
    openForm();
    struct Case {
        bool edit;
        const char* field;
        Qt::Key key;
        const char* expect;  // a picker, a message, or "" for nothing
    } cases[] = {
        {false, "tagnum", Qt::Key_F5, ""},  // the Browse button is enabled
        {false, "tagnum", Qt::Key_F6, "getmatsi"},
        {true, "tagnum", Qt::Key_F5, "getraw"},
        {true, "code", Qt::Key_F5, "Expenditure Master File not found"},
        {true, "maint_id", Qt::Key_F5, "Sign Maintenanace File not found"},
        {true, "comments", Qt::Key_F5, "Popup selection is not available for this field"},
        {true, "chg_dir", Qt::Key_F6, "Popup selection is not available for this field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.key == Qt::Key_F5 ? " F5" : " F6"));
        // Toggles just when the mode differs. The two view cases come first, so the form enters
        // edit state once and stays in it for the rest.
        if (c.edit != btns().EditMode()) btns().clickEdit();
        opened.clear();
        prompter.clear();
        QWidget* b = form->box(QString::fromLatin1(c.field));
        QApplication::setActiveWindow(form.get());
        b->setFocus();
        QTest::keyClick(b, c.key);
        const QString expect = QString::fromLatin1(c.expect);
        // An expectation beginning with "get" is a picker's name and anything else is a message.
        // Both channels are compared each time, so a picker opening together with a message would
        // fail.
        EXPECT_EQ(opened, expect.startsWith("get") ? QStringList{expect} : QStringList{});
        EXPECT_EQ(prompter.texts(),
                  expect.isEmpty() || expect.startsWith("get") ? QStringList{} : QStringList{expect});
        EXPECT_EQ(own().selectedAlias(), "rsal");
    }
    // Leaves the edit state and drops the edit before the test ends.
    btns().clickEdit();
    ui::pickers() = saved;
}

TEST_F(UsageTest, BrowseOpensTheUsageBrowseOverTheFormsLines) {
    openForm();
    QString caption;
    bool overTheForms = false;
    // The handler is set up before the click, so it is in place when the browse appears. It copies
    // what it needs, because the window is closed from inside it.
    tbtest::whenShown<ui::BrowseSelectionForm>([&](ui::BrowseSelectionForm& s) {
        caption = s.windowTitle();
        // Compares addresses: the browse has to work on the form's own cursor, not on a second one
        // over the same file.
        overTheForms = s.table() == &rsal();
        s.button(QStringLiteral("cmdexit"))->click();
    });
    btns().clickBrowse();
    EXPECT_EQ(caption, "Inventory Usage File Browse");
    EXPECT_TRUE(overTheForms);
    EXPECT_FALSE(prompter.texts().contains(ui::kFeatureNotAvailable));
}

}  // namespace
