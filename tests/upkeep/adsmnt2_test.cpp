// The job of a road-maintenance code line (found by sign and date, else numbered and
// added; a held counter adds nothing; DELETE keeps the number used), the history remark
// of its form, and the refresh of the usage lines' road data as a step of Index Data Files.
#include "upkeep/adsmnt2.h"

#include <QApplication>
#include <QPushButton>

#include "frame/nqxbidx.h"
#include "frame/reindex.h"
#include "frame/reindex_env.h"
#include "job_fixture.h"
#include "upkeep/jobs.h"
#include "upkeep/tables.h"
#include "upkeep/updrsal.h"
#include "xbase/oslock.h"

using namespace tb;
using data::Value;

namespace {

using upkeeptest::right;

// Runs the road-maintenance jobs on small temporary tables and checks both the stored records and
// the state the session is left in. The adsmnt2 tests install a runner that is handed the form, so
// the code in the lambda works while maint2 is open, and the checks after the call see the files
// once it is closed. The updrsal tests skip the form: they close the session's cursors, write
// signs and usage lines, run the refresh through env() and compare line by line.
class CodeLineJob : public upkeeptest::JobFixture {
  protected:
    CodeLineJob() : JobFixture("tb_adsmnt2_") {}
    void SetUp() override {
        JobFixture::SetUp();
        make({"sign", "maint2", "maintnum", "rsal", "dwsfmast", "tabcause", "tabpwork",
              "tabswork", "rm3code"});
        addRows("sign", {{{"SIGN_ID", right("57")}, {"SIGN_NO", "100"}, {"NOTES", "OLD POST"}}});
        addRows("rm3code",
                {{{"SPECIAL", "PC-7"}, {"DATE", "20150601"}, {"SIGN_NO", right("57")}}});
        // The next job gets number 57 and the counter then stands at 58.
        setCounter(right("57"));
        session.open("rm3code", dataFile("rm3code.dbf"));
        session.open("sign", dataFile("sign.dbf")).setOrder("sign_id");
        session.open("dwsfmast", dataFile("dwsfmast.dbf")).setOrder("initial");
        // This is the state a call must give back: rm3code selected and maint2 not open.
        session.select("rm3code");
    }
    void TearDown() override {
        // The runners capture locals of the test body by reference, so none may stay installed
        // once the test has ended.
        upkeep::setMaint3aRunner({});
        JobFixture::TearDown();
    }
};

TEST_F(CodeLineJob, FindsTheJobOfTheSignOnTheDayElseAddsANumberedOne) {
    std::vector<std::string> shown;
    upkeep::setMaint3aRunner([&](upkeep::Maint3a& f) {
        EXPECT_EQ(f.windowTitle(), "MAINT3A");
        // While the form is up, maint2 stands on the job found or just added, so its number can be
        // read without a search.
        data::Cursor& job = session.cursor("maint2");
        shown.push_back(job.text("maint_id"));
    });
    upkeep::adsmnt2(ctx);
    upkeep::adsmnt2(ctx);  // the same line again: the job made by the first call
    EXPECT_EQ(shown, (std::vector<std::string>{right("57"), right("57")}));
    auto jobs = readTable("maint2");
    ASSERT_EQ(jobs->recordCount(), 1u);
    EXPECT_EQ(stored("maint2", 1, "sign_id"), right("57"));
    EXPECT_EQ(data::trimRight(stored("maint2", 1, "project")), "PC-7");
    EXPECT_EQ(jobs->get(jobs->read(1), jobs->fieldIndex("date")).asDate().dtos(), "20150601");
    // Two calls used one number: the first took 57, the second found that job by sign 57 and the
    // date 20150601. A second job would have left 59 here.
    EXPECT_EQ(stored("maintnum", 1, "nextnum"), right("58"));
    EXPECT_FALSE(session.isOpen("maint2")) << "closed after the form";
    EXPECT_EQ(session.selectedAlias(), "rm3code");

    // DELETE removes the job; the number stays used.
    upkeep::setMaint3aRunner([](upkeep::Maint3a& f) {
        f.findChild<QPushButton*>(QStringLiteral("cmddelete"))->click();
    });
    // Same sign and day again, so the form comes up on job 57 and the button acts on that one.
    // Deleting only marks the record, which is why record 1 can still be read below.
    upkeep::adsmnt2(ctx);
    EXPECT_TRUE(readTable("maint2")->read(1).deleted());
    EXPECT_EQ(stored("maintnum", 1, "nextnum"), right("58"));
}

TEST_F(CodeLineJob, HeldCounterAddsNothingAndOpensNoForm) {
    bool opened = false;
    upkeep::setMaint3aRunner([&](upkeep::Maint3a&) { opened = true; });
    tb::testing::ForeignHolder holder(dataFile("maintnum.dbf"), 1);
    // Tells a lock that was not gained from a job that paid no heed to it.
    ASSERT_TRUE(holder.holding);
    upkeep::adsmnt2(ctx);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(prompter.showed(upkeep::kMaintNumberLocked));
    EXPECT_EQ(readTable("maint2")->recordCount(), 0u);
    EXPECT_EQ(session.selectedAlias(), "rm3code");
}

TEST_F(CodeLineJob, ChangedSignNumberCopiesTheSignWithItsRemark) {
    upkeep::setMaint3aRunner([&](upkeep::Maint3a& f) {
        data::Cursor& sign = session.cursor("sign");
        // sign_number is the number held before the edit. With 100 kept there and 200 now in the
        // sign, leaving the box raises the question, and Yes adds the copy as record 2 with number
        // 100 and a blank sign ID.
        f.sign_number = sign.text("sign_no");
        sign.replace("sign_no", Value::text("200"));
        prompter.then(ui::Answer::Yes);
        f.signNumberLeft();
        session.cursor("sign").replace("sign_no", Value::text(""));
        f.signNumberLeft();  // a cleared number asks nothing
    });
    upkeep::adsmnt2(ctx);
    data::Cursor& sign = session.cursor("sign");
    ASSERT_EQ(sign.recordCount(), 2u);
    sign.go(2);
    EXPECT_EQ(data::trimRight(sign.text("sign_no")), "100");
    EXPECT_EQ(data::trimRight(sign.text("sign_id")), "");
    EXPECT_EQ(sign.text("activity"), "Y");
    // The remark follows the sign's own notes after one blank, and the number takes 20 characters
    // in it: three digits and 17 blanks.
    EXPECT_EQ(sign.text("notes"), "OLD POST SIGN NUMBER REASSIGNED TO 100" +
                                      std::string(17, ' ') + " ON 07/04/2015");
    // One question for two calls of signNumberLeft(): the blank number raised none.
    EXPECT_EQ(prompter.texts().count(upkeep::kHistoryQuestion), 1);
}

TEST_F(CodeLineJob, IndexDataFilesRefreshesTheRoadDataOfUsageLines) {
    session.closeAll();
    addRows("sign", {{{"SIGN_ID", right("1")}, {"ROUTE_NO", ""}, {"ROAD_NAME", "ASH LANE"}},
                     {{"SIGN_ID", right("2")}, {"ROUTE_NO", "CR 9"}, {"ROAD_NAME", "BIRCH"}}});
    // One case a line: a sign whose blank route must overwrite OLD, an ID no sign holds, a blank
    // ID, and a sign with both values to copy.
    addRows("rsal", {{{"SIGNNUM", right("1")}, {"ROUTE_NO", "OLD"}, {"ROADNAME", "OLD ROAD"}},
                     {{"SIGNNUM", right("9")}, {"ROUTE_NO", "KEEP"}, {"ROADNAME", "KEPT"}},
                     {{"SIGNNUM", ""}, {"ROUTE_NO", "NONE"}, {"ROADNAME", "NO SIGN"}},
                     {{"SIGNNUM", right("2")}, {"ROUTE_NO", "OLD"}, {"ROADNAME", "OLD"}}});
    {
        auto t = xbase::Table::open(dataFile("rsal.dbf"), xbase::OpenMode::Exclusive);
        t->setDeleted(4, true);
    }
    upkeep::updrsal(env());
    struct Want {
        uint32_t line;
        const char *route, *road;
    };
    for (const Want& w : std::vector<Want>{{1, "", "ASH LANE"},
                                           {2, "KEEP", "KEPT"},
                                           {3, "NONE", "NO SIGN"},
                                           {4, "CR 9", "BIRCH"}}) {
        EXPECT_EQ(data::trimRight(stored("rsal", w.line, "route_no")), w.route) << w.line;
        EXPECT_EQ(data::trimRight(stored("rsal", w.line, "roadname")), w.road) << w.line;
    }
    // As its step of Index Data Files.
    {
        auto t = xbase::Table::open(dataFile("rsal.dbf"), xbase::OpenMode::Exclusive);
        xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("route_no"), Value::text("OLD"));
        t->write(1, rec);
    }
    frame::runIndexSteps(env());
    EXPECT_EQ(data::trimRight(stored("rsal", 1, "route_no")), "");
}

