// The vehicle, equipment, budget account and maintenance-code lists: what each offers,
// what a pick writes (the key by its stems, the costs by the copy tables), the budget
// account program over the accounting product's folder with its fallbacks, the
// maintenance-code pop-up with its marker and table, and the not-found warnings.
#include <QPushButton>
#include <fstream>

#include "family/pickers.h"
#include "family/programs.h"
#include "family/warnings.h"
#include "family_fixture.h"
#include "frame/helpers.h"

namespace {

using familytest::FamilyTest;
using familytest::listed;
using familytest::pickRow;
using familytest::whenPicker;
using tb::ui::Picker;
using tb::xbase::Value;
namespace fs = std::filesystem;

// Runs fn on the picker if one shows; nothing when none does.
void ifPicker(std::function<void(Picker&)> fn) {
    // The timer fires once events are next processed, which can be inside the picker's own loop,
    // so this must be called before the code that opens the list. The function is copied into the
    // timer, but what it captures by reference must still be alive when it fires.
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<Picker*>(w); p && p->isVisible()) return fn(*p);
    });
}

// Accounts of a buexp table: code, active flag.
std::vector<tbtest::Row> accounts(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<tbtest::Row> rows;
    for (const auto& [code, active] : list)
        rows.push_back({{"code", code}, {"desc", "ACCOUNT"}, {"acode", active}});
    return rows;
}

// Adds the source tables that the fleet lists read, and further targets and variables for their
// picks to write. The base fixture's state, reset and pick then cover these as well.
class Fleet : public FamilyTest {
  protected:
    void SetUp() override {
        FamilyTest::SetUp();
        const fs::path data = root / "data";
        // T-9 stands first in the file, so a list reading T-1, T-9 has been sorted. The T-1 costs
        // differ from the old value 7, so writing them shows up as a change.
        tbtest::makeTable(
            data, "vehicle",
            {{{"inv_no", "T-9"}, {"make", "FORD"}, {"rental", "40"}, {"cpm", "0.5"}},
             {{"inv_no", "T-1"}, {"make", "MACK"}, {"rental", "65"}, {"cpm", "1.25"}}});
        // GRAVEL has another cdtype than the two equipment rows and must stay out of the equipment
        // list. GRADER carries both costs, 95 and 2.5, for the copy checks.
        tbtest::makeTable(
            data, "mtable",
            {{{"cd", "GRAVEL"}, {"cdtype", "M"}, {"matdesc", "STONE"}, {"unit", "18"}},
             {{"cd", "GRADER"},
              {"cdtype", "E"},
              {"matdesc", "MOTOR GRADER"},
              {"unit", "95"},
              {"cpm", "2.5"}},
             {{"cd", "DOZER"}, {"cdtype", "E"}, {"matdesc", "DOZER"}, {"unit", "80"}}});
        // The inactive account is the first record: getbuexp must leave it out, while storing from
        // the top of the file gives A-2.
        tbtest::makeTable(data, "buexp", accounts({{"A-2", "N"}, {"A-1", "Y"}}));
        // The two orders differ on purpose. By code the rows run BRAKE, OILCHG, TIRES; by intcode
        // they run TIRES (R-110), BRAKE (R-200), OILCHG (S-010).
        tbtest::makeTable(data, "vemtab",
                          {{{"code", "OILCHG"}, {"intcode", "S-010"}},
                           {{"code", "BRAKE"}, {"intcode", "R-200"}},
                           {{"code", "TIRES"}, {"intcode", "R-110"}}});
        target("rm3time", tbtest::looseFields(
                              {"eq1", "eq1cost:N", "eq1cpm:N", "spreader", "scost:N", "scpm:N"}));
        // The field eq1cpm is present although a vehicle pick is expected to leave it alone: if
        // the pick wrote it, the extra line in changes would fail the case.
        target("wodetail", tbtest::looseFields({"eq1", "eq1cost:N", "eq1cpm:N"}));
        target("ditchwrk", tbtest::looseFields({"eq1", "eq1cost:N"}));
        target("ttran", tbtest::looseFields({"item", "ucost:N", "idesc"}));
        target("raw2", tbtest::looseFields({"vcode", "code"}));
        // The base SetUp has already declared its own list, so these are declared here. They must
        // also go into variables, because state and reset walk that vector and would otherwise
        // miss them.
        for (const char* v :
             {"newcost", "newcpm", "bvnum2", "begveh3a", "beqp", "beq1", "fake1", "ceq1", "bitem",
              "bacct2", "baccount", "bcodeo2", "regact", "xxact", "ccode1", "ncode1", "bmntcode"}) {
            variables.push_back(v);
            vars.declare(v, Value::text("OLD"));
        }
    }

