// The tables of employees, items, upkeep, purchasing, pictures, the old sign file and the
// sibling tables: their keys, their tags on disk, and their reindex programs.
#include "employees/tables.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>

#include "data/value.h"
#include "family/tables.h"
#include "frame/nqxbidx.h"
#include "frame/updnqxb.h"
#include "items/tables.h"
#include "pictures/signpic.h"
#include "purchasing/tables.h"
#include "signs/tables.h"
#include "tables_support.h"
#include "ui/scripted_prompter.h"
#include "upkeep/tables.h"
#include "xbase/expr.h"

namespace {

using namespace tbtables;
using tb::frame::ReindexResult;
using tb::testing::ForeignHolder;
using tb::testing::TempInstall;
namespace xb = tb::xbase;

// Index keys join fields at full width, so the blanks count: pad("AB", 18) + pad("MAIN", 10) has
// 28 characters and the location starts at offset 18.
std::string pad(const std::string& s, size_t n) { return tb::data::padRight(s, n); }
// Fills with blanks on the left up to n characters. The sizes are unsigned, so they are compared
// before subtracting; text of n characters or more comes back unchanged. right("7", 20) is 19
// blanks and the digit.
std::string right(const std::string& s, size_t n) {
    return std::string(n > s.size() ? n - s.size() : 0, ' ') + s;
}
// What an empty date adds to a key. A blank sorts before any digit, so undated rows come first in
// an ascending tag and last in a descending one.
const std::string kNoDate(8, ' ');

// The key a tag gives one record, by evaluating its expression on it.
std::string keyOf(const fs::path& folder, const std::string& table, const std::string& tag,
                  const Row& row) {
    // The table is made without tags, so the key comes from the expression alone and no index
    // takes part. The caller must have created folder/table already.
    const fs::path file = bare(table, folder / table);
    append(file, {row});
    auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
    std::string expr;
    // The expression is read from the registry, so the test follows the definition in use. A tag
    // name that matches none leaves expr empty and is reported below.
    for (const auto& d : def(table).tags)
        if (d.name == tag) expr = d.key;
    EXPECT_FALSE(expr.empty()) << table << "." << tag;
    // The names in the expression are bound to the fields of the file just made. It is then
    // evaluated on record 1, the single row appended above.
    xb::TableBinder binder(*t);
    xb::Expr e = xb::Expr::compile(expr, binder);
    xb::Record rec = t->read(1);
    return e.eval(xb::RecordRow(*t, rec, 1)).asText();
}

// One row and the complete key expected from it. Fields left out of row stay blank in the record
// and still take up their width in key.
struct KeyCase {
    std::string table, tag;
    Row row;
    std::string key;
};

// Checks the key text without building an index, so a failure here points to a tag's expression or
// to a field's width, not to the order on disk.
TEST(TableKeys, RecordToKey) {
    TempInstall in;
    // Sign ids are text, right-aligned in 20 characters. This makes text order agree with number
    // order: 5 sorts before 40, which it would not do if both were left-aligned.
    const std::string id7 = right("7", 20);
    // Numbers enter a key right-aligned at their field's width: supplier 42 becomes five blanks
    // and "42", and a log point of 0.5 becomes "  0.5000", eight characters with four decimals. In
    // the nvend case the 14 trailing blanks stand for a part of the key that the row leaves empty.
    const std::vector<KeyCase> cases = {
        {"raw", "rtag", {{"TAGNUM", "AB"}, {"LOC", "MAIN"}}, pad("AB", 18) + pad("MAIN", 10)},
        {"raw",
         "supnum",
         {{"SUPNUM", "42"}, {"TAGNUM", "AB"}, {"LOC", "MAIN"}},
         "     42" + pad("AB", 18) + pad("MAIN", 10)},
        {"raw", "loc2", {{"LOC2", "BIN 4"}, {"TAGNUM", "AB"}}, pad("BIN 4", 10) + pad("AB", 18)},
        {"rrcp", "rmnum2", {{"TAGNUM", "AB"}, {"RCVDATE", "20250312"}}, pad("AB", 18) + "20250312"},
        {"rrcp", "rcpdat", {{"TAGNUM", "AB"}}, kNoDate + pad("AB", 18)},
        {"rrcp",
         "fifo",
         {{"TAGNUM", "AB"}, {"LOC", "MAIN"}, {"RCVDATE", "20241105"}},
         pad("AB", 18) + pad("MAIN", 10) + "20241105"},
        {"rsal", "saldat", {{"TAGNUM", "AB"}, {"RCVDATE", "20250102"}}, "20250102" + pad("AB", 18)},
        {"rord", "sitem", {{"STAG", "V-1"}, {"RCVDATE", "20250102"}}, pad("V-1", 18) + "20250102"},
        {"rquo", "rquo2", {{"TAGNUM", "AB"}}, kNoDate + pad("AB", 18)},
        {"radj",
         "acom",
         {{"COMMENTS", "BROKEN"}, {"TAGNUM", "AB"}},
         pad("BROKEN", 50) + pad("AB", 18)},
        {"name", "supnum", {{"VENDORNO", "42"}}, "     42"},
        {"name", "nvend", {{"VENDORNO", "42"}}, "     42" + std::string(14, ' ')},
        {"name", "nemp", {{"EMP", "7"}, {"EMP14C", "E7"}}, "    7" + pad("E7", 14)},
        {"dwsfmast",
         "paytype",
         {{"EMP01", "101"}, {"PAYTYPE", "HOURLY"}},
         "  101" + pad("HOURLY", 10)},
        {"dwsfmast", "paycycle", {{"EMP01", "101"}, {"PAYCYCLE", "2"}}, "  101 2"},
        {"maint2",
         "emp",
         {{"SIGN_ID", id7}, {"DATE", "20250610"}, {"EMPLOYEE", "JDS"}},
         id7 + "20250610" + pad("JDS", 5)},
        {"maint2", "mntdate", {{"SIGN_ID", id7}}, kNoDate + id7},
        {"insp2",
         "inspector",
         {{"INSPECTOR", "JDS"}, {"DATE", "20250605"}},
         pad("JDS", 5) + "20250605"},
        {"signmat",
         "signmat2",
         {{"SIGN_ID", id7}, {"TAGNUM", "AB"}},
         id7 + kNoDate + pad("AB", 18)},
        {"signpic", "sunit", {{"UNIT", "AB"}, {"SIGN_NO", "1"}}, "AB 1"},
        {"signpic",
         "route",
         {{"ROUTE_NO", "CR 12"}, {"LOG_POINT", "0.5"}},
         pad("CR 12", 7) + "  0.5000"},
        {"signold", "gps1", {{"DATE", "20250609"}, {"GPSTIME", "10:42:17"}}, "2025060910:42:17"},
        {"signold", "gps1", {{"GPSTIME", "10:42:17"}}, kNoDate + "10:42:17"},
        {"vehicle",
         "dept",
         {{"DEPT", "ROADS"}, {"INV_NO", "T-12"}},
         pad("ROADS", 10) + pad("T-12", 10)},
    };
    // A folder for each case, because several cases use the same table. A shared file would still
    // hold the earlier rows, and keyOf reads record 1.
    int n = 0;
    for (const KeyCase& c : cases) {
        const fs::path folder = in.data / std::to_string(n++);
        fs::create_directories(folder / c.table);
        EXPECT_EQ(keyOf(folder, c.table, c.tag, c.row), c.key) << c.table << "." << c.tag;
    }
}

// The orders the tags give, as the indexes on disk walk them.
struct OrderCase {
    // Rows are appended in the order given, so the first is record 1. order lists record numbers
    // as the tag visits them: {2, 1, 3} means that the second row comes first.
    std::string table, tag;
    std::vector<Row> rows;
    std::vector<uint32_t> order;
};

// Here the index is built on disk and read back through a cursor, so key text, sort direction and
// tree are tested together.
TEST(TableKeys, OrderingCases) {
    TempInstall in;
    // The first three rows share item and location, so only the date can separate them. north
    // differs in location as well, which shows whether location ranks above date.
    const Row mar = {{"TAGNUM", "AB"}, {"LOC", "MAIN"}, {"RCVDATE", "20250312"}};
    const Row nov = {{"TAGNUM", "AB"}, {"LOC", "MAIN"}, {"RCVDATE", "20241105"}};
    const Row undated = {{"TAGNUM", "AB"}, {"LOC", "MAIN"}};
    const Row north = {{"TAGNUM", "AB"}, {"LOC", "NORTH"}, {"RCVDATE", "20250601"}};
    // Worked example for rsal fifo: the rows are north, nov, mar. The tag runs from the highest
    // key down, so NORTH leads although it was added first, then MAIN with March 2025 before
    // November 2024, giving {1, 3, 2}. In the insp2 case id 5 precedes id 40 thanks to the right
    // alignment, and within id 5 the undated row precedes the dated one, giving {2, 1, 3}.
    const std::vector<OrderCase> cases = {
        // newest first, the empty date last; `oldest` the reverse
        {"rrcp", "fifo", {nov, mar, undated}, {2, 1, 3}},
        {"rrcp", "oldest", {nov, mar, undated}, {3, 1, 2}},
        {"rsal", "fifo", {north, nov, mar}, {1, 3, 2}},  // locations apart, NORTH > MAIN
        {"rrcp", "rmnum2", {mar, undated, nov}, {2, 3, 1}},
        {"radj", "date", {mar, undated, nov}, {2, 3, 1}},
        {"raw", "supnum", {{{"SUPNUM", "500"}}, {{"SUPNUM", "42"}}}, {2, 1}},
        {"name", "supnum", {{{"VENDORNO", "500"}}, {{"VENDORNO", "42"}}}, {2, 1}},
        {"raw",
         "rtag",
         {{{"TAGNUM", "AB"}, {"LOC", "NORTH"}},
          {{"TAGNUM", "ZZ"}, {"LOC", "MAIN"}},
          {{"TAGNUM", "AB"}, {"LOC", "MAIN"}}},
         {3, 1, 2}},
        {"signpic",
         "slog",
         {{{"ROUTE_NO", "CR 12"}, {"LOG_POINT", "12.25"}},
          {{"ROUTE_NO", "CR 12"}, {"LOG_POINT", "0.5"}}},
         {2, 1}},
        {"signold",
         "log",
         {{{"ROAD_NAME", "MAIN"}, {"LOG_POINT", "12.25"}},
          {{"ROAD_NAME", "MAIN"}, {"LOG_POINT", "0.5"}}},
         {2, 1}},
        {"signpic", "gps1", {{{"DATE", "20250609"}}, {{"GPSTIME", "23:59:59"}}}, {2, 1}},
        {"insp2",
         "sign_id2",
         {{{"SIGN_ID", right("5", 20)}, {"DATE", "20250101"}},
          {{"SIGN_ID", right("5", 20)}},
          {{"SIGN_ID", right("40", 20)}}},
         {2, 1, 3}},
        {"maint2",
         "emp2",
         {{{"EMPLOYEE", "MKR"}},
          {{"EMPLOYEE", "JDS"}, {"DATE", "20250102"}},
          {{"EMPLOYEE", "JDS"}}},
         {3, 2, 1}},
        {"dwsfmast", "paytype", {{{"EMP01", "500"}}, {{"EMP01", "42"}}}, {2, 1}},
        {"vehicle", "mileage", {{{"MILES", "90000"}}, {{"MILES", "800"}}}, {2, 1}},
    };
    int n = 0;
    for (const OrderCase& c : cases) {
        // A fresh folder again, since the expected record numbers count from 1.
        const fs::path folder = in.data / ("o" + std::to_string(n++));
        fs::create_directories(folder);
        const fs::path file = bare(c.table, folder);
        append(file, c.rows);
        {
            // The tags are built over rows already in the file. The block ends the exclusive use
            // of the table before walk() opens the same file.
            auto t = xb::Table::open(file, xb::OpenMode::Exclusive);
            tb::frame::buildTags(*t, def(c.table).tags);
        }
        EXPECT_EQ(walk(file, c.tag), c.order) << c.table << "." << c.tag;
    }
}

// Every table of these subsystems with tags, filled with varied rows and indexed by its
// own reindex program.
ReindexResult reindex(const std::string& table, const tb::frame::ReindexEnv& env) {
    // table must be a registered name, because the result of the lookup is dereferenced directly.
    return tb::frame::reindexTable(*tb::frame::findTable(table), env);
}

// Pairs a table with the number of tags its reindex must leave on disk. The number is written out
// here and not taken from the definition, so a tag added or dropped in the registry fails the test
// until this list is changed too.
struct Program {
    std::string table;
    size_t tags;
    ReindexResult run(const tb::frame::ReindexEnv& env) const { return reindex(table, env); }
};

const std::vector<Program>& programs() {
    // Built on first use and kept until the process ends, so the pointers to entries that the
    // matrix test takes remain valid. A table listed in texts() needs an entry here as well.
    static const std::vector<Program> all = {
        {"dwsfmast", 5},
        {"rm3crew", 1},
        {"raw", 10},
        {"radj", 6},
        {"rquo", 7},
        {"rinvloc", 2},
        {"rrcp", 12},
        {"rord", 8},
        {"rsal", 11},
        {"name", 9},
        {"maint2", 5},
        {"insp2", 4},
        {"signmat", 4},
        {"signpic", 16},
        {"signold", 15},
        {"vehicle", 7},
    };
    return all;
}

// Unlike the ordering cases, the index here comes from each table's own reindex program, run over
// 60 rows with many equal and blank keys. The tables share one data folder, and the first program
// that does not finish stops the test.
TEST(TableTags, EveryTagPassesTheCheckAndThePerlWalk) {
    TempInstall in;
    tb::ui::ScriptedPrompter quiet;
    for (const Program& p : programs()) {
        // The generator has a fixed seed, so each run gets the same rows and a failure can be
        // repeated.
        std::vector<Row> rows = variedRows(p.table, 60);
        // About one text field in five is left blank, and the programs for these two tables mark
        // or remove rows without a key. The prefix makes the key non-blank even when LOC or DEPT
        // is missing: "V3" gives "TV3", no location gives "T". Equal locations still give equal
        // item numbers, so duplicate keys remain covered.
        for (Row& r : rows) {
            if (p.table == "raw") r["TAGNUM"] = "T" + r["LOC"];  // no keyless items
            if (p.table == "vehicle") r["INV_NO"] = "U" + r["DEPT"];
        }
        const fs::path file = bare(p.table, in.data);
        append(file, rows);
        ASSERT_EQ(p.run(in.env()), ReindexResult::Done) << p.table;
        expectSoundTags(file, p.tags);
    }
}

// Reindex messages of each program: first, when held, second.
struct Texts {
    // indexing is shown first in each case. The second message is group when the table can be
    // opened and inUse when another process holds it.
    std::string table, indexing, inUse, group;
};

const std::vector<Texts>& texts() {
    // The texts are compared character for character. The double blank in the two longer receipts
    // messages, the blank at the end of the vehicle refusal and the word "Old" in just one of the
    // sign file's messages are all part of what is expected.
    static const std::vector<Texts> all = {
        {"dwsfmast", "Indexing Employee File -- Please Wait", "Employee File in Use-Can Not Index",
         "Employee File"},
        {"rm3crew", "Indexing Crew Table File -- Please Wait",
         "Crew Table File in Use-Can Not Index", "Crew Table File"},
        {"raw", "Indexing Inventory Master File -- Please Wait",
         "Inventory Master File in Use-Can Not Index", "Inventory Master File"},
        {"radj", "Indexing Inventory Adjustments File -- Please Wait",
         "Inventory Adjustments File in Use-Can Not Index", "Inventory Adjustments File"},
        {"rquo", "Indexing Inventory Quote File -- Please Wait",
         "Inventory Quote File in Use-Can Not Index", "Inventory Quote File"},
        {"rinvloc", "Indexing Inventory Locations File -- Please Wait",
         "Inventory Locations File in Use-Can Not Index", "Inventory Locations File"},
        {"rrcp", "Indexing Inventory Receipts  File -- Please Wait",
         "Inventory Receipts  File in Use-Can Not Index", "Inventory Receipts File"},
        {"rord", "Indexing Inventory Order File -- Please Wait",
         "Inventory Order File in Use-Can Not Index", "Inventory Order File"},
        {"rsal", "Indexing Inventory Usage File -- Please Wait",
         "Inventory Usage File in Use-Can Not Index", "Inventory Usage File"},
        {"name", "Indexing Vendor Master File -- Please Wait",
         "Vendor Master File in Use-Can Not Index", "Vendor Master File"},
        {"maint2", "Indexing Sign Maintenance File -- Please Wait",
         "Sign Maintenance File in Use-Can Not Index", "Sign Maintenance File"},
        {"insp2", "Indexing Sign Inspection File -- Please Wait",
         "Sign Inspection File in Use-Can Not Index", "Sign Inspection File"},
        {"signmat", "Indexing Sign Material File -- Please Wait",
         "Sign Material File in Use-Can Not Index", "Sign Material File"},
        {"signpic", "Indexing Sign Picture File -- Please Wait",
         "Sign Picture File in Use-Can Not Index", "Sign Picture File"},
        {"signold", "Indexing Old Sign Master File -- Please Wait",
         "Sign Master File in Use-Can Not Index", "Sign Master File"},
        {"vehicle", "Indexing Vehicle Master File -- Please Wait",
         "Vehicle Master File in Use-Can Not Index ", "Vehicle Master File"},
    };
    return all;
}

QStringList q(std::initializer_list<std::string> l) {
    QStringList out;
    for (const std::string& s : l) out << QString::fromStdString(s);
    return out;
}

// Counts the records stored in the file, including those marked deleted. A lower count after a
// reindex therefore means that the file was really compacted.
uint32_t rowsOf(const fs::path& p) {
    return xb::Table::open(p, xb::OpenMode::ReadOnly)->recordCount();
}

// {no deleted rows, deleted rows, table missing, table open in a second process}.
TEST(TableReindex, Matrix) {
    // Expected only when there are deleted rows to remove. Its absence in the first case is the
    // evidence that no compaction was started.
    const std::string pack = "File Maintenance In Progress - Please Wait";
    for (const Texts& x : texts()) {
        // The two lists are matched by table name, so their order need not agree. A table with
        // texts but no program stops the test.
        const Program* prog = nullptr;
        for (const Program& p : programs())
            if (p.table == x.table) prog = &p;
        ASSERT_NE(prog, nullptr) << x.table;
        SCOPED_TRACE(x.table);
        Row row;  // every text field filled: no row counts as keyless
        for (const auto& f : def(x.table).fields)
            if (f.type == 'C') row[f.name] = "KEY";
        // The presence of the "*" entry is what marks a row deleted. append() does not look at its
        // value and does not treat it as a field.
        Row gone = row;
        gone["*"] = "";
        // The deleted row comes first, so compaction has to move both kept rows up: records 2 and
        // 3 become 1 and 2.
        const std::vector<Row> rows = {gone, row, row};

        {  // no deleted rows: nothing compacted, every row stays
            // Each case has its own installation and prompter, so neither files nor recorded
            // messages carry over from the case before.
            TempInstall in;
            tb::ui::ScriptedPrompter p;
            const fs::path file = bare(x.table, in.data);
            append(file, {row, row});
            EXPECT_EQ(prog->run(in.env()), ReindexResult::Done);
            EXPECT_EQ(p.texts(), q({x.indexing, x.group}));
            EXPECT_EQ(rowsOf(file), 2u);
            expectSoundTags(file, prog->tags);
        }
        {  // deleted rows: compacted before the tags
            TempInstall in;
            tb::ui::ScriptedPrompter p;
            const fs::path file = bare(x.table, in.data);
            append(file, rows);
            EXPECT_EQ(prog->run(in.env()), ReindexResult::Done);
            EXPECT_EQ(p.texts(), q({x.indexing, x.group, pack}));
            EXPECT_EQ(rowsOf(file), 2u);
        }
        {  // missing: the first message only
            TempInstall in;
            tb::ui::ScriptedPrompter p;
            // The table was never made in this folder. The program must report that and stop
            // before it shows the group message.
            EXPECT_EQ(prog->run(in.env()), ReindexResult::Missing);
            EXPECT_EQ(p.texts(), q({x.indexing}));
        }
        {  // open in another process: refused, nothing touched
            TempInstall in;
            const fs::path file = bare(x.table, in.data);
            append(file, rows);
            // Taken before the other process opens the table and compared after it has let go, so
            // even a changed byte in the table's header would show.
            const std::string before = tb::testing::bytesOf(file);
            tb::ui::ScriptedPrompter p;
            // Set before the run for each table, although only the vehicle refusal waits for a
            // key.
            p.then(0);
            {
                // The table must be held for the whole run and released before its bytes are read
                // again. The check on holding matters: if the other process had failed to open the
                // file, the refusal would not be tested at all.
                ForeignHolder other(file);
                ASSERT_TRUE(other.holding);
                EXPECT_EQ(prog->run(in.env()), ReindexResult::InUse);
            }
            EXPECT_EQ(p.texts(), q({x.indexing, x.inUse}));
            ASSERT_EQ(p.shown.size(), 2u);
            // Comparing two conditions tests both directions: the vehicle refusal must wait for a
            // key, and each other refusal must not. The size check above makes the index valid.
            EXPECT_EQ(p.shown[1].wait == tb::ui::WaitKind::Key, x.table == "vehicle")
                << "only the vehicle refusal waits for a key";
            EXPECT_EQ(tb::testing::bytesOf(file), before);
        }
    }
}

// texts() names 16 tables and the expected list has 15: signmat has a reindex program of its own
// but is not reached through the common steps.
TEST(TableReindex, IndexDataFilesRunsTheProgramsInTheFixedOrderButNotSignmat) {
    std::vector<std::string> order;
    for (const auto& s : tb::frame::indexSteps()) {
        // A step need not name a registered table, so an empty lookup result is skipped, as is a
        // table not flagged as reindexed.
        const tb::frame::TableDef* d = tb::frame::findTable(s.name);
        if (d && d->reindexed) order.emplace_back(s.name);
    }
    std::vector<std::string> ours;
    // The steps form the outer loop, so the result keeps their order. With the loops exchanged it
    // would follow texts() and say nothing about the order of the programs.
    for (const std::string& name : order)
        for (const Texts& x : texts())
            if (x.table == name) ours.push_back(name);
    EXPECT_EQ(ours, (std::vector<std::string>{"insp2", "maint2", "dwsfmast", "raw", "radj", "rrcp",
                                              "rsal", "rquo", "rord", "name", "vehicle", "rinvloc",
                                              "rm3crew", "signpic", "signold"}));
}

TEST(RawReindex, BlankActiveFlagBecomesYAndKeylessItemsGoInTwoRuns) {
    TempInstall in;
    tb::ui::ScriptedPrompter quiet;
    const fs::path file = bare("raw", in.data);
    // Four combinations: an item with a blank flag, an item with flag N, a row with neither item
    // nor location, and a row with a location only. Only the third counts as keyless.
    append(file, {{{"TAGNUM", "AB"}, {"LOC", "MAIN"}},
                  {{"TAGNUM", "AB"}, {"LOC", "NORTH"}, {"ACODE", "N"}},
                  {{"DESC", "NO KEY"}},
                  {{"LOC", "MAIN"}, {"ACODE", "N"}}});
    ASSERT_EQ(reindex("raw", in.env()), ReindexResult::Done);
    {
        auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
        ASSERT_EQ(t->recordCount(), 4u);
        // Field names are found whatever their case: the rows above were stored under "ACODE".
        const int acode = t->fieldIndex("acode");
        std::vector<std::string> flags;
        for (uint32_t r = 1; r <= 4; ++r)
            flags.push_back(tb::data::trim(t->get(t->read(r), acode).asText()));
        // Blank flags in records 1 and 3 become Y, even though record 3 is marked deleted in the
        // same run. The two stored N flags are kept.
        EXPECT_EQ(flags, (std::vector<std::string>{"Y", "N", "Y", "N"}));
        EXPECT_TRUE(t->read(3).deleted()) << "both blank: marked, still in the file";
        EXPECT_FALSE(t->read(4).deleted()) << "a location alone keeps the record";
    }
    expectSoundTags(file, 10);
    EXPECT_EQ(walk(file, "rtag").size(), 4u) << "the marked record is indexed until it goes";
    // Forgets the first run's messages, so the compaction message found below must come from the
    // second run. That run finds the record marked earlier and removes it, taking the file from
    // four records to three.
    quiet.clear();
    ASSERT_EQ(reindex("raw", in.env()), ReindexResult::Done);
    EXPECT_TRUE(quiet.showed("File Maintenance In Progress - Please Wait"));
    EXPECT_EQ(rowsOf(file), 3u);
}

TEST(VendorReindex, PhoneVariants) {
    struct Case {
        std::string stored, after;
    };
    // In these cases a slash in the fourth or eighth place leads to dashes in both places, and
    // text without a slash comes back as it was. In "555/2014400" the eighth character is a digit:
    // the dash replaces that 4, and "555-201-400" remains.
    const std::vector<Case> cases = {
        {"555/201/4400", "555-201-4400"},
        {"555/201-4400", "555-201-4400"},
        {"555-201/4400", "555-201-4400"},
        {"555-201-4400", "555-201-4400"},
        {"", ""},
        {"5552014400", "5552014400"},
        {"555/2014400", "555-201-400"},
        {"(555)2014400", "(555)2014400"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tb::purchasing::dashedPhone(c.stored), c.after) << c.stored;

    // Field by field, through the reindex.
    TempInstall in;
    tb::ui::ScriptedPrompter quiet;
    const fs::path file = bare("name", in.data);
    // The first row has a different mix of slashes and dashes in each field, so each one must be
    // converted by itself. The second row is already dashed and must come through unchanged.
    append(file, {{{"HPHONE", "555/201/4400"}, {"WPHONE", "555-201-4402"}, {"FAX", "555-201/4401"}},
                  {{"HPHONE", "555-310-7000"}, {"FAX", "555-310-7001"}}});
    ASSERT_EQ(reindex("name", in.env()), ReindexResult::Done);
    auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
    // Reads the record again for each call and trims it, because a text field comes back filled
    // with blanks to its width.
    auto get = [&](uint32_t r, const char* f) {
        return tb::data::trim(t->get(t->read(r), t->fieldIndex(f)).asText());
    };
    EXPECT_EQ(get(1, "hphone"), "555-201-4400");
    EXPECT_EQ(get(1, "wphone"), "555-201-4402");
    EXPECT_EQ(get(1, "fax"), "555-201-4401");
    EXPECT_EQ(get(2, "hphone"), "555-310-7000");
    EXPECT_EQ(get(2, "fax"), "555-310-7001");
}

// The first run copies the vendor's number, name and address into the old fields. The vendor is
// then changed and a second run made, which must leave those copies alone.
TEST(VendorReindex, OldValuesAreTakenOnceAndABlankActiveFlagBecomesY) {
    TempInstall in;
    tb::ui::ScriptedPrompter quiet;
    const fs::path file = bare("name", in.data);
    append(file, {{{"VENDORNO", "42"},
                   {"VEND14C", "ACME"},
                   {"SUPNAM", "ACME SIGN"},
                   {"AD1", "12 PKWY"},
                   {"AD2", "SUITE 4"},
                   {"CITY", "SPRINGFIELD"},
                   {"STATE", "OH"},
                   {"ZIP", "45501"}},
                  {{"VENDORNO", "500"}, {"SUPNAM", "COUNTY STEEL"}, {"ACODE", "N"}}});
    ASSERT_EQ(reindex("name", in.env()), ReindexResult::Done);
    {  // the vendor changes after the first run
        // Opened together with its index, since the first run built tags over fields changed here,
        // such as vendorno. The block closes the table before the next run needs it.
        auto t = tb::frame::openIndexed(file, xb::OpenMode::Exclusive);
        xb::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("vendorno"), xb::Value::number(xb::Decimal{43, 0}));
        t->set(rec, t->fieldIndex("supnam"), xb::Value::text("ACME SIGNS INC"));
        t->set(rec, t->fieldIndex("ad1"), xb::Value::text("1 NEW RD"));
        t->write(1, rec);
    }
    ASSERT_EQ(reindex("name", in.env()), ReindexResult::Done);
    auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
    auto get = [&](uint32_t r, const char* f) {
        return tb::data::trim(t->get(t->read(r), t->fieldIndex(f)).asText());
    };
    // Still 42, although the vendor number is now 43. The comparison is made on the number, so the
    // blanks that pad a numeric field do not matter.
    EXPECT_EQ(t->get(t->read(1), t->fieldIndex("oldno")).asDecimal(), (xb::Decimal{42, 0}));
    EXPECT_EQ(get(1, "old14c"), "ACME");
    EXPECT_EQ(get(1, "oldname"), "ACME SIGN");
    EXPECT_EQ(get(1, "oldad1"), "12 PKWY");
    EXPECT_EQ(get(1, "oldad2"), "SUITE 4");
    EXPECT_EQ(get(1, "oldstate"), "OH");
    EXPECT_EQ(get(1, "oldzip"), "45501");
    EXPECT_EQ(get(1, "acode"), "Y");
    EXPECT_EQ(get(2, "acode"), "N");
    EXPECT_EQ(get(2, "oldname"), "COUNTY STEEL");
}

TEST(VehicleReindex, UnnumberedRowsGoAndBlankLabelsGetDefaults) {
    TempInstall in;
    tb::ui::ScriptedPrompter p;
    p.then(0);
    const fs::path file = bare("vehicle", in.data);
    // Record 2 has no inventory number and record 3 is already deleted, so both go. T-12 stays
    // record 1 and T-31 moves from 4 to 2, which is why the checks below read records 1 and 2.
    append(file, {{{"INV_NO", "T-12"}, {"MC4TIRES", "Tires"}},
                  {{"DESC", "NO NUMBER"}},
                  {{"INV_NO", "T-9"}, {"*", ""}},
                  {{"INV_NO", "T-31"}, {"MC4OC", "OIL"}}});
    ASSERT_EQ(reindex("vehicle", in.env()), ReindexResult::Done);
    EXPECT_TRUE(p.showed("File Maintenance In Progress - Please Wait"));
    auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 2u);
    auto get = [&](uint32_t r, const char* f) {
        return tb::data::trim(t->get(t->read(r), t->fieldIndex(f)).asText());
    };
    // A label that is filled in keeps its text and case, so "Tires" stays. Only blank labels
    // receive the default in capitals.
    EXPECT_EQ(get(1, "inv_no"), "T-12");
    EXPECT_EQ(get(1, "mc4tires"), "Tires");
    EXPECT_EQ(get(1, "mc4lube"), "LUBE");
    EXPECT_EQ(get(2, "mc4oc"), "OIL");
    EXPECT_EQ(get(2, "mc4tires"), "TIRES");
    EXPECT_EQ(get(2, "mc4br"), "BRAKE");
    EXPECT_EQ(get(2, "mc4cl"), "CLUTCH");
    // Gives the file up before it is walked and reindexed again below.
    t->close();
    EXPECT_EQ(walk(file, "inv_no"), (std::vector<uint32_t>{1, 2}));

