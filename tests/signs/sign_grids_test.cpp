// The sign form's Materials, Inspections and Maintenance pages: a material line through
// its life with the item's quantities on disk after each save, a picked value saved
// straight away, the line editor, F5 on a moved column, maintenance IDs from two
// workstations and a held counter, inspector labour, what Duplicate copies, a blank sign
// ID, the roll-ups, and the layouts across a restart.
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "frame/reindex_env.h"
#include "purchasing/material_grid.h"
#include "purchasing/rsala.h"
#include "sign_fixture.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/keys.h"
#include "ui/picker.h"
#include "upkeep/editors.h"
#include "upkeep/tables.h"

using namespace signtest;
using tb::signs::SignForm;
using tb::ui::Answer;

namespace {

// On-hand and used quantity of one raw record, compared as a pair. The quantities in these tests
// are whole numbers, so comparing the doubles exactly is sound.
struct Stock {
    double hand, used;
    bool operator==(const Stock&) const = default;
};

// Lets a failed EXPECT_EQ print the two quantities. It has to stay in the namespace of Stock,
// because the test framework finds it through the argument's type.
std::ostream& operator<<(std::ostream& o, const Stock& s) {
    return o << "{" << s.hand << ", " << s.used << "}";
}

class SignGrids : public SignTest {
  protected:
    void SetUp() override {
        SignTest::SetUp();
        // The order of these rows matters: the tests name them by record number, so 1 is STOP30 at
        // MAIN, 2 is POST at MAIN and 3 is POST at NORTH. A row put in front would shift every
        // expected quantity.
        addRows("raw", {{{"TAGNUM", "STOP30"},
                         {"LOC", "MAIN"},
                         {"QTYHAND", "20"},
                         {"ACOST", "40"},
                         {"DESC", "STOP SIGN 30 IN"},
                         {"UNITS", "EA"},
                         {"ANOTHERI", "Y"}},
                        {{"TAGNUM", "POST"},
                         {"LOC", "MAIN"},
                         {"QTYHAND", "50"},
                         {"ACOST", "12"},
                         {"DESC", "U-POST"},
                         {"UNITS", "EA"}},
                        {{"TAGNUM", "POST"},
                         {"LOC", "NORTH"},
                         {"QTYHAND", "8"},
                         {"ACOST", "13"},
                         {"DESC", "U-POST"},
                         {"UNITS", "EA"}}});
        // The rates behind the labour figures: JDS at 18.5 for 2.5 hours gives 46.25. Initials
        // missing from these two rows count as unknown.
        addRows("dwsfmast", {{{"INITIAL01", "JDS"}, {"RATE01", "18.5"}},
                             {{"INITIAL01", "MKR"}, {"RATE01", "22.4"}}});
        // REPLACE SIGN carries NEWSIGN = Y, which is what the roll-up test needs for a job that
        // moves the sign's replacement date.
        addRows("tabswork", {{{"SIGNWORK", "REPLACE SIGN"}, {"NEWSIGN", "Y"}},
                             {{"SIGNWORK", "STRAIGHTEN"}, {"NEWSIGN", "N"}}});
        // No picker window opens in these tests. The runner logs the picker's name and the field
        // it was opened for, such as "getemp insp2.inspector", and reports success; for getmatgp
        // it also fills in the line as a user's choice would.
        tb::ui::pickers().setRunner([this](const QString& name, const tb::ui::PickerDescriptor&,
                                           const QString& popfield, const tb::ui::DataContext&) {
            opened << name + " " + popfield;
            if (name == "getmatgp") placeItem(pickItem);
            return true;
        });
        // The materials picker is another part's; a stand-in when it is not registered.
        if (!tb::ui::pickers().has("getmatgp")) {
            tb::ui::pickers().replace("getmatgp", [](const tb::ui::DataContext&) {
                return tb::ui::PickerDescriptor{.table = "raw.dbf", .alias = "raw2"};
            });
            // Remembered so that TearDown removes the picker just when this fixture registered it,
            // leaving a real registration in place.
            standIn = true;
        }
    }
    void TearDown() override {
        // The runner holds a pointer to this fixture and the pickers are shared by the tests, so
        // it has to go before the fixture does.
        tb::ui::pickers().setRunner({});
        if (standIn) tb::ui::pickers().remove("getmatgp");
        SignTest::TearDown();
    }

