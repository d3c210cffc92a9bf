// The road-maintenance dispatchers as case tables: for a bound name, the settings
// `cfeqpp`, `cfmatp`, `which_str` and the tables in the data folder, which picker or
// counter runs, or which message is shown; F5 and F6 never open the same list; every
// action a case names is registered, and one that is not answers "Feature not available.".
#include <set>

#include "family/dispatchers.h"
#include "family_fixture.h"
#include "ui/dispatcher.h"

namespace {

using familytest::FamilyTest;
namespace fs = std::filesystem;

// The one setting value that flips the equipment and material cases. On F5, rm3det.eq1 runs geteqp
// under it and getveh otherwise.
const char* const kCost = "Cost Table File";

// Every picker and counter the two dispatchers can name.
const char* const kActions[] = {
    "getemp",   "gettwp",   "getroad",  "getroute",  "getrdsec", "getrdblc", "getrdelc", "getsubd",
    "getwork",  "getwork2", "getopno",  "getopcod",  "getcrew",  "getpaytp", "getbuexp", "getcity",
    "getculv",  "getbrdg",  "getguard", "getsignno", "getsleg",  "getvend",  "getname",  "getzphon",
    "getzlnam", "getzlgm2", "getrm3cd", "getvcode",  "getmatgp", "geteqp",   "getveh",   "getmat",
    "getinvl",  "gettwpr",  "getdwsws", "getzuser",  "getmtab",  "getzlogm", "getzvndn", "getzvend",
    "signass",  "culvass",  "guardass", "invnoass"};

class RoadMaintenance : public FamilyTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, since the data folder and the variables used below come
        // from it.
        FamilyTest::SetUp();
        // The tables the cases test for, beside the fixture's own.
        for (const char* t : {"sign", "signnum", "sleg", "name", "vemtab", "raw", "rinvloc"})
            tbtest::makeTable(dataFile(std::string(t) + ".dbf"), tbtest::looseFields({"x"}), {});
        // The copy is taken before the first replace, so it holds the program's own actions and
        // runner.
        saved = tb::ui::pickers();
        // Every action answers under its own name, counters too, through one recorder.
        for (const char* a : kActions)
            tb::ui::pickers().replace(QString::fromLatin1(a), [](const tb::ui::DataContext&) {
                // An empty descriptor will do, because the runner below looks at the name and not
                // at what the descriptor holds.
                return tb::ui::PickerDescriptor{};
            });
        // The runner keeps `this`, so it must be gone from the shared registry before the fixture
        // object is destroyed; TearDown sees to that.
        tb::ui::pickers().setRunner([this](const QString& name, const tb::ui::PickerDescriptor&,
                                           const QString& popfield, const tb::ui::DataContext&) {
            opened = name;
            // Both ways the target name travels are noted, the popfield variable and the argument,
            // joined by a bar, as in "unit|unit".
            popfieldSeen = tb::ui::toQ(vars.text("popfield")) + u'|' + popfield;
            // False reports that nothing was picked, so no value is written back.
            return false;
        });
    }
    void TearDown() override {
        // The registry is restored before the base fixture is taken down, because the recorder
        // reads `vars`.
        tb::ui::pickers() = saved;
        FamilyTest::TearDown();
    }

    // Null and "" are different cases: null releases the variable so that it does not exist, while
    // "" leaves it in place with an empty text.
    void setting(const char* var, const char* value) {
        if (value)
            vars.setText(var, value);
        else if (vars.exists(var))
            vars.release(var);
    }

    // What F5 (or F6) on name does: the action run, the message shown, or "" for nothing.
    QString outcome(const tb::ui::Dispatcher& d, const char* name, const char* cfeqpp = nullptr,
                    const char* cfmatp = nullptr, const char* which = nullptr,
                    const char* absent = nullptr) {
        // All three settings are written on each call, null ones included, so no case depends on
        // the one before it.
        setting("cfeqpp", cfeqpp);
        setting("cfmatp", cfmatp);
        setting("which_str", which);
        const fs::path file = absent ? dataFile(std::string(absent) + ".dbf") : fs::path();
        // For "sign" the file becomes sign.dbf.aside. With no absent table both paths are unused.
        const fs::path aside = file.string() + ".aside";
        // The table is moved and not deleted, so later cases find it with its contents. This
        // overload of rename throws on failure, so a case that names a table not in the folder
        // cannot pass unnoticed.
        if (absent) fs::rename(file, aside);
        opened.clear();
        prompter.clear();
        // Each run starts from the same area, and the check after it shows that the dispatcher
        // leaves the selection there whether it opened a list, showed a message or did nothing.
        session.select("rsal");
        d.run(QString::fromLatin1(name), ctx);
        // The table is put back before the first check, so a failed expectation leaves the folder
        // whole.
        if (absent) fs::rename(aside, file);
        EXPECT_EQ(session.selectedAlias(), "rsal") << name;
        if (!opened.isEmpty()) {
            // The action must have been told the bound name the user was on, by variable and by
            // argument alike, exactly as it was passed to run().
            EXPECT_EQ(popfieldSeen, QString::fromLatin1(name) + u'|' + QString::fromLatin1(name));
            // A run gives a list or a message, not both.
            EXPECT_TRUE(prompter.texts().isEmpty()) << name;
            return opened;
        }
        // Several messages are joined, so an unexpected second one breaks the comparison; no
        // message at all gives "".
        return prompter.texts().join(QStringLiteral(" / "));
    }

    // The registry as it was before SetUp changed it. Tests that need the real actions copy it
    // back themselves.
    tb::ui::PickerRegistry saved;
    // Name of the last action run; outcome() clears it first, so empty means that no action was
    // reached.
    QString opened;
    QString popfieldSeen;
};