    // Nothing to remove: no compaction.
    p.clear();
    ASSERT_EQ(reindex("vehicle", in.env()), ReindexResult::Done);
    EXPECT_FALSE(p.showed("File Maintenance In Progress - Please Wait"));
}

TEST(PictureReindex, DescriptionsFromThePhotoAndDelsignpEmptiesTheFile) {
    TempInstall in;
    tb::ui::ScriptedPrompter p;
    // 81 characters: 7 for the folder, 70 for the name and 4 for the extension. The description
    // takes the first 60, so it ends within the run of x and loses the extension.
    const std::string longPath = "photos\\" + std::string(70, 'x') + ".jpg";
    const fs::path file = bare("signpic", in.data);
    append(file, {{{"DATE", "20250609"}, {"GPSTIME", "10:42:17"}, {"GPSPIC", "photos\\IMG_1.JPG"}},
                  {{"GPSTIME", "08:00:00"}, {"GPSPIC", longPath}}});
    ASSERT_EQ(reindex("signpic", in.env()), ReindexResult::Done);
    {
        auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
        auto get = [&](uint32_t r, const char* f) {
            // Trimmed on the right only. The description of an undated photo begins with blanks
            // that belong to the empty date, and trimming both ends would hide them.
            return tb::data::trimRight(t->get(t->read(r), t->fieldIndex(f)).asText());
        };
        // The date is written as month/day/year in ten characters, then a blank and the time. An
        // empty date keeps its slashes, so five blanks stand between the second slash and the
        // time.
        EXPECT_EQ(get(1, "desc"), "06/09/2025 10:42:17");
        EXPECT_EQ(get(2, "desc"), "  /  /     08:00:00");
        EXPECT_EQ(get(1, "desc2"), "photos\\IMG_1.JPG");
        EXPECT_EQ(get(2, "desc2"), longPath.substr(0, 60));
    }
    EXPECT_EQ(walk(file, "gps1"), (std::vector<uint32_t>{2, 1})) << "the empty photo date first";
    expectSoundTags(file, 16);

    {  // in use elsewhere: nothing removed
        // The refusal is reported by the return value. The holder ends with the block, so the row
        // count and the next call can open the file.
        ForeignHolder other(file);
        ASSERT_TRUE(other.holding);
        EXPECT_FALSE(tb::pictures::delsignp(*in.paths));
    }
    EXPECT_EQ(rowsOf(file), 2u);
    // Drops the reindex messages, so the check for silence below covers only the two delsignp
    // calls.
    p.clear();
    EXPECT_TRUE(tb::pictures::delsignp(*in.paths));
    EXPECT_EQ(rowsOf(file), 0u);
    EXPECT_TRUE(tb::pictures::delsignp(*in.paths)) << "an empty file stays empty";
    EXPECT_TRUE(p.texts().isEmpty()) << "no question, no message";
    // Emptying the file must leave a usable index: the 16 tags are still there and agree with a
    // table of no records.
    expectSoundTags(file, 16);
}