    // What the materials picker writes into the line: the item and its location's fields.
    void placeItem(const std::string& item) {
        // Writes to the form's own cursor, so the values are pending until a save. Apart from the
        // tag number the values are those of STOP30 at MAIN; a test that sets pickItem to another
        // item would need matching ones here.
        tb::data::Cursor& line = own().cursor("rsal");
        line.replace("tagnum", Value::text(item));
        line.replace("loc", Value::text("MAIN"));
        line.replace("cost", Value::number(tb::data::Decimal{40, 0}));
        line.replace("units", Value::text("EA"));
        line.replace("desc1", Value::text("STOP SIGN 30 IN"));
    }

    // Reads the raw table by record number and not through the form's cursor, so it shows what a
    // save has posted. The used quantity comes from sellqty, which SetUp leaves blank and which
    // reads as 0.
    Stock item(uint32_t recno) {
        auto t = readTable("raw");
        auto rec = t->read(recno);
        return {t->get(rec, t->fieldIndex("qtyhand")).asDouble(),
                t->get(rec, t->fieldIndex("sellqty")).asDouble()};
    }
    double number(std::string_view table, uint32_t recno, const char* field) {
        auto t = readTable(table);
        return t->get(t->read(recno), t->fieldIndex(field)).asDouble();
    }
    // Stored text is padded to the field's width. With the padding cut, a blank field compares
    // equal to "" and a filled one to a plain literal.
    std::string text(std::string_view table, uint32_t recno, const char* field) {
        return tb::data::trimRight(stored(table, recno, field));
    }

    // Puts the cell of field on row of the grid current and types text into it, ending
    // with Tab (which commits and leaves the cell).
    void type(tb::ui::DetailGrid* g, int row, const char* field, const QString& text) {
        g->setFocus();
        QModelIndex idx = g->model()->index(row, g->columnOf(field));
        g->setCurrentIndex(idx);
        g->edit(idx);
        // The open editor is found through the keyboard focus, which is why the form must be shown
        // and active first. If the focus is still on the grid, the cell did not open for editing.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != g) << field;
        // A line edit opens with the old value in it, so without this the new text would be mixed
        // with the old. Other kinds of editor take the keys as they are.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    // Moving the current cell also leaves the previous one, and the tests use that to set off the
    // work done on leaving a cell without typing anything.
    void goCell(tb::ui::DetailGrid* g, int row, const char* field) {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, g->columnOf(field)));
    }
    void f5(tb::ui::DetailGrid* g) { QTest::keyClick(g, Qt::Key_F5); }

    // The form shown and active, so that the focus and the editors work as for a user.
    SignForm& openShown() {
        SignForm& f = openForm();
        f.show();
        f.activateWindow();
        // EXPECT and not ASSERT, because a fatal assertion can return only from a void function
        // and this one returns the form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }

    std::string pickItem = "STOP30";
    // What the runner logged, in order of opening. Tests that look at one key press at a time
    // clear it first.
    QStringList opened;
    bool standIn = false;
};

TEST_F(SignGrids, AMaterialLineThroughItsLifeMovesTheItemOnDisk) {
    SignForm& f = openShown();
    edit();
    // Option 1 adds a line and writes it at once: the record is on disk before any save is called.
    // With no item yet, the stock stays at 20.
    f.gridpop(1);
    ASSERT_EQ(readTable("rsal")->recordCount(), 1u);
    EXPECT_EQ(stored("rsal", 1, "signnum"), right("1"));
    EXPECT_EQ(storedDate("rsal", 1, "rcvdate"), "20140630");
    EXPECT_EQ(text("rsal", 1, "tagnum"), "");
    EXPECT_EQ(item(1), (Stock{20, 0}));

    tb::ui::DetailGrid* g = f.Grid1;
    ASSERT_EQ(g->model()->rowCount(), 1);
    // One change to the line and the stock expected afterwards in raw records 1, 2 and 3. The
    // steps build on each other, so they can't be reordered or run alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        Stock stop, postMain, postNorth;
    };
    // Each save moves the stock by the difference from what the line had posted before. Going from
    // 3 to 5 takes 2 more, 17 to 15; a new item gives STOP30 its 5 back and takes them from POST
    // at MAIN, 50 to 45; a new location moves them on to NORTH, 8 to 3.
    const std::vector<Step> steps = {
        {"item picked, the cell left",
         [&] {
             goCell(g, 0, "tagnum");
             f5(g);
             goCell(g, 0, "rcvqty");  // leaving the item: a quantity of 0 becomes 1
         },
         {19, 1},
         {50, 0},
         {8, 0}},
        {"quantity 3", [&] { type(g, 0, "rcvqty", "3"); }, {17, 3}, {50, 0}, {8, 0}},
        {"quantity 5", [&] { type(g, 0, "rcvqty", "5"); }, {15, 5}, {50, 0}, {8, 0}},
        {"item changed", [&] { type(g, 0, "tagnum", "POST"); }, {20, 0}, {45, 5}, {8, 0}},
        {"location changed", [&] { type(g, 0, "loc", "NORTH"); }, {20, 0}, {50, 0}, {3, 5}},
    };
    for (const Step& s : steps) {
        s.act();
        f.save();
        EXPECT_FALSE(own().cursor("rsal").hasChanges()) << s.what;
        // All three records are checked after every step, so a quantity given back to the wrong
        // location, or not at all, shows at the step that caused it.
        EXPECT_EQ(item(1), s.stop) << s.what;
        EXPECT_EQ(item(2), s.postMain) << s.what;
        EXPECT_EQ(item(3), s.postNorth) << s.what;
        // Editing is opened again for the next step and, after the last one, for the removal
        // below.
        edit();
    }
    // The 13 is the ACOST of POST at NORTH. A cost left over from an earlier step would be 40 from
    // the pick or 12 from MAIN.
    EXPECT_EQ(number("rsal", 1, "cost"), 13) << "the location's average cost";
    // The sign item stamped the sign once.
    EXPECT_EQ(storedDate("sign", 1, "replace"), "20140630");
    EXPECT_EQ(number("sign", 1, "times"), 1);

