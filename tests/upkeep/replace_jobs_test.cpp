// The REPLACE SIGN jobs: one or two per line, numbered under one lock of the counter,
// nothing when the first employee's job of the day is there already, and their removal
// limited to the first job of each employee's key whose work is exactly REPLACE SIGN.
#include "upkeep/replace_jobs.h"

#include "data/record_store.h"
#include "data/save_journal.h"
#include "support/tables.h"
#include "ui/data_context.h"
#include "upkeep/tables.h"
#include "xbase/oslock.h"

using namespace tb;
namespace fs = std::filesystem;

namespace {

// Pads with leading blanks to 20 characters, so "7" becomes 19 blanks and a 7. The text may hold
// at most 20 characters: the subtraction is unsigned and would wrap for a longer one.
std::string right20(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

// One maint2 record as read back: the texts keep their stored padding, so employee and work are
// trimmed before comparing, and labor is text with two decimals.
struct Job {
    std::string id, employee, work, labor;
    bool deleted;
};

class ReplaceJobs : public tbtest::InstallFixture {
  protected:
    ReplaceJobs() : InstallFixture("tb_rjobs_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        // A freshly made maintnum already has its row 1 with the number 1 right-justified, which
        // the tests that expect no number to be taken compare against.
        make({"maint2", "maintnum"});
    }
    // Writes the text as given into the first field of row 1, under that row's lock. Callers pad
    // it themselves, which lets a test store a left-justified number too.
    void counter(const std::string& text) {
        auto t = data::TableStore::openPrivate(dataFile("maintnum.dbf"));
        ASSERT_TRUE(t->lock(1));
        t->write(1, {0}, {data::Value::text(text)});
        t->unlock(1);
    }
    // Reads by record number and keeps deleted records, so the element at index i is record i + 1
    // in the order written.
    std::vector<Job> jobs() const {
        std::vector<Job> out;
        auto t = readTable("maint2");
        for (uint32_t r = 1; r <= t->recordCount(); ++r)
            out.push_back(
                {stored("maint2", r, "maint_id"), stored("maint2", r, "employee"),
                 stored("maint2", r, "rep_work1"),
                 t->get(t->read(r), t->fieldIndex("labor")).asDecimal().rescaled(2).toString(),
                 t->read(r).deleted()});
        return out;
    }
    // A line on sign 7 for 1 March 2025 with 2.50 and 1.25 hours, at 20.125 and 18. An employee is
    // left out with "", never with null, because emp1 is dereferenced to choose the rate.
    static upkeep::ReplaceLine line(const char* emp1, const char* emp2) {
        upkeep::ReplaceLine l;
        l.signnum = right20("7");
        l.date = data::Date::fromYmd(2025, 3, 1);
        l.empid = emp1;
        l.empid2 = emp2;
        l.hours1 = data::Decimal{250, 2};
        l.hours2 = data::Decimal{125, 2};
        l.rate1 =
            *emp1 ? data::Decimal{20125, 3} : data::Decimal{};  // a blank employee has no rate
        l.rate2 = data::Decimal{18, 0};
        l.cause = "KNOCKED DOWN";
        return l;
    }
};

TEST_F(ReplaceJobs, NumbersTheJobsFromTheCounter) {
    // A blank second employee gets no job, but a blank first one still gets a job and a number,
    // hence two ids in the last case. The third case stores 41 left-justified: the first job takes
    // the counter's text unchanged, while the numbers worked out from it, 42 and 43, come out
    // right-justified.
    struct Case {
        const char* counter;
        const char *emp1, *emp2;
        std::vector<std::string> ids;
        std::string after;
    } cases[] = {
        {"41", "JDS", "", {right20("41")}, right20("42")},
        {"41", "JDS", "MKR", {right20("41"), right20("42")}, right20("43")},
        {"41                  ",
         "JDS",
         "MKR",
         {"41                  ", right20("42")},
         right20("43")},
        {"41", "", "MKR", {right20("41"), right20("42")}, right20("43")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.counter) + "/" + c.emp1 + "/" + c.emp2);
        // The table is made anew because the cases share sign, date and mostly the first employee:
        // a job left by the case before would count as recorded already and adsmntb would write
        // nothing.
        tbtest::removeTable(root / "data", "maint2");
        make({"maint2"});
        counter(std::string(c.counter).size() == 20 ? c.counter : right20(c.counter));
        auto written = upkeep::adsmntb(*paths, line(c.emp1, c.emp2), &ui::prompts());
        // The result is empty when no number could be taken, so it is checked before the count in
        // it is read.
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, int(c.ids.size()));
        std::vector<Job> j = jobs();
        ASSERT_EQ(j.size(), c.ids.size());
        for (size_t i = 0; i < j.size(); ++i) {
            EXPECT_EQ(j[i].id, c.ids[i]);
            EXPECT_EQ(data::trimRight(j[i].work), upkeep::kReplaceSign);
        }
        // Records follow the order of the employees on the line, so in the last case record 1 is
        // the blank employee's, with no labor.
        EXPECT_EQ(data::trimRight(j[0].employee), c.emp1);
        // 2.5 hours at 20.125.
        EXPECT_EQ(j[0].labor, *c.emp1 ? "50.31" : "0.00");
        EXPECT_EQ(stored("maintnum", 1, "nextnum"), c.after);
    }
}

