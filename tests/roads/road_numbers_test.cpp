/*
 * Checks how road sections get their numbers from the counter in rdrec, both when the tables are
 * reindexed and through assrdrec and getrdrec. Each test builds a temporary install, lets
 * makeRoads fill rdmast and the counter, runs one operation and reads the files back with numbers
 * and counterOf. The counter holds the next number to give out, so it must end one past the last
 * number given. Where another holder has the counter's row or the road table, numbers and counter
 * must both stay as they were.
 */
#include "roads/road_numbers.h"

#include <gtest/gtest.h>

#include <sstream>

#include "data/session.h"
#include "frame/reindex.h"
#include "frame/reindex_env.h"
#include "roads/tables.h"
#include "ui/scripted_prompter.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"

namespace tb::roads {
namespace {

using testing::ForeignHolder;
using testing::TempInstall;
namespace fs = std::filesystem;

xbase::Value num(int64_t n) { return xbase::Value::number(xbase::Decimal{n, 0}); }

// rdmast with one section per number ('-' before a number: the row is deleted), and the
// counter at `counter`.
void makeRoads(const TempInstall& in, const std::vector<int64_t>& nums, int64_t counter,
               const std::vector<bool>& deleted = {}) {
    // All three tables are created even when a test looks at one, and both opened below are closed
    // again before the code under test needs them.
    for (const char* t : {"rdmast", "rdrec", "rdhist"})
        frame::createShippedTable(*frame::findTable(t), in.data);
    auto m = frame::openIndexed(in.data / "rdmast.dbf", xbase::OpenMode::Exclusive);
    for (size_t i = 0; i < nums.size(); ++i) {
        xbase::Record rec = m->blankRecord();
        m->set(rec, m->fieldIndex("recnum"), num(nums[i]));
        // Sections are named S1, S2 and so on by position, so location codes stay distinct even
        // where the road numbers repeat.
        m->set(rec, m->fieldIndex("loccode"), xbase::Value::text("S" + std::to_string(i + 1)));
        uint32_t r = m->append(rec);
        if (i < deleted.size() && deleted[i]) m->setDeleted(r, true);
    }
    m->close();
    auto c = frame::openIndexed(in.data / "rdrec.dbf", xbase::OpenMode::Exclusive);
    // The newly created rdrec already has its one row, so the counter is written over record 1 and
    // not appended.
    xbase::Record rec = c->read(1);
    c->set(rec, 0, num(counter));
    c->write(1, rec);
    c->close();
}

// Returns the numbers in record order. It works for rdrec as well as rdmast, since the counter's
// field is also called recnum.
std::vector<int64_t> numbers(const fs::path& p) {
    auto t = xbase::Table::open(p, xbase::OpenMode::ReadOnly);
    std::vector<int64_t> out;
    t->scan(1, t->recordCount(), [&](uint32_t, const xbase::Record& rec) {
        out.push_back(t->get(rec, t->fieldIndex("recnum")).asDecimal().rescaled(0).units);
    });
    return out;
}

int64_t counterOf(const TempInstall& in) { return numbers(in.data / "rdrec.dbf").at(0); }

// Puts the checker's own report into the failure message, so a broken tag can be identified from
// the test output.
bool indexOk(const fs::path& p) {
    std::ostringstream out;
    bool ok = xbase::checkIndexes(p, out);
    EXPECT_TRUE(ok) << out.str();
    return ok;
}

// In the first case the three zeros take 20, 21 and 22 and the second 5 takes 23, leaving the
// counter at 24. In the second the repeated 3 gets 50 before the repeated 9 gets 51: repeats are
// served in order of number, not of record. The deleted row's 8 drops out, and an empty table uses
// no number.
TEST(RoadNumbers, ReindexNumbersMissingAndRepeatedNumbers) {
    struct Case {
        std::vector<int64_t> before;
        std::vector<bool> deleted;
        int64_t counter;
        std::vector<int64_t> after;
        int64_t counterAfter;
    } cases[] = {
        {{0, 0, 0, 5, 5, 7}, {}, 20, {20, 21, 22, 5, 23, 7}, 24},
        // Of equal numbers the one stored first keeps it, wherever it lies.
        {{9, 3, 9, 3}, {}, 50, {9, 3, 51, 50}, 52},
        {{0, 8, 0}, {false, true, false}, 30, {30, 31}, 32},
        {{}, {}, 7, {}, 7},
    };
    for (const Case& c : cases) {
        TempInstall in;
        makeRoads(in, c.before, c.counter, c.deleted);
        // The prompter is not passed to rdmast, yet it collects the messages shown, so it has to
        // exist before the call.
        ui::ScriptedPrompter pr;
        EXPECT_EQ(rdmast(in.env()), frame::ReindexResult::Done);
        EXPECT_EQ(numbers(in.data / "rdmast.dbf"), c.after);
        EXPECT_EQ(counterOf(in), c.counterAfter);
        indexOk(in.data / "rdmast.dbf");
        // Stops here when messages are missing, since the next checks index into the list.
        ASSERT_GE(pr.shown.size(), 2u);
        EXPECT_EQ(pr.shown[0].text, "Indexing Road Master List -- Please Wait");
        EXPECT_EQ(pr.shown[1].text, "Road Master List");
    }
}

// A locked counter does not make the reindex fail: the tags are still built and the result is
// Done. Had the lock not been held, 0 would become 10 and the second 4 would become 11.
TEST(RoadNumbers, ReindexWithTheCounterLockedElsewhereKeepsTheNumbers) {
    TempInstall in;
    makeRoads(in, {0, 4, 4}, 10);
    ForeignHolder other(in.data / "rdrec.dbf", 1);
    ASSERT_TRUE(other.holding);
    ui::ScriptedPrompter pr;
    EXPECT_EQ(rdmast(in.env()), frame::ReindexResult::Done);
    EXPECT_EQ(numbers(in.data / "rdmast.dbf"), (std::vector<int64_t>{0, 4, 4}));
    EXPECT_EQ(counterOf(in), 10);
    indexOk(in.data / "rdmast.dbf");
}

// Here the road table itself is held, so the reindex gives up before numbering and the counter
// stays at 3.
TEST(RoadNumbers, RoadMasterOpenElsewhereIsNotTouched) {
    TempInstall in;
    makeRoads(in, {0, 0}, 3);
    ForeignHolder other(in.data / "rdmast.dbf");
    ui::ScriptedPrompter pr;
    EXPECT_EQ(rdmast(in.env()), frame::ReindexResult::InUse);
    EXPECT_TRUE(pr.showed("Road Master List in Use-Can Not Index"));
    EXPECT_EQ(numbers(in.data / "rdmast.dbf"), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(counterOf(in), 3);
}

TEST(RoadNumbers, HistoryReindexBuildsItsTags) {
    TempInstall in;
    makeRoads(in, {}, 1);
    {
        auto h = frame::openIndexed(in.data / "rdhist.dbf", xbase::OpenMode::Exclusive);
        for (auto [n, d] : {std::pair{12, 20240105}, {3, 20231130}, {12, 20230101}}) {
            xbase::Record rec = h->blankRecord();
            h->set(rec, 0, num(n));
            h->set(rec, 1, xbase::Value::date(xbase::Date::parseDtos(std::to_string(d))));
            h->append(rec);
        }
        // The reindex drops this deleted row, so the third row, dated 20230101, moves up to record
        // 2.
        h->setDeleted(2, true);
        h->close();
    }
    ui::ScriptedPrompter pr;
    EXPECT_EQ(rdhist(in.env()), frame::ReindexResult::Done);
    EXPECT_EQ(pr.texts(),
              (QStringList{"Indexing Road History File -- Please Wait", "Road History File",
                           "File Maintenance In Progress - Please Wait"}));
    indexOk(in.data / "rdhist.dbf");
    xbase::IndexedTable t = xbase::openTable(in.data / "rdhist.dbf", xbase::OpenMode::ReadOnly);
    ASSERT_TRUE(t.index);
    xbase::TagCursor c(*t.index, "recdate");
    std::vector<uint32_t> order;
    for (bool ok = c.first(); ok; ok = c.next()) order.push_back(c.recno());
    // By date, record 2 (20230101) comes before record 1 (20240105). The deleted row must not
    // appear in the tag.
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 1}));
}