    // The answer is queued before the call because the question is asked, and answered, inside
    // gridpop.
    prompter.then(Answer::Yes);
    f.gridpop(2);
    EXPECT_EQ(prompter.shown.back().text, tb::ui::kDeleteDetail);
    EXPECT_EQ(item(3), (Stock{8, 0})) << "removed: what it posted given back";
    EXPECT_EQ(g->model()->rowCount(), 0);
    EXPECT_EQ(number("sign", 1, "times"), 1) << "the stamp stays";
}

TEST_F(SignGrids, APickedValueSavedStraightAwayPostsOnce) {
    SignForm& f = openShown();
    edit();
    f.gridpop(1);
    // The quantity is typed before there is an item, so the pick that follows has 2 to post and
    // not the 1 that replaces a quantity of 0.
    type(f.Grid1, 0, "rcvqty", "2");
    goCell(f.Grid1, 0, "tagnum");
    f5(f.Grid1);
    ASSERT_EQ(opened, QStringList{"getmatgp rsal.tagnum"});
    // The focus goes from the picked cell to the button with no other cell visited, so the save
    // itself has to take in the picked item: 20 less 2 leaves 18.
    f.txtbtns1->cmdAdd->setFocus();  // straight to Save
    f.txtbtns1->cmdAdd->click();
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_EQ(item(1), (Stock{18, 2}));
    // A second save with nothing changed must leave the stock alone. Posting the line again would
    // give {16, 4}.
    edit();
    f.save();
    EXPECT_EQ(item(1), (Stock{18, 2}));
}

// The editor: its item look-up, a change saved there posts, one reverted there does not.
TEST_F(SignGrids, ALineChangedInTheEditorIsPostedAndARevertedOneIsNot) {
    // The row is planted straight into the table, so NORTH still holds its full 8. The form treats
    // the stored 2 as posted all the same, which is why giving them back ends at 10.
    addRows("rsal",
            {{{"SIGNNUM", right("1")}, {"TAGNUM", "POST"}, {"LOC", "NORTH"}, {"RCVQTY", "2"}}});
    SignForm& f = openShown();
    ASSERT_EQ(f.Grid1->model()->rowCount(), 1);
    // The editor is modal, so gridpop(4) does not return until it closes. The call queued here
    // runs inside the editor's event loop and must be set up before gridpop(4). The inner lambda
    // copies fn because the parameter is gone by the time the timer fires.
    auto inEditor = [](std::function<void(tb::purchasing::Rsala&)> fn) {
        QTimer::singleShot(0, [fn] {
            auto* d = qobject_cast<tb::purchasing::Rsala*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            fn(*d);
        });
    };
    inEditor([&](tb::purchasing::Rsala& d) {
        EXPECT_EQ(d.windowTitle(), "RSALA");
        own().cursor("rsal").replace("rcvqty", Value::number({6, 0}));
        // POST has two locations and MAIN has the lower record number, so the line moves from
        // NORTH to MAIN. The save then takes 6 from MAIN's 50.
        d.itemLeft(false);  // the item's first location, whatever the line held
        EXPECT_EQ(tb::data::trimRight(own().cursor("rsal").text("loc")), "MAIN");
        d.button("cmdsave")->click();
    });
    f.gridpop(4);
    EXPECT_EQ(item(2), (Stock{44, 6})) << "posted by the save after the editor";
    EXPECT_EQ(item(3), (Stock{10, 0})) << "the 2 it had stored there given back";

    inEditor([&](tb::purchasing::Rsala& d) {
        own().cursor("rsal").replace("rcvqty", Value::number({9, 0}));
        d.button("cmdrevert")->click();
    });
    // The reverted 9 must be gone from the table, from the cursor and from the stock. A change
    // left pending in the cursor would be posted by a later save.
    f.gridpop(4);
    EXPECT_EQ(number("rsal", 1, "rcvqty"), 6);
    EXPECT_EQ(own().cursor("rsal").number("rcvqty"), tb::data::Decimal(6, 0));
    EXPECT_FALSE(own().cursor("rsal").hasChanges());
    EXPECT_EQ(item(2), (Stock{44, 6}));
}

