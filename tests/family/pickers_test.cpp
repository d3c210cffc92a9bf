// The sibling pickers as the user meets them: what each list offers and in which order,
// the sort twins there and back, Esc in a twin, the caller's own cursors, an absent table,
// and the dispatchers that reach the pickers by name.
#include <QPushButton>

#include "family/dispatchers.h"
#include "family/pickers.h"
#include "family_fixture.h"
#include "roads/dispatchers.h"
#include "ui/dispatcher.h"

namespace {

using familytest::FamilyTest;
using familytest::listed;
using familytest::pickRow;
using familytest::whenPicker;
using tb::ui::Picker;

// The caption must match in full and in its letter case. The function returns straight after the
// click, so the picker is not read again once the click has taken effect.
void press(Picker& p, const char* caption) {
    for (QPushButton* b : p.findChildren<QPushButton*>())
        if (b->text() == QLatin1String(caption)) {
            b->click();
            return;
        }
    // ADD_FAILURE does not throw or end the test, so a missing button is reported here and the
    // calling handler runs on.
    ADD_FAILURE() << "no button " << caption << " in " << p.windowTitle().toStdString();
}

// The heading of the leading column is what tells a picker from its sort twin in these tests.
std::string firstHeading(Picker& p) {
    return p.list()->model()->headerData(0, Qt::Horizontal).toString().toStdString();
}

// Hidden pickers are left out, since a closed dialog can remain among the top-level widgets until
// it is deleted.
bool anyPickerShowing() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Picker*>(w) && w->isVisible()) return true;
    return false;
}

class Pickers : public FamilyTest {
  protected:
    // What the named picker lists, with CURAPP as given (unset when null).
    std::vector<std::string> list(const char* picker, const char* curapp = nullptr) {
        // With null the variable is released, not blanked, so a value from an earlier call cannot
        // leak into this one.
        if (curapp)
            vars.setText("curapp", curapp);
        else if (vars.exists("curapp"))
            vars.release("curapp");
        std::vector<std::string> seen;
        // The handler is set before openPicker because the rows have to be read while the picker
        // is up. By the time openPicker returns, `seen` is filled and the picker rejected.
        whenPicker([&seen](Picker& p) {
            seen = listed(p);
            p.reject();
        });
        // Rejecting makes openPicker return false. The target `bwho` is the same for each list, as
        // no row is taken.
        EXPECT_FALSE(tb::ui::openPicker(QString::fromLatin1(picker), "bwho", ctx));
        return seen;
    }
};

TEST_F(Pickers, ListsOfferTheirOwnRecordsInTheirOwnOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* picker;
        const char* curapp;
        V rows;
    } cases[] = {
        // Only the kind in capitals: "culvert" and a blank kind are in neither list.
        {"getculv", nullptr, {"C-1", "C-2"}},
        {"getculrd", nullptr, {"ELM ST", "OAK ST"}},
        {"getbrdg", nullptr, {"B-1"}},
        {"getguard", nullptr, {"G-1", "G-2", "G-3"}},
        {"getcity", nullptr, {"ALDER", "BROOK"}},
        // By identifier, and in record order for the company-name picker.
        {"gettwpr", nullptr, {"AR-1", "AR-2", "AR-3"}},
        {"gettwprn", nullptr, {"ZENITH FARMS", "YORK MILLS", "ACME QUARRY"}},
        {"getzuser", nullptr, {"RMK", "JDS"}},
        {"getwork", nullptr, {"WO-0000000000000003X", "WO-1", "WO-2"}},
        {"getdwsws", nullptr, {"1", "2"}},
        // Only an upper-case N hides a work code from the running product.
        {"getopno", "M", {"PAT", "SNO"}},
        {"getopno", "F", {"PAT", "MOW"}},
        {"getopno", "m", {"PAT", "MOW", "SNO"}},
        {"getopno", "M  ", {"PAT", "SNO"}},  // padded as a memory-variable file keeps it
        {"getopdsc", nullptr, {"MOWING", "PATCHING", "SNOW"}},
    };
    // Whole vectors are compared, so a missing row, an extra row or a changed order fails. For
    // getopno, "M" drops MOW, "F" drops SNO, and "m" drops neither.
    for (const Case& c : cases) EXPECT_EQ(list(c.picker, c.curapp), c.rows) << c.picker;
}

