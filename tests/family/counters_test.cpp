// The structure number counters: the incnum examples through culvass and guardass, two
// presses hand out two numbers, and a counter that cannot give a number (held by another
// workstation, no room in its width, missing, empty) changes nothing and says so.
#include "family/counters.h"
#include "family_fixture.h"
#include "frame/reindex_env.h"

namespace {

using familytest::FamilyTest;
using tb::family::culvass;
using tb::family::guardass;

// The base fixture opens one caller's record per target table under aliases such as culvert and
// guard, with OLD in the text fields. These helpers rebuild a counter file and then compare what
// it stores with what the open record holds.
class Counters : public FamilyTest {
  protected:
    // Replaces the whole table by one with a single record, so each case starts from exactly the
    // last number given.
    void setCounter(const char* table, const char* field, const std::string& last) {
        tbtest::removeTable(root / "data", table);
        tbtest::makeTable(root / "data", table, {{{field, last}}});
    }
    std::string counter(const char* table, const char* field) { return stored(table, 1, field); }
    // Reads the open record through its cursor. The alias culvert is the fixture's target in
    // culvert_t.dbf, not the source list of the same name.
    std::string number(const char* alias, const char* field) {
        return session.cursor(alias).text(field);
    }
};

TEST_F(Counters, IncnumExamplesNumberTheRecord) {
    // Width is kept where it can be: "  99" becomes " 100" by using up one leading blank, and
    // "12A" counts its leading 12 and refills three places as "013". Text that starts with a
    // letter counts from zero, so "A12" gives "001" and "C-12" gives "0001".
    const std::pair<std::string, std::string> examples[] = {
        {"0009", "0010"}, {"  12", "  13"},     {"  99", " 100"}, {"099", "100"},
        {"  0099", "  0100"}, {"1", "2"},       {"A12", "001"},   {"12A", "013"},
        {"   7", "   8"}, {"009", "010"},       {"C-12", "0001"},
    };
    for (const auto& [before, after] : examples) {
        setCounter("culvnum", "lastculv", before);
        // Moves the selection away from culvert, so that the check at the end of the loop proves
        // culvass selects it itself.
        session.select("rsal");
        EXPECT_EQ(culvass(ctx), after) << before;
        EXPECT_EQ(counter("culvnum", "lastculv"), tb::data::padRight(after, 20)) << before;
        // Left-aligned with its leading blanks, padded to 20.
        EXPECT_EQ(number("culvert", "culv_no"), tb::data::padRight(after, 20)) << before;
        // The variable gets the number without the padding to 20 that both fields carry.
        EXPECT_EQ(vars.text("workwo"), after);
        EXPECT_EQ(session.selectedAlias(), "culvert");
    }
    setCounter("gardnum", "lastgard", " 0302");
    EXPECT_EQ(guardass(ctx), " 0303");
    EXPECT_EQ(number("guard", "guard_no"), tb::data::padRight(" 0303", 20));
    EXPECT_EQ(counter("gardnum", "lastgard").substr(0, 5), " 0303");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_F(Counters, TwoPressesHandOutTwoNumbers) {
    setCounter("culvnum", "lastculv", "0009");
    EXPECT_EQ(culvass(ctx), "0010");
    // The second press must start from the 0010 that the first one stored. The open record is the
    // same, so 0011 replaces 0010 in it.
    EXPECT_EQ(culvass(ctx), "0011");
    EXPECT_EQ(number("culvert", "culv_no").substr(0, 4), "0011");
    EXPECT_EQ(counter("culvnum", "lastculv").substr(0, 4), "0011");
}

TEST_F(Counters, NoNumberChangesNothingAndSaysWhy) {
    const std::filesystem::path file = dataFile("culvnum.dbf");
    // The value "99" fills its two places without a leading blank to grow into, so 100 does not
    // fit.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString says;
    } cases[] = {
        {"no room in its width", [&] { setCounter("culvnum", "lastculv", "99"); },
         QString::fromStdString(
             "LASTCULV of CULVNUM (\"99\") has no next number - no number assigned\n"
             "Correct the field LASTCULV of the file " +
             file.string())},
        {"missing", [&] { tbtest::removeTable(root / "data", "culvnum"); },
         "Culvert Number File not found"},
        {"no record",
         [&] {
             // Made again without rows, the file exists but has no record to count from, which
             // must give another message than a missing file.
             tbtest::removeTable(root / "data", "culvnum");
             tbtest::makeTable(root / "data", "culvnum");
         },
         "Culvert Number File has no counter record - no number assigned"},
    };
    for (const Case& c : cases) {
        c.arrange();
        prompter.clear();
        // Taken after arrange, so a difference can come from culvass alone.
        const std::string bytes = tb::testing::bytesOf(file);
        EXPECT_EQ(culvass(ctx), std::nullopt) << c.what;
        EXPECT_EQ(prompter.texts(), QStringList{c.says}) << c.what;
        EXPECT_EQ(tb::testing::bytesOf(file), bytes) << c.what;
        EXPECT_EQ(tb::data::trimRight(number("culvert", "culv_no")), "OLD") << c.what;
        // The fixture does not declare workwo, so its existence would mean that a refused press
        // had set it.
        EXPECT_FALSE(vars.exists("workwo")) << c.what;
    }
}

TEST_F(Counters, CounterHeldByAnotherWorkstationHandsOutNothing) {
    setCounter("gardnum", "lastgard", "0302");
    const std::string bytes = tb::testing::bytesOf(dataFile("gardnum.dbf"));
    {
        tb::testing::ForeignHolder other(dataFile("gardnum.dbf"), 1);
        // Without the hold the refusal below would prove nothing, so the test stops here. The hold
        // ends with this block.
        ASSERT_TRUE(other.holding);
        EXPECT_EQ(guardass(ctx), std::nullopt);
    }
    EXPECT_EQ(prompter.texts(), QStringList{tb::family::kGuardCounterLocked});
    EXPECT_EQ(tb::testing::bytesOf(dataFile("gardnum.dbf")), bytes);
    EXPECT_EQ(tb::data::trimRight(number("guard", "guard_no")), "OLD");
    // Once given back, the next press numbers the record.
    EXPECT_EQ(guardass(ctx), "0303");
}

}  // namespace
