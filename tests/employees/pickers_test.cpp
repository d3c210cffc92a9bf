// What the employee lists write: the target rule, the companion fields of the calling
// record (sibling tables only where open), which employees are listed and in what order,
// the sister lists, the crew and pay-type lists and the payroll fill.
#include "employees/pickers.h"

#include <QLineEdit>
#include <QPushButton>

#include "employees/tables.h"
#include "employees_fixture.h"
#include "ui/dispatcher.h"

using namespace tb;
using namespace tb::employees;
using tbtest::EmployeesTest;
using tbtest::num;
using tbtest::txt;

namespace {

// The source employee is read through an alias of its own, "pick", so that a test can have
// "dwsfmast" open as the target on a different record.
class EmpPick : public EmployeesTest {
  protected:
    // The employee cursor standing on identifier id.
    data::Cursor& employee(const char* id) {
        // The alias is opened on the first call and reused later. The cursor returned is therefore
        // the same one each time, and a new call moves it.
        data::Cursor& c =
            session.isOpen("pick") ? session.cursor("pick") : open("pick", "dwsfmast");
        EXPECT_TRUE(c.locate([id](const data::Cursor& r) { return t(r, "initial01") == id; }));
        return c;
    }
};

// JDS is stored into one target after another. His rate is 24.5 and the fixture makes the overtime
// rate 1.5 times that, 36.75. The text fields start as "OLD", which shows what was written and
// what was left alone.
TEST_F(EmpPick, TargetsAndCompanionsOfEverySiblingTable) {
    // One row per target table, standing in for the sibling products' files.
    sibling("maint2", {"employee", "hours"}, {"rate"});
    // The number fields get no starting value, so they read 0. A rate1 still at 0 after the store
    // proves that this table takes the identifier without the rate. The field named like its table
    // checks that the two parts of the name are kept apart.
    sibling("insp2", {"inspector", "insp2"}, {"rate1"});
    // The ucost here must stay 0, while the field of the same name in ttran and ttran2 takes the
    // rate: the companions depend on the table, not on the field name alone.
    sibling("rsal", {"empid", "empid2"}, {"ucost"});
    sibling("rdmast", {"inspector"});
    sibling("rdhist", {"inspector"});
    sibling("rhead", {"empname"});
    sibling("rm3head", {"foreman", "selemp", "takeby"});
    sibling("ditchwrk", {"emp1"}, {"emp1rate"});
    sibling("wodetail", {"emp1"}, {"emp1rate"});
    sibling("vjob", {"mechanic"}, {"rate"});
    sibling("stdvjob", {"mechanic"}, {"rate"});
    sibling("vjoblab", {"chg1"}, {"rate", "otrate"});
    sibling("stdlab", {"chg1"}, {"rate", "otrate"});
    for (const char* t : {"rm3det", "rm3time"})
        sibling(t, {"emp1", "paytype", "regact", "otact"}, {"emp1rate", "emp1otr"});
    // These two tables do not receive the identifier. The item becomes the fixed word LABOR and
    // the description takes the employee's class, OPERATOR.
    sibling("ttran", {"item", "idesc"}, {"ucost"});
    sibling("ttran2", {"item", "idesc"}, {"ucost"});
    addRows("rm3crew", {{{"crew", txt("WEST")}, {"foreman", txt("OLD")}}});
    // Companion fields are written only in tables that are open in the session, so all the targets
    // are opened before the first store.
    for (const char* a : {"maint2", "insp2", "rsal", "rdmast", "rdhist", "rhead", "rm3head",
                          "ditchwrk", "wodetail", "vjob", "stdvjob", "vjoblab", "stdlab", "rm3det",
                          "rm3time", "ttran", "ttran2", "rm3crew"})
        open(a);
    // The fixture makes the crew table without rows, so the last row is the WEST one added above.
    session.cursor("rm3crew").goBottom();

    struct Case {
        const char* popfield;
        std::vector<std::pair<const char*, const char*>> want;  // "alias.field" -> text
    } cases[] = {
        {"maint2.employee",
         {{"maint2.employee", "JDS"}, {"maint2.rate", "24.5"}, {"maint2.hours", "OLD"}}},
        {"insp2.inspector", {{"insp2.inspector", "JDS"}, {"insp2.rate1", "0"}}},
        {"insp2.insp2", {{"insp2.insp2", "JDS"}, {"insp2.rate1", "0"}}},
        {"rsal.empid", {{"rsal.empid", "JDS"}, {"rsal.ucost", "0"}}},
        {"rsal.empid2", {{"rsal.empid2", "JDS"}, {"rsal.ucost", "0"}}},
        {"rdmast.inspector", {{"rdmast.inspector", "JDS"}}},
        {"rdhist.inspector", {{"rdhist.inspector", "JDS"}}},
        {"rm3crew.foreman", {{"rm3crew.foreman", "SMITH,JOHN D"}}},
        {"rhead.empname", {{"rhead.empname", "SMITH,JOHN D"}}},
        {"rm3head.foreman", {{"rm3head.foreman", "JDS"}}},
        {"rm3head.takeby", {{"rm3head.takeby", "JDS"}}},
        {"ditchwrk.emp1", {{"ditchwrk.emp1", "JDS"}, {"ditchwrk.emp1rate", "24.5"}}},
        {"wodetail.emp1", {{"wodetail.emp1", "JDS"}, {"wodetail.emp1rate", "24.5"}}},
        {"vjob.mechanic", {{"vjob.mechanic", "JDS"}, {"vjob.rate", "24.5"}}},
        {"stdvjob.mechanic", {{"stdvjob.mechanic", "JDS"}, {"stdvjob.rate", "24.5"}}},
        {"vjoblab.chg1",
         {{"vjoblab.chg1", "JDS"}, {"vjoblab.rate", "24.5"}, {"vjoblab.otrate", "36.75"}}},
        {"stdlab.chg1",
         {{"stdlab.chg1", "JDS"}, {"stdlab.rate", "24.5"}, {"stdlab.otrate", "36.75"}}},
        {"rm3det.emp1",
         {{"rm3det.emp1", "JDS"},
          {"rm3det.emp1rate", "24.5"},
          {"rm3det.emp1otr", "36.75"},
          {"rm3det.paytype", "REG"},
          {"rm3det.regact", "100-REG"},
          {"rm3det.otact", "100-OT"}}},
        {"rm3time.emp1",
         {{"rm3time.emp1", "JDS"}, {"rm3time.emp1rate", "24.5"}, {"rm3time.paytype", "REG"}}},
        {"ttran.item",
         {{"ttran.item", "LABOR"}, {"ttran.ucost", "24.5"}, {"ttran.idesc", "OPERATOR"}}},
        {"ttran2.item",
         {{"ttran2.item", "LABOR"}, {"ttran2.ucost", "24.5"}, {"ttran2.idesc", "OPERATOR"}}},
    };
    // The cursors stay open and are not reset between cases, so a later case on the same table
    // starts from what the earlier one wrote. Only the fields named in want are checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popfield);
        storeEmployee(employee("JDS"), QString::fromLatin1(c.popfield), ctx);
        for (const auto& [name, text] : c.want) {
            // The name is split at its first dot: "maint2.rate" gives the alias maint2 and the
            // field rate.
            const std::string n = name;
            const data::Cursor& cur = session.cursor(n.substr(0, n.find('.')));
            const data::Value v = cur.get(n.substr(n.find('.') + 1));
            // Numbers are compared by value, so the decimals a field is stored with do not matter:
            // 24.5000 still equals "24.5".
            if (v.isNumeric())
                EXPECT_DOUBLE_EQ(v.asDouble(), std::stod(text)) << name;
            else
                EXPECT_EQ(data::trimRight(v.asText()), text) << name;
        }
    }
}