// A sibling's work-code table whose flags are wider than one character.
TEST_F(Pickers, WideWorkCodeFlagsHideAsNarrowOnesDo) {
    // The definition is copied so that widening the field leaves the table definition that other
    // tests look up as it was.
    tb::frame::TableDef wide = *tb::frame::findTable("moptab");
    for (tb::xbase::FieldDef& f : wide.fields)
        if (f.name == "M") f.length = 2;
    // The fixture's own moptab goes first, so the table made next is the one the picker reads.
    tbtest::removeTable(root / "data", "moptab");
    tbtest::makeTable(root / "data", wide,
                      {{{"opno", "PAT"}, {"opcode", "110"}, {"opdesc", "PATCHING"}},
                       {{"opno", "MOW"}, {"opcode", "205"}, {"opdesc", "MOWING"}, {"m", "N"}}});
    // PAT has no flag and stays. MOW carries "N" in a field two characters wide and must still be
    // hidden.
    EXPECT_EQ(list("getopno", "M"), (std::vector<std::string>{"PAT"}));
}

TEST_F(Pickers, TwinRoundTripKeepsTheTarget) {
    session.select("rsal");
    std::vector<std::string> seen;
    // The handlers nest because each follow-up picker needs its own. Each is set after the press
    // that leads to its picker, which relies on the click not running the twin to its end by
    // itself.
    whenPicker([&](Picker& first) {
        seen.push_back(firstHeading(first));
        press(first, "Road Name");
        whenPicker([&](Picker& byRoad) {
            seen.push_back(byRoad.windowTitle().toStdString() + ": " + firstHeading(byRoad));
            press(byRoad, "Structure #");
            whenPicker([&](Picker& again) {
                seen.push_back(firstHeading(again) + " " + listed(again).front());
                pickRow(again, "C-2");
            });
        });
    });
    // The snapshot is taken before the picker opens, so changes(before) covers the whole trip
    // through the three pickers.
    const auto before = state();
    // One openPicker call spans all three pickers: the row is picked in the third, yet the first
    // call returns true and writes to the field it was given.
    EXPECT_TRUE(tb::ui::openPicker("getculv", "rsal.culvertnum", ctx));
    EXPECT_EQ(seen, (std::vector<std::string>{"Structure #", "Select Culvert: Road Name",
                                              "Structure # C-1"}));
    EXPECT_EQ(changes(before), "rsal.culvertnum=C-2");
    EXPECT_FALSE(anyPickerShowing());
    // The cursor under the alias culvert2 must be closed again, and the caller's selected area
    // must be back, or later code would work on the wrong table.
    EXPECT_FALSE(session.isOpen("culvert2"));
    EXPECT_EQ(session.selectedAlias(), "rsal");
}

TEST_F(Pickers, EscapeInATwinWritesNothing) {
    session.select("dwsfmast");
    std::string twin;
    whenPicker([&](Picker& first) {
        // The two twins share their order; the button still switches.
        press(first, "Operation Code-2");
        // If the twin does not come up, `twin` stays empty and the comparison further down fails.
        whenPicker([&](Picker& byCode) {
            twin = firstHeading(byCode) + " " + listed(byCode).front();
            // The key goes to the list widget, where the focus of a real user would be, instead of
            // calling reject(), so the key handling is tested too.
            QTest::keyClick(byCode.list(), Qt::Key_Escape);
        });
    });
    const auto before = state();
    EXPECT_FALSE(tb::ui::openPicker("getopno", "dwsfmast.opno", ctx));
    EXPECT_EQ(twin, "Operation Code-2 110.000");
    EXPECT_EQ(changes(before), "");
    EXPECT_FALSE(anyPickerShowing());
    EXPECT_FALSE(session.isOpen("moptab"));
    EXPECT_EQ(session.selectedAlias(), "dwsfmast");
}