    // Replaces the table by one with a single record whose filesel names the accounting folder to
    // try.
    void acctloc(const std::string& filesel) {
        tbtest::removeTable(root / "data", "acctloc");
        tbtest::makeTable(root / "data", "acctloc", {{{"filesel", filesel}}});
    }
    // The accounting product's folder under the program's folder.
    void accountingFolder(const std::string& name, std::vector<tbtest::Row> rows) {
        // The folder lies beside data, so its buexp and the data folder's buexp are separate files
        // with separate accounts.
        fs::create_directories(root / name);
        tbtest::makeTable(root / name, "buexp", rows);
    }
    // Runs getbuex2 for popfield, picking key from the list it shows; what it listed.
    std::vector<std::string> budget(const char* popfield, const char* key) {
        std::vector<std::string> seen;
        // Set up before getbuex2 runs, because that call does not return until the list is closed.
        // The window title is added after the rows, so an expected list ends with the title, and
        // an empty result means that no list appeared.
        ifPicker([&seen, key](Picker& p) {
            seen = listed(p);
            seen.push_back(p.windowTitle().toStdString());
            pickRow(p, key);
        });
        tb::family::getbuex2(QString::fromLatin1(popfield), ctx);
        // The waiting function refers to seen, which ends with this method, and it could also act
        // on the next test step's picker.
        QApplication::processEvents();  // a timer left over when no list showed
        return seen;
    }
};

