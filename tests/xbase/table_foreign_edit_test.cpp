// Writing into tables the original engine made: its header bytes survive and dbfread
// still reads every value.
#include <gtest/gtest.h>

#include "table_test_support.h"

using namespace tbtest;

namespace {

// The string starts as n zero bytes, so a shorter file leaves zeros at its end.
std::string headerBytes(const fs::path& p, size_t n) {
    std::string h(n, '\0');
    std::ifstream(p, std::ios::binary).read(h.data(), static_cast<std::streamsize>(n));
    return h;
}

// Takes the first 32 header bytes, edits the copied table in shared and then in exclusive mode,
// and compares the header afterwards. The records are then read back twice, by our reader and by
// dbfread.
TEST(TableForeignEdit, AppendEditPackKeepFlagsCodePageAndCounters) {
    TempDir tmp;
    copyNorthwind(tmp.path());
    fs::path p = tmp / "employees.dbf";
    std::string before = headerBytes(p, 32);
    {
        auto t = Table::open(p, OpenMode::Shared);
        Record r = t->blankRecord();
        t->set(r, t->fieldIndex("LASTNAME"), Value::text("Newman"));
        // Text is stored in the table's own code page, so the UTF-8 literal is converted first.
        // Under mark 0x03 the two bytes of ü become one.
        t->set(r, t->fieldIndex("NOTES"), Value::text(fromUtf8("Notes with ümlaut", 0x03)));
        // Null is set explicitly here, while TITLE is left blank. The checks below require the
        // first to read as null and the second not to.
        t->setNull(r, t->fieldIndex("REPORTSTO"), true);
        EXPECT_EQ(t->append(r), 10u);
        Record r1 = t->read(1);
        // In shared mode a write needs the record lock, so it is taken before the write and
        // released after it.
        ASSERT_TRUE(t->lockRecord(1));
        t->set(r1, t->fieldIndex("CITY"), Value::text("Olympia"));
        t->write(1, r1);
        t->unlockRecord(1);
    }
    {
        auto t = Table::open(p, OpenMode::Exclusive);
        t->setDeleted(2, true);
        t->pack();
        // Clearing and setting the flag rewrites the flag byte twice. The comparison of byte 28
        // below holds only if its other bits come through unchanged.
        t->setStructuralFlag(false);
        t->setStructuralFlag(true);
    }
    std::string after = headerBytes(p, 32);
    // Bytes 1 to 3 hold the date of the last update and bytes 4 to 7 the record count. Both may
    // change with a write, so they are not compared with the old header.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[28], before[28]) << "flag byte";
    EXPECT_EQ(after[29], before[29]) << "code page byte";
    EXPECT_EQ(after.substr(8, 4), before.substr(8, 4));
    // The low byte of the count: nine records, plus one appended, less one packed away.
    EXPECT_EQ(static_cast<uint8_t>(after[4]), 9);

    auto t = Table::open(p, OpenMode::ReadOnly);
    EXPECT_EQ(t->fields()[0].autoNext, 11);  // the counter moved on by one
    // The appended record was number 10 and moved to 9 when record 2 was packed out. Its counter
    // value stays 10, as packing renumbers records but not stored values.
    Record last = t->read(9);
    EXPECT_EQ(t->get(last, 0).asInteger(), 10);
    EXPECT_TRUE(t->get(last, t->fieldIndex("REPORTSTO")).isNull());
    EXPECT_FALSE(t->get(last, t->fieldIndex("TITLE")).isNull());

    // Comes after the checks that need only our own reader, so those run even where the peer
    // readers are not installed.
    TB_SKIP_WITHOUT_PEER_READERS();
    Canon oracle = runDbfread({p}, tmp.path());
    ASSERT_EQ(oracle.count("error"), 0u) << oracle["error"][0]["output"];
    auto& want = oracle[p.string()];
    ASSERT_EQ(want.size(), 9u);
    // The oracle is keyed by file path, record number and field name. A text value is the letter s
    // followed by its bytes in hex.
    EXPECT_EQ(want[1]["CITY"], "s" + hex("Olympia"));
    EXPECT_EQ(want[9]["NOTES"], "s" + hex("Notes with ümlaut"));
    EXPECT_EQ(want[2]["LASTNAME"], "s" + hex("Leverling"));  // Fuller (2) was packed away
    for (uint32_t r = 1; r <= 9; ++r) {
        Record rec = t->read(r);
        for (size_t i = 0; i < t->fields().size(); ++i) {
            Value v = t->get(rec, static_cast<int>(i));
            std::string ours = canon(v, t->fields()[i], 0x03);
            EXPECT_TRUE(sameAsOracle(want[r][t->fields()[i].name], v, ours))
                << r << " " << t->fields()[i].name << " " << ours;
        }
    }
}

// Each case is converted in both directions. The mark decides what a byte means: 0x81 is ü under
// 0x01 and 0x02 but has no character under 0x03.
TEST(TableCodePage, BytesToUtf8AndBack) {
    struct Case {
        uint8_t mark;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {0x03, "caf\xE9 \x80", "café €"},
        {0x00, "caf\xE9", "café"},  // unmarked reads as
                                    // Windows-1252
        {0x01, "\x81\xE1\xC4", "üß─"},
        {0x02, "\x81\xD0\x9B", "üðø"},
        {0xC9, "\xC0\xFF", "Ая"},
    };
    for (const Case& c : cases) {
        // As a plain uint8_t the mark would be printed as a character instead of a number.
        SCOPED_TRACE(int{c.mark});
        EXPECT_TRUE(codePageSupported(c.mark));
        EXPECT_EQ(toUtf8(c.bytes, c.mark), c.utf8);
        EXPECT_EQ(fromUtf8(c.utf8, c.mark), c.bytes);
    }
    EXPECT_EQ(fromUtf8("a€b", 0x01), "a?b");          // cp437 has no euro sign
    EXPECT_EQ(fromUtf8("a\xC3", 0x03), "a?");         // cut UTF-8 sequence
    // A byte without a character becomes U+FFFD, whose UTF-8 form is these three bytes, so this
    // conversion cannot be reversed.
    EXPECT_EQ(toUtf8("\x81", 0x03), "\xEF\xBF\xBD");  // unmapped in cp1252
}

TEST(TableFiles, FoundIgnoringCase) {
    TempDir tmp;
    Table::create(tmp / "SIGN.DBF", {field("A", 'C', 1)})->close();
    auto found = findFileNoCase(tmp.path(), "sign.dbf");
    ASSERT_TRUE(found);
    // The name is given without its extension and in another case, and the handle must still
    // report the stored file.
    fs::path opened = Table::open(tmp / "Sign", OpenMode::ReadOnly)->path();
#ifdef _WIN32
    // The file system matches names without case: the name as asked is the stored file.
    EXPECT_TRUE(fs::equivalent(*found, tmp / "SIGN.DBF"));
    EXPECT_TRUE(fs::equivalent(opened, tmp / "SIGN.DBF"));
#else
    EXPECT_EQ(found->filename(), "SIGN.DBF");
    EXPECT_EQ(opened.filename(), "SIGN.DBF");
#endif
    EXPECT_FALSE(findFileNoCase(tmp.path(), "sign2.dbf"));
    EXPECT_THROW(Table::open(tmp / "nosuch", OpenMode::ReadOnly), Error);
}

}  // namespace