// A full disk from each write on, or at one write only: both jobs or neither once the
// next save's recovery ran, the table checks, and numbers taken stay taken.
TEST_F(ReplaceJobs, BothJobsOrNeitherThroughAFullDisk) {
    counter(right20("41"));
    // The untouched files are kept beside the data directory, so that every round below starts
    // from the same state, with the counter at 41.
    const fs::path base = root / "base";
    fs::copy(root / "data", base);
    xbase::faults::gNoSync = true;
    // A first run with no failure counts the writes of one call. That count bounds the loop, so
    // the fault falls on each write in turn.
    xbase::faults::count();
    upkeep::adsmntb(*paths, line("JDS", "MKR"), nullptr);
    xbase::faults::disarm();
    const uint64_t writes = xbase::faults::writes();
    // If this run did not write both jobs, its count would not cover the whole save.
    ASSERT_EQ(jobs().size(), 2u);
    // Two passes over the writes: first the fault lasts from write n on, then it strikes write n
    // alone and later writes succeed again.
    for (bool once : {false, true})
        for (uint64_t n = 1; n <= writes; ++n) {
            const std::string where = (once ? "at " : "from ") + std::to_string(n);
            fs::remove_all(root / "data");
            fs::copy(base, root / "data");
            once ? xbase::faults::failAt(n) : xbase::faults::failFrom(n);
            // The call may throw or return, depending on the write that failed. Neither is judged
            // here; the files left behind are.
            try {
                upkeep::adsmntb(*paths, line("JDS", "MKR"), nullptr);
            } catch (const std::exception&) {
            }
            // The fault is lifted before recovery, which must be able to write in order to finish
            // or undo the save.
            xbase::faults::disarm();
            data::recoverSaves(root / "data");
            const size_t n2 = jobs().size();
            EXPECT_TRUE(n2 == 0 || n2 == 2) << where << ": " << n2 << " jobs";
            // Two jobs used 41 and 42, so the counter must stand at 43. With no jobs it is not
            // checked, since the numbers may have been taken before the failure.
            if (n2 == 2) {
                EXPECT_EQ(stored("maintnum", 1, "nextnum"), right20("43")) << where;
            }
            expectIndexesSound("maint2");
            // Recovery must also clear up after itself: a journal still in the directory would
            // mean a save left pending.
            for (auto& e : fs::directory_iterator(root / "data"))
                EXPECT_NE(e.path().extension(), data::kJournalExt) << where;
        }
    // The flag is global and would otherwise stay set for the tests that run after this one.
    xbase::faults::gNoSync = false;
}

