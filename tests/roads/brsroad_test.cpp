// The road browse: the filter built from the ranges, the four buttons with the dfilter
// record, the grid window, and what the road form does when the screen has closed.
#include "roads/brsroad.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "frame/dfilter.h"
#include "roads/flroad_form.h"
#include "roads_fixture.h"
#include "ui/grid.h"
#include "ui/txtbtns.h"
#include "support/values.h"

using namespace tb;
using roads::Brsroad;

namespace {

using tbtest::day;

// The five sections differ where the filter looks: S3 has a negative length and S2 a zero one, S2,
// S3 and S4 have no date, and just S1 has a township. S5's name starts with an underscore, which
// sorts after the letters.
class RoadBrowse : public tbtest::RoadsTest {
  protected:
    void SetUp() override {
        RoadsTest::SetUp();
        // Stored order: S4, S1, S2, S3, S5.
        addRows("rdmast",
                {{{"loccode", txt("S4")}, {"roadname", txt("ZEBRA LN")}, {"length", num(1)}},
                 {{"loccode", txt("S1")},
                  {"roadname", txt("ELM ST")},
                  {"length", num(2)},
                  {"twp", txt("ABC")},
                  {"indate", day(2014, 3, 5)}},
                 {{"loccode", txt("S2")}, {"roadname", txt("O'BRIEN RD")}, {"length", num(0)}},
                 {{"loccode", txt("S3")}, {"roadname", txt("MAIN ST")}, {"length", num(-1)}},
                 {{"loccode", txt("S5")},
                  {"roadname", txt("_YARD")},
                  {"length", num(3)},
                  {"indate", day(2015, 1, 1)}}});
    }
    // Called by the tests that check what is recorded; the others run without the dfilter table.
    void withDfilter() {
        frame::createShippedTable(frame::dfilterTable(), root);
        ASSERT_TRUE(data::findNoCase(root, "dfilter.dbf"));
    }
    // Brsroad takes no cursor, so the table has to be open in the session before the screen is
    // used.
    data::Cursor& openRoad() {
        data::Cursor& c = session.open("rdmast", dataFile("rdmast.dbf"));
        c.setBuffering(data::Buffering::Table);
        return c;
    }
    // The loccodes visible in the cursor's order and filter.
    static std::string visible(data::Cursor& c) {
        std::string s;
        // The record number is kept and restored, because the callers go on to check where the
        // cursor stands.
        data::RecNo keep = c.recno();
        // goTop returns false when the filter hides every record, and the result is then an empty
        // string.
        for (bool ok = c.goTop(); ok; ok = c.skip(1)) s += data::trimRight(c.text("loccode")) + " ";
        c.go(keep);
        return data::trimRight(s);
    }
    // The single dfilter row: table1, filter1, order1.
    std::vector<std::string> dfilterRow() {
        // Reads the table from disk with its own read-only handle, so it shows what was really
        // written and not what a session holds.
        auto t =
            xbase::Table::open(*data::findNoCase(root, "dfilter.dbf"), xbase::OpenMode::ReadOnly);
        EXPECT_EQ(t->recordCount(), 1u);
        // The expectation above does not stop the function, so an empty table has to leave before
        // record 1 is read.
        if (t->recordCount() < 1) return {};
        xbase::Record rec = t->read(1);
        std::vector<std::string> row;
        for (const char* f : {"table1", "filter1", "order1"})
            row.push_back(data::trimRight(t->get(rec, t->fieldIndex(f)).asText()));
        return row;
    }
};

TEST_F(RoadBrowse, FilterConditionsFromTheRanges) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, data::Value>> set;
        const char* shown;  // in road-name order
        const char* text;   // a piece of the description; "" for the bare length test
    };
    // S3 is missing from each result because its length of -1 fails LENGTH>=0, while S2's zero
    // passes. An empty date counts as earlier than any other: a from date hides it, a to date
    // keeps it, and an empty to date leaves nothing else. A bound equal to its default adds no
    // condition, so _YARD shows although it sorts after Z.
    const Case cases[] = {
        {"defaults", {}, "S1 S2 S4 S5", ""},
        {"from date hides empty dates",
         {{"bindate7", day(2014, 1, 1)}},
         "S1 S5",
         "INDATE>=01/01/2014"},
        {"to date keeps empty dates",
         {{"eindate7", day(2014, 12, 31)}},
         "S1 S2 S4",
         "INDATE<=12/31/2014"},
        {"emptied to date keeps only empty dates",
         {{"eindate7", data::Value::date({})}},
         "S2 S4",
         "INDATE<="},
        {"default typed explicitly",
         {{"etwp7", txt("ZZZ")}, {"brdname7", txt("   ")}},
         "S1 S2 S4 S5",
         ""},
        {"apostrophe is a character",
         {{"brdname7", txt("O'BRIEN RD")}, {"erdname7", txt("O'BRIEN RD")}},
         "S2",
         "UPPER(ROADNAME)>=\"O'BRIEN RD\" AND UPPER(ROADNAME)<=\"O'BRIEN RD\""},
        {"bounds in capitals, whole text",
         {{"brdname7", txt("elm")}, {"erdname7", txt("elm st")}},
         "S1",
         "UPPER(ROADNAME)>=\"ELM\""},
        {"township", {{"btwp7", txt("ABC")}, {"etwp7", txt("ABC")}}, "S1", "UPPER(TWP)>=\"ABC\""},
    };
    data::Cursor& c = openRoad();
    // Fixes the order in which visible() lists the sections: ELM ST, O'BRIEN RD, ZEBRA LN, _YARD.
    c.setOrder("roadname");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        data::Variables v;
        // Both ends of each range start from their defaults, false giving the lower and true the
        // upper; the case then overrides the ones it names.
        for (const roads::BrowseRange& r : roads::brsroadRanges()) {
            v.set(ui::fromQ(r.from), roads::brsroadDefault(r, false));
            v.set(ui::fromQ(r.to), roads::brsroadDefault(r, true));
        }
        for (const auto& [n, val] : k.set) v.set(n, val);
        data::Filter f = roads::brsroadFilter(v);
        c.setFilter(f);
        EXPECT_EQ(visible(c), k.shown);
        // Without a piece to look for, the description must be exactly the length test, which
        // proves that no other condition was added.
        if (*k.text)
            EXPECT_NE(f.text.find(k.text), std::string::npos) << f.text;
        else
            EXPECT_EQ(f.text, "LENGTH>=0");
    }
}