TEST(TableRegistry, SiblingAndImportedTablesAreNeverCreatedInADataFolder) {
    TempInstall in;
    const auto written = tb::frame::writeShippedTables(in.vars, *in.paths);
    for (const char* name : {"vehicle", "nextinv", "signold"}) {
        // Looks for the file whatever the case of its name on disk, so one written in capitals
        // would be noticed too.
        EXPECT_FALSE(tb::data::findNoCase(in.data, std::string(name) + ".dbf")) << name;
        EXPECT_FALSE(def(name).shipped) << name;
    }
    for (const char* name :
         {"dwsfmast", "rm3crew", "raw", "radj", "rquo", "rinvloc", "rtrans", "rrcp", "rord", "rsal",
          "name", "maint2", "maintnum", "insp2", "signmat", "signpic"})
        EXPECT_TRUE(tb::data::findNoCase(in.data, std::string(name) + ".dbf")) << name;
    // The counters come with their one record, ready to hand out 1.
    for (const char* name : {"signnum", "maintnum"}) {
        // The first field holds the counter as text, right-aligned in 20 characters like the sign
        // ids in the other tables.
        auto t = xb::Table::open(in.data / (std::string(name) + ".dbf"), xb::OpenMode::ReadOnly);
        ASSERT_EQ(t->recordCount(), 1u) << name;
        EXPECT_EQ(t->get(t->read(1), 0).asText(), right("1", 20)) << name;
    }
}