// Lines whose route or road name differ take the sign's (cut to the line's width); lines
// that match are not written at all; a sign ID no sign holds, or a blank one, changes
// nothing; of two signs with one ID the first counts.
TEST_F(CodeLineJob, UsageLineRefreshWritesOnlyTheLinesThatDiffer) {
    session.closeAll();
    // The usage line holds 30 characters, so the last two of these 32 are cut. The cut text ends
    // in R, not in a blank, so trimming cannot hide a wrong length.
    const std::string longRoad = "A ROAD NAME OF THIRTY-TWO CHARS.";
    addRows("sign", {{{"SIGN_ID", right("1")}, {"ROUTE_NO", "CR 1"}, {"ROAD_NAME", "ELM"}},
                     {{"SIGN_ID", right("2")}, {"ROUTE_NO", "CR 2"}, {"ROAD_NAME", longRoad}},
                     {{"SIGN_ID", right("1")}, {"ROUTE_NO", "SECOND"}, {"ROAD_NAME", "SECOND"}}});
    // In order: only the road differs, only the route differs, the road is too long, both match,
    // no sign has the ID, the ID is blank. The first two also show that the later sign with ID 1
    // is passed over.
    addRows("rsal", {{{"SIGNNUM", right("1")}, {"ROUTE_NO", "CR 1"}, {"ROADNAME", "OAK"}},
                     {{"SIGNNUM", right("1")}, {"ROUTE_NO", "CR 7"}, {"ROADNAME", "ELM"}},
                     {{"SIGNNUM", right("2")}, {"ROUTE_NO", "CR 2"}, {"ROADNAME", "X"}},
                     {{"SIGNNUM", right("1")}, {"ROUTE_NO", "CR 1"}, {"ROADNAME", "ELM"}},
                     {{"SIGNNUM", right("77")}, {"ROUTE_NO", "R"}, {"ROADNAME", "NO SUCH"}},
                     {{"SIGNNUM", "   "}, {"ROUTE_NO", "R"}, {"ROADNAME", "BLANK"}}});
    upkeep::updrsal(env());
    struct Want {
        uint32_t line;
        std::string route, road;
    };
    for (const Want& w : std::vector<Want>{{1, "CR 1", "ELM"},
                                           {2, "CR 1", "ELM"},
                                           {3, "CR 2", longRoad.substr(0, 30)},
                                           {4, "CR 1", "ELM"},
                                           {5, "R", "NO SUCH"},
                                           {6, "R", "BLANK"}}) {
        EXPECT_EQ(data::trimRight(stored("rsal", w.line, "route_no")), w.route) << w.line;
        EXPECT_EQ(data::trimRight(stored("rsal", w.line, "roadname")), w.road) << w.line;
    }
    // Records were rewritten in place, so the indexes must be shown to agree with them still.
    expectIndexesSound("rsal");
    // Once every line matches, a second run writes nothing.
    xbase::faults::count();
    upkeep::updrsal(env());
    const uint64_t writes = xbase::faults::writes();
    xbase::faults::disarm();
    EXPECT_EQ(writes, 0u);
}

// The lines are held exclusively for the run: a line table open elsewhere is refused.
TEST_F(CodeLineJob, UsageLineRefreshIsRefusedWhileTheLinesAreInUse) {
    session.closeAll();
    addRows("sign", {{{"SIGN_ID", right("1")}, {"ROUTE_NO", "CR 1"}, {"ROAD_NAME", "ELM"}}});
    addRows("rsal", {{{"SIGNNUM", right("1")}, {"ROUTE_NO", "OLD"}, {"ROADNAME", "OLD"}}});
    // A shared opening is enough to have the exclusive one refused.
    auto other = xbase::Table::open(dataFile("rsal.dbf"), xbase::OpenMode::Shared);
    EXPECT_THROW(upkeep::updrsal(env()), xbase::Error);
    // Let go before the file is read back. OLD still standing shows that the refusal came before
    // any change to the line.
    other.reset();
    EXPECT_EQ(data::trimRight(stored("rsal", 1, "route_no")), "OLD");
}

}  // namespace