TEST_F(Fleet, PicksWriteTheKeyAndTheCosts) {
    // The writes text holds the changed lines in name order, as changes joins them. Picking T-1
    // for beqp therefore reads beqp, newcost, newcpm, with 65 from rental and 1.25 from cpm. A
    // value equal to the old one would not be listed.
    struct Case {
        const char* picker;
        const char* key;
        const char* popfield;
        std::string writes;
    } cases[] = {
        // Fields take the number alone, without a copy row.
        {"getveh", "T-1", "rsal.vnum", "rsal.vnum=T-1"},
        {"getveh", "T-1", "dwsfmast.vehicle", "dwsfmast.vehicle=T-1"},
        {"getveh", "T-1", "ttran.item", "ttran.item=T-1"},
        // Range variables write no table.
        {"getveh", "T-1", "bvnum2", "bvnum2=T-1"},
        {"getveh", "T-1", "begveh3a", "begveh3a=T-1"},
        {"getveh", "T-1", "beq1", "beq1=T-1"},
        {"getveh", "T-1", "beqp", "beqp=T-1 | newcost=65 | newcpm=1.25"},
        // The copy tables: cost per hour from rental, per mile from cpm.
        {"getveh", "T-1", "rm3time.spreader",
         "rm3time.scost=65 | rm3time.scpm=1.25 | rm3time.spreader=T-1"},
        {"getveh", "T-1", "rm3time.eq1",
         "rm3time.eq1=T-1 | rm3time.eq1cost=65 | rm3time.eq1cpm=1.25"},
        {"getveh", "T-1", "wodetail.eq1", "wodetail.eq1=T-1 | wodetail.eq1cost=65"},
        {"getveh", "T-1", "ditchwrk.eq1", "ditchwrk.eq1=T-1"},
        // The equipment list: cost per hour from unit.
        {"geteqp", "GRADER", "dwsfmast.vehicle", "dwsfmast.vehicle=GRADER"},
        {"geteqp", "GRADER", "fake1", "fake1=GRADER"},
        {"geteqp", "GRADER", "ceq1", "ceq1=GRADER | newcost=95 | newcpm=2.5"},
        {"geteqp", "GRADER", "bitem", "bitem=GRADER"},
        {"geteqp", "GRADER", "ditchwrk.eq1", "ditchwrk.eq1=GRADER | ditchwrk.eq1cost=95"},
        {"geteqp", "GRADER", "ttran.item",
         "ttran.idesc=MOTOR GRADER | ttran.item=GRADER | ttran.ucost=95"},
        {"geteqp", "GRADER", "rm3time.spreader",
         "rm3time.scost=95 | rm3time.scpm=2.5 | rm3time.spreader=GRADER"},
        // Budget accounts and maintenance codes: the code alone.
        {"getbuexp", "A-1", "dwsfmast.regact", "dwsfmast.regact=A-1"},
        {"getbuexp", "A-1", "bacct2", "bacct2=A-1"},
        {"getbuexp", "A-1", "baccount", "baccount=A-1"},
        {"getbuexp", "A-1", "bcodeo2", "bcodeo2=A-1"},
        {"getvcode", "OILCHG", "raw2.vcode", "raw2.vcode=OILCHG"},
        {"getvcode", "OILCHG", "bmntcode", "bmntcode=OILCHG"},
    };
    // Each pick starts with a reset, so the cases do not depend on each other or on their order.
    for (const Case& c : cases)
        EXPECT_EQ(pick(c.picker, c.key, QString::fromLatin1(c.popfield)), c.writes)
            << c.picker << " for " << c.popfield;

    // The accounting folder's list: its own stems.
    const tb::ui::PickerDescriptor form = tb::family::buex2Form();
    // This form is passed to storePick directly, without the fixture's pick, so the test opens the
    // list itself and places it on a record.
    auto& list = session.open("buexp", dataFile("buexp.dbf"));
    for (const char* name : {"baccount", "regact", "xxact", "ccode1", "ncode1"}) {
        reset();
        // The record the list stands on is the one stored. The first is A-2, which shows that
        // storing does not check the active flag.
        list.goTop();
        const auto before = state();
        tb::ui::storePick(form, list, QString::fromLatin1(name), ctx);
        EXPECT_EQ(changes(before), std::string(name) + "=A-2") << name;
    }
    reset();
    const auto before = state();
    // A name with a dot addresses a field of an open table instead of a variable.
    tb::ui::storePick(form, list, "dwsfmast.otact", ctx);
    EXPECT_EQ(changes(before), "dwsfmast.otact=A-2");
}