// NOP has a rate but no pay type or accounts. The identifier and the rate must replace those of
// the line, while a blank pay type or account must not wipe out what the line already holds.
TEST_F(EmpPick, BlankPayTypeAndAccountsKeepTheDetailLines) {
    addRows("dwsfmast",
            {{{"initial01", txt("NOP")}, {"name01", txt("NOPAY")}, {"rate01", num(18)}}});
    // Three different old texts are used instead of the default "OLD", so a value landing in the
    // wrong field would show.
    sibling("rm3det", {"emp1", "paytype", "regact", "otact"}, {"emp1rate", "emp1otr"},
            {{"paytype", txt("OLDPAY")}, {"regact", txt("OLDREG")}, {"otact", txt("OLDOT")}});
    data::Cursor& det = open("rm3det");
    storeEmployee(employee("NOP"), QStringLiteral("rm3det.emp1"), ctx);
    EXPECT_EQ(t(det, "emp1"), "NOP");
    // Rescaling to no decimals makes units the whole number 18, whatever scale the field keeps.
    EXPECT_EQ(det.number("emp1rate").rescaled(0).units, 18);
    EXPECT_EQ(t(det, "paytype"), "OLDPAY");
    EXPECT_EQ(t(det, "regact"), "OLDREG");
    EXPECT_EQ(t(det, "otact"), "OLDOT");
    // A table that is not open receives nothing, and nothing fails.
    storeEmployee(employee("JDS"), QStringLiteral("vjob.mechanic"), ctx);
}