// Road Section sorts by loccode, and the from date leaves S1 and S5, the two sections with a date.
// The order and filter must land on the cursor that was already open.
TEST_F(RoadBrowse, NewFilterSetsOrderAndFilterOnTheFormsTableAndRecordsThem) {
    withDfilter();
    data::Cursor& c = openRoad();
    Brsroad screen(ctx);
    // Starts as the opposite of the expected value, so the check also proves that the grid
    // callback ran.
    bool editable = true;
    std::string shown;
    // Stands in for the grid window, which would block the test, and looks at the cursor at the
    // moment the grid would open.
    screen.openGrid = [&](data::Cursor& r, bool e) {
        editable = e;
        shown = visible(r);
        EXPECT_EQ(data::trimRight(r.text("loccode")), "S1");  // the first in the filter
    };
    // Set after the screen is built, because its constructor puts the defaults into these
    // variables.
    vars.setText("rpt_srt7", "Road Section");
    vars.setDate("bindate7", data::Date::fromYmd(2014, 1, 1));
    screen.button("cmdcont")->click();
    EXPECT_FALSE(editable);
    EXPECT_EQ(shown, "S1 S5");
    EXPECT_EQ(c.order(), "loccode");
    EXPECT_EQ(session.selectedAlias(), "rdmast");
    EXPECT_FALSE(vars.exists("bindate7"));  // the ranges are gone with the screen
    EXPECT_EQ(dfilterRow(),
              (std::vector<std::string>{"Rdmast", "LENGTH>=0 AND INDATE>=01/01/2014", "loccode"}));

    // The next opening starts from the defaults; Clear keeps the order, goes to the top.
    Brsroad again(ctx);
    EXPECT_EQ(vars.text("rpt_srt7"), "Road Name");
    again.openGrid = [&](data::Cursor& r, bool e) {
        editable = e;
        shown = visible(r);
        EXPECT_EQ(data::trimRight(r.text("loccode")), "S1");
    };
    // This answer makes the grid editable; the first screen left it at its default and got a
    // read-only one.
    vars.setText("brsrd1", "Yes");
    again.button("Command2")->click();
    EXPECT_TRUE(editable);
    // Without a filter S3 shows as well. The loccode order stays, even though the new screen's
    // sort choice reads Road Name.
    EXPECT_EQ(shown, "S1 S2 S3 S4 S5");
    EXPECT_EQ(dfilterRow(), (std::vector<std::string>{"Rdmast", "", "loccode"}));
}

