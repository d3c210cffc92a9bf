// The Inventory Master File and road-inventory forms: a new record's defaults, the item
// number justified, the key check (also from view state), the road form's sign-item view
// and its MUTCD defaults, F5 by state, and the edit forms' dispatchers.
#include "items/raw_form.h"

#include <fstream>

#include "items/dispatchers.h"
#include "items/item_rules.h"
#include "items/item_edit.h"
#include "items_fixture.h"
#include "ui/txtbtns.h"

using namespace tb::items;
using tb::data::trim;
using tb::data::Value;

namespace {

class RawFormTest : public itemtest::ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        vars.setText("cfinvloc", "MAIN");
        // The record numbers matter: 1 is A1 at MAIN and the one row flagged "Y" in ANOTHERI, 2 is
        // the same number at NORTH, and 4 and 5 are the stored duplicate.
        items({item("A1", "MAIN", "Y", {{"ANOTHERI", "Y"}}), item("A1", "NORTH", "Y"),
               item("B2", "MAIN", "Y", {{"ANOTHERI", "N"}}),
               // Stored twice already (as a posting elsewhere may leave it).
               item("D9", "EAST"), item("D9", "EAST")});
        addRows("sleg", {{{"LEGEND", "R1-1"}, {"LDESC", "STOP"}, {"LPRICE", "45"},
                          {"BACK_COLOR", "RED"}, {"LEG_COLOR", "WHITE"}, {"SIZE", "30X30"},
                          {"MATTYPE", "ALUMINUM"}, {"TYPE", "REGULATORY"}}});
    }
    void TearDown() override {
        // The form goes first, while the session and tables it was built on still exist.
        form.reset();
        ItemsTest::TearDown();
    }
    // Builds the form on its first record. The sign-item view goes on before goTop so that the top
    // is the first sign item, and refreshForm then loads the boxes. The window must be active,
    // because the tests depend on real focus changes. A second call would destroy the earlier
    // form.
    RawForm& show(bool road) {
        form = std::make_unique<RawForm>(road, ctx);
        EXPECT_TRUE(form->openTables());
        if (road) form->applySignItemView();
        form->items().goTop();
        form->refreshForm();
        EXPECT_TRUE(itemtest::activate(form.get()));
        return *form;
    }
    // Types text into the box and leaves it with Tab.
    void type(const char* field, const QString& text) {
        QApplication::processEvents();  // the last key's leave has settled
        tb::ui::TextBox* b = form->box(QString::fromLatin1(field));
        b->setFocus();
        // Selecting everything makes the typed keys replace the old contents. The Tab that follows
        // moves the focus, and that is what sets off the rules for leaving the box.
        b->selectAll();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Tab);
    }
    tb::data::Cursor& raw() { return form->items(); }
    std::unique_ptr<RawForm> form;
};

TEST_F(RawFormTest, NewRecordTakesTheDefaultsAndTheNumberIsJustifiedWithTheMarker) {
    RawForm& f = show(false);
    EXPECT_EQ(f.windowTitle(), "RAW");
    EXPECT_EQ(f.Label1->text(), "Inventory Master File");
    for (bool marker : {false, true}) {
        // The file's presence alone is the marker; it can be empty. It stays once made, so the
        // pass without it has to run first. "ab12" then becomes 14 blanks plus "AB12", the full 18
        // characters.
        if (marker) std::ofstream(root / "data" / "rightj") << "";
        f.txtbtns1->clickAdd();
        EXPECT_EQ(trim(raw().text("loc")), "MAIN");
        EXPECT_EQ(raw().text("acode"), "Y");
        EXPECT_EQ(QApplication::focusWidget(), f.box("tagnum"));
        type("tagnum", marker ? "ab12" : "cd34");
        EXPECT_EQ(raw().text("tagnum"),
                  marker ? std::string(14, ' ') + "AB12" : "CD34" + std::string(14, ' '));
        f.txtbtns1->clickAdd();  // Save
        EXPECT_FALSE(f.txtbtns1->EditMode());
    }
}