// A target without a dot is a memory variable. All of them start as "?", so a variable that was
// not written is easy to tell from one that was.
TEST_F(EmpPick, VariablesByTheirNamesWithTheirCompanionVariables) {
    for (const char* v :
         {"empb2", "inspectb2", "insp2b2", "cempx", "dfltemp", "dfltrate01", "dfltotrate",
          "dfltpaytyp", "nempreg", "nempot", "xforeman", "bemp3", "owners", "xitem"})
        vars.setText(v, "?");
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {{"empb2", "JDS"},   {"inspectb2", "JDS"}, {"insp2b2", "JDS"}, {"cempx", "JDS"},
                 {"dfltemp", "JDS"}, {"xforeman", "JDS"},  {"bemp3", "JDS"},   {"xitem", "JDS"}};
    for (const Case& c : cases) {
        storeEmployee(employee("JDS"), QString::fromLatin1(c.name), ctx);
        // The identifier is stored at its full field width, "JDS" and two blanks, so the
        // comparison does not trim it.
        EXPECT_EQ(vars.text(c.name), std::string(c.want) + "  ") << c.name;  // five characters
    }
    // The rates arrive as numbers although these variables held text before: 24.5 for regular time
    // and 36.75 for overtime.
    EXPECT_EQ(vars.number("nempreg").rescaled(1).toString(), "24.5");
    EXPECT_EQ(vars.number("nempot").rescaled(2).toString(), "36.75");
    EXPECT_EQ(vars.number("dfltrate01").rescaled(1).toString(), "24.5");
    EXPECT_EQ(data::trimRight(vars.text("dfltpaytyp")), "REG");
    // "owners": characters 2 to 6 are "wners", no row: a field name, and no such field.
    EXPECT_EQ(vars.text("owners"), "?");
}

// Of the five employees, OLD is inactive and NOBODY has no identifier, so three remain. JDS has a
// blank inactive mark, which counts as active. The first column follows the order: identifier,
// number or name.
TEST_F(EmpPick, OnlyActiveEmployeesWithAnIdentifierInEachOrder) {
    struct Case {
        EmpOrder order;
        std::vector<std::string> want;
    } cases[] = {{EmpOrder::Id, {"ABE", "JDS", "MKR"}},
                 {EmpOrder::Number, {"101", "102", "120"}},
                 {EmpOrder::Name, {"BAKER,ABE", "ROSS,MARY K", "SMITH,JOHN D"}}};
    for (const Case& c : cases) {
        // The checks sit in a callback, so without this flag the test would also pass if no picker
        // ever opened.
        bool ran = false;
        tbtest::whenPicker([&](ui::Picker& p) {
            EXPECT_EQ(tbtest::listed(p), c.want);
            ran = true;
            // The picker has to be closed here for runPicker to return, and closing it this way
            // makes the result false.
            p.reject();
        });
        EXPECT_FALSE(
            ui::runPicker(getempDescriptor(c.order, ctx), QStringLiteral("maint2.employee"), ctx));
        EXPECT_TRUE(ran);
    }
}

