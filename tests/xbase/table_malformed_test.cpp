// Damaged and hostile table files: each gives an Error naming the file and problem.
#include <gtest/gtest.h>

#include <cstring>

#include "table_test_support.h"

using namespace tbtest;

namespace {

// Binary mode keeps every byte as stored, which the later comparisons and the patching by offset
// depend on.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so shorter contents leave no old tail behind. The stream is a temporary
// and closes with the statement, before the table is opened.
void spit(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

// A good table with a memo: C(5) at offset 1, M at 6, I at 10; 3 records.
std::string goodTable(const TempDir& tmp) {
    auto t =
        Table::create(tmp / "t.dbf", {field("NAME", 'C', 5), field("NOTES", 'M'), field("N", 'I')});
    for (int i = 0; i < 3; ++i) {
        Record r = t->blankRecord();
        t->set(r, 0, Value::text("abc"));
        t->set(r, 1, Value::text("memo text"));
        t->append(r);
    }
    // Closed before the file is read back, so the copy holds everything the table wrote.
    t->close();
    return slurp(tmp / "t.dbf");
}

// One way to damage the files, applied to their contents in memory. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct Damage {
    const char* name;
    std::function<void(std::string& dbf, std::string& fpt)> apply;
    const char* message;  // part of the error text
    bool atOpen;          // else on reading record 1's memo
};

class TableMalformed : public ::testing::TestWithParam<Damage> {};

// Builds a good table, damages copies of both files in memory, writes them back and opens the
// result. The same strings then serve to show that neither the open nor the read changed a byte.
TEST_P(TableMalformed, ClearErrorNothingWritten) {
    const Damage& c = GetParam();
    TempDir tmp;
    std::string dbf = goodTable(tmp);
    std::string fpt = slurp(tmp / "t.fpt");
    c.apply(dbf, fpt);
    spit(tmp / "t.dbf", dbf);
    spit(tmp / "t.fpt", fpt);
    // Stays empty when nothing throws, so the searches below then fail.
    std::string what;
    try {
        auto t = Table::open(tmp / "t.dbf", OpenMode::Shared);
        // Ends the test at once when a table that should have been refused opens.
        ASSERT_FALSE(c.atOpen) << "opened a damaged table";
        Record r = t->read(1);
        t->get(r, 1);
        t->close();
    } catch (const Error& e) {
        what = e.what();
    }
    // Matches t.dbf and t.fpt alike, as either file may be the one at fault.
    EXPECT_NE(what.find("t."), std::string::npos) << what;
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
    EXPECT_EQ(slurp(tmp / "t.dbf"), dbf);
    EXPECT_EQ(slurp(tmp / "t.fpt"), fpt);
}

// Stores the low byte first, as the table header does: 128 becomes 80 00.
void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}

// Field descriptors are 32 bytes each and start at offset 32, with the type at byte 11 and the
// record offset at byte 12. A good record has 1 + 5 + 4 + 4 = 14 bytes, so a stated length of 12
// and a field offset of 100 are both wrong. Cutting the file to 100 bytes ends it inside the third
// descriptor, which starts at 96.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableMalformed,
    ::testing::Values(Damage{"empty", [](std::string& d, std::string&) { d.clear(); },
                             "header is truncated", true},
                      Damage{"shortHeader", [](std::string& d, std::string&) { d.resize(20); },
                             "header is truncated", true},
                      Damage{"headerPastEnd", [](std::string& d, std::string&) { d.resize(100); },
                             "header is truncated", true},
                      Damage{"recordLength", [](std::string& d, std::string&) { put16(d, 10, 12); },
                             "does not match the fields", true},
                      Damage{"unknownType", [](std::string& d, std::string&) { d[32 + 11] = 'Z'; },
                             "unknown field type 'Z' in field NAME", true},
                      Damage{"noTerminator",
                             [](std::string& d, std::string&) {
                                 // The fixed part and three descriptors make 128 bytes, which
                                 // leaves no room for the terminator.
                                 put16(d, 8, 32 + 32 * 3);  // header ends before the 0x0D byte
                             },
                             "not terminated", true},
                      Damage{"badVersion", [](std::string& d, std::string&) { d[0] = '\x8B'; },
                             "unsupported table version 0x8B", true},
                      Damage{"fieldOutside",
                             [](std::string& d, std::string&) { d[32 + 32 + 12] = 100; },
                             "lies outside the record", true},
                      Damage{"memoMissing", [](std::string&, std::string& f) { f = "gone"; },
                             "memo file header is truncated", true},
                      Damage{"memoPointerPastEnd",
                             [](std::string& d, std::string&) {
                                 // The header length is also where the first record starts. The
                                 // casts keep a byte above 0x7F from turning negative.
                                 size_t hl =
                                     static_cast<uint8_t>(d[8]) | (static_cast<uint8_t>(d[9]) << 8);
                                 // The pointer follows the deletion flag and the five bytes of
                                 // NAME. Its low byte comes first: 10 27 is 0x2710.
                                 d[hl + 6] = '\x10';
                                 d[hl + 7] = '\x27';  // block 10000
                             },
                             "past the end of the memo file", false},
                      Damage{"memoLengthPastEnd",
                             [](std::string&, std::string& f) {
                                 // The length is stored with its highest byte first, so this one
                                 // byte raises it to more than two billion.
                                 f[512 + 4] = '\x7f';  // length of the first memo
                             },
                             "runs past the end", false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TableMalformedMore, MissingMemoFileAndLockedRecord) {
    TempDir tmp;
    goodTable(tmp);
    fs::remove(tmp / "t.fpt");
    try {
        // Even a read-only open is refused, before a memo value is asked for.
        Table::open(tmp / "t.dbf", OpenMode::ReadOnly);
        FAIL() << "opened without its memo file";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("t.fpt is missing"), std::string::npos) << e.what();
    }
    TempDir tmp2;
    goodTable(tmp2);
    auto a = Table::open(tmp2 / "t.dbf", OpenMode::Shared);
    auto b = Table::open(tmp2 / "t.dbf", OpenMode::Shared);  // a second handle conflicts too
    ASSERT_TRUE(a->lockRecord(2));
    EXPECT_FALSE(b->lockRecord(2));
    std::string before = slurp(tmp2 / "t.dbf");
    Record r = b->read(2);
    // Byte 0 is the deletion flag, so this changes the first letter of NAME. Without a change, a
    // write that slipped through would leave the file looking the same.
    r.bytes[1] = 'X';
    try {
        b->write(2, r);
        FAIL() << "wrote a record locked elsewhere";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("record 2 is locked"), std::string::npos) << e.what();
    }
    EXPECT_EQ(slurp(tmp2 / "t.dbf"), before);
    // The table has three records, so 4 is the first number out of range.
    EXPECT_THROW(b->read(4), Error);
}

}  // namespace
