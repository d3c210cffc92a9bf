// The township form and the road class and surface type forms through Add, Edit and
// Delete with their tags checked; the pickers, the dispatcher, the listings and the
// reindex of the township list.
#include <QPushButton>

#include "frame/menu_targets.h"
#include "frame/reindex_env.h"
#include "report/output.h"
#include "roads/class_tables.h"
#include "roads/dispatchers.h"
#include "roads/fltown_form.h"
#include "roads/pickers.h"
#include "roads/road_code_form.h"
#include "roads/road_code_listing.h"
#include "roads/town_table.h"
#include "roads_fixture.h"
#include "support/recording_host.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/txtbtns.h"

using namespace tb;

namespace {

// Types into a field as a user would, replacing what it holds, and leaves it with Tab so that the
// form takes the value over. The window must be active, or the field does not get the focus.
void type(QWidget* w, const char* text) {
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->selectAll();
        // Setting the cursor also drops the selection made just before, so the typing starts at
        // the first place of the mask.
        if (!e->inputMask().isEmpty()) e->setCursorPosition(0);  // masks type over the places
    }
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Tab);
    QApplication::processEvents();  // the field's leave settles after the key
}

// Owns the township form and destroys it before the base class tears down, because the form works
// on the fixture's context.
class TownForm : public tbtest::RoadsTest {
  protected:
    void openForm() {
        form = std::make_unique<roads::FlTown>(ctx);
        ASSERT_TRUE(form->openTables());
        ASSERT_TRUE(tbtest::activate(form.get()));
    }
    void TearDown() override {
        form.reset();
        RoadsTest::TearDown();
    }
    ui::TxtBtns& btns() { return *form->txtbtns1; }
    std::unique_ptr<roads::FlTown> form;
};

TEST_F(TownForm, AddEditDeleteKeepTheTags) {
    // This row becomes record 1, so the township added below is record 2.
    addRows("town", {{{"unit", txt("ZZZ")}, {"tname", txt("ZED")}}});
    openForm();
    // The same button begins an Add and, clicked again, saves it; the second click below does the
    // saving. It also saves an Edit.
    btns().cmdAdd->click();
    EXPECT_EQ(QApplication::focusWidget(), form->unit);
    type(form->unit, "ab1");
    type(form->box("town.tname"), "Brookfield");
    type(form->box("town.state"), "wi");
    // The ten digits go into a mask, which supplies the dashes: 2625551234 is stored as
    // 262-555-1234.
    type(form->box("town.phone"), "2625551234");
    btns().cmdAdd->click();
    EXPECT_EQ(stored("town", 2, "unit"), "AB1");
    // Capitals are forced on the I.D., where ab1 became AB1, but not on the state.
    EXPECT_EQ(stored("town", 2, "state"), "wi");
    EXPECT_EQ(stored("town", 2, "phone"), "262-555-1234");
    expectIndexesSound("town");

    btns().cmdEdit->click();
    // The saved record is still the current one, so the edit falls on record 2. The new name
    // changes its sort place, and the index must follow.
    type(form->box("town.tname"), "Aardvark");
    btns().cmdAdd->click();
    EXPECT_EQ(data::trimRight(stored("town", 2, "tname")), "Aardvark");
    expectIndexesSound("town");

    btns().cmdTop->click();  // stored order: the first added
    // AB1 and Aardvark would come first in either sorted order, so ZZZ at the top shows that the
    // form moves in stored order.
    EXPECT_EQ(form->unit->text().trimmed(), "ZZZ");
    prompter.then(ui::Answer::Yes);
    btns().cmdDelete->click();
    // Delete marks the record and leaves it in the table, so it can still be read by its number.
    EXPECT_TRUE(readTable("town")->read(1).deleted());
    expectIndexesSound("town");
}

TEST_F(TownForm, F5OnlyWhileEditingAndOnlyInTextBoxes) {
    openForm();
    form->unit->setFocus();
    QTest::keyClick(form->unit, Qt::Key_F5);
    EXPECT_TRUE(prompter.shown.empty());

    btns().cmdAdd->click();
    // One answer is queued for each of the three messages that follow: the I.D. has no list, the
    // city's table is missing, and the memo is not a text box.
    prompter.then(0).then(0).then(0);
    QTest::keyClick(form->unit, Qt::Key_F5);
    form->box("town.city")->setFocus();
    QTest::keyClick(form->box("town.city"), Qt::Key_F5);
    form->findChildren<ui::MemoBox*>().front()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // The city's list lives in the sibling products' mail-route table, absent here.
    EXPECT_EQ(prompter.texts(),
              (QStringList{ui::kNoPopup, QStringLiteral("Mail Routes File not found"),
                           ui::kPlaceCursor}));
}

TEST_F(TownForm, ReindexPacksDeletedTownshipsAndRebuildsBothTags) {
    addRows("town", {{{"unit", txt("B")}}, {{"unit", txt("A")}}, {{"unit", txt("C")}}});
    {
        // The inner block ends the exclusive use of the table before the reindex has to open it.
        auto t = frame::openIndexed(dataFile("town.dbf"), xbase::OpenMode::Exclusive);
        t->setDeleted(2, true);
    }
    prompter.then(0).then(0).then(0).then(0);
    EXPECT_EQ(roads::town(frame::ReindexEnv{vars, *paths}), frame::ReindexResult::Done);
    // Three rows less the deleted record 2 leave two, so the marked row is really gone from the
    // file.
    EXPECT_EQ(readTable("town")->recordCount(), 2u);
    expectIndexesSound("town");
}