TEST_F(Pickers, CallersOwnCursorsOnTheSameTableKeepTheirPlace) {
    // The caller's culverts under another alias, and its customers under the alias the
    // company-name picker uses itself.
    auto& culverts = session.open("culverts", dataFile("culvert.dbf"));
    // Order, filter and record are all set away from their defaults, so a picker that borrowed
    // this cursor or failed to restore it would show up in the checks at the end.
    culverts.setOrder("roadname");
    culverts.setFilter({[](const tb::data::Cursor& c) { return c.text("unit") != "T9"; }, "own"});
    culverts.go(3);
    auto& customers = session.open("townr", dataFile("townr.dbf"));
    customers.setOrder("tname");
    customers.go(2);
    // Opening cursors can move the selection, so the caller's area is selected explicitly before
    // the pickers run.
    session.select("rsal");

    whenPicker([](Picker& p) { pickRow(p, "C-1"); });
    EXPECT_TRUE(tb::ui::openPicker("getculv", "rsal.culvertnum", ctx));
    std::vector<std::string> names;
    whenPicker([&names](Picker& p) {
        names = listed(p);
        pickRow(p, "ACME QUARRY");
    });
    EXPECT_TRUE(tb::ui::openPicker("gettwprn", "btname", ctx));

    // These rows are in record order although the caller's townr cursor is ordered by tname, which
    // would put ACME QUARRY first. The picker must not take over that order.
    EXPECT_EQ(names, (std::vector<std::string>{"ZENITH FARMS", "YORK MILLS", "ACME QUARRY"}));
    // "ACME QUARRY" is 11 characters long; cutting there ignores any padding after the name.
    EXPECT_EQ(vars.text("btname").substr(0, 11), "ACME QUARRY");
    // Both references were taken before the pickers ran, so the cursors must still be open here as
    // well as unmoved.
    EXPECT_EQ(culverts.recno(), 3);
    EXPECT_EQ(culverts.order(), "roadname");
    EXPECT_EQ(culverts.filter().text, "own");
    EXPECT_EQ(customers.recno(), 2);
    EXPECT_EQ(customers.order(), "tname");
    EXPECT_EQ(session.cursor("rsal").text("culvertnum").substr(0, 3), "C-1");
}

TEST_F(Pickers, AbsentSiblingTableIsNamedAndNothingOpens) {
    // The first two tables serve one openPicker call and one dispatcher, the last two the other
    // dispatcher and the other openPicker call.
    for (const char* t : {"zuser", "project", "mail", "culvert"}) tbtest::removeTable(root / "data", t);
    const auto before = state();
    // A picker opened without the dispatcher's test names the table's file group.
    EXPECT_FALSE(tb::ui::openPicker("getzuser", "bwho", ctx));
    EXPECT_FALSE(tb::ui::openPicker("getculv", "bculvnum", ctx));
    // The dispatchers that test first.
    tb::roads::poproad().run("rdhist.project", ctx);
    tb::roads::poptown().run("town.city", ctx);
    // The messages are compared in call order: the two direct openPicker calls first, then poproad
    // and poptown.
    EXPECT_EQ(prompter.texts(),
              (QStringList{"User File not found", "Culvert/Bridge File not found",
                           "Gravelmoor Work Order File not found", "Mail Routes File not found"}));
    EXPECT_EQ(changes(before), "");
    EXPECT_FALSE(session.isOpen("zuser"));
    EXPECT_FALSE(anyPickerShowing());
}

TEST_F(Pickers, DispatchersReachThePickersByName) {
    // The registry is shared by the whole program, so a copy is kept and put back at the end. The
    // runner set below refers to a local variable and must not outlive this test.
    const tb::ui::PickerRegistry saved = tb::ui::pickers();
    QString opened;
    // Recording the name and returning false stands for a cancelled picker, so no window opens.
    tb::ui::pickers().setRunner([&opened](const QString& name, const tb::ui::PickerDescriptor&,
                                          const QString&, const tb::ui::DataContext&) {
        opened = name;
        return false;
    });
    struct Case {
        const tb::ui::Dispatcher& d;
        const char* name;
        QString reached;
    } cases[] = {
        {tb::family::poptownr(), "bunit", "gettwpr"},
        {tb::family::poptownr(), "unitb2", "gettwpr"},
        {tb::family::poptownr(), "btname", "gettwprn"},
        {tb::family::poptownr(), "townr.unit", tb::ui::kNoPopup},
        {tb::roads::poproad(), "rdhist.project", "getwork"},
        {tb::roads::poptown(), "town.city", "getcity"},
    };
    for (const Case& c : cases) {
        opened.clear();
        prompter.clear();
        c.d.run(QString::fromLatin1(c.name), ctx);
        // If no picker was reached, the first message is compared instead; value(0) gives an empty
        // string when there is no message either.
        EXPECT_EQ(opened.isEmpty() ? prompter.texts().value(0) : opened, c.reached) << c.name;
    }
    tb::ui::pickers() = saved;
}

}  // namespace
