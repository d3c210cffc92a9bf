// Pack, zap, copy with a field subset and append from another table by field name.
#include <gtest/gtest.h>

#include "table_test_support.h"
#include "xbase/memo.h"

using namespace tbtest;

namespace {

// Reads the record afresh and drops the blanks that pad character fields, so that callers can
// compare with plain literals. Memo text loses its trailing blanks as well.
std::string text(Table& t, uint32_t r, const char* f) {
    Record rec = t.read(r);
    std::string s = t.get(rec, t.fieldIndex(f)).asText();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(TableOps, PackKeepsOrderAndPacksMemo) {
    TempDir tmp;
    fs::path p = tmp / "roads.dbf";
    auto t = Table::create(p, {field("NAME", 'C', 10), field("NOTES", 'M')});
    for (int i = 1; i <= 6; ++i) {
        Record r = t->blankRecord();
        t->set(r, 0, Value::text("R" + std::to_string(i)));
        // Memo i is 100 * i bytes of one letter of its own, so length and content both tell which
        // record a memo came from: record 6 holds 600 times 'g'.
        t->set(r, 1, Value::text(std::string(100 * i, static_cast<char>('a' + i))));
        t->append(r);
    }
    // An update that no longer fits leaves orphaned blocks behind.
    Record r2 = t->read(2);
    // The first memo of record 2 took 8 + 200 bytes, or 4 blocks of 64. The new one needs 1008
    // bytes, or 16 blocks, and cannot go in the old place.
    t->set(r2, 1, Value::text(std::string(1000, 'z')));
    t->write(2, r2);
    for (uint32_t r : {1u, 4u, 5u}) t->setDeleted(r, true);
    uint64_t before = fs::file_size(tmp / "roads.fpt");
    t->pack();
    ASSERT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(text(*t, 1, "NAME"), "R2");
    EXPECT_EQ(text(*t, 2, "NAME"), "R3");
    EXPECT_EQ(text(*t, 3, "NAME"), "R6");
    EXPECT_EQ(text(*t, 1, "NOTES"), std::string(1000, 'z'));
    EXPECT_EQ(text(*t, 3, "NOTES"), std::string(600, 'g'));
    // Sizes are measured after the close, so the checks do not depend on when the table flushes
    // its files.
    t->close();
    EXPECT_LT(fs::file_size(tmp / "roads.fpt"), before);
    EXPECT_EQ(fs::file_size(tmp / "roads.fpt"), 512 + 16 * 64 + 5 * 64 + 608u);  // last not padded
    // Header 32, two descriptors 64, terminator 1, trailing area 263, three records of 15 bytes
    // (flag 1, NAME 10, memo pointer 4) and the end mark 1.
    EXPECT_EQ(fs::file_size(p), 32 + 64 + 1 + 263 + 3 * 15 + 1u);
    auto m = MemoFile::open(tmp / "roads.fpt", FileAccess::Read);
    // 1008, 308 and 608 bytes: 16 + 5 + 10 blocks after the 8 header blocks.
    EXPECT_EQ(m->nextFree(), 8u + 16 + 5 + 10);
}

TEST(TableOps, ZapEmptiesTableAndMemo) {
    TempDir tmp;
    auto t = Table::create(tmp / "z.dbf", {field("NOTES", 'M')});
    Record r = t->blankRecord();
    t->set(r, 0, Value::text("hello"));
    t->append(r);
    t->zap();
    EXPECT_EQ(t->recordCount(), 0u);
    t->close();
    // Only the memo header is left. The memo stored above leaves no block behind.
    EXPECT_EQ(fs::file_size(tmp / "z.fpt"), 512u);
    EXPECT_EQ(fs::file_size(tmp / "z.dbf"), 32 + 32 + 1 + 263 + 1u);
}

TEST(TableOps, PackAndZapNeedExclusiveUse) {
    TempDir tmp;
    // The returned handle is dropped at the end of the statement, so the creating table is closed
    // before the shared open.
    Table::create(tmp / "s.dbf", {field("A", 'C', 2)});
    auto t = Table::open(tmp / "s.dbf", OpenMode::Shared);
    EXPECT_THROW(t->pack(), Error);
    EXPECT_THROW(t->zap(), Error);
}

TEST(TableOps, CopyToFieldSubsetSkipsDeleted) {
    TempDir tmp;
    auto t = Table::create(tmp / "src.dbf",
                           {field("A", 'C', 4), field("B", 'N', 6, 2), field("M", 'M')});
    for (int i = 0; i < 4; ++i) {
        Record r = t->blankRecord();
        t->set(r, 0, Value::text("a" + std::to_string(i)));
        // Decimal takes units and scale, so i = 3 stores 450 units at 2 decimals, which is 4.50.
        t->set(r, 1, Value::number(Decimal{i * 150, 2}));
        t->set(r, 2, Value::text("memo" + std::to_string(i)));
        t->append(r);
    }
    // Records count from 1 while i counts from 0, so this deletes "a1". The copy then holds a0, a2
    // and a3, and its record 2 must read "a2".
    t->setDeleted(2, true);
    // The list sets both the choice and the order of the target's fields. Lower-case "m" finds M,
    // and the target carries the name as the source spells it.
    t->copyTo(tmp / "dst.dbf", {"m", "A"}, {Variant::OldMemo});
    auto c = Table::open(tmp / "dst.dbf", OpenMode::ReadOnly);
    EXPECT_EQ(c->version(), 0xF5);
    ASSERT_EQ(c->fields().size(), 2u);
    EXPECT_EQ(c->fields()[0].name, "M");
    EXPECT_EQ(c->fields()[0].length, 10);  // ASCII memo pointer
    ASSERT_EQ(c->recordCount(), 3u);
    EXPECT_EQ(text(*c, 2, "A"), "a2");
    EXPECT_EQ(text(*c, 3, "M"), "memo3");
    // An unknown field name is an error, not a field silently left out.
    EXPECT_THROW(t->copyTo(tmp / "bad.dbf", {"NOPE"}), Error);
}

// One conversion: a source field with its value, the target field it is appended to, and the text
// canon() must give for the result.
struct AppendCase {
    const char* name;
    FieldDef from;
    Value value;
    FieldDef to;
    std::string want;  // canonical text in the target; "blank" = the field's blank
};

class TableAppendFrom : public ::testing::TestWithParam<AppendCase> {};

TEST_P(TableAppendFrom, MatchesFieldsByName) {
    const AppendCase& c = GetParam();
    TempDir tmp;
    // The shared fields stand at different positions in source and target, so a copy by position
    // would put values in the wrong fields. GONE exists only here and NEW only in the target.
    auto src = Table::create(tmp / "a.dbf", {field("KEEP", 'C', 3), c.from, field("GONE", 'C', 3)});
    Record r = src->blankRecord();
    src->set(r, 0, Value::text("k"));
    src->set(r, 1, c.value);
    src->set(r, 2, Value::text("g"));
    src->append(r);
    src->append(src->blankRecord());
    // The second record is blank and deleted. appendFrom must pass over it and count just the one
    // live record.
    src->setDeleted(2, true);
    auto dst = Table::create(tmp / "b.dbf", {c.to, field("KEEP", 'C', 3), field("NEW", 'N', 4)});
    EXPECT_EQ(dst->appendFrom(*src), 1u);
    ASSERT_EQ(dst->recordCount(), 1u);
    Record got = dst->read(1);
    EXPECT_EQ(text(*dst, 1, "KEEP"), "k");
    // NEW has no counterpart in the source, so it keeps its blank, which reads as zero.
    EXPECT_EQ(dst->get(got, 2).asDecimal().units, 0);
    EXPECT_EQ(dst->fieldIndex("GONE"), -1);
    Value v = dst->get(got, 0);
    // What a blank looks like depends on the target's type, so it is taken from a fresh blank
    // record of the target table.
    std::string want =
        c.want == "blank" ? canon(dst->get(dst->blankRecord(), 0), dst->fields()[0], 3) : c.want;
    EXPECT_EQ(canon(v, dst->fields()[0], 3), want);
}

// Text is cut to the target's width, but a number that does not fit leaves the field blank instead
// of losing digits: 1234567 in a width of 3. Losing decimals is fine, as 12.345 becomes 12.3. Text
// is not parsed into a number. Expected text is "s" plus the hex of its UTF-8 bytes, so s6162 is
// "ab". Case names become test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableAppendFrom,
    ::testing::Values(
        AppendCase{"same", field("X", 'C', 5), Value::text("abcde"), field("X", 'C', 5),
                   "s6162636465"},
        AppendCase{"narrower", field("X", 'C', 5), Value::text("abcde"), field("x", 'C', 2),
                   "s6162"},
        AppendCase{"wider", field("X", 'C', 2), Value::text("ab"), field("X", 'C', 6), "s6162"},
        AppendCase{"numberRescaled", field("X", 'N', 8, 3), Value::number(Decimal{12345, 3}),
                   field("X", 'N', 6, 1), "12.3"},
        AppendCase{"numberTooWide", field("X", 'N', 8), Value::number(Decimal{1234567, 0}),
                   field("X", 'N', 3), "blank"},
        AppendCase{"numberToInteger", field("X", 'N', 5), Value::number(Decimal{42, 0}),
                   field("X", 'I'), "42"},
        AppendCase{"dateToDatetime", field("X", 'D'), Value::date(Date::fromYmd(2020, 1, 2)),
                   field("X", 'T'), "20200102 00:00:00.000"},
        AppendCase{"textToNumber", field("X", 'C', 4), Value::text("12"), field("X", 'N', 4),
                   "blank"},
        AppendCase{"memoToText", field("X", 'M'), Value::text("long memo"), field("X", 'C', 4),
                   "s6c6f6e67"},
        AppendCase{"textToMemo", field("X", 'C', 4), Value::text("memo"), field("X", 'M'),
                   "s6d656d6f"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TableOps, AppendFromConvertsCodePages) {
    TempDir tmp;
    auto src = Table::create(tmp / "a.dbf", {field("X", 'C', 4)}, {Variant::Current, 0x01});
    Record r = src->blankRecord();
    // The literal is UTF-8 and has to be converted to the source table's code page first, since
    // fields hold bytes in the page of their table.
    src->set(r, 0, Value::text(fromUtf8("Ünë", 0x01)));
    src->append(r);
    auto dst = Table::create(tmp / "b.dbf", {field("X", 'C', 4)}, {Variant::Current, 0x03});
    dst->appendFrom(*src);
    Record got = dst->read(1);
    // Three characters take three bytes in the single-byte target page, so the field of 4 ends in
    // one padding blank.
    EXPECT_EQ(toUtf8(dst->get(got, 0).asText(), 0x03), "Ünë ");
    // The stored bytes must differ. Equal bytes would mean they were copied without conversion.
    EXPECT_NE(dst->get(got, 0).asText(), src->get(src->read(1), 0).asText());
}

}  // namespace