TEST_F(EmpPick, SisterListByNumberFillsTheTargetAndLeavesTheCallersViewAlone) {
    sibling("maint2", {"employee"}, {"rate"});
    data::Cursor& job = open("maint2");
    data::Cursor& own = open("dwsfmast");
    own.setOrder("name");
    // The filter admits crew NORTH, but the employee picked below, MKR, belongs to SIGNS. The
    // caller's cursor must still end on him, with the filter and the order as they were set here.
    own.setFilter({[](const data::Cursor& c) { return t(c, "crew") == "NORTH"; }, "crew"});
    own.goTop();
    tbtest::whenPicker([](ui::Picker& p) {
        for (QPushButton* b : p.findChildren<QPushButton*>())
            if (b->text() == u"Emp #") {
                // The callback for the second list must be in place before the click, because the
                // click opens that list and does not return until it is closed.
                tbtest::whenPicker([](ui::Picker& q) {
                    // With 101 in front the list runs by number, so row 1 is 102.
                    EXPECT_EQ(tbtest::listed(q).front(), "101");
                    tbtest::pickRow(q, 1);  // 102, MKR
                });
                b->click();
                return;
            }
        ADD_FAILURE() << "no Emp # button";
    });
    // A choice made in the sister list counts as a choice in the first one, so the result is true
    // and the original target is filled.
    EXPECT_TRUE(ui::openPicker(QStringLiteral("getemp"), QStringLiteral("maint2.employee"), ctx));
    EXPECT_EQ(t(job, "employee"), "MKR");
    EXPECT_EQ(job.number("rate").rescaled(0).units, 22);
    // The caller's view stands on the chosen employee with its own order and filter.
    EXPECT_EQ(t(own, "initial01"), "MKR");
    EXPECT_EQ(own.order(), "name");
    EXPECT_EQ(own.filter().text, "crew");
}

// The list is sorted by crew code, and a code that occurs twice is shown twice. Rows 0 and 1 are
// both EAST and row 2 is WEST, although WEST was added first.
TEST_F(EmpPick, CrewListWritesTheCodeIntoFieldOrRangeVariable) {
    addRows("rm3crew", {{{"crew", txt("WEST")}, {"desc", txt("West yard")}},
                        {{"crew", txt("EAST")}, {"desc", txt("East yard")}},
                        {{"crew", txt("EAST")}, {"desc", txt("Second east")}}});
    data::Cursor& dws = open("dwsfmast");
    // Ten blanks give the variable the width of the crew field.
    vars.setText("bcrew6", std::string(10, ' '));
    auto pick = [&](const char* popfield, int row) {
        tbtest::whenPicker([row](ui::Picker& p) {
            EXPECT_EQ(tbtest::listed(p), (std::vector<std::string>{"EAST", "EAST", "WEST"}));
            tbtest::pickRow(p, row);
        });
        ui::openPicker(QStringLiteral("getcrew"), QString::fromLatin1(popfield), ctx);
    };
    pick("dwsfmast.crew", 1);
    EXPECT_EQ(t(dws, "crew"), "EAST");
    pick("bcrew6", 2);
    EXPECT_EQ(data::trimRight(vars.text("bcrew6")), "WEST");
    // The second pick went to the variable, so the field still holds the code from the first pick.
    EXPECT_EQ(t(dws, "crew"), "EAST");
}

// Blank accounts are treated differently by target. Picking HOURLY, which has none, clears the
// accounts of the employee record but leaves those of a detail line in place.
TEST_F(EmpPick, PayTypeFillsTheAccountsAlsoWhenBlank) {
    tbtest::makeTable(root / "data", paytabTable(),
                      {{{"code", txt("HOURLY")}, {"descript", txt("Hourly")}},
                       {{"code", txt("SALARY")},
                        {"regact", txt("200-REG")},
                        {"otact", txt("200-OT")},
                        {"costcat", txt("B")}}});
    data::Cursor& dws = open("dwsfmast");  // MKR, with accounts
    // The title keeps its trailing blanks, and the note checked below shows them untrimmed.
    vars.setText("cfbtitle", "BONUS          ");
    // The pay type is left out of this row and starts blank, while both accounts have old values
    // that must survive the pick of HOURLY.
    sibling("rm3det", {"paytype", "regact", "otact"}, {},
            {{"regact", txt("OLDREG")}, {"otact", txt("OLDOT")}});
    data::Cursor& det = open("rm3det");
    for (const char* v : {"paytype1x", "costcat1", "regact1", "otact1"}) vars.setText(v, "?");
    auto pick = [&](const char* popfield, int row) {
        tbtest::whenPicker([row](ui::Picker& p) {
            auto* note = p.findChild<QLineEdit*>(QStringLiteral("note"));
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->text(), QStringLiteral("BONUS COST CATEGORY IS BONUS          "));
            tbtest::pickRow(p, row);
        });
        ui::openPicker(QStringLiteral("getpaytp"), QString::fromLatin1(popfield), ctx);
    };
    pick("dwsfmast.paytype", 0);
    EXPECT_EQ(t(dws, "paytype"), "HOURLY");
    EXPECT_EQ(t(dws, "regact"), "");
    EXPECT_EQ(t(dws, "otact"), "");
    pick("rm3det.paytype", 0);  // blank accounts leave the line's
    EXPECT_EQ(t(det, "paytype"), "HOURLY");
    EXPECT_EQ(t(det, "regact"), "OLDREG");
    // One pick fills four variables: the pay type itself, the cost category and both accounts of
    // SALARY.
    pick("paytype1x", 1);
    EXPECT_EQ(data::trimRight(vars.text("paytype1x")), "SALARY");
    EXPECT_EQ(data::trimRight(vars.text("costcat1")), "B");
    EXPECT_EQ(data::trimRight(vars.text("regact1")), "200-REG");
    EXPECT_EQ(data::trimRight(vars.text("otact1")), "200-OT");
}