// Command1 opens the grid on the current record with the filter and order unchanged, and cmdexit
// leaves without a grid. Both still write what is in force to the dfilter record.
TEST_F(RoadBrowse, PreviousFilterAndExitKeepWhatIsInForce) {
    withDfilter();
    data::Cursor& c = openRoad();
    c.go(3);  // S2, as the road form shows it
    {
        Brsroad screen(ctx);
        std::string at;
        screen.openGrid = [&](data::Cursor& r, bool) { at = data::trimRight(r.text("loccode")); };
        screen.button("Command1")->click();
        EXPECT_EQ(at, "S2");
        // No filter or order had been set, so both are recorded as empty.
        EXPECT_EQ(dfilterRow(), (std::vector<std::string>{"Rdmast", "", ""}));
    }
    c.setOrder("route");
    // A filter pairs the test applied to records with its description; the description is what the
    // dfilter record stores.
    c.setFilter({[](const data::Cursor& r) {
                     return r.number("length") > data::Decimal{0, 0};
                 },
                 "LENGTH>0"});
    Brsroad screen(ctx);
    bool grid = false;
    screen.openGrid = [&](data::Cursor&, bool) { grid = true; };
    ASSERT_TRUE(tbtest::activate(&screen));
    screen.button("cmdexit")->click();
    EXPECT_FALSE(grid);
    EXPECT_EQ(c.filter().text, "LENGTH>0");
    EXPECT_EQ(dfilterRow(), (std::vector<std::string>{"Rdmast", "LENGTH>0", "route"}));
}

// The dfilter table is optional: its absence must neither create it nor show a prompt.
TEST_F(RoadBrowse, WithoutDfilterNothingIsRecordedAndNothingSaid) {
    openRoad();
    Brsroad screen(ctx);
    screen.openGrid = [](data::Cursor&, bool) {};
    screen.button("cmdcont")->click();
    EXPECT_FALSE(data::findNoCase(root, "dfilter.dbf"));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(RoadBrowse, GridShowsEveryFieldAndEditsOnlyWhenAllowed) {
    data::Cursor& c = openRoad();
    c.setOrder("loccode");
    c.goTop();
    // The same cursor goes through both grids, so just the editable flag differs between the
    // passes.
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        std::unique_ptr<ui::Grid> grid(roads::rdmastGrid(nullptr, c, editable));
        ui::CursorModel& m = *grid->cursorModel();
        ASSERT_EQ(m.columnCount(), int(c.fields().size()));
        EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "loccode");
        EXPECT_EQ(m.rowCount(), 5);
        const int road = c.fieldIndex("roadname");
        QModelIndex cell = m.index(0, road);
        EXPECT_EQ(bool(m.flags(cell) & Qt::ItemIsEditable), editable);
        if (editable) {
            EXPECT_TRUE(m.setData(cell, QStringLiteral("ASH CT"), Qt::EditRole));
            // The model's row is turned into a record number, and the new name is then read from
            // the cursor itself, which shows the edit reached the table's record and not just the
            // grid.
            c.go(m.recnoAt(0));
            EXPECT_EQ(data::trimRight(c.text("roadname")), "ASH CT");
            EXPECT_FALSE(c.deleted());
        }
    }
    EXPECT_EQ(roads::rdmastGridLayout(false), "rdmastne");
    EXPECT_EQ(roads::rdmastGridLayout(true), "rdmast");
}