TEST_F(Fleet, ListsOfferTheirRows) {
    struct Case {
        const char* picker;
        std::vector<std::string> rows;
    } cases[] = {
        {"getveh", {"T-1", "T-9"}},
        {"geteqp", {"DOZER", "GRADER"}},  // equipment rows only
        {"getbuexp", {"A-1"}},            // active accounts only
        {"getvcode", {"BRAKE", "OILCHG", "TIRES"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        // Esc closes the list without a choice, which is why openPicker must return false. The
        // rows are read before the key is sent, while the list is still open.
        whenPicker([&seen](Picker& p) {
            seen = listed(p);
            QTest::keyClick(p.list(), Qt::Key_Escape);
        });
        EXPECT_FALSE(tb::ui::openPicker(QString::fromLatin1(c.picker), "bwho", ctx));
        EXPECT_EQ(seen, c.rows) << c.picker;
    }
    // The maintenance codes re-sorted by internal code, from the first row.
    std::vector<std::string> sorted;
    int row = -1;
    whenPicker([&](Picker& p) {
        // Starts on the third row, so that finding row 0 after the sort proves the button moved
        // the selection back to the top.
        p.list()->setCurrentIndex(p.list()->model()->index(2, 0));
        for (QPushButton* b : p.findChildren<QPushButton*>())
            if (b->text() == "Sort List by Internal Code") b->click();
        sorted = listed(p);
        row = p.list()->currentIndex().row();
        // TIRES was the last row before the sort and is the first after it, so the stored code
        // also shows that the row still leads to the right record.
        pickRow(p, "TIRES");
    });
    EXPECT_TRUE(tb::ui::openPicker("getvcode", "raw2.vcode", ctx));
    EXPECT_EQ(sorted, (std::vector<std::string>{"TIRES", "BRAKE", "OILCHG"}));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(tb::data::trimRight(session.cursor("raw2").text("vcode")), "TIRES");
}

TEST_F(Fleet, BudgetAccountsFromTheAccountingFolderOrTheDataFolder) {
    // One account is active and one is not. Both must be offered, unlike in the data folder's
    // list, where the inactive A-2 is left out.
    accountingFolder("acct", accounts({{"B-2", "N"}, {"B-1", "Y"}}));
    using V = std::vector<std::string>;
    const std::string title = "Select Budget Expenditure Account";
    const std::string longName(44, 'L');
    // The long folder really exists and has an account, C-1. Falling back to A-1 therefore comes
    // from the cut name and not from a missing folder: 5 characters for acct and its backslash
    // plus 44 make 49, before the closing backslash.
    fs::create_directories(root / "acct" / longName);
    tbtest::makeTable(root / "acct" / longName, "buexp", accounts({{"C-1", "Y"}}));
    struct Case {
        std::string filesel;
        V listed;
        const char* written;
    } cases[] = {
        // Every account of the accounting product, with or without the closing backslash.
        {"acct\\", {"B-1", "B-2", title}, "B-2"},
        {"  acct  ", {"B-1", "B-2", title}, "B-2"},
        // No accounts there: the data folder's active ones.
        {"nowhere\\", {"A-1", title}, "A-1"},
        {"", {"A-1", title}, "A-1"},
        // Past 45 characters with its backslash the folder is cut and not found.
        {"acct\\" + longName, {"A-1", title}, "A-1"},
    };
    for (const Case& c : cases) {
        acctloc(c.filesel);
        reset();
        // Sets a known selection, so that the last check in the loop can tell whether getbuex2 put
        // it back after working with buexp.
        session.select("rsal");
        const auto before = state();
        EXPECT_EQ(budget("dwsfmast.regact", c.written), c.listed) << c.filesel;
        EXPECT_EQ(changes(before), std::string("dwsfmast.regact=") + c.written) << c.filesel;
        // The list's table must be closed again whichever folder it came from.
        EXPECT_FALSE(session.isOpen("buexp"));
        EXPECT_EQ(session.selectedAlias(), "rsal");
    }
    // 45 characters: the backslash added is cut again, and the folder is found.
    const std::string fits(40, 'F');
    // The 5 characters of acct and its backslash plus 40 make exactly 45. The closing backslash
    // would be the 46th, so cutting it leaves the full folder name.
    fs::create_directories(root / "acct" / fits);
    tbtest::makeTable(root / "acct" / fits, "buexp", accounts({{"D-1", "N"}}));
    acctloc("acct\\" + fits);
    EXPECT_EQ(budget("baccount", "D-1"), (V{"D-1", title}));
    EXPECT_EQ(tb::data::trimRight(vars.text("baccount")), "D-1");

    // Neither folder has accounts.
    acctloc("nowhere\\");
    // With the data folder's table gone as well, the fallback has nothing to offer.
    tbtest::removeTable(root / "data", "buexp");
    reset();
    prompter.clear();
    const auto before = state();
    // An empty result, without even the title, means that no list was opened before the message.
    EXPECT_EQ(budget("dwsfmast.regact", "A-1"), V{});
    EXPECT_EQ(prompter.texts(), QStringList{tb::family::kNoAccountingData});
    EXPECT_EQ(changes(before), "");
}

TEST_F(Fleet, MaintenanceCodePopUpByMarkerAndTable) {
    session.select("raw2");
    // Runs the pop-up once and tells whether a list appeared. With choose it picks BRAKE,
    // otherwise it leaves by Esc.
    auto popUp = [this](bool choose) {
        bool showed = false;
        ifPicker([&showed, choose](Picker& p) {
            showed = true;
            if (choose)
                pickRow(p, "BRAKE");
            else
                QTest::keyClick(p.list(), Qt::Key_Escape);
        });
        tb::family::vcodepop("raw2.vcode", ctx);
        // When no list appears the timer is still waiting with a reference to showed, so it has to
        // run before this function returns.
        QApplication::processEvents();
        return showed;
    };
    auto code = [this] { return tb::data::trimRight(session.cursor("raw2").text("vcode")); };
    // The fixture's record holds OLD here. Emptied first, the field can show that Esc wrote
    // nothing.
    session.cursor("raw2").replace("vcode", Value::text(""));
    // Esc leaves the box blank, and the next time it opens again.
    EXPECT_TRUE(popUp(false));
    EXPECT_EQ(code(), "");
    EXPECT_TRUE(popUp(true));
    EXPECT_EQ(code(), "BRAKE");
    EXPECT_EQ(session.selectedAlias(), "raw2");

    // The marker switches it off; F5 still opens the list.
    session.cursor("raw2").replace("vcode", Value::text(""));
    // The stream is a temporary, so the file is written and closed before the next statement looks
    // for it.
    std::ofstream(dataFile("NOPOPK")) << "marker";
    EXPECT_FALSE(popUp(true));
    EXPECT_EQ(code(), "");
    whenPicker([](Picker& p) { pickRow(p, "TIRES"); });
    EXPECT_TRUE(tb::ui::openPicker("getvcode", "raw2.vcode", ctx));
    EXPECT_EQ(code(), "TIRES");
    // Taken away so that it cannot be the cause of the refusals that follow.
    fs::remove(dataFile("NOPOPK"));

    // Looked for in the marker files' folder, which CFSYSDIR moves.
    session.cursor("raw2").replace("vcode", Value::text(""));
    vars.setText("cfsysdir", "elsewhere/");
    EXPECT_FALSE(popUp(true));
    vars.setText("cfsysdir", "");
    tbtest::removeTable(root / "data", "vemtab");
    // Without the vemtab table the pop-up stays closed, and the last check of the test requires
    // that no message was shown for it.
    EXPECT_FALSE(popUp(true));
    EXPECT_EQ(code(), "");
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Fleet, NotFoundWarningsRingAndShowTheirBox) {
    // Sound changes and rings go into one log, so that their order can be checked and not just
    // their number.
    struct Silent : tb::frame::Bell {
        std::vector<std::string> log;
        void setSound(const std::string& f) override { log.push_back("sound " + f); }
        void ring() override { log.push_back("ring"); }
    } bell;
    // Only the address of this local object is handed over, so it must stay alive while it is set
    // as the bell.
    tb::frame::setBell(&bell);
    const std::pair<const char*, const char*> expected[] = {
        {"warnopcd", "Work Code Not Found in Work Code Table File"},
        {"warneqp", "Equipment Not Found in Cost Table or Vehicle Master File"},
        {"warnmat", "Material Not Found in Cost Table or KVT Master File"},
        {"warndept", "Department Not Found in Department File"},
        {"warnvend", "Vendor Not Found in Vendor File"},
        {"warndate", "Date is not within pay period"},
        {"warnpayt", "Pay Type Not Found in Pay Types File"},
        {"warnemp", "Employee Not Found in Employee File"},
    };
    // The loop indexes both lists by position, so a different length must stop the test before it
    // reads past an end. The order of the warnings is checked along with their texts.
    ASSERT_EQ(tb::family::notFoundWarnings().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const tb::family::NotFoundWarning& w = tb::family::notFoundWarnings()[i];
        EXPECT_STREQ(w.program, expected[i].first);
        bell.log.clear();
        prompter.clear();
        w.run();
        // The sound is chosen before the ring, and a second setSound call must follow it.
        EXPECT_EQ(bell.log, (std::vector<std::string>{"sound urgent.wav", "ring", "sound "}));
        // Stops the test unless there is exactly one box, since the next line reads the first
        // entry.
        ASSERT_EQ(prompter.shown.size(), 1u);
        const tb::ui::Shown& s = prompter.shown[0];
        EXPECT_EQ(s.kind, tb::ui::Shown::Kind::Message);
        EXPECT_EQ(s.text, expected[i].second);
        EXPECT_EQ(s.title, "W A R N I N G");
        EXPECT_EQ(s.buttons, tb::ui::Buttons::Ok);
        EXPECT_EQ(s.icon, tb::ui::Icon::None);
    }
    // Takes the local bell out of use before it is destroyed at the end of the test.
    tb::frame::setBell(nullptr);
}

}  // namespace