// Adds a payroll table and a pay-type table to the employee fixture, so that the fill can be
// called directly and also reached through its lists.
class PayrollPick : public EmpPick {
  protected:
    void SetUp() override {
        EmpPick::SetUp();
        // Number 17 is complete, 18 is marked N and must not be listed, and 19 lacks a middle
        // name, an SSN and rates and has a pay type that the table below does not contain.
        tbtest::makeTable(root / "data", paymastvTable(),
                          {{{"emp01", num(17)},
                            {"name01", txt("L")},
                            {"fname01", txt("F")},
                            {"middle01", txt("M")},
                            {"ss01", txt("123-45-6789")},
                            {"paytyp", txt("SALARY")},
                            {"class01", txt("CLERK")},
                            {"rate01", num(15)},
                            {"otrate", num(22.5)},
                            {"acode", txt("A")}},
                           {{"emp01", num(18)}, {"name01", txt("GONE")}, {"acode", txt("N")}},
                           {{"emp01", num(19)},
                            {"name01", txt("NOMID")},
                            {"fname01", txt("ANN")},
                            {"paytyp", txt("MISSING")},
                            {"acode", txt("A")}}});
        tbtest::makeTable(
            root / "data", paytabTable(),
            {{{"code", txt("SALARY")}, {"regact", txt("200-REG")}, {"otact", txt("200-OT")}}});
    }
    // Works like employee above, with an alias of its own for the payroll table, and finds the row
    // by employee number.
    data::Cursor& pay(int number) {
        data::Cursor& c = session.isOpen("pay") ? session.cursor("pay") : open("pay", "paymastv");
        EXPECT_TRUE(c.locate(
            [number](const data::Cursor& r) { return r.get("emp01").asDouble() == number; }));
        return c;
    }
};

TEST_F(PayrollPick, FillCases) {
    data::Cursor& dws = open("dwsfmast");
    // A new record takes everything.
    dws.append();
    // The name is put together as last name, comma, first name, blank, middle name: "L,F M". The
    // rate 15 goes to both rate01 and payreg, and the overtime rate 22.5 to payot. The accounts
    // come from the pay-type table through SALARY.
    fillFromPayroll(dws, pay(17), ctx);
    EXPECT_EQ(dws.get("emp01").asDouble(), 17);
    EXPECT_EQ(t(dws, "name01"), "L,F M");
    EXPECT_EQ(t(dws, "ss01"), "123-45-6789");  // stored as the shared table holds it
    EXPECT_EQ(t(dws, "class01"), "CLERK");
    EXPECT_EQ(dws.number("rate01").rescaled(0).units, 15);
    EXPECT_EQ(dws.number("payreg").rescaled(0).units, 15);
    EXPECT_EQ(dws.number("payot").rescaled(1).toString(), "22.5");
    EXPECT_EQ(t(dws, "paytype"), "SALARY");
    EXPECT_EQ(t(dws, "regact"), "200-REG");
    EXPECT_EQ(t(dws, "otact"), "200-OT");
    // A record with a rate and a pay type keeps them; name, number and SSN are replaced.
    dws.goTop();  // MKR: 22, REG, its accounts
    fillFromPayroll(dws, pay(19), ctx);
    EXPECT_EQ(dws.get("emp01").asDouble(), 19);
    EXPECT_EQ(dws.text("name01").substr(0, 10), "NOMID,ANN ");  // the blank after the first name
    EXPECT_EQ(dws.number("rate01").rescaled(0).units, 22);
    // Because REG is kept, the accounts that belong to it stay as well. The SSN has no such
    // protection: the blank one from payroll is written.
    EXPECT_EQ(t(dws, "paytype"), "REG");
    EXPECT_EQ(t(dws, "regact"), "100-REG");
    EXPECT_EQ(t(dws, "ss01"), "");
}

