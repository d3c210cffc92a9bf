// The sign side's pop-up dispatchers as case tables: which picker, routine or message each
// bound name reaches, with the tables a case looks for present or absent.
#include "signs/dispatchers.h"

#include <optional>
#include <string_view>

#include "sign_fixture.h"
#include "support/dispatch_cases.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"

using namespace signtest;

namespace {

namespace fs = std::filesystem;

using Get = const tb::ui::Dispatcher& (*)();

// expect may also be "routine"; files "-sign" or "-sleg" takes that table away.
using Row = tbtest::DispatchRow;

const QString kNone = tb::ui::kNoPopup;
// The rows give their expected text as const char*, so the messages are spelled out here. kNo
// answers a name that no case of the dispatcher knows; the others answer for a case whose table is
// absent.
const char* const kNo = "Popup selection is not available for this field";
const char* const kWork = "Ostravin Work Order File not found";
const char* const kZlog = "Response Log File not found";
const char* const kLocs = "Inventory Locations File not found";
const char* const kInvTable = "Inventory Table File not found";

using tb::signs::nqxbpop;
using tb::signs::nqxbpop2;
using tb::signs::nqxbpop3;
using tb::signs::popkvtr;
using tb::signs::popkvtr2;
using tb::signs::popsignr;

// A row is a dispatcher, a bound name, what must come of it, and the tables present for the call.
// A result beginning with "get" names a picker; other text, apart from "routine", is a message. A
// name can stand twice to show both branches of a file test: "cfinvloc" opens getinvl while
// rinvloc is there and gives kLocs while it is not. A row without the last part runs with none of
// the lookedFor tables.
const std::vector<Row>& rows() {
    // Built once and kept to the end of the program: the fixture hands its address to the
    // recorder, and one test keeps a pointer to a row.
    static const std::vector<Row> r = {
        // nqxbpop: its exact names.
        {nqxbpop, "sign.unit", "gettwp"},
        {nqxbpop, "sign.road_name", "getroad"},
        {nqxbpop, "sign.inter_road", "getroad"},
        {nqxbpop, "signpic.road_name", "getroad"},
        {nqxbpop, "sign.route_no", "getroute"},
        {nqxbpop, "sign.inter_rout", "getroute"},
        {nqxbpop, "sign.tourrt", "getroute"},
        {nqxbpop, "sign.fromloc", "getrdblc"},
        {nqxbpop, "sign.beginpt", "getrdblc"},
        {nqxbpop, "signpic.fromloc", "getrdblc"},
        {nqxbpop, "sign.loccode", "getrdsec"},
        {nqxbpop, "sign.subdiv", "getsubd"},
        {nqxbpop, "sign.legend", "getsleg"},
        {nqxbpop, "sign.mutcd2", "getsleg"},
        {nqxbpop, "sign.mutcd3", "getsleg"},
        {nqxbpop, "sign.type", "getstype"},
        {nqxbpop, "sign2.type", "getstype"},
        {nqxbpop, "sleg.type", "getstype"},
        {nqxbpop, "sign.mattype", "getsmatt"},
        {nqxbpop, "sign2.mattype", "getsmatt"},
        {nqxbpop, "sleg.mattype", "getsmatt"},
        {nqxbpop, "sleg2.mattype", "getsmatt"},
        {nqxbpop, "sign.size", "getsize"},
        {nqxbpop, "sign2.size", "getsize"},
        {nqxbpop, "sleg.size", "getsize"},
        {nqxbpop, "sign.back_color", "getcolor"},
        {nqxbpop, "sign.leg_color", "getcolor"},
        {nqxbpop, "sign2.back_color", "getcolor"},
        {nqxbpop, "sign2.leg_color", "getcolor"},
        {nqxbpop, "sleg.back_color", "getcolor"},
        {nqxbpop, "sleg.leg_color", "getcolor"},
        {nqxbpop, "sign.owner", "getmntre"},
        {nqxbpop, "sign2.owner", "getmntre"},
        {nqxbpop, "sign.support", "getsuptp"},
        {nqxbpop, "sign2.support", "getsuptp"},
        {nqxbpop, "sign.manuf", "getmanuf"},
        {nqxbpop, "sign2.manuf", "getmanuf"},
        {nqxbpop, "sign.sign_class", "getsclas"},
        {nqxbpop, "sign2.sign_class", "getsclas"},
        {nqxbpop, "dwsfmast.crew", "getcrew"},
        {nqxbpop, "insp2.inspector", "getemp"},
        {nqxbpop, "insp2.insp2", "getemp"},
        {nqxbpop, "maint2.employee", "getemp"},
        {nqxbpop, "sign.tagnum", "getmatgp"},
        {nqxbpop, "rsal.tagnum", "getmatgp"},
        {nqxbpop, "signmat.tagnum", "getmatgp"},
        {nqxbpop, "rsal.loc", "getinvl"},  // no file test for the exact name
        {nqxbpop, "rsal.maint_id", "getmaint"},
        {nqxbpop, "signmat.maint_id", "getmaint"},
        {nqxbpop, "maint2.sign_id", "getsignid"},
        {nqxbpop, "insp2.sign_id", "getsignid"},
        {nqxbpop, "signmat.sign_id", "getsignid"},
        {nqxbpop, "signpic.sign_id", "getsignrd"},
        {nqxbpop, "sign.latitude", "getsigno", "signold"},
        {nqxbpop, "sign.longitude", "Old Sign File not found"},
        {nqxbpop, "maint2.project", "getwork", "project"},
        {nqxbpop, "insp2.project", kWork, "zlog"},  // F5 tests only its own table
        {nqxbpop, "sign.sign_no", "routine"},
        {nqxbpop, "signpic.sign_no", "routine"},
        // nqxbpop: the fragments, and the names that reach them.
        {nqxbpop, "sizeb1", "getsize"},
        {nqxbpop, "bsize", "getsize"},
        {nqxbpop, "unitx", "gettwp"},
        {nqxbpop, "routex", "getroute"},
        {nqxbpop, "roadx", "getroad"},
        {nqxbpop, "loccx", "getrdsec"},
        {nqxbpop, "bloc6", "getrdsec"},  // the road section, never the inventory location
        {nqxbpop, "eloc6", "getrdsec"},
        {nqxbpop, "brout", "getroute"},
        {nqxbpop, "brdnam", "getroad"},
        {nqxbpop, "btwp", "gettwp"},
        {nqxbpop, "empb", "getemp"},
        {nqxbpop, "s1subdivb2", "getsubd"},
        {nqxbpop, "s1routeb6", "getroute"},
        {nqxbpop, "s1roadnamee6", "getroad"},
        {nqxbpop, "s1unitb6", "gettwp"},
        {nqxbpop, "s1legende6", "getsleg"},
        {nqxbpop, "s1signnob2", "getsignno"},
        {nqxbpop, "s1logpointb6", kNo},  // the sign browse's log point and dates
        {nqxbpop, "s1idatee6", kNo},
        {nqxbpop, "bmutcd", "getsleg"},
        {nqxbpop, "emutcd", "getsleg"},
        {nqxbpop, "typex", "getstype"},
        {nqxbpop, "projectx", kWork},
        {nqxbpop, "cfinvloc", "getinvl", "rinvloc"},
        {nqxbpop, "cfinvloc", kLocs},
        // Traps: capitals, blanks, names no case knows.
        {nqxbpop, "SIGN.UNIT", kNo},
        {nqxbpop, "INSP2.DATE", kNo},
        {nqxbpop, "Sign.legend", kNo},
        {nqxbpop, "", kNo},
        {nqxbpop, "               ", kNo},
        {nqxbpop, "sign.unitx", kNo},
        {nqxbpop, "sign.legend  ", "getsleg"},  // trailing blanks aside
        {nqxbpop, "sleg.legend", kNo},
        {nqxbpop, "sleg.ldesc", kNo},
        {nqxbpop, "sleg.lprice", kNo},
        {nqxbpop, "cfcompany", kNo},
        // nqxbpop2.
        {nqxbpop2, "maint2.project", "getzlogm", "zlog"},
        {nqxbpop2, "insp2.project", kZlog, "project"},  // F6 tests only its own table
        {nqxbpop2, "projectb2", "getzlogm", "zlog"},
        {nqxbpop2, "projecte8", kZlog},
        {nqxbpop2, "rsal.tagnum", "getmatsi"},
        {nqxbpop2, "sign.legend", kNo},
        {nqxbpop2, "sign.sign_no", kNo},
        // nqxbpop3: the quick sign form's names.
        {nqxbpop3, "sign2.unit", "gettwp"},
        {nqxbpop3, "sign2.road_name", "getroad"},
        {nqxbpop3, "sign2.inter_road", "getroad"},
        {nqxbpop3, "sign2.route_no", "getroute"},
        {nqxbpop3, "sign2.inter_rout", "getroute"},
        {nqxbpop3, "sign2.tourrt", "getroute"},
        {nqxbpop3, "sign2.fromloc", "getrdblc"},
        {nqxbpop3, "sign2.beginpt", "getrdblc"},
        {nqxbpop3, "sign2.loccode", "getrdsec"},
        {nqxbpop3, "sign2.subdiv", "getsubd"},
        {nqxbpop3, "sign2.legend", "getsleg"},
        {nqxbpop3, "sign2.mutcd2", "getsleg"},
        {nqxbpop3, "sign2.mutcd3", "getsleg"},
        {nqxbpop3, "sign2.type", "getstype"},
        {nqxbpop3, "sleg2.mattype", "getsmatt"},
        {nqxbpop3, "sign2.back_color", "getcolor"},
        {nqxbpop3, "sign2.leg_color", "getcolor"},
        {nqxbpop3, "sign2.owner", "getmntre"},
        {nqxbpop3, "sign2.support", "getsuptp"},
        {nqxbpop3, "sign2.manuf", "getmanuf"},
        {nqxbpop3, "sign2.sign_class", "getsclas"},
        {nqxbpop3, "insp2.inspector", "getemp"},
        {nqxbpop3, "maint2.employee", "getemp"},
        {nqxbpop3, "rsal.tagnum", "getmatgp"},
        {nqxbpop3, "signmat.tagnum", "getmatgp"},
        {nqxbpop3, "rsal.maint_id", "getmaint"},
        {nqxbpop3, "signmat.maint_id", "getmaint"},
        {nqxbpop3, "maint2.sign_id", "getsignid"},
        {nqxbpop3, "insp2.sign_id", "getsignid"},
        {nqxbpop3, "signmat.sign_id", "getsignid"},
        {nqxbpop3, "maint2.project", "getwork", "project"},
        {nqxbpop3, "insp2.project", kWork},
        {nqxbpop3, "sign2.sign_no", "routine"},
        {nqxbpop3, "sign2.mattype", kNo},  // no case here, although nqxbpop has one
        {nqxbpop3, "sign2.size", kNo},
        {nqxbpop3, "sign.unit", kNo},
        {nqxbpop3, "insp2.insp2", kNo},
        {nqxbpop3, "unitx", "gettwp"},
        {nqxbpop3, "routx", "getroute"},
        {nqxbpop3, "roadx", "getroad"},
        {nqxbpop3, "loccx", "getrdsec"},
        {nqxbpop3, "brout", "getroute"},
        {nqxbpop3, "brdnam", "getroad"},
        {nqxbpop3, "btwp", "gettwp"},
        {nqxbpop3, "empx", "getemp"},
        {nqxbpop3, "s1subdivb2", "getsubd"},
        {nqxbpop3, "s1routeb6", "getroute"},
        {nqxbpop3, "s1roadb6", "getroad"},
        {nqxbpop3, "s1unitb6", "gettwp"},
        {nqxbpop3, "projectx", kWork},
        {nqxbpop3, "s1legendb6", kNo},
        {nqxbpop3, "bloc6", kNo},
        // popsignr.
        {popsignr, "unitb2", "gettwp"},
        {popsignr, "unite9", "gettwp"},
        {popsignr, "routeb8", "getroute"},
        {popsignr, "roadnameb2", "getroad"},
        {popsignr, "roaddirb2", "getroad"},  // begins with "road"
        {popsignr, "roaddire2", "getroad"},
        {popsignr, "signb2", "getsignid"},
        {popsignr, "signe2", "getsignid"},
        {popsignr, "bsignid", "getsignno"},
        {popsignr, "esignid", "getsignno"},
        {popsignr, "manufb2", "getmanuf"},
        {popsignr, "subdive2", "getsubd"},
        {popsignr, "legendb4", "getsleg"},
        {popsignr, "legende8", "getsleg"},
        {popsignr, "rep_workb2", "getswork"},
        {popsignr, "rep_worke8", "getswork"},
        {popsignr, "rep_work2b2", "getpwork"},
        {popsignr, "rep_work2e8", "getpwork"},
        {popsignr, "rep_causeb2", "getcause"},
        {popsignr, "empb2", "getemp"},
        {popsignr, "inspectb9", "getemp"},
        {popsignr, "inspectorb2", "getemp"},
        {popsignr, "projectb2", "getwork", "project"},
        {popsignr, "projecte8", kWork, "zlog"},
        {popsignr, "brouteb", "getroute"},
        {popsignr, "brdname", "getroad"},
        {popsignr, "btwpx", "gettwp"},
        {popsignr, "sizeb2", "getsize"},
        {popsignr, "bsizex", "getsize"},
        {popsignr, "typeb2", "getstype"},
        {popsignr, "insp2b2", "getemp"},
        {popsignr, "spics", kNo},
        {popsignr, "", kNo},
        {popsignr, "UNITB2", kNo},
        // popkvtr.
        {popkvtr, "bcodeo2", "getbuexp", "buexp"},
        {popkvtr, "ecodeo2", "Expenditure Account Master File not found"},
        {popkvtr, "bacctreq3", "getjareq"},
        {popkvtr, "bpono3", "getjpono"},
        {popkvtr, "epono", "getjpono"},
        {popkvtr, "breq3", "getjreq"},
        {popkvtr, "bsupnum", "getvend"},
        {popkvtr, "bsupnumB", "getvend"},
        {popkvtr, "esupnum3", "getvend"},
        {popkvtr, "bsupname", "getname"},
        {popkvtr, "esupname2", "getname"},
        {popkvtr, "btagnum", "getraw"},
        {popkvtr, "etagnumB", "getraw"},
        {popkvtr, "bcatgy", "getrawc", "rawcat"},
        {popkvtr, "ecat", kInvTable},
        {popkvtr, "btype", "getrawt", "rawtype"},
        {popkvtr, "etype3", kInvTable},
        {popkvtr, "bsrce", "getraws", "rawsrce"},
        {popkvtr, "begcat", "getrawc", "rawcat"},
        {popkvtr, "rectype", "getrawt", "rawtype"},  // "type" at position 4
        {popkvtr, "rectype", kInvTable},
        {popkvtr, "begsrceB", "getraws", "rawsrce"},
        {popkvtr, "endsrce", kInvTable},
        {popkvtr, "bculvnum", "getculv", "culvert"},
        {popkvtr, "eculvnum2", "Culvert/Bridge File not found"},
        {popkvtr, "bsignnum", "getsignid"},
        {popkvtr, "esignnum2", "Sign File not found", "-sign"},
        {popkvtr, "bguardnum", "getguard", "guard"},
        {popkvtr, "eguardnum2", "Guardrail File not found"},
        {popkvtr, "bbridgenum", "getbrdg", "culvert"},
        {popkvtr, "ebridgenum2", "Culvert/Bridge File not found"},
        {popkvtr, "bvnum2", "getveh"},
        {popkvtr, "begloc", "getinvl", "rinvloc"},  // "loc " at 4: the name ends there
        {popkvtr, "endloc", kLocs},
        {popkvtr, "bloc", "getinvl", "rinvloc"},  // "loc " at 2
        {popkvtr, "eloc", kLocs},
        {popkvtr, "beglocB", "getinvl", "rinvloc"},  // "loc" at 4
        {popkvtr, "begloc2a", "getinvl", "rinvloc"},
        {popkvtr, "endloc3a", kLocs},
        {popkvtr, "blocx", kNo},  // "loc" at 2 followed by a letter
        {popkvtr, "bloc2", kNo},
        {popkvtr, "blegend1", "getsleg"},
        {popkvtr, "elegend", "MUTCD Code File not found", "-sleg"},
        {popkvtr, "bproject", "getwork", "project"},
        {popkvtr, "eproject2", kWork},
        {popkvtr, "btagnumx", "getraw"},
        {popkvtr, "xtagnum", "getraw"},
        {popkvtr, "broute2", "getroute"},
        {popkvtr, "xsupnam", "getname"},
        {popkvtr, "xsupnum", "getvend"},
        {popkvtr, "broad", "getroad"},
        {popkvtr, "begveh3a", "getveh"},
        {popkvtr, "bempid", "getemp", "dwsfmast"},
        {popkvtr, "eempid", "Employee Rates File not found"},
        {popkvtr, "bacct2", "getbuexp", "buexp"},
        {popkvtr, "eacct2", "Expenditure Master File not found"},
        {popkvtr, "BTAGNUM", kNo},
        {popkvtr, "", kNo},
        // popkvtr2.
        {popkvtr2, "bproject", "getzlogm", "zlog"},
        {popkvtr2, "eproject2", kZlog, "project"},
        {popkvtr2, "projectb2", "getzlogm", "zlog"},
        {popkvtr2, "bvnum", kNo},
    };
    return r;
}

// The tables that presentOnly switches from row to row. A table whose presence decides a row's
// result belongs here, or the row would see whatever the fixture has. sign and sleg are not in the
// list, because a row takes them away by name, with "-sign" or "-sleg".
const std::vector<const char*>& lookedFor() {
    static const std::vector<const char*> t = {"project", "zlog",   "rinvloc", "signold",
                                               "buexp",   "rawcat", "rawtype", "rawsrce",
                                               "culvert", "guard",  "dwsfmast"};
    return t;
}

// Adds a recorder to the sign fixture: its opened list collects the names of the pickers reached,
// while the prompter collects the messages. Together they tell what a bound name led to.
class DispatcherTable : public SignTest {
  protected:
    void SetUp() override {
        SignTest::SetUp();
        // Built after the base SetUp and from the address of the rows, which therefore have to
        // outlive it.
        recorder.emplace(std::initializer_list<const std::vector<Row>*>{&rows()});
    }
    void TearDown() override {
        // Goes before the base fixture is taken down, the reverse of SetUp.
        recorder.reset();
        SignTest::TearDown();
    }
    // Optional, so that it can be built and dropped at set points of a test and not together with
    // the fixture object.
    std::optional<tbtest::PickerRecorder> recorder;
};

// The rows share one fixture, so each turn sets its tables, clears what was recorded and undoes
// its renames. EXPECT carries on after a failure, so one wrong row does not hide the result of
// those behind it.
TEST_F(DispatcherTable, EveryNameReachesItsPickerRoutineOrMessage) {
    for (const Row& r : rows()) {
        const std::string files = r.files;
        SCOPED_TRACE(std::string(r.name) + " [" + files + "] -> " + r.expect);
        // Runs for each row, because the row before may have had other tables: "maint2.project"
        // needs project to open getwork, while "projectx" expects the message that the work order
        // file is missing.
        tbtest::presentOnly(root / "data", lookedFor(), files);
        const bool noSign = files == "-sign", noSleg = files == "-sleg";
        // Renamed and not deleted, so that the table can be put back below for the rows that
        // follow.
        if (noSign) fs::rename(dataFile("sign.dbf"), dataFile("sign.bak"));
        if (noSleg) fs::rename(dataFile("sleg.dbf"), dataFile("sleg.bak"));
        // Both records start empty, or the result of the row before would be read as this one's.
        recorder->clear();
        prompter.clear();
        const bool ran = r.dispatcher().run(QString::fromLatin1(r.name), ctx);
        // string_view compares the characters; == between two const char* would compare addresses.
        if (std::string_view(r.expect) == "routine") {
            EXPECT_TRUE(ran);
            // Which routine ran is not told apart here: a routine is known by run returning true
            // with no picker opened and no message shown.
            EXPECT_TRUE(recorder->opened.isEmpty());
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        } else {
            // A picker or a message is expected here, and the row's result text says which.
            tbtest::expectReached(*recorder, prompter, r);
        }
        EXPECT_FALSE(vars.exists("popfield"));  // released after the call
        if (noSign) fs::rename(dataFile("sign.bak"), dataFile("sign.dbf"));
        if (noSleg) fs::rename(dataFile("sleg.bak"), dataFile("sleg.dbf"));
    }
}

// Every exact name is tested before the first fragment, in both case tables that have both.
TEST_F(DispatcherTable, ExactNamesComeBeforeTheFragments) {
    // The order matters because a fragment looks at just a part of the name: standing earlier, it
    // could take a name that has an exact case further down.
    for (Get d : {nqxbpop, nqxbpop3}) {
        bool fragment = false;
        for (const tb::ui::PopupCase& c : d().cases()) {
            // From the first fragment on the flag stays true, and an exact name after it fails. A
            // table of Name, Chars, Name would pass at the first two and fail at the third.
            if (c.match == tb::ui::PopupCase::Match::Chars) fragment = true;
            EXPECT_FALSE(fragment && c.match == tb::ui::PopupCase::Match::Name)
                << c.text.toStdString();
        }
    }
}

// No name matches two fragments of a sign form that open different pickers: the order of
// the fragments, and where the ones both forms share go, does not change what opens.
TEST(SignFormFragments, NeverCompeteForOneName) {
    using tb::ui::PopupCase;
    // Some name matches both: where both look at a character, they want the same one.
    auto bothMatchOne = [](const PopupCase& a, const PopupCase& b) {
        // Walks through a's characters and finds the index j in b's text that looks at the same
        // position of the name. With "road" at 1 and "btwp" at 1, j is 0 and "r" meets "b", so no
        // name fits both. With "road" at 1 and "loc" at 6, j runs from -5 to -2, nothing overlaps,
        // and "roadxloc" fits both.
        for (int i = 0; i < a.text.size(); ++i) {
            const int j = a.start + i - b.start;
            // A j outside b's text means that b does not look at this character, so it cannot
            // object to it.
            if (j >= 0 && j < b.text.size() && a.text[i] != b.text[j]) return false;
        }
        return true;
    };
    // The cases are read and no dispatcher runs, so this test needs no fixture.
    for (Get d : {nqxbpop, nqxbpop3}) {
        std::vector<PopupCase> fragments;
        for (const PopupCase& c : d().cases())
            if (c.match == PopupCase::Match::Chars) fragments.push_back(c);
        // With no fragments the loops below would compare nothing and the test would pass.
        ASSERT_FALSE(fragments.empty());
        // Starting k after i takes each pair once, which is enough, as bothMatchOne gives the same
        // answer either way round.
        for (size_t i = 0; i < fragments.size(); ++i)
            for (size_t k = i + 1; k < fragments.size(); ++k) {
                const PopupCase& a = fragments[i];
                const PopupCase& b = fragments[k];
                // Two fragments may share a name if they lead to the same picker after the same
                // file test. The table counts as well: with different ones, the same picker could
                // open for one case and give way to a message for the other.
                if (a.picker == b.picker && a.table == b.table) continue;
                // A failure prints both positions and texts, enough to find the two cases.
                EXPECT_FALSE(bothMatchOne(a, b)) << a.start << " " << a.text.toStdString() << " / "
                                                 << b.start << " " << b.text.toStdString();
            }
    }
}

// A picker nobody registered yet answers so, and is reached once it is registered.
TEST_F(DispatcherTable, ALaterPickerIsReachedByName) {
    // Points into the static rows, so it stays valid after the loop.
    const Row* later = nullptr;
    // There is no break, so the last fitting row wins: "begveh3a" of popkvtr, which opens getveh.
    // Rows that name tables are passed over, so that the picker's registration alone decides the
    // outcome.
    for (const Row& r : rows())
        if (QString::fromLatin1(r.expect).startsWith("get") && !*r.files) later = &r;
    ASSERT_NE(later, nullptr);
    const QString picker = QString::fromLatin1(later->expect);
    // Takes the entry away, so the case still names its picker but nothing is registered under
    // that name.
    tb::ui::pickers().remove(picker);
    later->dispatcher().run(QString::fromLatin1(later->name), ctx);
    // The case did match, so the answer is this message and not the one for an unknown name.
    EXPECT_EQ(prompter.texts(), QStringList{tb::ui::kFeatureNotAvailable});
    EXPECT_TRUE(recorder->opened.isEmpty());
    // An empty descriptor will do, as the test asks just whether the name was reached. The same
    // row then runs again with nothing else changed, so the dispatcher has to look the picker up
    // at each run.
    tb::ui::pickers().replace(
        picker, [](const tb::ui::DataContext&) { return tb::ui::PickerDescriptor{}; });
    prompter.clear();
    later->dispatcher().run(QString::fromLatin1(later->name), ctx);
    // One entry is expected, because the first run added none.
    EXPECT_EQ(recorder->opened, QStringList{picker});
}

}  // namespace
