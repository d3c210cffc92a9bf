// The employee side's dispatchers: every case of poppaytp with and without the family
// tables it tests for, popempm's range names, and the dispatchers of other subsystems
// that name the employee and crew lists.
#include "employees/dispatchers.h"
#include "employees_fixture.h"
#include "roads/dispatchers.h"
#include "ui/dispatcher.h"

using namespace tb;
using namespace tb::employees;
using tbtest::EmployeesTest;

namespace {

// No picker window opens in these tests. SetUp puts a recording runner into the shared picker
// registry, so running a dispatcher leaves either the picker name in opened or a message in the
// prompter, and reach turns the two into one comparable text.
class Dispatch : public EmployeesTest {
  protected:
    void SetUp() override {
        EmployeesTest::SetUp();
        saved = ui::pickers();
        ui::pickers().setRunner([this](const QString& name, const ui::PickerDescriptor&,
                                       const QString& popfield, const ui::DataContext&) {
            // The runner also checks that the variable popfield already holds the field name when
            // the picker is asked for. Returning false stands for a picker closed without a
            // choice, so nothing is stored.
            opened = name;
            EXPECT_EQ(ui::toQ(vars.text("popfield")), popfield);
            return false;
        });
        // Pickers of later issues, as they will be registered.
        for (const char* n : {"getbuex2", "getbuexp", "geteqp", "getveh", "getmat", "getmatgp",
                              "getinvl", "getopno", "getopcod"})
            if (!ui::pickers().has(QString::fromLatin1(n)))
                ui::pickers().replace(QString::fromLatin1(n), [](const ui::DataContext&) {
                    // An empty descriptor will do, because the runner above ignores the descriptor
                    // it is handed.
                    return ui::PickerDescriptor{};
                });
    }
    void TearDown() override {
        // The runner captures this fixture, so it must leave the registry before the fixture is
        // destroyed.
        ui::pickers() = saved;
        EmployeesTest::TearDown();
    }
    // Both records are cleared first, so an earlier case cannot answer for this one. The result is
    // the picker's name, else the first message shown, else an empty string.
    QString reach(const ui::Dispatcher& d, const char* name) {
        opened.clear();
        prompter.clear();
        d.run(QString::fromLatin1(name), ctx);
        return opened.isEmpty() ? prompter.texts().value(0) : opened;
    }
    ui::PickerRegistry saved;
    QString opened;
};

// Both passes use the same names. For example, dwsfmast.emp01 gives the kNoPayroll message in the
// first pass and getemppm in the second. The upper-case DWSFMAST.PAYTYPE finds nothing in either,
// so names are matched by case.
TEST_F(Dispatch, PoppaytpCasesByTheFilesPresent) {
    const QString no = ui::kNoPopup;
    struct Case {
        const char* name;
        QString absent, present;  // without / with the files of the case
    } cases[] = {
        {"dwsfmast.paytype", "getpaytp", "getpaytp"},
        {"dwsfmast.regact", "getbuexp", "getbuex2"},
        {"dwsfmast.otact", "getbuexp", "getbuex2"},
        {"dwsfmast.emp01", kNoPayroll, "getemppm"},
        {"dwsfmast.name01", kNoPayroll, "getempnm"},
        {"dwsfmast.vehicle", "getveh", "geteqp"},
        {"dwsfmast.spreader", "getveh", "geteqp"},
        {"dwsfmast.material", "getmatgp", "getmat"},
        {"dwsfmast.location", kNoLocations, "getinvl"},
        {"dwsfmast.snroute", "getsnrte", "getsnrte"},
        {"dwsfmast.opno", "getopno", "getopno"},
        {"dwsfmast.workcode", "getopcod", "getopcod"},
        {"dwsfmast.crew", kNoCrews, "getcrew"},
        {"moptab.paytype", kNoPayroll, "getpaytp"},
        {"moptab.regact", "getbuexp", "getbuex2"},
        {"moptab.otact", "getbuexp", "getbuex2"},
        {"dwsfmast.rate01", no, no},
        {"DWSFMAST.PAYTYPE", no, no},
        {"dwsfmast.crew2", no, no},
    };
    // The fixture has already made this table, and the crew case needs it gone for the first pass.
    std::filesystem::remove(dataFile("rm3crew.dbf"));
    // The dispatcher is built once, before the files exist, so the second pass succeeds only if
    // presence is tested when a case runs.
    const ui::Dispatcher d = poppaytp(ctx);
    for (bool present : {false, true}) {
        if (present) {
            // One blank character per file is enough, since no picker opens these tables here.
            for (const char* f : {"paymastv.DBF", "acctloc.dbf", "rinvloc.DBF", "paytab.DBF"})
                touch(f);
            make({"rm3crew"});
            vars.setText("cfeqpp", "Cost Table File");
            vars.setText("cfmatp", "Cost Table File");
        } else {
            vars.setText("cfmatp", "Inventory");  // anything else; cfeqpp not set at all
        }
        for (const Case& c : cases)
            EXPECT_EQ(reach(d, c.name), present ? c.present : c.absent)
                << c.name << (present ? " present" : " absent");
    }
}

// The beginning and ending names of a range must lead to the same list. The crew dispatcher is
// fetched from the registry by its key, so these rows also need it to be registered there.
TEST_F(Dispatch, RangeNamesAndTheListsOtherDispatchersName) {
    struct Case {
        const ui::Dispatcher& d;
        const char* name;
        QString want;
    } cases[] = {
        {popempm(), "bempnor6", "getempno"},
        {popempm(), "eempnor6", "getempno"},
        {popempm(), "bempr6", "getempid"},
        {popempm(), "eempr6", "getempid"},
        {popempm(), "bnamer6", "getempn2"},
        {popempm(), "enamer6", "getempn2"},
        {popempm(), "bcrew6", "getcrew"},
        {popempm(), "ecrew6", "getcrew"},
        {popempm(), "incactr6", ui::kNoPopup},
        {roads::poproad(), "rdmast.inspector", "getemp"},
        {roads::poproad(), "rdhist.inspector", "getemp"},
        {*ui::dispatchers().find(kCrewDispatcher), "rm3crew.foreman", "getemp"},
        {*ui::dispatchers().find(kCrewDispatcher), "rm3crew.desc", ui::kNoPopup},
        {*ui::dispatchers().find(kCrewDispatcher), "rm3crew.notes", ui::kNoPopup},
    };
    for (const Case& c : cases) EXPECT_EQ(reach(c.d, c.name), c.want) << c.name;
    // Every list a dispatcher of this side names is registered.
    for (const char* n : {"getemp", "getemp2o", "getemp2n", "getcrew", "getpaytp", "getemppm",
                          "getempnm", "getempno", "getempid", "getempn2"})
        EXPECT_TRUE(saved.has(QString::fromLatin1(n))) << n;
}

}  // namespace