TEST_F(PayrollPick, ListsHideInactivePayrollAndMaskTheSsn) {
    data::Cursor& dws = open("dwsfmast");
    // The pick fills the current record, so a blank one is added first to receive all the values.
    dws.append();
    tbtest::whenPicker([](ui::Picker& p) {
        // Number 18 is missing from the list because of its N mark.
        EXPECT_EQ(tbtest::listed(p), (std::vector<std::string>{"17", "19"}));
        auto* m = p.list()->model();
        EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("***-**-6789"));
        // Every cell is searched, so the hidden digits cannot turn up in some other column either.
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                EXPECT_FALSE(m->index(r, c).data().toString().contains(u"123-45"));
        tbtest::pickRow(p, 0);
    });
    // The target is the number field, yet the name and the accounts are filled too, since the
    // whole payroll fill runs on a choice.
    EXPECT_TRUE(ui::openPicker(QStringLiteral("getemppm"), QStringLiteral("dwsfmast.emp01"), ctx));
    EXPECT_EQ(t(dws, "name01"), "L,F M");
    EXPECT_EQ(t(dws, "regact"), "200-REG");

    // By last name: the number follows the name.
    dws.append();
    // This list has the last name in its first column, so row 1 is NOMID, number 19.
    tbtest::whenPicker([](ui::Picker& p) {
        EXPECT_EQ(tbtest::listed(p), (std::vector<std::string>{"L", "NOMID"}));
        tbtest::pickRow(p, 1);
    });
    EXPECT_TRUE(ui::openPicker(QStringLiteral("getempnm"), QStringLiteral("dwsfmast.name01"), ctx));
    EXPECT_EQ(dws.get("emp01").asDouble(), 19);
    EXPECT_EQ(t(dws, "name01"), "NOMID,ANN");
    EXPECT_EQ(t(dws, "regact"), "");  // its pay type is not in paytab
    // A blank number stays blank and is not turned into a row of asterisks.
    EXPECT_EQ(ui::maskedId(txt("")), QString());
}

// These lists serve report ranges, so they include inactive employees and the one without an
// identifier. A choice changes the range variable and must leave the open employee record as it
// was.
TEST_F(EmpPick, RangeListsStoreIntoTheVariableOnly) {
    // The variable starts with a high number, so the 101 read back afterwards must come from the
    // pick.
    vars.setNumber("eempnor6", data::Decimal{99999, 0});
    vars.setText("bempr6", "     ");
    data::Cursor& dws = open("dwsfmast");
    const std::string before = dws.text("initial01");
    tbtest::whenPicker([](ui::Picker& p) {
        // Every employee, active or not, by number.
        EXPECT_EQ(tbtest::listed(p), (std::vector<std::string>{"90", "95", "101", "102", "120"}));
        tbtest::pickRow(p, 2);
    });
    ui::openPicker(QStringLiteral("getempno"), QStringLiteral("eempnor6"), ctx);
    EXPECT_EQ(vars.number("eempnor6").rescaled(0).units, 101);
    tbtest::whenPicker([](ui::Picker& p) {
        // The blank identifier sorts first, so row 2 is JDS.
        EXPECT_EQ(tbtest::listed(p), (std::vector<std::string>{"", "ABE", "JDS", "MKR", "OLD"}));
        tbtest::pickRow(p, 2);
    });
    ui::openPicker(QStringLiteral("getempid"), QStringLiteral("bempr6"), ctx);
    EXPECT_EQ(vars.text("bempr6"), "JDS  ");
    EXPECT_EQ(dws.text("initial01"), before);
    // The list must not leave a second alias of the employee table open in the caller's session.
    EXPECT_FALSE(session.isOpen("dwsfmast2"));
}

}  // namespace