// The system update rebuilds each of these tables from a shipped copy of its structure
// and carries the rows over.
TEST(TableRegistry, SystemUpdateRebuildsEachTableToItsStructure) {
    TempInstall in;
    for (const char* v : {"cft", "cfm"}) in.vars.setText(v, "DATA\\");
    // news receives the new structures and must be filled before updateTable runs. The table to be
    // rebuilt lies in the data folder.
    const fs::path news = in.root / "newvrelm", olds = in.root / "oldvrelm";
    fs::create_directories(news);
    fs::create_directories(olds);
    tb::ui::ScriptedPrompter quiet;
    int seen = 0;
    for (const tb::frame::UpdateEntry& e : tb::frame::updateList()) {
        const std::string name(e.table);
        if (e.rule != tb::frame::UpdateRule::Rebuild) continue;
        // The update list also covers tables of other subsystems, so it is narrowed to the names
        // in texts(). rtrans is added by name because it has no entry there.
        bool ours = false;
        for (const Texts& x : texts()) ours = ours || x.table == name;
        ours = ours || name == "rtrans";
        if (!ours) continue;
        ++seen;
        SCOPED_TRACE(name);
        // A copy, so that clearing rows and tags does not alter the registry. The file made from
        // it carries the structure and nothing else.
        tb::frame::TableDef shipped = def(name);
        shipped.rows.clear();
        shipped.tags.clear();
        tb::frame::createShippedTable(shipped, news);
        // The data folder's copy from an older release: without its last field.
        tb::frame::TableDef older = shipped;
        // Leaving out one field makes the two structures differ, so the update has something to
        // rebuild. Only the first field is filled below, with a text or a number to suit its type.
        older.fields.pop_back();
        tb::frame::createShippedTable(older, in.data);
        append(in.data / (name + ".dbf"),
               {{{older.fields[0].name, older.fields[0].type == 'C' ? "KEPT" : "7"}}});
        const auto r = tb::frame::updateTable(e, in.data, news, olds, in.env());
        EXPECT_EQ(r.outcome, tb::frame::UpdateOutcome::Rebuilt) << r.reason;
        auto t = xb::Table::open(in.data / (name + ".dbf"), xb::OpenMode::ReadOnly);
        // Must hold before the loop, which uses one index for both field lists. The count also
        // shows that the missing last field was added.
        ASSERT_EQ(t->fields().size(), def(name).fields.size());
        for (size_t i = 0; i < t->fields().size(); ++i) {
            EXPECT_EQ(t->fields()[i].name, def(name).fields[i].name);
            EXPECT_EQ(t->fields()[i].type, def(name).fields[i].type);
        }
        // The single row of the older file has to survive the rebuild.
        EXPECT_EQ(t->recordCount(), 1u);
    }
    // Guards the loop itself: if the filter matched too few entries, the checks inside would be
    // skipped and the test would pass without testing them.
    EXPECT_EQ(seen, 16) << "every data table of these subsystems is in the update list";
}

}  // namespace