// One row of a case table. Null in a setting releases that variable, and null in `absent` leaves
// the data folder complete.
struct Case {
    const char* name;
    const char* cfeqpp;
    const char* cfmatp;
    const char* which;
    const char* absent;  // a table taken out of the data folder
    QString result;
};

TEST_F(RoadMaintenance, F5CaseTable) {
    const QString none = tb::ui::kNoPopup;
    // Order matters for the stems: bbloc and beloc reach their own lists, while bloc and xxloc
    // fall to getrdsec. A closing digit is accepted, so xrdname2 reaches getroad just as xxrdname
    // does, but xxrdnames matches nothing. A row with an absent table and a picker as its result
    // shows that the dispatcher does not test for that table.
    const Case cases[] = {
        // The crew form: the foreman alone has a case.
        {"rm3crew.foreman", nullptr, nullptr, nullptr, nullptr, "getemp"},
        {"rm3crew.crew", nullptr, nullptr, nullptr, nullptr, none},
        {"rm3crew.desc", nullptr, nullptr, nullptr, nullptr, none},
        {"rm3crew.notes", nullptr, nullptr, nullptr, nullptr, none},
        // The maintenance editor.
        {"maint2.employee", nullptr, nullptr, nullptr, nullptr, "getemp"},
        {"maint2.sign_id", nullptr, nullptr, nullptr, "sign", "getsignno"},
        {"maint2.project", nullptr, nullptr, nullptr, nullptr, "getwork"},
        {"maint2.project", nullptr, nullptr, nullptr, "project",
         "Project/Work Order File not found"},
        {"maint2.notes", nullptr, nullptr, nullptr, nullptr, none},
        {"sign.sign_no", nullptr, nullptr, nullptr, nullptr, "signass"},
        {"sign.sign_no", nullptr, nullptr, nullptr, "signnum", "Sign Number File not found"},
        {"sign.legend", nullptr, nullptr, nullptr, "sleg", "Sign Legend File not found"},
        // The worksheet opens its work orders without a test; the structure numbers test.
        {"rm3head.project", nullptr, nullptr, nullptr, "project", "getwork"},
        {"rm3head.culv_no", nullptr, nullptr, nullptr, "culvert", "Culvert/Bridge File not found"},
        {"rm3code.bridge", nullptr, nullptr, nullptr, nullptr, "getbrdg"},
        {"rm3det.guard_no", nullptr, nullptr, nullptr, "guard", "Guardrail File not found"},
        {"rm3head.city", nullptr, nullptr, nullptr, "mail", "Mail Routes File not found"},
        {"rm3head.phone", nullptr, nullptr, nullptr, "zname", "Vendor File not found"},
        {"rm3det.vemcode", nullptr, nullptr, nullptr, nullptr, "getvcode"},
        {"rm3det.vemcode", nullptr, nullptr, nullptr, "vemtab",
         "Vehicle Maintenance Code File not found"},
        {"culvert.material", nullptr, nullptr, nullptr, "raw", "KVT Master File not found"},
        {"dwsfmast.location", nullptr, nullptr, nullptr, "rinvloc",
         "Inventory Locations File not found"},
        {"mtable.vendor", nullptr, nullptr, nullptr, nullptr, "getname"},
        {"rm3head.vendorno", nullptr, nullptr, nullptr, nullptr, "getvend"},
        // The counters: no test for the structure numbers.
        {"culvert.culv_no", nullptr, nullptr, nullptr, "culvert", "culvass"},
        {"guard.guard_no", nullptr, nullptr, nullptr, nullptr, "guardass"},
        {"rm3head.invoice", nullptr, nullptr, nullptr, nullptr, "invnoass"},
        {"rm3head.account", nullptr, nullptr, nullptr, nullptr, "getbuexp"},
        {"dwsfmast.regact", nullptr, nullptr, nullptr, nullptr, "getbuexp"},
        // Switches: "Cost Table File" exactly, trailing blanks aside.
        {"rm3det.eq1", kCost, nullptr, nullptr, nullptr, "geteqp"},
        {"rm3det.eq1", "Cost Table File   ", nullptr, nullptr, nullptr, "geteqp"},
        {"rm3det.eq1", "cost table file", nullptr, nullptr, nullptr, "getveh"},
        {"dwsfmast.spreader", nullptr, nullptr, nullptr, nullptr, "getveh"},
        {"rm3det.fuelpart", nullptr, kCost, nullptr, nullptr, "getmat"},
        {"rm3det.fuelpart", nullptr, "Vehicle File", nullptr, nullptr, "getmatgp"},
        // Whole names are compared in full and in their letter case.
        {"RM3DET.FUELPART", nullptr, kCost, nullptr, nullptr, none},
        {"rm3det.mat1loc", nullptr, nullptr, nullptr, nullptr, "getinvl"},
        {"rm3det.mat1cost", nullptr, kCost, nullptr, nullptr, none},
        // Stems in their order.
        {"xxrdname", nullptr, nullptr, nullptr, nullptr, "getroad"},
        {"xxrdnames", nullptr, nullptr, nullptr, nullptr, none},
        {"xrdname2", nullptr, nullptr, nullptr, nullptr, "getroad"},
        {"xmatloc", nullptr, kCost, nullptr, nullptr, "getinvl"},
        {"xmatloc", nullptr, nullptr, nullptr, "rinvloc", "Inventory Locations File not found"},
        {"xmatcode", nullptr, kCost, nullptr, nullptr, "getmat"},
        {"xmatcode", nullptr, nullptr, nullptr, nullptr, "getmatgp"},
        {"bbloc", nullptr, nullptr, nullptr, nullptr, "getrdblc"},
        {"beloc", nullptr, nullptr, nullptr, nullptr, "getrdelc"},
        {"bloc", nullptr, nullptr, nullptr, nullptr, "getrdsec"},
        {"bbloc2", nullptr, nullptr, nullptr, nullptr, "getrdblc"},
        {"xxloc", nullptr, nullptr, nullptr, nullptr, "getrdsec"},
        {"unit", nullptr, nullptr, nullptr, nullptr, "gettwp"},
        {"brtwp", nullptr, nullptr, nullptr, nullptr, "gettwpr"},
        {"bproject", nullptr, nullptr, nullptr, "project", "Project/Work Order File not found"},
        {"bbproject", nullptr, nullptr, nullptr, nullptr, "getwork"},
        {"bestnum", nullptr, nullptr, nullptr, nullptr, "getwork2"},
        {"bforeman", nullptr, nullptr, nullptr, nullptr, "getemp"},
        {"bempid", nullptr, nullptr, nullptr, nullptr, "getemp"},
        {"brecnum", nullptr, nullptr, nullptr, nullptr, "getdwsws"},
        {"bsignno", nullptr, nullptr, nullptr, "sign", "Sign File not found"},
        {"bsupname", nullptr, nullptr, nullptr, nullptr, "getname"},
        {"beq1", kCost, nullptr, nullptr, nullptr, "geteqp"},
        {"beq1", nullptr, nullptr, nullptr, nullptr, "getveh"},
        {"bcdo", nullptr, kCost, nullptr, nullptr, "getmtab"},
        {"bcdo", nullptr, nullptr, nullptr, nullptr, "getmatgp"},
        {"bcd", nullptr, kCost, nullptr, nullptr, "getmat"},
        {"abcuser", nullptr, nullptr, nullptr, nullptr, "getzuser"},
        {"aequser", nullptr, nullptr, nullptr, nullptr, "getveh"},
        {"bbinvloc", nullptr, nullptr, nullptr, nullptr, "getinvl"},
        // The structure kind, after the culvert table test for a bridge too.
        {"xstru", nullptr, nullptr, "Bridge", nullptr, "getbrdg"},
        {"xstru", nullptr, nullptr, "Bridge", "culvert", "Culvert/Bridge File not found"},
        {"xstru", nullptr, nullptr, "Culvert", nullptr, "getculv"},
        {"xstru", nullptr, nullptr, "Guardrail", "guard", "Guardrail File not found"},
        {"xstru", nullptr, nullptr, "Sign", nullptr, "getsignno"},
        {"xstru", nullptr, nullptr, "", nullptr, ""},
        {"xstru", nullptr, nullptr, nullptr, nullptr, ""},
        {"xstru", nullptr, nullptr, "bridge", nullptr, ""},
    };
    // The settings are printed with each failure, because the same name stands in several rows and
    // would not identify the row by itself.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(tb::family::nqxmpop(), c.name, c.cfeqpp, c.cfmatp, c.which, c.absent),
                  c.result)
            << c.name << " cfeqpp=" << (c.cfeqpp ? c.cfeqpp : "-")
            << " cfmatp=" << (c.cfmatp ? c.cfmatp : "-") << " which=" << (c.which ? c.which : "-")
            << " absent=" << (c.absent ? c.absent : "-");
}