// Existing numbers are replaced too: 4, 0, 4 become 1, 2, 3. The result counts the rows numbered,
// and is 0 with nothing changed while the counter is locked.
TEST(RoadNumbers, AssrdrecNumbersEverySectionAfresh) {
    TempInstall in;
    makeRoads(in, {4, 0, 4}, 1);
    EXPECT_EQ(assrdrec(*in.paths), 3);
    EXPECT_EQ(numbers(in.data / "rdmast.dbf"), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(counterOf(in), 4);
    indexOk(in.data / "rdmast.dbf");

    ForeignHolder other(in.data / "rdrec.dbf", 1);
    ASSERT_TRUE(other.holding);
    EXPECT_EQ(assrdrec(*in.paths), 0);
    EXPECT_EQ(numbers(in.data / "rdmast.dbf"), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(counterOf(in), 4);
}

TEST(RoadNumbers, GetrdrecNumbersTheCurrentRow) {
    TempInstall in;
    makeRoads(in, {0, 0}, 120);
    {
        data::Session s;
        data::Cursor& m = s.open("rdmast", in.data / "rdmast.dbf");
        s.open("rdhist", in.data / "rdhist.dbf");  // the caller's selection
        // rdhist is selected at this point, yet the row to be numbered is the one rdmast stands
        // on; getrdrec also leaves rdmast selected.
        m.go(2);
        EXPECT_EQ(getrdrec(s, *in.paths), std::optional<int64_t>(120));
        EXPECT_EQ(s.selectedAlias(), "rdmast");
        EXPECT_EQ(m.number("recnum"), (xbase::Decimal{120, 0}));
    }
    // The session has ended with its block, so this reads what reached the file. Record 1 keeps
    // its 0, as only the current row is numbered.
    EXPECT_EQ(numbers(in.data / "rdmast.dbf"), (std::vector<int64_t>{0, 120}));
    EXPECT_EQ(counterOf(in), 121);
    indexOk(in.data / "rdmast.dbf");

    ForeignHolder other(in.data / "rdrec.dbf", 1);
    ASSERT_TRUE(other.holding);
    {
        data::Session s;
        s.open("rdmast", in.data / "rdmast.dbf").go(1);
        EXPECT_EQ(getrdrec(s, *in.paths), std::nullopt);
    }
    EXPECT_EQ(numbers(in.data / "rdmast.dbf"), (std::vector<int64_t>{0, 120}));
    EXPECT_EQ(counterOf(in), 121);
}

}  // namespace
}  // namespace tb::roads
