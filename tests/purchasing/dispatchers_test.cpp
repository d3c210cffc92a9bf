// The inventory forms' pop-up dispatchers as a case table: the picker, numbering program or
// message each bound name reaches, with the tables a guarded row looks for present or not;
// and every box of the receipt, usage and item edit forms reaching its row or the fallback.
#include "purchasing/dispatchers.h"

#include <optional>
#include <set>

#include "items/item_edit.h"
#include "purchasing/usage_form.h"
#include "receipts_fixture.h"
#include "support/dispatch_cases.h"
#include "ui/field_controller.h"

using namespace tb;
using tbtest::ReceiptsTest;

namespace {


using Get = const ui::Dispatcher& (*)();
using purchasing::nqxjpop;
using purchasing::nqxjpop2;

using Row = tbtest::DispatchRow;

// The message texts are spelled out here rather than taken from the dispatchers, so a change of
// wording there fails a row.
const char* const kNo = "Popup selection is not available for this field";
const char* const kBuexp = "Expenditure Master File not found";
const char* const kInvTable = "Inventory Table File not found";
const char* const kSignTable = "Sign Table File not found";
const char* const kCulvert = "Culvert/Bridge File not found";
const char* const kLocs = "Inventory Locations File not found";
const char* const kEmp = "Employee Rates File not found";

// The names the three forms bind first, each as the form reaches it.
const std::vector<Row>& formRows() {
    // A row holds the dispatcher, the bound name, the picker or message expected, and the tables
    // present while it runs. The rows here must expect a picker, because the form test compares
    // that column with the dispatcher's own picker name. Each must also be bound on one of the
    // three forms, or that test reports it. The static keeps the rows alive for the recorder,
    // which is given their address.
    static const std::vector<Row> r = {
        // Item edit form.
        {nqxjpop, "raw.supnum", "getvend"},
        {nqxjpop, "raw.supname", "getname"},
        {nqxjpop, "raw.loc", "getinvl"},  // no file test for the whole name
        {nqxjpop, "raw.code", "getbuexp", "buexp"},
        {nqxjpop, "raw.altsup", "getvend"},
        {nqxjpop, "raw.catagory", "getrawc", "rawcat"},
        {nqxjpop, "raw.type", "getrawt", "rawtype"},
        {nqxjpop, "raw.invsrce", "getraws", "rawsrce"},
        {nqxjpop, "raw.vcode", "getvcode"},
        // Receipt form.
        {nqxjpop, "rrcp.tagnum", "getraw"},
        {nqxjpop, "rrcp.supnum", "getvend"},
        {nqxjpop, "rrcp.supname", "getname"},
        {nqxjpop, "rrcp.loc", "getinvl"},
        {nqxjpop, "rrcp.loc2", "getveh"},  // the vehicle, not the location
        {nqxjpop, "rrcp.legend", "getsleg"},
        {nqxjpop, "rrcp.signtype", "getstype", "TABSTYPE"},
        {nqxjpop, "rrcp.mattype", "getsmatt", "TABMATTP"},
        {nqxjpop, "rrcp.back_color", "getcolor", "TABCOLOR"},
        {nqxjpop, "rrcp.leg_color", "getcolor", "TABCOLOR"},
        {nqxjpop, "rrcp.manuf", "getmanuf", "TABMANUF"},
        {nqxjpop, "rrcp.size", "getsize", "TABSIZE"},
        {nqxjpop, "rrcp.code", "getbuexp", "buexp"},
        {nqxjpop, "rrcp.pono", "getjpono"},
        {nqxjpop, "rrcp.accntreq", "getjareq"},
        {nqxjpop, "rrcp.req", "getjreq"},
        // Usage form.
        {nqxjpop, "rsal.tagnum", "getraw"},
        {nqxjpop, "rsal.loc", "getinvl"},
        {nqxjpop, "rsal.vnum", "getveh"},
        {nqxjpop, "rsal.roadname", "getroad"},
        {nqxjpop, "rsal.route_no", "getroute"},
        {nqxjpop, "rsal.supnum", "getvend"},
        {nqxjpop, "rsal.supname", "getname"},
        {nqxjpop, "rsal.culvertnum", "getculv", "culvert"},
        {nqxjpop, "rsal.signnum", "getsignid", "sign"},
        {nqxjpop, "rsal.guardnum", "getguard", "guard"},
        {nqxjpop, "rsal.bridgenum", "getbrdg", "culvert"},
        {nqxjpop, "rsal.empid", "getemp", "dwsfmast"},
        {nqxjpop, "rsal.project", "getwork", "project"},
        {nqxjpop, "rsal.code", "getbuexp", "buexp"},
        {nqxjpop, "rsal.maint_id", "getmaint2", "maint2"},
        // F6 of the receipt and usage forms.
        {nqxjpop2, "rrcp.tagnum", "getmfgr1"},
        {nqxjpop2, "rrcp.req", "getponor"},
        {nqxjpop2, "rsal.tagnum", "getmatsi"},
        {nqxjpop2, "rsal.project", "getzlogm", "zlog"},
    };
    return r;
}

const std::vector<Row>& otherRows() {
    // These rows are run but need not be bound on a form. The fourth column also serves to show
    // what does not help: "raw.type" with rawcat and rawsrce present still gives the message,
    // because its own rawtype is missing. Likewise "rsal.project" is not satisfied by zlog under
    // F5, nor by project under F6.
    static const std::vector<Row> r = {
        // Each guard with its table missing, word for word.
        {nqxjpop, "raw.code", kBuexp},
        {nqxjpop, "rsal.code", kBuexp},
        {nqxjpop, "raw.catagory", kInvTable},
        {nqxjpop, "raw.type", kInvTable, "rawcat rawsrce"},  // each its own table
        {nqxjpop, "raw.invsrce", kInvTable, "rawcat rawtype"},
        {nqxjpop, "rrcp.signtype", kSignTable},
        {nqxjpop, "rrcp.size", kSignTable, "TABSTYPE TABMATTP TABCOLOR TABMANUF"},
        {nqxjpop, "rrcp.leg_color", kSignTable},
        {nqxjpop, "rsal.culvertnum", kCulvert},
        {nqxjpop, "rsal.bridgenum", kCulvert},
        {nqxjpop, "rsal.guardnum", "Guardrail File not found"},
        {nqxjpop, "rsal.signnum", "Sign File not found"},
        {nqxjpop, "rsal.empid", kEmp},
        {nqxjpop, "rsal.project", "Gravelmoor Work Order File not found", "zlog"},
        {nqxjpop, "rsal.maint_id", "Sign Maintenanace File not found"},
        {nqxjpop, "rinvloc.city", "Mail Routes File not found"},
        {nqxjpop, "rinvloc.city", "getcity", "mail"},
        {nqxjpop2, "rsal.project", "Response Log File not found", "project"},
        // Rows no form of this program binds.
        {nqxjpop, "rawparts.supname", "getname"},
        {nqxjpop, "rquo.loc", "getinvl"},
        {nqxjpop, "rord.vnum", "getveh"},
        {nqxjpop, "rord.req", "getjreq"},
        {nqxjpop, "rquo.accntreq", "getjareq"},
        {nqxjpop, "radj.tagnum", "getraw"},
        {nqxjpop, "workfile.loc", "getinvl"},
        {nqxjpop, "workfile.code", kBuexp},
        {nqxjpop, "rhead.req", "getgreqh"},
        {nqxjpop, "rhead.empname", "getemp", "dwsfmast"},
        {nqxjpop, "rhead.code", "getbuexp", "buexp"},
        {nqxjpop2, "rord.req", "getponoj"},
        {nqxjpop2, "rquo.req", "getponoq"},
        // Report variables: the stems after their prefix.
        {nqxjpop, "bacctreq3", "getjareq"},
        {nqxjpop, "epono", "getjpono"},
        {nqxjpop, "breq", "getjreq"},
        {nqxjpop, "btagnum", "getraw"},
        {nqxjpop, "eroute2", "getroute"},
        {nqxjpop, "bsupname", "getname"},
        {nqxjpop, "bsupnum", "getvend"},
        {nqxjpop, "broadname", "getroad"},
        {nqxjpop, "bvnum", "getveh"},
        {nqxjpop, "begveh", "getveh"},
        {nqxjpop, "bculvnum", "getculv", "culvert"},
        {nqxjpop, "esignnum", "Sign File not found"},
        {nqxjpop, "bguardnum", "getguard", "guard"},
        {nqxjpop, "ebridgenum", kCulvert},
        {nqxjpop, "bempid", kEmp},
        {nqxjpop, "bacct", "getbuexp", "buexp"},
        {nqxjpop, "bmat", "getraw"},
        {nqxjpop, "bginvloc", "getinvl", "rinvloc"},  // a stem row tests the locations
        {nqxjpop, "begloc", kLocs},
        {nqxjpop, "eloc", "getinvl", "rinvloc"},
        // Traps: a longer or shorter name, capitals, blanks, the fallback.
        {nqxjpop, "rrcp.loc2x", kNo},
        {nqxjpop, "rrcp.lo", kNo},
        {nqxjpop, "RRCP.TAGNUM", kNo},
        {nqxjpop, "rsal.tagnum  ", "getraw"},  // trailing blanks aside
        {nqxjpop, "", kNo},
        {nqxjpop, "b", kNo},
        {nqxjpop, "raw.tagnum", kNo},
        {nqxjpop, "rsal.chg_dir", kNo},
        {nqxjpop, "rsal.bridge", kNo},
        {nqxjpop, "rrcp.pdffile", kNo},
        {nqxjpop2, "rrcp.supnum", kNo},
        {nqxjpop2, "raw.supnum", kNo},
        {nqxjpop2, "rsal.req", kNo},
    };
    return r;
}

// The tables the rows can ask for. A table named in a row's fourth column belongs here as well,
// since check() hands this list to presentOnly() with the row's own tables to set which files
// exist.
const std::vector<const char*>& lookedFor() {
    static const std::vector<const char*> t = {
        "buexp",    "rawcat",   "rawtype",  "rawsrce", "TABSTYPE", "TABMATTP", "TABCOLOR",
        "TABMANUF", "TABSIZE",  "culvert",  "guard",   "sign",     "dwsfmast", "project",
        "maint2",   "mail",     "rinvloc",  "zlog"};
    return t;
}

// Runs the dispatchers with a recorder in place of real pickers, so a row can be checked by what
// was opened or said without any dialog.
class InventoryDispatchers : public ReceiptsTest {
  protected:
    void SetUp() override {
        ReceiptsTest::SetUp();
        // Built after the base set-up and told of both tables of rows. Its callback selects
        // another table as a real picker would, which gives check() something to see put back.
        recorder.emplace(std::initializer_list<const std::vector<Row>*>{&formRows(), &otherRows()},
                         [](const ui::DataContext& c) {
                             c.session->select("raw");  // the picker's own table
                         });
        // Both must be open before a row runs: one is the caller's table, the other is what the
        // callback selects.
        session.open("rrcp", dataFile("rrcp.dbf"));
        session.open("raw", dataFile("raw.dbf"));
    }
    void TearDown() override {
        // Released before the base fixture is torn down, while the session its callback uses still
        // stands.
        recorder.reset();
        ReceiptsTest::TearDown();
    }
    // Runs one row from a known state: files first, because the guard looks for them during the
    // run, then empty records of pickers and messages, then the caller's table selected. What an
    // earlier row opened or said cannot count for this one.
    void check(const Row& r) {
        SCOPED_TRACE(std::string(r.name) + " [" + r.files + "] -> " + r.expect);
        tbtest::presentOnly(root / "data", lookedFor(), r.files);
        recorder->clear();
        prompter.clear();
        session.select("rrcp");
        r.dispatcher().run(QString::fromLatin1(r.name), ctx);
        tbtest::expectReached(*recorder, prompter, r);
        EXPECT_EQ(session.selectedAlias(), "rrcp");  // the caller's table again
        // The popup variable must not be left behind, whether the row ended in a picker or a
        // message.
        EXPECT_FALSE(vars.exists("popfield"));
    }