TEST_F(RoadMaintenance, F6CaseTable) {
    const QString none = tb::ui::kNoPopup;
    // Where F5 has a switch, F6 gives the other list: rm3det.eq1 under the cost table setting is
    // geteqp on F5 and getveh here. Names with an F5 case may have none on F6, such as
    // maint2.employee.
    const Case cases[] = {
        {"maint2.project", nullptr, nullptr, nullptr, nullptr, "getzlogm"},
        {"maint2.project", nullptr, nullptr, nullptr, "zlog", "Response Log File not found"},
        {"maint2.employee", nullptr, nullptr, nullptr, nullptr, none},
        {"rm3head.vendorno", nullptr, nullptr, nullptr, nullptr, "getzvndn"},
        {"rm3head.vendnam", nullptr, nullptr, nullptr, "zname", "Vendor File not found"},
        {"rm3det.eq1", kCost, nullptr, nullptr, nullptr, "getveh"},
        {"rm3det.eq1", nullptr, nullptr, nullptr, nullptr, "geteqp"},
        {"rm3det.mat1", nullptr, kCost, nullptr, nullptr, "getmatgp"},
        {"rm3det.fuelpart", nullptr, nullptr, nullptr, nullptr, "getmat"},
        // No location case: matloc is a material name here.
        {"xmatloc", nullptr, nullptr, nullptr, nullptr, "getmat"},
        {"xxproject", nullptr, nullptr, nullptr, nullptr, "getzlogm"},
        {"rm3crew.foreman", nullptr, nullptr, nullptr, nullptr, none},
        {"dwsfmast.vehicle", nullptr, nullptr, nullptr, nullptr, none},
    };
    // The rows run through the same outcome() as F5, with nqxmpop2 in place of nqxmpop.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(tb::family::nqxmpop2(), c.name, c.cfeqpp, c.cfmatp, c.which, c.absent),
                  c.result)
            << c.name;
}