TEST_F(SignGrids, F5OnAMovedColumnOpensThatColumnsPicker) {
    // One row in each grid, because F5 acts on a cell and an empty grid has none to make current.
    addRows("insp2", {{{"SIGN_ID", right("1")}, {"DATE", "20140601"}}});
    addRows("maint2", {{{"SIGN_ID", right("1")}, {"MAINT_ID", right("1")}}});
    addRows("rsal", {{{"SIGNNUM", right("1")}}});
    SignForm& f = openShown();
    edit();
    struct Case {
        tb::ui::DetailGrid* grid;
        const char* field;
        QString opened;
    } cases[] = {{f.Grid2, "inspector", "getemp insp2.inspector"},
                 {f.Grid2, "insp2", "getemp insp2.insp2"},
                 {f.Grid3, "employee", "getemp maint2.employee"},
                 {f.Grid1, "tagnum", "getmatgp rsal.tagnum"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QHeaderView* h = c.grid->horizontalHeader();
        // moveSection takes positions on the screen while columnOf gives the column's fixed
        // number, hence the conversion. Once the column stands first, a picker chosen by screen
        // position would be the wrong one.
        h->moveSection(h->visualIndex(c.grid->columnOf(c.field)), 0);
        opened.clear();
        goCell(c.grid, 0, c.field);
        // displayOrder counts from 1, so 1 is the leftmost column.
        ASSERT_EQ(c.grid->displayOrder(c.grid->columnOf(c.field)), 1);
        f5(c.grid);
        EXPECT_EQ(opened, QStringList{c.opened});
    }
    // A column without a case says so.
    prompter.clear();
    goCell(f.Grid3, 0, "notes");
    f5(f.Grid3);
    EXPECT_FALSE(prompter.shown.empty());
}

// A double-click on Repairs, Priority, Reflectivity or Inspector 2 is F10 (F5 once bound);
// the cells with lists of valid entries are pale yellow, the free cells grey while edited.
TEST_F(SignGrids, InspectionCellsDoubleClickAsF10AndShowTheirColours) {
    addRows("insp2", {{{"SIGN_ID", right("1")}, {"DATE", "20140601"}}});
    SignForm& f = openShown();
    edit();
    tb::ui::DetailGrid* g = f.Grid2;
    // The signal is emitted directly in place of two mouse clicks. The key it leads to is only
    // queued, so nothing has opened until the events are processed.
    auto dblClick = [&](const char* field) {
        goCell(g, 0, field);
        emit g->doubleClicked(g->currentIndex());
        QApplication::processEvents();  // the keyboard buffer
    };
    dblClick("insp2");
    EXPECT_TRUE(opened.isEmpty()) << "F10 not bound: nothing";
    // The binding outlives the form, so it is reset further down; otherwise later tests would
    // start with F10 bound.
    tb::ui::bindF10();
    struct Case {
        const char* field;
        QStringList opened;
        // True where the key reaches a field that has no picker and the user is told so. Notes
        // expects neither a picker nor a message, which shows that its double-click sends no key.
        bool noPopup;
    } cases[] = {{"repairs", {}, true},
                 {"priority", {}, true},
                 {"reflect2", {}, true},
                 {"notes", {}, false},  // a double-click only edits there
                 {"insp2", {"getemp insp2.insp2"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        opened.clear();
        prompter.clear();
        dblClick(c.field);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(prompter.showed(tb::ui::kNoPopup), c.noPopup) << prompter.texts().join("|").toStdString();
    }
    tb::ui::resetKeyBindings();

    // Asks the model for the background it hands to the view, so nothing needs to be painted. An
    // invalid colour means the cell has none of its own.
    auto colour = [&](const char* field) {
        return g->model()->index(0, g->columnOf(field)).data(Qt::BackgroundRole).value<QColor>();
    };
    for (const char* yellow : {"cond_3", "cond_4", "day_night", "inspector", "repairs",
                               "priority", "insp2"})
        EXPECT_EQ(colour(yellow), QColor(255, 255, 128)) << yellow;
    EXPECT_FALSE(colour("date").isValid());
    // The grey belongs to the open editor and not to the cell, so each one is opened, looked at
    // and closed with Esc to leave its value unchanged.
    for (const char* grey : {"notes", "hours", "labor", "hours2"}) {
        SCOPED_TRACE(grey);
        goCell(g, 0, grey);
        g->edit(g->currentIndex());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != g);
        EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(192, 192, 192));
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // The counterexample: labor2 opens for editing like the others but without the grey.
    goCell(g, 0, "labor2");
    g->edit(g->currentIndex());
    ASSERT_NE(QApplication::focusWidget(), g);
    EXPECT_NE(QApplication::focusWidget()->palette().color(QPalette::Base), QColor(192, 192, 192));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// Another workstation on the installation at the root given takes maintenance ID 2.
TB_CHILD(TakeMaintNumber2, link) {
    tb::data::Variables vars;
    // The data folders are set in vars before Paths is built from them. The outcome goes back as
    // the exit code: 0 when the number taken was 2.
    tbtest::pointAtData(vars, link.arg(0), kSignFolders);
    const tb::data::Paths paths(vars, link.arg(0));
    return tb::upkeep::takeMaintNumber(paths, nullptr) == right("2") ? 0 : 1;
}

TEST_F(SignGrids, MaintenanceIdsFromTwoWorkstationsAndAHeldCounter) {
    SignForm& f = openShown();
    // The form takes 1, the child process 2 and the form 3, leaving 4 as the next number. A form
    // that remembered the counter after its first job would hand out 2 a second time.
    f.gridpop3(1);
    ASSERT_EQ(tbtest::runChild("TakeMaintNumber2", {root.string()}), 0);
    f.gridpop3(1);
    ASSERT_EQ(readTable("maint2")->recordCount(), 2u);
    EXPECT_EQ(stored("maint2", 1, "maint_id"), right("1"));
    EXPECT_EQ(stored("maint2", 2, "maint_id"), right("3"));
    EXPECT_EQ(stored("maintnum", 1, "nextnum"), right("4"));
    EXPECT_EQ(storedDate("maint2", 2, "date"), "20140630");

    // Held elsewhere: the message, no job, and the form's other changes still saved.
    edit();
    set("comments", "CHANGED WHILE HELD");
    {
        // The inner block ends the hold before the checks below read the counter. That it still
        // says 4 shows the refused job used up no number.
        tb::testing::ForeignHolder holder(dataFile("maintnum.dbf"), 1);
        ASSERT_TRUE(holder.holding);
        prompter.clear();
        f.gridpop3(1);
    }
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(tb::upkeep::kMaintNumberLocked)));
    EXPECT_EQ(readTable("maint2")->recordCount(), 2u);
    EXPECT_EQ(text("sign", 1, "comments"), "CHANGED WHILE HELD");
    EXPECT_EQ(stored("maintnum", 1, "nextnum"), right("4"));
}

TEST_F(SignGrids, InspectorLabourIsRateTimesHoursAndATypedLabourLastsToTheNextHours) {
    addRows("insp2", {{{"SIGN_ID", right("1")}, {"DATE", "20140601"}, {"HOURS", "2.5"}}});
    SignForm& f = openShown();
    edit();
    tb::data::Cursor& insp = own().cursor("insp2");
    // Leaving the cell looks up the initials and works out the labour: 18.5 x 2.5 = 46.25. Decimal
    // takes the digits and the number of decimals, so 1850 and 2 mean 18.50.
    type(f.Grid2, 0, "inspector", "JDS");
    EXPECT_EQ(insp.number("rate"), tb::data::Decimal(1850, 2));
    EXPECT_EQ(insp.number("labor"), tb::data::Decimal(4625, 2));

    type(f.Grid2, 0, "labor", "100");
    EXPECT_EQ(insp.number("labor"), tb::data::Decimal(100, 0));
    // The hours are typed as the same 2.5 they already were, so the labour is worked out again on
    // leaving the cell even when the value has not changed.
    type(f.Grid2, 0, "hours", "2.5");
    EXPECT_EQ(insp.number("labor"), tb::data::Decimal(4625, 2)) << "replaced on the next hours";

    // Esc in the inspector cell cancels that edit and changes nothing else.
    goCell(f.Grid2, 0, "inspector");
    QModelIndex idx = f.Grid2->currentIndex();
    f.Grid2->edit(idx);
    ASSERT_NE(QApplication::focusWidget(), f.Grid2);
    QTest::keyClicks(QApplication::focusWidget(), "XX");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Moving on leaves the inspector cell after the cancelled edit. The old initials, rate and
    // labour must come through that too.
    goCell(f.Grid2, 0, "notes");
    EXPECT_EQ(tb::data::trimRight(insp.text("inspector")), "JDS");
    EXPECT_EQ(insp.number("rate"), tb::data::Decimal(1850, 2));
    EXPECT_EQ(insp.number("labor"), tb::data::Decimal(4625, 2));

    // Unknown initials: rate and labour 0.
    type(f.Grid2, 0, "insp2", "ZZ");
    EXPECT_EQ(insp.number("rate2"), tb::data::Decimal{});
    EXPECT_EQ(insp.number("labor2"), tb::data::Decimal{});
}

TEST_F(SignGrids, DuplicateCopiesExactlyTheListedFields) {
    addRows("insp2", {{{"SIGN_ID", right("1")},
                       {"DATE", "20140601"},
                       {"RECTYPE", "ROUTINE"},
                       {"COND_1", "Good"},
                       {"COND_4", "Fair"},
                       {"INSPECTOR", "JDS"},
                       {"RATE", "18.5"},
                       {"HOURS", "2"},
                       {"LABOR", "37"},
                       {"INSP2", "MKR"},
                       {"RATE2", "22.4"},
                       {"HOURS2", "1"},
                       {"LABOR2", "22.4"},
                       {"REFLECT2", "250"},
                       {"NOTES", "BENT"},
                       {"PRIORITY", "High"}}});
    // The labour of 50 is deliberately not 18.5 x 2 = 37, so the copy shows whether it was carried
    // over or worked out again. The ID 9 likewise tells a copied ID from a new one.
    addRows("maint2", {{{"SIGN_ID", right("1")},
                        {"MAINT_ID", right("9")},
                        {"DATE", "20140602"},
                        {"EMPLOYEE", "JDS"},
                        {"RATE", "18.5"},
                        {"HOURS", "2"},
                        {"LABOR", "50"},
                        {"REP_WORK1", "STRAIGHTEN"},
                        {"REP_M1", "SPARE"},
                        {"TIME", "09:30"}}});
    SignForm& f = openShown();
    f.gridpop2(3);
    ASSERT_EQ(readTable("insp2")->recordCount(), 2u);
    for (const char* copied :
         {"sign_id", "rectype", "cond_1", "cond_4", "inspector", "notes", "priority", "reflect2"})
        EXPECT_EQ(stored("insp2", 2, copied), stored("insp2", 1, copied)) << copied;
    EXPECT_EQ(storedDate("insp2", 2, "date"), "20140601");
    // The source row has a value other than 0 in each of these, so a 0 in the copy means the field
    // was left out.
    for (const char* notCopied : {"rate", "hours", "labor", "rate2", "hours2", "labor2"})
        EXPECT_EQ(number("insp2", 2, notCopied), 0) << notCopied;
    EXPECT_EQ(text("insp2", 2, "insp2"), "");

    f.gridpop3(3);
    ASSERT_EQ(readTable("maint2")->recordCount(), 2u);
    EXPECT_EQ(stored("maint2", 2, "maint_id"), right("1")) << "a new ID from the counter";
    for (const char* copied : {"sign_id", "employee", "rep_work1", "rep_m1", "time"})
        EXPECT_EQ(stored("maint2", 2, copied), stored("maint2", 1, copied)) << copied;
    // Unlike an inspection, a job keeps its hours and labour when copied; its rate is still left
    // behind.
    EXPECT_EQ(number("maint2", 2, "hours"), 2);
    EXPECT_EQ(number("maint2", 2, "labor"), 50);
    EXPECT_EQ(number("maint2", 2, "rate"), 0);
    EXPECT_EQ(f.Grid3->model()->rowCount(), 2);
}

TEST_F(SignGrids, RemoveAnsweredNoKeepsTheRowAndStillSaves) {
    addRows("insp2", {{{"SIGN_ID", right("1")}, {"DATE", "20140601"}}});
    SignForm& f = openShown();
    edit();
    set("comments", "KEPT");
    prompter.then(Answer::No);
    f.gridpop2(2);
    EXPECT_EQ(prompter.shown.back().title, "Delete Warning");
    EXPECT_EQ(readTable("insp2")->recordCount(), 1u);
    // A deleted record in this format is only marked and still counted, so the record count alone
    // would not show a removal.
    EXPECT_FALSE(readTable("insp2")->read(1).deleted());
    EXPECT_EQ(text("sign", 1, "comments"), "KEPT");
}

TEST_F(SignGrids, ASignWithoutAnIdShowsEmptyReadOnlyGrids) {
    addRows("sign", {{{"SIGN_NO", "NOID"}}});
    // These rows have a blank sign ID, just like the sign below. A grid that looked up the blank
    // value would show them, so it has to be unlinked instead.
    addRows("rsal", {{{"TAGNUM", "LOOSE"}}});  // a line of no sign
    addRows("insp2", {{{"DATE", "20140601"}}});
    SignForm& f = openShown();
    f.navigate("END");
    ASSERT_EQ(text("sign", uint32_t(sign().recno()), "sign_no"), "NOID");
    f.refreshSign();
    for (tb::ui::DetailGrid* g : {static_cast<tb::ui::DetailGrid*>(f.Grid1), f.Grid2, f.Grid3}) {
        EXPECT_EQ(g->model()->rowCount(), 0) << g->objectName().toStdString();
        EXPECT_FALSE(g->linked());
    }
    f.navigate("TOP");
    f.refreshSign();
    // Sign 1 has an ID, so the grid is linked again. It is empty here because the sign has no
    // lines, which is a different state from the one above.
    EXPECT_TRUE(f.Grid1->linked());
    EXPECT_EQ(f.Grid1->model()->rowCount(), 0);
}

TEST_F(SignGrids, RollUpsOfTheNewestInspectionAndJob) {
    addRows("insp2", {{{"SIGN_ID", right("1")}, {"DATE", "20140601"}}});
    addRows("maint2", {{{"SIGN_ID", right("1")}, {"MAINT_ID", right("1")}, {"DATE", "20140615"}}});
    SignForm& f = openShown();
    edit();
    // Leaving the cell passes the condition and the inspection's date to the sign, but only in the
    // form's cursor. The table still has a blank condition until the save.
    type(f.Grid2, 0, "cond_1", "Poor");
    EXPECT_EQ(text("sign", 1, "cond"), "") << "pending until the save";
    EXPECT_EQ(tb::data::trimRight(sign().text("cond")), "Poor");
    EXPECT_EQ(sign().date("rdate").dtos(), "20140601");

    // A new-sign work moves the replacement once, however often its cells are left.
    own().cursor("maint2").replace("rep_work1", Value::text("REPLACE SIGN"));
    // Called twice to stand for leaving two cells of the same job. The replacement takes the job's
    // date, the 15th and not the system date of the 30th, and the count stays at 1.
    f.updmaint();
    f.updmaint();
    EXPECT_EQ(sign().date("mantdate").dtos(), "20140615");
    EXPECT_EQ(sign().date("replace").dtos(), "20140615");
    EXPECT_EQ(sign().number("times"), tb::data::Decimal(1, 0));
    EXPECT_EQ(tb::data::trimRight(sign().text("visi")), "Excellent");
    f.save();
    EXPECT_EQ(storedDate("sign", 1, "mantdate"), "20140615");
    EXPECT_EQ(text("sign", 1, "cond"), "Poor");
}

TEST_F(SignGrids, LayoutsSurviveARestartAndAreAppliedByField) {
    addRows("maint2", {{{"SIGN_ID", right("1")}, {"MAINT_ID", right("1")}}});
    {
        SignForm& f = openShown();
        f.flframe1->setCurrentIndex(3);
        QHeaderView* h = f.Grid1->horizontalHeader();
        h->moveSection(h->visualIndex(f.Grid1->columnOf("comments")), 0);
        f.Grid1->setColumnWidth(f.Grid1->columnOf("comments"), 211);
        f.flframe1->setCurrentIndex(5);  // leaving Materials saves its layout
        QHeaderView* h3 = f.Grid3->horizontalHeader();
        h3->moveSection(h3->visualIndex(f.Grid3->columnOf("notes")), 0);
        f.Grid3->setColumnWidth(f.Grid3->columnOf("maint_id"), 333);
        // Turning away from the Maintenance page writes its layout, as leaving Materials did
        // above. The file is read back below, so this has to come first.
        f.flframe1->setCurrentIndex(0);
    }
    ASSERT_TRUE(std::filesystem::exists(root / "NQXBG1"));
    tb::data::Variables file;
    // Read into a separate set of variables, so a name found here came from the file. The number
    // at the end of each name is the column's, counted from 1.
    file.restore((root / "NQXBG3").string());
    EXPECT_TRUE(file.exists("BGrid3O15"));
    EXPECT_FALSE(file.exists("BGrid3O16")) << "the Maint ID column is not in the file";
    EXPECT_FALSE(file.exists("BGrid3W16"));

    // The first form and its tables are closed before the second opens. With fresh variables as
    // well, the layout the new form shows can only have come from the files.
    form.reset();
    session.closeAll();
    tb::data::Variables fresh;
    fresh.setDate("cfsysdate", tb::data::Date::fromYmd(2014, 6, 30));
    tb::ui::DataContext again{&session, &fresh, paths.get()};
    SignForm next(app.get(), again);
    ASSERT_TRUE(next.open());
    next.flframe1->setCurrentIndex(3);
    EXPECT_EQ(next.Grid1->displayOrder(next.Grid1->columnOf("comments")), 1);
    EXPECT_EQ(next.Grid1->columnWidth(next.Grid1->columnOf("comments")), 211);
    next.flframe1->setCurrentIndex(5);
    EXPECT_EQ(next.Grid3->displayOrder(next.Grid3->columnOf("notes")), 1);
    // Column 16 is not in the file, so the 333 set before the restart is lost and the designed
    // width returns.
    EXPECT_NE(next.Grid3->columnWidth(next.Grid3->columnOf("maint_id")), 333);
    EXPECT_TRUE(next.Grid3->isColumnHidden(next.Grid3->columnOf("rep_m1")));

    // The job's materials page shows Comments (7) before Description (8), and takes the
    // file by column number: Description has the place and width Comments had here.
    tb::purchasing::MaterialGridSetup job;
    job.parent = "maint2";
    job.parentField = job.childField = job.childTag = "maint_id";
    job.commentsFirst = true;
    tb::purchasing::MaterialGrid other(job, next.context());
    // The columns must exist before the layout is restored, because the file's numbers are applied
    // to them in turn.
    other.bindColumns(next.context().session->cursor("rsal"));
    EXPECT_TRUE(other.restoreLayoutFile(next.context()));
    EXPECT_EQ(other.displayOrder(other.columnOf("desc1")), 1);
    EXPECT_EQ(other.columnWidth(other.columnOf("desc1")), 211);
    EXPECT_LT(other.columnOf("comments"), other.columnOf("desc1"));
    next.closeTables();
}

TEST_F(SignGrids, ADamagedLayoutKeepsTheDesignAndOnlyItsKeysAreRead) {
    tb::data::Variables planted;
    planted.setNumber("BGRID2O1", tb::data::Decimal{99, 0});   // no such position
    planted.setNumber("BGRID2W3", tb::data::Decimal{-5, 0});   // no such width
    planted.setNumber("BGRID2W2", tb::data::Decimal{123, 0});  // sound
    // Not a layout name. The check at the end makes sure that reading the file did not replace the
    // program's own variable of that name.
    planted.setText("cfsysdrv", "/elsewhere/");
    planted.save((root / "NQXBG2").string());
    SignForm& f = openShown();
    // The designed width is noted before the Inspections page is first shown, to compare with the
    // width after its layout file has been read.
    const int w3 = f.Grid2->columnWidth(2);
    f.flframe1->setCurrentIndex(4);
    EXPECT_EQ(f.Grid2->displayOrder(0), 1);
    EXPECT_EQ(f.Grid2->columnWidth(2), w3);
    EXPECT_EQ(f.Grid2->columnWidth(1), 123);
    EXPECT_EQ(vars.text("cfsysdrv"), root.string() + "/");

    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before the page is turned and reads it.
    std::ofstream((root / "NQXBG3").string()) << "not a layout";
    f.flframe1->setCurrentIndex(5);
    // Column index 15 still stands sixteenth, its designed place, after a file that can't be read
    // as a layout.
    EXPECT_EQ(f.Grid3->displayOrder(15), 16);
}

}  // namespace