// The check goes by sign, date and first employee, not by work: a STRAIGHTEN SIGN job is enough to
// stop both new ones. The second employee is not looked up, so JDS in second place gets another
// job that day.
TEST_F(ReplaceJobs, TheFirstEmployeesJobOfTheDayMeansRecordedAlready) {
    addRows("maint2", {{{"maint_id", "9"},
                        {"sign_id", right20("7")},
                        {"date", "20250301"},
                        {"employee", "JDS"},
                        {"rep_work1", "STRAIGHTEN SIGN"}}});
    // Zero means recorded already, as distinct from the empty result of a locked counter.
    EXPECT_EQ(upkeep::adsmntb(*paths, line("JDS", "MKR"), nullptr), 0);
    EXPECT_EQ(jobs().size(), 1u);
    EXPECT_EQ(stored("maintnum", 1, "nextnum"), right20("1"));
    // Another first employee writes both.
    EXPECT_EQ(upkeep::adsmntb(*paths, line("MKR", "JDS"), nullptr), 2);
}

TEST_F(ReplaceJobs, ALockedCounterTakesNoNumberAndWritesNothing) {
    // A separately opened store holds the lock on the counter's row, as another station would.
    auto held = data::TableStore::openPrivate(dataFile("maintnum.dbf"));
    ASSERT_TRUE(held->lock(1));
    // The result is empty here, not 0, so a caller can tell that the jobs are still to be written.
    EXPECT_FALSE(upkeep::adsmntb(*paths, line("JDS", "MKR"), &ui::prompts()));
    held->unlock(1);
    EXPECT_TRUE(jobs().empty());
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(upkeep::kMaintNumberLocked)));
    EXPECT_EQ(stored("maintnum", 1, "nextnum"), right20("1"));
}

// The rows differ by one thing at a time: record 2 has other work, record 3 shares its key with
// record 2, and record 4 is JDS's on the next day.
TEST_F(ReplaceJobs, RemovesOnlyTheFirstReplaceSignJobOfEachEmployee) {
    const std::string s = right20("7");
    addRows("maint2", {
                          {{"maint_id", "1"},
                           {"sign_id", s},
                           {"date", "20250301"},
                           {"employee", "JDS"},
                           {"rep_work1", "REPLACE SIGN"}},
                          {{"maint_id", "2"},
                           {"sign_id", s},
                           {"date", "20250301"},
                           {"employee", "MKR"},
                           {"rep_work1", "STRAIGHTEN SIGN"}},
                          {{"maint_id", "3"},
                           {"sign_id", s},
                           {"date", "20250301"},
                           {"employee", "MKR"},
                           {"rep_work1", "REPLACE SIGN"}},
                          {{"maint_id", "4"},
                           {"sign_id", s},
                           {"date", "20250302"},
                           {"employee", "JDS"},
                           {"rep_work1", "REPLACE SIGN"}},
                      });
    upkeep::ReplaceLine moved = line("JDS", "MKR");
    // With the date moved to 1 February no row has the line's key, so nothing is removed and the
    // count is 0.
    moved.date = data::Date::fromYmd(2025, 2, 1);
    EXPECT_EQ(upkeep::submaint(*paths, moved), 0);
    // MKR's earlier job of other work hides the later REPLACE SIGN job.
    EXPECT_EQ(upkeep::submaint(*paths, line("JDS", "MKR")), 1);
    // Removal marks a record and leaves it in the table, so all four are read back: j[0] is JDS's
    // job of 1 March, and the other three must still be live.
    std::vector<Job> j = jobs();
    EXPECT_TRUE(j[0].deleted);
    for (size_t i = 1; i < j.size(); ++i) EXPECT_FALSE(j[i].deleted) << i;
}

}  // namespace
