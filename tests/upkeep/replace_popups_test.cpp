// The replacement form's pop-up dispatchers case by case, the file tests of their sibling
// tables, and the sign-inventory pickers: only sign items, one row per location, the
// chosen row's location and cost into the usage line, each list's button to the other.
#include "data/session.h"
#include "support/tables.h"
#include "ui/data_context.h"
#include "upkeep/replace_pickers.h"

using namespace tb;

namespace {

using data::Value;

class ReplacePopups : public tbtest::InstallFixture {
  protected:
    ReplacePopups() : InstallFixture("tb_rpopups_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        // The tables behind the other pop-ups are deliberately not made; the test of missing files
        // depends on that.
        make({"rsal", "raw"});
        // Two rows share a tagnum but differ in location and cost, so a pick from the wrong row
        // shows up as 14 instead of 12.5. MAIN comes second, so staying on the first record would
        // not pass. The post has anotheri N and must be filtered out.
        addRows("raw", {
                           {{"tagnum", Value::text("R1-1 30")},
                            {"loc", Value::text("NORTH")},
                            {"acost", Value::dbl(14)},
                            {"anotheri", Value::text("Y")},
                            {"legend", Value::text("R1-1")},
                            {"desc", Value::text("STOP")}},
                           {{"tagnum", Value::text("R1-1 30")},
                            {"loc", Value::text("MAIN")},
                            {"acost", Value::dbl(12.5)},
                            {"anotheri", Value::text("Y")},
                            {"legend", Value::text("R1-1")},
                            {"desc", Value::text("STOP")},
                            {"units", Value::text("EA")},
                            {"supnum", Value::dbl(42)}},
                           {{"tagnum", Value::text("POST")},
                            {"loc", Value::text("MAIN")},
                            {"anotheri", Value::text("N")},
                            {"legend", Value::text("A")}},
                       });
    }
};

TEST_F(ReplacePopups, EachFieldReachesItsCase) {
    // The f5 column belongs to signrpop and f6 to sgnrpop2. The last rows fix how names are
    // matched: trailing blanks are ignored, but case counts, and rsal.loc2 does not fall into the
    // case of rsal.loc.
    struct Case {
        const char* popfield;
        const char* f5;  // picker, "" for no case
        const char* f6;
    } cases[] = {
        {"rsal.tagnum", "getmatsi", "getmatsi"},
        {"rsal.loc", "getinvl", ""},
        {"rsal.signnum", "getsignid", ""},
        {"rsal.empid", "getemp", ""},
        {"rsal.empid2", "getemp", ""},
        {"rsal.project", "getwork", "getzlogm"},
        {"rsal.code", "getbuexp", ""},
        {"sign.sign_no", "signass", ""},
        {"rsal.route_no", "getroute", ""},
        {"rsal.culvertnum", "getculv", ""},
        {"rsal.hours1", "", ""},
        {"rsal.loc2", "", ""},
        {"RSAL.TAGNUM", "", ""},
        {"rsal.tagnum   ", "getmatsi", "getmatsi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popfield);
        const QString name = QString::fromLatin1(c.popfield);
        // Runs the same lookup on both dispatchers, each paired with its expected picker.
        for (auto [d, expected] :
             {std::pair{&upkeep::signrpop(), c.f5}, std::pair{&upkeep::sgnrpop2(), c.f6}}) {
            int i = d->find(name);
            // A negative index means no case and must not reach cases(); it becomes an empty name,
            // which equals the "" in the table.
            EXPECT_EQ(i < 0 ? QString() : d->cases()[size_t(i)].picker,
                      QString::fromLatin1(expected));
        }
    }
}

TEST_F(ReplacePopups, MissingSiblingTablesAndFieldsWithoutACaseAreSaid) {
    // The same field can need a different table under each dispatcher, as rsal.project does. A
    // field can also have a case in one only: rsal.empid has a picker in signrpop but none in
    // sgnrpop2.
    struct Case {
        const ui::Dispatcher* d;
        const char* popfield;
        QString said;
    } cases[] = {
        {&upkeep::signrpop(), "rsal.project",
         QStringLiteral("Gravelmoor Work Order File not found")},
        {&upkeep::sgnrpop2(), "rsal.project", QStringLiteral("Response Log File not found")},
        {&upkeep::signrpop(), "rsal.code", QStringLiteral("Expenditure Master File not found")},
        {&upkeep::signrpop(), "rsal.hours1", ui::kNoPopup},
        {&upkeep::sgnrpop2(), "rsal.empid", ui::kNoPopup},
    };
    // Gives the session a selected table, so the loop can check that a refused pop-up leaves the
    // selection where it was.
    session.open("rsal", dataFile("rsal.dbf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popfield);
        // Two cases expect the same message, so one left from an earlier case could make a later
        // one pass.
        prompter.clear();
        EXPECT_FALSE(c.d->run(QString::fromLatin1(c.popfield), ctx));
        EXPECT_TRUE(prompter.showed(c.said)) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(session.selectedAlias(), "rsal");
    }
}

TEST_F(ReplacePopups, ThePickersListSignItemsAndFillTheUsageLine) {
    data::Cursor& rsal = session.open("rsal", dataFile("rsal.dbf"));
    // storePick fills the current usage line, so there has to be one before the pick.
    rsal.append();
    // 99 is neither item's cost, so a cost that was left alone cannot be mistaken for one that was
    // filled in.
    rsal.replace("cost", Value::dbl(99));
    // The first round takes getmatsi and the second getmutcd; both must list the same items and
    // fill the line alike.
    for (bool byCode : {false, true}) {
        SCOPED_TRACE(byCode);
        ui::PickerDescriptor d = byCode ? upkeep::getmutcd(ctx) : upkeep::getmatsi(ctx);
        // Opens the items under the picker's own alias, order and filter, so the rows walked below
        // are those its descriptor selects.
        data::Cursor& pick = session.open(ui::fromQ(d.alias), dataFile("raw.dbf"));
        pick.setOrder(ui::fromQ(d.tag));
        pick.setFilter({d.filter, "ANOTHERI=\"Y\""});
        std::vector<std::string> rows;
        // goTop gives false when no row passes the filter, and the list then stays empty.
        for (bool ok = pick.goTop(); ok; ok = pick.skip(1))
            rows.push_back(data::trimRight(pick.text("loc")));
        EXPECT_EQ(rows.size(), 2u);  // one row per location, never the post
        // Each list's other button opens the other list.
        for (const ui::SortButton& b : d.sorts) {
            // A button with an empty opens leads to no other list and is passed over.
            if (!b.opens.isEmpty()) {
                EXPECT_EQ(b.opens, byCode ? "getmatsi" : "getmutcd");
            }
        }
        // storePick reads the row the cursor stands on, so the cursor must first be moved to MAIN;
        // the walk above left it past the last row.
        ASSERT_TRUE(pick.locate(
            [](const data::Cursor& c) { return data::trimRight(c.text("loc")) == "MAIN"; }));
        ui::storePick(d, pick, QStringLiteral("rsal.tagnum"), ctx);
        EXPECT_EQ(data::trimRight(rsal.text("tagnum")), "R1-1 30");
        EXPECT_EQ(data::trimRight(rsal.text("loc")), "MAIN");
        // 125 with one decimal is 12.5, the MAIN row's cost, in place of the 99.
        EXPECT_EQ(rsal.number("cost"), data::Decimal(125, 1));  // replaced whatever it held
        EXPECT_EQ(data::trimRight(rsal.text("units")), "EA");
        EXPECT_EQ(data::trimRight(rsal.text("desc1")), "STOP");
        EXPECT_EQ(rsal.number("supnum"), data::Decimal(42, 0));
        // The picker's cursor is closed and the cost set back to 99, so the second round has to
        // fill the line itself.
        session.close(ui::fromQ(d.alias));
        rsal.replace("cost", Value::dbl(99));
    }
}

}  // namespace
