/*
 * Checks counters kept as a field of a one-record table. incnum and nextNumberRule work out the
 * next text without a store, and the draw functions apply such a rule to the record while holding
 * its lock. The two text counters differ in what is stored: "nextnum" holds the number to hand out
 * next, "lastsign" the one handed out last. A failed lock or a refused text gives nullopt and
 * leaves the field as it was. The last test has several processes draw from one file to show that
 * the lock covers both the read and the write.
 */
#include "data/counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "support.h"

namespace tb::data::test {
namespace {

// nullptr: no next number (the counter is refused).
struct IncCase {
    const char* last;
    const char* next;
};

class Incnum : public ::testing::TestWithParam<IncCase> {};

// The width of the text is kept, so a carry needs a blank or a zero in front: "  99" becomes "
// 100", but "99" has no room and is refused. Trailing blanks are dropped first and do not count as
// room. A text that is not a number starts again at 1 in the same width, "A12" giving "001".
TEST_P(Incnum, KeepsWidthBlanksAndZeros) {
    const auto n = incnum(GetParam().last);
    if (GetParam().next) {
        EXPECT_EQ(n, std::optional<std::string>(GetParam().next));
    } else {
        EXPECT_EQ(n, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedCases, Incnum,
                         ::testing::Values(IncCase{"0099", "0100"}, IncCase{"  99", " 100"},
                                           IncCase{"  0100", "  0101"}, IncCase{"123", "124"},
                                           IncCase{"A12", "001"},
                                           IncCase{"0100      ", "0101"},  // trailing blanks
                                           IncCase{"99", nullptr},         // no room: refused
                                           IncCase{"-5", nullptr},         // negative: refused
                                           IncCase{"", "1"}));

struct NextCase {
    std::string stored;
    std::optional<std::string> stays;  // the stored text after the draw; nullopt: refused
};

// This rule is stricter than incnum: letters or a blank text are refused instead of starting again
// at 1. The number to use is the stored text unchanged, while its successor is written
// right-aligned in the same width, so "41" at the left edge is followed by "42" at the right edge.
TEST(NextNumber, StoredTextIsTheNumberToUseAndNothingElseIsContinued) {
    // 17 blanks and three digits fill the 20 characters of the counter field.
    const std::string pad17(17, ' ');
    const std::vector<NextCase> cases = {
        {pad17 + "101", pad17 + "102"},
        {"41" + std::string(18, ' '), std::string(18, ' ') + "42"},  // left-aligned
        {std::string(20, ' '), std::nullopt},                        // blank
        {"  A7", std::nullopt},
        {"12B", std::nullopt},
        {"-3", std::nullopt},
        {"99999999999999999999", std::nullopt},  // the next one has no room
    };
    for (const NextCase& c : cases) {
        auto n = nextNumberRule(c.stored);
        // This must stop the test on a mismatch, because the lines below dereference both
        // optionals after testing just one of them.
        ASSERT_EQ(n.has_value(), c.stays.has_value()) << '"' << c.stored << '"';
        if (!n) continue;
        EXPECT_EQ(n->use, c.stored);
        EXPECT_EQ(n->stored, *c.stays);
    }
}

// Both counters sit in record 1, so a single record lock guards the two of them.
std::shared_ptr<MemoryStore> counterStore(std::string next, std::string last) {
    auto s = std::make_shared<MemoryStore>(
        "signnum",
        std::vector<FieldDef>{xbase::field("NEXTNUM", 'C', 20), xbase::field("LASTSIGN", 'C', 20)});
    s->append({txt(std::move(next)), txt(std::move(last))});
    return s;
}

// The stored 101 is handed out and 102 takes its place, whereas the stored 0099 is raised first
// and 0100 is both handed out and stored. The results have the full field width, hence padRight to
// 20.
TEST(Counter, DrawsAndStoresUnderTheLock) {
    auto s = counterStore(std::string(17, ' ') + "101", "0099");
    EXPECT_EQ(drawNextNumber(*s, "nextnum"), std::string(17, ' ') + "101");
    EXPECT_EQ(drawNextNumber(*s, "nextnum"), std::string(17, ' ') + "102");
    EXPECT_EQ(drawIncnum(*s, "lastsign"), padRight("0100", 20));
    EXPECT_EQ(drawIncnum(*s, "lastsign"), padRight("0101", 20));
    EXPECT_EQ(s->read(1).values[1], txt(padRight("0101", 20)));
}

// A numeric counter works like "nextnum": 120 is handed out and 121 is stored for the next draw.
TEST(Counter, NumericCounterHandsOutTheStoredNumber) {
    auto s = std::make_shared<MemoryStore>("rdrec",
                                           std::vector<FieldDef>{xbase::field("RECNUM", 'N', 10)});
    s->append({num(120)});
    EXPECT_EQ(drawNumber(*s, "recnum"), (Decimal{120, 0}));
    EXPECT_EQ(s->read(1).values[0], num(121));
}

// Both draws fail on the foreign lock, but the second passes no message, so a single wait text is
// expected.
TEST(Counter, NoNumberWhenTheLockFails) {
    auto s = counterStore(std::string(17, ' ') + "101", "0099");
    s->holdForeignLock(1, true);
    ScriptedPrompts p;
    const char* msg = "CAN NOT ASSIGN SIGN MAINTENANCE NUMBER-TRY AGAIN";
    EXPECT_EQ(drawNextNumber(*s, "nextnum", &p, msg), std::nullopt);
    EXPECT_EQ(drawIncnum(*s, "lastsign", &p), std::nullopt);
    EXPECT_EQ(p.waits, std::vector<std::string>{msg});
    EXPECT_EQ(s->read(1).values[0], txt(std::string(17, ' ') + "101")) << "counter unchanged";
}

// Here the lock is free and the contents are at fault, so the text shown must name the field or
// quote the value instead of the caller's "locked". "99" is refused although its field is 20 wide,
// because the trailing blanks are not used as room.
TEST(Counter, RefusedCounterIsLeftAsItIsAndSaysWhy) {
    auto s = counterStore(std::string(20, ' '), "99");
    ScriptedPrompts p;
    EXPECT_EQ(drawNextNumber(*s, "nextnum", &p, "locked"), std::nullopt);
    EXPECT_EQ(drawIncnum(*s, "lastsign", &p, "locked"), std::nullopt);
    ASSERT_EQ(p.waits.size(), 2u);
    EXPECT_NE(p.waits[0].find("NEXTNUM of SIGNNUM"), std::string::npos) << p.waits[0];
    EXPECT_NE(p.waits[1].find("\"99\""), std::string::npos) << p.waits[1];
    EXPECT_EQ(s->read(1).values[0], txt(std::string(20, ' ')));
    EXPECT_EQ(s->read(1).values[1], txt(padRight("99", 20)));
    EXPECT_TRUE(s->lock(1)) << "the lock was given back";
}

// Draws numbers from both counters in turn, one line per number drawn.
TB_CHILD(DrawNumbers, link) {
    // Each child process opens the file for itself, so the processes can meet only through the
    // file and its locks.
    auto store = ownStore(link.arg(0));
    // The loop has no step of its own: i moves on only after a number was drawn, so a failed lock
    // is tried again and the child still delivers its full count.
    for (int i = 0, n = link.intArg(1); i < n;) {
        // Even turns draw from "nextnum" and odd ones from "lastsign", so 40 draws give 20 numbers
        // of each kind.
        bool second = i % 2 == 1;
        auto got = second ? drawIncnum(*store, "lastsign") : drawNextNumber(*store, "nextnum");
        if (!got) continue;
        // The letter tells the parent which counter the number came from, and the line end is what
        // the parent splits on.
        link.write((second ? "L" : "N") + trim(*got) + "\n");
        ++i;
    }
    return 0;
}

// N processes each drawing M numbers from one shared counter get N x M distinct,
// consecutive numbers. A failed lock hands out nothing; the caller tries again.
TEST(Counter, ProcessesDrawDistinctConsecutiveNumbers) {
    constexpr int kProcs = 4, kEach = 40;
    TempDir dir;
    // The start values differ because the counters do: "nextnum" hands out its stored 1, while
    // "lastsign" hands out the number after 000000. Both series therefore begin at 1.
    makeTable(dir / "signnum.dbf",
              {xbase::field("NEXTNUM", 'C', 20), xbase::field("LASTSIGN", 'C', 20)},
              {{txt(std::string(19, ' ') + "1"), txt("000000")}});
    // The children are all started before the first one is read, so that they compete for the
    // record.
    std::vector<std::unique_ptr<ChildProcess>> kids;
    for (int k = 0; k < kProcs; ++k)
        kids.push_back(std::make_unique<ChildProcess>(
            "DrawNumbers",
            std::vector<std::string>{(dir / "signnum.dbf").string(), std::to_string(kEach)}));
    std::string all;
    for (auto& k : kids) {
        all += k->readAll();
        EXPECT_EQ(k->wait(), 0);
    }
    std::set<long> next, last;
    size_t lines = 0;
    for (size_t at = 0; at < all.size();) {
        // The search relies on the line end that a child writes after each number, the last one
        // included.
        size_t nl = all.find('\n', at);
        std::string l = all.substr(at, nl - at);
        (l[0] == 'N' ? next : last).insert(std::stol(l.substr(1)));
        at = nl + 1;
        ++lines;
        if (l[0] == 'L') {
            // The letter and six digits make 7 characters, which shows that the width of the
            // stored "000000" survived the counting.
            EXPECT_EQ(l.size(), 7u) << "six digits with leading zeros: " << l;
        }
    }
    EXPECT_EQ(lines, static_cast<size_t>(kProcs * kEach));
    // There are 160 lines, so 80 distinct numbers of each kind means no duplicates. Together with
    // a lowest number of 1 and a highest of 80 it also rules out gaps. The sets must not be empty
    // when begin() and rbegin() are read below.
    ASSERT_EQ(next.size(), static_cast<size_t>(kProcs * kEach / 2)) << "no number twice";
    ASSERT_EQ(last.size(), static_cast<size_t>(kProcs * kEach / 2));
    EXPECT_EQ(*next.begin(), 1);
    EXPECT_EQ(*next.rbegin(), kProcs * kEach / 2);
    EXPECT_EQ(*last.begin(), 1);
    EXPECT_EQ(*last.rbegin(), kProcs * kEach / 2);
}

}  // namespace
}  // namespace tb::data::test