TEST_F(RawFormTest, DuplicateItemAndLocationIsRefusedAndForcesEditState) {
    RawForm& f = show(false);
    // Changing the location to one where the item already is.
    f.txtbtns1->clickEdit();
    // The form is on A1 at MAIN, and record 2 already holds A1 at NORTH, so the edited record
    // would be the second with that key. Going back to MAIN leaves it the only one, which passes.
    type("loc", "NORTH");
    EXPECT_TRUE(prompter.showed(kItemExists));
    EXPECT_EQ(QApplication::focusWidget(), f.box("loc"));
    // Its own values pass.
    prompter.clear();
    type("loc", "MAIN");
    EXPECT_FALSE(prompter.showed(kItemExists));
    f.txtbtns1->clickEdit();  // Revert

    // A duplicate already stored is found in view state too, which then becomes edit state.
    raw().go(4);
    f.refreshForm();
    prompter.clear();
    ASSERT_FALSE(f.txtbtns1->EditMode());
    f.box("tagnum")->setFocus();
    QTest::keyClick(f.box("tagnum"), Qt::Key_Tab);
    EXPECT_TRUE(prompter.showed(kItemExists));
    EXPECT_TRUE(f.txtbtns1->EditMode());
    EXPECT_FALSE(f.txtbtns1->AddMode());
    EXPECT_EQ(f.txtbtns1->OldRec(), 4);
    EXPECT_FALSE(f.txtbtns1->cmdBrowse->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f.box("tagnum"));
}

TEST_F(RawFormTest, PhysicalCountAndVendorFillOnLeavingTheirBoxes) {
    addRows("name", {{{"VENDORNO", "42"}, {"SUPNAM", "ACME"}, {"HPHONE", "555-201-4400"}}});
    RawForm& f = show(false);
    f.txtbtns1->clickEdit();
    // Nothing has been received or used for this item, so the count of 25 becomes the quantity on
    // hand. The box must show it at once, with three decimals, without the test refreshing the
    // form.
    type("piqty", "25");
    EXPECT_EQ(raw().get("qtyhand").asDouble(), 25);
    EXPECT_EQ(f.box("qtyhand")->text().trimmed(), "25.000");
    type("supnum", "42");
    EXPECT_EQ(trim(raw().text("supname")), "ACME");
    EXPECT_EQ(f.box("phone")->text(), "555-201-4400");
}

TEST_F(RawFormTest, PopupKeyOnlyInEditStateAndByTheFocusedBox) {
    RawForm& f = show(false);
    f.box("desc")->setFocus();
    QTest::keyClick(f.box("desc"), Qt::Key_F5);
    EXPECT_TRUE(prompter.shown.empty());  // view state: nothing
    f.txtbtns1->clickEdit();
    f.box("tagnum")->setFocus();
    QTest::keyClick(f.box("tagnum"), Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(tb::ui::kNoPopup));

    // The edit forms' own dispatchers test their optional tables first.
    struct Case {
        const tb::ui::Dispatcher& d;
        const char* name;
        const char* said;
    } cases[] = {
        {raw3pop(), "rawpop.catagory", "Inventory Category File not found"},
        {raw2pop(), "raw2.type", "Inventory Type File not found"},
        {raw2pop(), "raw2.invsrce", "Inventory Source File not found"},
        {raw3pop(), "rawpop.code", "Expenditure Master File not found"},
        {raw2pop(), "raw2.vcode", "Popup selection is not available for this field"},
        {rawpop(), "raw.code", "Expenditure Master File not found"},
    };
    // The fixture makes no category, type, source or expenditure table, so those names must end in
    // their "not found" message. Clearing the prompter first keeps an earlier message from
    // satisfying a later case.
    for (const Case& c : cases) {
        prompter.clear();
        c.d.run(c.name, ctx);
        EXPECT_TRUE(prompter.showed(c.said)) << c.name;
    }
    EXPECT_EQ(rawpop().cases()[size_t(rawpop().find("raw.legend"))].picker, "getsleg");
    EXPECT_EQ(raw2pop().cases()[size_t(raw2pop().find("raw2.loc"))].picker, "getinvl");
}