TEST_F(RoadMaintenance, F5AndF6NeverOpenTheSameList) {
    // The cast gives all four values the type const char*; a bare nullptr would keep the compiler
    // from deducing the type of the list.
    for (const char* value : {kCost, "Vehicle File", "", static_cast<const char*>(nullptr)})
        for (const char* name : {"rm3det.eq1", "beqp", "rm3det.mat1", "rm3det.fuelpart", "xmat"}) {
            // Both settings get the same value, so equipment names and material names can share
            // one loop.
            const QString f5 = outcome(tb::family::nqxmpop(), name, value, value);
            const QString f6 = outcome(tb::family::nqxmpop2(), name, value, value);
            // Without this check two different messages, or a message and a list, would pass as
            // two different lists.
            EXPECT_TRUE(f5.startsWith("get") && f6.startsWith("get")) << name << f5.toStdString();
            EXPECT_NE(f5, f6) << name << " under " << (value ? value : "no setting");
        }
}

TEST_F(RoadMaintenance, EveryNamedActionIsRegistered) {
    tb::ui::pickers() = saved;  // the program's own registry
    std::set<QString> named;
    for (const tb::ui::Dispatcher* d : {&tb::family::nqxmpop(), &tb::family::nqxmpop2()}) {
        for (const tb::ui::PopupCase& c : d->cases()) {
            // A case without a choose function has a fixed picker, so its name can be taken as it
            // stands and must not be empty.
            if (!c.choose) {
                EXPECT_FALSE(c.picker.isEmpty()) << c.text.toStdString();
                named.insert(c.picker);
                continue;
            }
            // A chosen picker depends on the settings, so each such case is asked under all ten
            // combinations. "other" and "Pier" match no switch value and bring out the fallback
            // branches.
            for (const char* v : {kCost, "other"})
                for (const char* kind : {"Culvert", "Guardrail", "Sign", "Bridge", "Pier"}) {
                    setting("cfeqpp", v);
                    setting("cfmatp", v);
                    setting("which_str", kind);
                    // choose() is called directly, so the name is collected without running an
                    // action or needing a bound field.
                    const QString p = c.choose(ctx).picker;
                    // A choice may name no picker, as for an unknown structure kind. The set drops
                    // repeats, since many cases share a list.
                    if (!p.isEmpty()) named.insert(p);
                }
        }
    }
    // A new action in either dispatcher must also be added to kActions, or this count no longer
    // agrees; the same holds for an entry that no case names any more.
    EXPECT_EQ(named.size(), std::size(kActions));
    for (const QString& n : named) EXPECT_TRUE(tb::ui::pickers().has(n)) << n.toStdString();
    // The crew form's dispatcher by name is the whole one.
    const tb::ui::Dispatcher* byName = tb::ui::dispatchers().find("nqxmpop");
    // An assertion and not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->cases().size(), tb::family::nqxmpop().cases().size());
    // The sum is 140 cases, so adding or dropping a case in nqxmpop means changing this figure
    // too.
    EXPECT_EQ(tb::family::nqxmpop().cases().size(), 93u + 47u);
    ASSERT_NE(tb::ui::dispatchers().find("nqxmpop2"), nullptr);
}

TEST_F(RoadMaintenance, AnUnregisteredListAnswersFeatureNotAvailable) {
    // Copying the whole registry back also takes the recorder off, so the run below goes through
    // the program's own path.
    tb::ui::pickers() = saved;
    // The removal changes the shared registry; TearDown restores it for the tests that follow.
    tb::ui::pickers().remove("getsignno");
    prompter.clear();
    session.select("rsal");
    // This name leads to getsignno whatever the settings and without a test for the sign table, so
    // the missing action is the one thing that can produce a message.
    tb::family::nqxmpop().run("maint2.sign_id", ctx);
    // The list must hold exactly this one message, and the caller's area must still be selected
    // afterwards.
    EXPECT_EQ(prompter.texts(), QStringList{tb::ui::kFeatureNotAvailable});
    EXPECT_EQ(session.selectedAlias(), "rsal");
}

}  // namespace