// The arrangement is stored under the layout name, so the read-only and the editable grid each
// keep their own widths and size.
TEST_F(RoadBrowse, GridWindowKeepsItsArrangementPerLayoutName) {
    data::Cursor& c = openRoad();
    // Runs the window once; look() sees it open, then it is closed.
    auto run = [&](bool editable, std::function<void(QDialog&, ui::Grid&)> look) {
        // showRdmastGrid does not return until its window closes. The timer is queued beforehand
        // and fires inside the window's event loop, where look() can reach it and reject() ends
        // it.
        QTimer::singleShot(0, [look] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            look(*w, *w->findChild<ui::Grid*>());
            w->reject();
        });
        roads::showRdmastGrid(c, editable, ctx);
    };
    run(false, [](QDialog& w, ui::Grid& g) {
        EXPECT_EQ(w.objectName(), "rdmastne");
        g.setColumnWidth(1, 123);
        g.setColumnWidth(40, 77);  // names past the ninth column fit the file too
        w.resize(700, 300);
    });
    // A new window under the same name must come up with the widths and size the first one was
    // left with.
    run(false, [](QDialog& w, ui::Grid& g) {
        EXPECT_EQ(g.columnWidth(1), 123);
        EXPECT_EQ(g.columnWidth(40), 77);
        EXPECT_EQ(w.size(), QSize(700, 300));
    });
    EXPECT_TRUE(std::filesystem::exists(root / "RDMASTNE.MEM"));
    run(true, [](QDialog& w, ui::Grid& g) {
        EXPECT_EQ(w.objectName(), "rdmast");
        // The editable layout has nothing stored yet, so the width of 123 must not carry over to
        // it.
        EXPECT_NE(g.columnWidth(1), 123);
    });
}

// F5 on a range field puts the control's name into popfield1 before the dispatcher looks for a
// popup, and bdir7 has none. On the sort choice the user is told to place the cursor instead.
TEST_F(RoadBrowse, F5HandsTheBoundNameToTheRoadDispatcher) {
    openRoad();
    Brsroad screen(ctx);
    ASSERT_TRUE(tbtest::activate(&screen));
    screen.findChild<QWidget*>("bdir7")->setFocus();
    screen.popupKey(Qt::Key_F5);
    EXPECT_EQ(vars.text("popfield1"), "bdir7");
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));
    // Forgets the first message, so the next check sees just what the second F5 showed.
    prompter.clear();
    screen.findChild<QWidget*>("rpt_srt7")->setFocus();
    screen.popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kPlaceCursor));
    screen.reject();
}