TEST_F(RawFormTest, MaintenanceCodePopupOnlyIntoABlankBoxAndOnlyWhenRegistered) {
    RawForm& f = show(false);
    f.txtbtns1->clickEdit();
    // The registry is shared by the whole program, so a copy is kept and put back at the end. The
    // runner set below writes to the local list opened and must not outlive this test.
    const tb::ui::PickerRegistry saved = tb::ui::pickers();
    tb::ui::pickers().remove("vcodepop");
    QStringList opened;
    tb::ui::pickers().setRunner([&](const QString& name, const tb::ui::PickerDescriptor&,
                                    const QString& popfield, const tb::ui::DataContext&) {
        opened << name + u' ' + popfield;
        return false;
    });
    auto* vcode = f.boxes().widget("vcode");
    // The popup hangs on vcode gaining the focus, so the focus has to be elsewhere before each
    // try; setting it on a box that already has it would do nothing.
    f.box("desc")->setFocus();
    vcode->setFocus();  // nobody registered it: nothing opens, nothing is said
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(prompter.shown.empty());
    tb::ui::pickers().replace(
        "vcodepop", [](const tb::ui::DataContext&) { return tb::ui::PickerDescriptor{}; });
    f.box("desc")->setFocus();
    vcode->setFocus();
    EXPECT_EQ(opened, QStringList{"vcodepop raw.vcode"});
    EXPECT_EQ(vars.text("popfield1"), "raw.vcode");
    raw().replace("vcode", Value::text("OIL"));
    f.box("desc")->setFocus();
    vcode->setFocus();
    EXPECT_EQ(opened.size(), 1);
    tb::ui::pickers() = saved;
}

TEST_F(RawFormTest, RoadFormShowsSignItemsAgainAfterAnotherScreenChangedTheView) {
    RawForm& f = show(true);
    EXPECT_EQ(f.windowTitle(), "RAWROAD");
    auto listed = [&] {
        QStringList out;
        raw().scan([&](tb::data::Cursor& c) {
            out << QString::fromStdString(trim(c.text("tagnum")) + "/" + trim(c.text("loc")));
            return true;
        });
        return out;
    };
    EXPECT_EQ(listed(), QStringList{"A1/MAIN"});
    // Another screen leaves its own filter; coming back puts the sign-item view on again.
    raw().setFilter({[](const tb::data::Cursor&) { return true; }, "all"});
    QWidget other;
    ASSERT_TRUE(itemtest::activate(&other));
    ASSERT_TRUE(itemtest::activate(form.get()));
    f.box("desc")->setFocus();
    EXPECT_EQ(listed(), QStringList{"A1/MAIN"});
    // A record added here is a sign item.
    f.txtbtns1->clickAdd();
    EXPECT_EQ(raw().text("anotheri"), "Y");
}

TEST_F(RawFormTest, RoadFormFillsTheSignFaceFromTheCodeWhereBlank) {
    RawForm& f = show(true);
    f.txtbtns1->clickEdit();
    raw().replace("desc", Value::text("TYPED"));
    raw().replace("manuf", Value::text("HIGH INTENSITY"));
    f.refreshForm();
    // Leaving with Esc, or with a code the file does not have: nothing.
    for (const char* code : {"R1-1", "ZZ-9"}) {
        f.box("legend")->setFocus();
        QTest::keyClicks(f.box("legend"), code);
        if (std::string_view(code) == "R1-1") QTest::keyClick(f.box("legend"), Qt::Key_Escape);
        f.box("desc")->setFocus();
        EXPECT_EQ(raw().get("acost").asDouble(), 0) << code;
        EXPECT_EQ(trim(raw().text("size")), "") << code;
        f.box("legend")->selectAll();
        f.box("legend")->del();
    }
    type("legend", "R1-1");
    EXPECT_EQ(raw().get("acost").asDouble(), 45);
    EXPECT_EQ(trim(raw().text("back_color")), "RED");
    EXPECT_EQ(trim(raw().text("leg_color")), "WHITE");
    EXPECT_EQ(trim(raw().text("size")), "30X30");
    EXPECT_EQ(trim(raw().text("mattype")), "ALUMINUM");
    // The code table's TYPE lands in signtype, and its LPRICE of 45 in acost, so the names differ
    // between the two tables.
    EXPECT_EQ(trim(raw().text("signtype")), "REGULATORY");
    EXPECT_EQ(trim(raw().text("desc")), "TYPED");            // not blank: kept
    EXPECT_EQ(trim(raw().text("manuf")), "HIGH INTENSITY");  // never defaulted
    EXPECT_EQ(f.box("size")->text(), "30X30");
}

}  // namespace