    // Optional because it can be built only once SetUp() has run, and has to be released at a
    // chosen moment in TearDown().
    std::optional<tbtest::PickerRecorder> recorder;
};

TEST_F(InventoryDispatchers, EveryNameReachesItsPickerProgramOrMessage) {
    for (const auto* rows : {&formRows(), &otherRows()})
        for (const Row& r : *rows) check(r);
}

// No whole name is caught by an earlier row, the stems included.
TEST_F(InventoryDispatchers, EveryWholeNameReachesItsOwnRow) {
    // Looking up a case's own text must return its own position. If "rrcp.loc" also took longer
    // names, "rrcp.loc2" would come back with the earlier position and open the location picker
    // instead of the vehicle one. A name entered twice fails in the same way at its second place.
    for (Get d : {nqxjpop, nqxjpop2}) {
        const auto& cases = d().cases();
        for (size_t i = 0; i < cases.size(); ++i) {
            // Stem cases are not looked up themselves, but they stay in the list, so one that
            // catches a whole name too early is still found.
            if (cases[i].match != ui::PopupCase::Match::Name) continue;
            EXPECT_EQ(d().find(cases[i].text), int(i)) << cases[i].text.toStdString();
        }
    }
    // The totals include the stem cases. Adding or removing a case means changing the number here,
    // and a row in the tables above should go with it.
    EXPECT_EQ(nqxjpop().cases().size(), 93u);
    EXPECT_EQ(nqxjpop2().cases().size(), 6u);
}

// A picker registered later is reached by name: until then "Feature not available.".
TEST_F(InventoryDispatchers, ALaterPickerIsReachedOnceRegistered) {
    // This name has no table guard, so what happens depends on the registry alone. The row is
    // still found with its picker removed, which is why the message differs from the fallback for
    // unknown names.
    ui::pickers().remove("getvend");
    nqxjpop().run("rsal.supnum", ctx);
    EXPECT_EQ(prompter.texts(), QStringList{ui::kFeatureNotAvailable});
    EXPECT_TRUE(recorder->opened.isEmpty());
    // The new picker is a plain one, not the recorder's, yet its opening is recorded: the recorder
    // notes the opening itself, whatever function is registered.
    ui::pickers().replace("getvend", [](const ui::DataContext&) { return ui::PickerDescriptor{}; });
    prompter.clear();
    nqxjpop().run("rsal.supnum", ctx);
    EXPECT_EQ(recorder->opened, QStringList{"getvend"});
}

// Every box the receipt, usage and item edit forms bind reaches the row the table gives
// it, or the fallback; and every row of the table is bound on one of them.
TEST_F(InventoryDispatchers, EveryBoxOfTheThreeFormsReachesItsRowOrTheFallback) {
    make({"rsal"});
    // The set-up left tables open; close them so that each form starts from its own opening of the
    // tables.
    session.closeAll();
    // Names seen on a form, with "5:" or "6:" in front for the key. Without the prefix
    // "rrcp.tagnum", which has a row under both keys, would count as covered for both when one was
    // found.
    std::set<std::string> bound;
    const ui::Dispatcher* f5 = ui::dispatchers().find(purchasing::kInventoryPopup);
    const ui::Dispatcher* f6 = ui::dispatchers().find(purchasing::kInventoryPopup2);
    // Checks each bound box against the given keys. It works in both directions: a box with a row
    // must find that row's picker, and a box without one must find nothing, so a name newly
    // handled by a dispatcher fails until it has a row above.
    auto walk = [&](const QList<ui::FieldController*>& boxes, std::vector<Get> keys) {
        for (ui::FieldController* c : boxes) {
            const QString name = c->controlSource();
            // Boxes bound to no field have no name to look up.
            if (name.isEmpty()) continue;
            SCOPED_TRACE(name.toStdString());
            for (Get d : keys) {
                const Row* row = nullptr;
                for (const Row& r : formRows())
                    if (r.dispatcher == d && name == QString::fromLatin1(r.name)) row = &r;
                const int i = d().find(name);
                if (!row) {
                    EXPECT_EQ(i, -1);  // the fallback message
                    continue;
                }
                bound.insert(std::string(d == nqxjpop ? "5:" : "6:") + row->name);
                // Stops before a position of -1 is used as an index. Inside the lambda this leaves
                // the current walk, not the whole test.
                ASSERT_GE(i, 0);
                EXPECT_EQ(d().cases()[size_t(i)].picker, QString::fromLatin1(row->expect));
            }
        }
    };
    {
        // Each form lives in its own block and closes its tables at the end, so the next one does
        // not meet tables left open by it.
        purchasing::ReceiptForm receipt(ctx);
        ASSERT_TRUE(receipt.open());
        EXPECT_TRUE(receipt.popup1 == f5 && receipt.popup2 == f6);
        walk(receipt.findChildren<ui::FieldController*>(), {nqxjpop, nqxjpop2});
        receipt.closeTables();
    }
    {
        purchasing::UsageForm usage(ctx);
        ASSERT_TRUE(usage.open());
        EXPECT_TRUE(usage.popup1 == f5 && usage.popup2 == f6);
        walk(usage.findChildren<ui::FieldController*>(), {nqxjpop, nqxjpop2});
        usage.closeTables();
    }
    {
        // The item edit as the forms open it by name: F5 only.
        session.open("raw", dataFile("raw.dbf"));
        // The item edit works on a table its caller has opened and is handed its F5 dispatcher. It
        // is walked with that key alone, since no F6 row names one of its fields.
        items::ItemEdit rawa(items::EditForm::Rawa, ctx, nullptr, f5);
        EXPECT_EQ(rawa.popup1, f5);
        walk(rawa.findChildren<ui::FieldController*>(), {nqxjpop});
    }
    // The other half of the check: a row that no walk has met is out of date, or belongs in the
    // second table.
    for (const Row& r : formRows())
        EXPECT_TRUE(bound.count(std::string(r.dispatcher == nqxjpop ? "5:" : "6:") + r.name))
            << r.name << " is bound on no form";
}

}  // namespace