// The road form's Browse button with this screen: Esc, a chosen section, nothing found.
class RoadFormBrowse : public RoadBrowse {
  protected:
    // Opens the road form and replaces its browse hook with one that runs the real screen on the
    // form's context. The grid is stubbed out, and act plays the user.
    void openForm(std::function<void(Brsroad&)> act) {
        form = std::make_unique<roads::FlRoad>(ctx);
        ASSERT_TRUE(form->open());
        ASSERT_TRUE(tbtest::activate(form.get()));
        form->browseScreen = [this, act] {
            Brsroad screen(form->context(), form.get());
            screen.openGrid = [](data::Cursor&, bool) {};
            // Queued before exec(), so act runs once the screen's event loop is going. With the
            // screen as context, the call is dropped if the screen is gone by then.
            QTimer::singleShot(0, &screen, [&screen, act] { act(screen); });
            screen.exec();
        };
    }
    void TearDown() override {
        // The form was built on the fixture's context, so it has to go before the base class takes
        // that down.
        form.reset();
        RoadBrowse::TearDown();
    }
    // Tests must use this cursor, because the form works in a session of its own and the fixture's
    // session does not follow its moves.
    data::Cursor& road() { return own().cursor("rdmast"); }
    std::unique_ptr<roads::FlRoad> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

// The screen's act moves the cursor to the last section before Escape, so the form has to go back
// to the record it remembered. A recnum still at zero shows that nothing was edited or saved.
TEST_F(RoadFormBrowse, EscapeReturnsToTheRememberedSection) {
    openForm([this](Brsroad& s) {
        road().goBottom();  // where a grid may have left it
        QTest::keyClick(&s, Qt::Key_Escape);
    });
    // Moves off the section the form opened on, so that returning there by default would not pass.
    form->txtbtns1->cmdNext->click();
    const data::RecNo at = road().recno();
    form->txtbtns1->cmdBrowse->click();
    EXPECT_EQ(road().recno(), at);
    EXPECT_FALSE(form->txtbtns1->EditMode());
    EXPECT_EQ(road().number("recnum"), (data::Decimal{0, 0}));  // no Edit and Save ran
}

// Both name bounds are O'BRIEN RD, which leaves S2. Choosing it runs Edit and Save, and that gives
// the section its number, yet the form ends in view state with the filter still set.
TEST_F(RoadFormBrowse, AChosenSectionIsShownInViewStateUnderTheFilter) {
    openForm([this](Brsroad& s) {
        vars.setText("brdname7", "O'BRIEN RD");
        vars.setText("erdname7", "O'BRIEN RD");
        s.button("cmdcont")->click();
    });
    form->txtbtns1->cmdBrowse->click();
    EXPECT_EQ(data::trimRight(road().text("loccode")), "S2");
    EXPECT_FALSE(form->txtbtns1->EditMode());
    EXPECT_FALSE(form->txtbtns1->AddMode());
    EXPECT_TRUE(road().filter());
    EXPECT_NE(road().number("recnum"), (data::Decimal{0, 0}));  // numbered by Edit and saved
    // S2 is the third stored record. No section had a number before, so it gets 1, and the file
    // holds it too.
    EXPECT_EQ(stored("rdmast", 3, "recnum"), "1");
    form->txtbtns1->cmdNext->click();
    EXPECT_TRUE(road().eof());  // the only section under the filter
}

// No township reaches QQQ: S1 has ABC and the others are blank. The form goes to add mode and
// drops the filter, which would otherwise stay on with nothing to show.
TEST_F(RoadFormBrowse, NothingMatchedStartsANewSectionWithoutTheFilter) {
    openForm([this](Brsroad& s) {
        vars.setText("btwp7", "QQQ");
        s.button("cmdcont")->click();
    });
    form->txtbtns1->cmdBrowse->click();
    EXPECT_TRUE(form->txtbtns1->AddMode());
    EXPECT_FALSE(road().filter());
}

// Escape normally returns to the remembered section, but the new filter hides it. The form must
// show S2, the one section the filter lets through, without going into edit mode.
TEST_F(RoadFormBrowse, EscapeShowsNoSectionTheNewFilterHides) {
    openForm([this](Brsroad& s) {
        vars.setText("brdname7", "O'BRIEN RD");
        vars.setText("erdname7", "O'BRIEN RD");
        // The grid window left with Escape.
        s.openGrid = [this](data::Cursor&, bool) {
            // The key goes to a control of the form and not to the screen, while cmdcont is still
            // being handled.
            QTest::keyClick(form->Label1, Qt::Key_Escape);
        };
        s.button("cmdcont")->click();
    });
    // Makes sure the form starts on another section; on S2 the test would prove nothing.
    ASSERT_NE(data::trimRight(road().text("loccode")), "S2");
    form->txtbtns1->cmdBrowse->click();
    EXPECT_TRUE(road().filter());
    EXPECT_EQ(data::trimRight(road().text("loccode")), "S2");
    EXPECT_EQ(form->box(0, QStringLiteral("rdmast.loccode"))->text().trimmed(), "S2");
    EXPECT_FALSE(form->txtbtns1->EditMode());
}

// An Escape pressed on the form before Browse must not be remembered as leaving the screen. S2
// counts as chosen, and its stored number shows it.
TEST_F(RoadFormBrowse, AnEscapeBeforeTheBrowseDoesNotCount) {
    openForm([this](Brsroad& s) {
        vars.setText("brdname7", "O'BRIEN RD");
        vars.setText("erdname7", "O'BRIEN RD");
        s.button("cmdcont")->click();
    });
    QTest::keyClick(form->Label1, Qt::Key_Escape);
    form->txtbtns1->cmdBrowse->click();
    EXPECT_EQ(data::trimRight(road().text("loccode")), "S2");
    EXPECT_EQ(stored("rdmast", 3, "recnum"), "1");  // chosen: Edit and Save ran
}

}  // namespace