class CodeForms : public tbtest::RoadsTest {
  protected:
    void TearDown() override {
        form.reset();
        RoadsTest::TearDown();
    }
    std::unique_ptr<ui::CodeForm> form;
};

// Puts both code tables through the same steps with one form class that takes its table, field and
// caption from the setup.
TEST_F(CodeForms, OrderAddEditDeleteAndNoPopup) {
    struct Case {
        const ui::CodeFormSetup& def;
        // The class form starts on the first code in sorted order, A, and the type form on the
        // first stored row, B.
        const char* firstShown;  // rows stored B, A, C
    } cases[] = {{roads::rdclassSpec(), "A"}, {roads::rdtypeSpec(), "B"}};
    for (const Case& c : cases) {
        const std::string table = ui::fromQ(c.def.table);
        const char* code = c.def.field == "class" ? "class" : "type";
        prompter.clear();
        addRows(table.c_str(), {{{code, txt("B")}}, {{code, txt("A")}}, {{code, txt("C")}}});
        form = std::make_unique<ui::CodeForm>(c.def, ctx);
        ui::TextBox* desc = form->box(c.def.table + QStringLiteral(".desc"));
        ASSERT_NE(desc, nullptr);
        ASSERT_TRUE(form->openTables());
        ASSERT_TRUE(tbtest::activate(form.get()));
        EXPECT_EQ(form->windowTitle(), c.def.caption);
        EXPECT_EQ(form->code->text().trimmed(), c.firstShown) << table;

        ui::TxtBtns& b = *form->txtbtns1;
        b.cmdAdd->click();
        EXPECT_EQ(QApplication::focusWidget(), form->code);
        QTest::keyClick(form->code, Qt::Key_F5);  // no pop-up on these forms
        EXPECT_TRUE(prompter.shown.empty());
        type(form->code, "AA");
        type(desc, "first");
        b.cmdAdd->click();
        // Three rows were there before, so the added code is record 4.
        EXPECT_EQ(data::trimRight(stored(table.c_str(), 4, code)), "AA");
        b.cmdEdit->click();
        type(desc, "second");
        b.cmdAdd->click();
        EXPECT_EQ(data::trimRight(stored(table.c_str(), 4, "desc")), "second");
        prompter.then(ui::Answer::Yes);
        b.cmdDelete->click();
        EXPECT_TRUE(readTable(table.c_str())->read(4).deleted());
        expectIndexesSound(table.c_str());
        // The form goes first and then the cursors it used, so the next pass can add rows to its
        // table and open it afresh.
        form.reset();
        session.closeAll();
    }
}

// The target name decides where a pick goes: rdmast.class, with a table in front, is a field of
// the current record, while plain classb2 is a variable.
TEST_F(CodeForms, PickersStoreIntoFieldOrVariable) {
    addRows("rdclass", {{{"class", txt("ARTERIAL")}}});
    addRows("rdmast", {{{"class", txt("OLD")}, {"type", txt("KEEP")}}});
    // With table buffering a change stays in the cursor until it is saved, so the result is read
    // through the session and not from the file.
    session.open("rdmast", dataFile("rdmast.dbf")).setBuffering(data::Buffering::Table);
    // The class table is opened under a second name, and rdmast is selected again because opening
    // another table may change the current one.
    data::Cursor& pick = session.open("rdclass2", dataFile("rdclass.dbf"));
    session.select("rdmast");
    ui::storePick(roads::getclassDescriptor(), pick, "rdmast.class", ctx);
    EXPECT_EQ(data::trimRight(session.cursor("rdmast").text("class")), "ARTERIAL");
    // The neighbouring field keeps its value, so the pick wrote to its target alone.
    EXPECT_EQ(data::trimRight(session.cursor("rdmast").text("type")), "KEEP");

    vars.declare("classb2", txt(""));
    ui::storePick(roads::getclassDescriptor(), pick, "classb2", ctx);
    EXPECT_EQ(data::trimRight(vars.text("classb2")), "ARTERIAL");

    const ui::Dispatcher& d = roads::poproad();
    EXPECT_GE(d.find("rdmast.class"), 0);
    EXPECT_GE(d.find("rdmast.type"), 0);
    // A field without a picker gives -1; the length is a plain number.
    EXPECT_EQ(d.find("rdmast.length"), -1);
}

TEST_F(CodeForms, ListingWritesTheSheetAndCloses) {
    addRows("rdtype", {{{"type", txt("GRAVEL")}, {"desc", txt("Loose stone")}},
                       {{"type", txt("ASPHALT")}, {"desc", txt("Hot mix")}}});
    tbtest::RecordingHost host;
    ui::ReportSelectionForm listing(roads::roadListingScreen(roads::seltypeSpec()), ctx, nullptr);
    listing.host = &host;
    listing.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(listing.ok());
    EXPECT_TRUE(listing.pdffilename->text().endsWith("SELTYPE.pdf"));
    listing.show();
    // The preview leaves the form open and opens no file, so the single opened file counted below
    // is the sheet.
    listing.clickOutput("Screen");
    EXPECT_EQ(host.previews.size(), 1u);
    EXPECT_TRUE(listing.isVisible());
    listing.button("XLSCOM")->click();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(host.opened[0]));
    // This listing reports straight from its table, where the road and township reports name
    // Mycursor.
    EXPECT_EQ(listing.frx2xls1().rdata, "Rdtype");
    EXPECT_FALSE(listing.isVisible());
}

}  // namespace
