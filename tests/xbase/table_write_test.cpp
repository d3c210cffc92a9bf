// Tables we write, read back by us and by the independent readers (dbfread, Perl XBase).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>

#include "table_test_support.h"

using namespace tbtest;

namespace {

// A table format to write and the first header byte expected for it.
struct VariantCase {
    const char* name;
    Variant variant;
    uint8_t version;
};

// The field list grows with the format: Old has no memo, OldMemo adds one, and Current adds the
// binary types, an auto-increment and a nullable field. The header length check in the test relies
// on this count.
std::vector<FieldDef> fieldsFor(Variant v) {
    std::vector<FieldDef> f = {field("NAME", 'C', 24), field("QTY", 'N', 10, 2),
                               field("COUNT", 'N', 5), field("RATE", 'F', 12, 4),
                               field("SEEN", 'D'),     field("OK", 'L')};
    if (v != Variant::Old) f.push_back(field("NOTES", 'M'));
    if (v == Variant::Current) {
        f.push_back(field("ID", 'I', 4, 0, fieldflag::AutoInc));
        f.push_back(field("N", 'I'));
        f.push_back(field("PRICE", 'Y'));
        f.push_back(field("STAMP", 'T'));
        f.push_back(field("RATIO", 'B', 8, 3));
        f.push_back(field("PIC", 'G'));
        // A nullable field makes the table carry the hidden _NullFlags field, which takes a
        // descriptor of its own in the header.
        f.push_back(field("OPT", 'C', 10, 0, fieldflag::Nullable));
    }
    return f;
}

// Row r of the test data; fields the table lacks are skipped.
std::vector<std::pair<std::string, Value>> rowValues(int r) {
    // With its prefix the memo of row 2 is 3005 bytes and runs over many 64-byte blocks, while row
    // 1 needs just two. The repeating alphabet makes a misplaced block visible.
    std::string big(r == 2 ? 3000 : 70, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    // Each row has its own edge cases. Row 1 has accented text, negative amounts and binary data;
    // row 2 has a long memo, an integer near the lower limit and a null; row 3 has an empty date,
    // datetime and memo. The length 11 given for PIC is needed because its first byte is zero,
    // which would otherwise end the string. ID is absent since append() assigns it.
    std::vector<std::pair<std::string, Value>> v = {
        {"NAME", Value::text(r == 1 ? fromUtf8("Café ÄÖÜ ß", 0x03) : "Route " + std::to_string(r))},
        {"QTY", Value::number(Decimal{r == 1 ? -12345 : 9999999 * r, 2})},
        {"COUNT", Value::number(Decimal{r * 7, 0})},
        {"RATE", Value::number(Decimal{31416 * r, 4})},
        {"SEEN", Value::date(r == 3 ? Date{} : Date::fromYmd(1999 + r, r, 28))},
        {"OK", Value::logical(r % 2 == 1)},
        {"NOTES", Value::text(r == 3 ? std::string() : "memo " + big)},
        {"N", Value::integer(r == 2 ? -2147483647 : r * 1000)},
        {"PRICE", Value::currency(Currency{r == 1 ? -5 : 123456789 * r})},
        {"STAMP", Value::datetime(r == 3 ? DateTime{}
                                         : DateTime{Date::fromYmd(2024, 2, 29).jdn, 45296789 + r})},
        {"RATIO", Value::dbl(r == 1 ? 2.5 : -0.125 * r)},
        {"PIC", Value::binary(r == 1 ? std::string("\x00\x7f\xff\x1a binary", 11) : std::string())},
        {"OPT", r == 2 ? Value::null() : Value::text("opt")},
    };
    return v;
}

class TableWrite : public ::testing::TestWithParam<VariantCase> {};

TEST_P(TableWrite, ReadBackByUsDbfreadAndPerl) {
    const VariantCase& vc = GetParam();
    TempDir tmp;
    fs::path file = tmp / "sample.dbf";
    {
        auto t = Table::create(file, fieldsFor(vc.variant), {vc.variant, 0x03, 64});
        for (int r = 1; r <= 3; ++r) {
            Record rec = t->blankRecord();
            for (auto& [name, v] : rowValues(r)) {
                // The rows list values for every format, so a name the table lacks gives -1 and is
                // passed over.
                int i = t->fieldIndex(name);
                if (i >= 0) t->set(rec, i, v);
            }
            EXPECT_EQ(t->append(rec), static_cast<uint32_t>(r));
        }
        // Deleting and recalling must leave the record live. dbfread leaves out deleted records,
        // so a flag left behind would shift its numbering and show up below.
        t->setDeleted(2, true);
        t->setDeleted(2, false);
    }
    // Header bytes as the other engines expect them.
    std::string head(32, '\0');
    std::ifstream(file, std::ios::binary).read(head.data(), 32);
    EXPECT_EQ(static_cast<uint8_t>(head[0]), vc.version);
    EXPECT_EQ(static_cast<uint8_t>(head[4]), 3);
    EXPECT_EQ(static_cast<uint8_t>(head[29]), 0x03);
    // Header and record length are 16-bit numbers stored low byte first.
    uint64_t hl = static_cast<uint8_t>(head[8]) | (static_cast<uint8_t>(head[9]) << 8);
    uint64_t rl = static_cast<uint8_t>(head[10]) | (static_cast<uint8_t>(head[11]) << 8);
    EXPECT_EQ(fs::file_size(file), hl + 3 * rl + 1);  // EOF mark after the last record
    size_t nfields = fieldsFor(vc.variant).size() + (vc.variant == Variant::Current ? 1 : 0);
    // Current has 14 visible fields and one hidden: 32 + 32 * 15 + 1 + 263 = 776. Old has 6 fields
    // and no trailing area: 32 + 192 + 1 = 225.
    EXPECT_EQ(hl, 32 + 32 * nfields + 1 + (vc.variant == Variant::Current ? 263 : 0));

    auto t = Table::open(file, OpenMode::ReadOnly);
    // Filled with what our own reader returns, after that has been checked against the values
    // written. The dbfread comparison then sets reader against reader.
    std::map<uint32_t, std::map<std::string, std::string>> expected;
    for (uint32_t r = 1; r <= 3; ++r) {
        Record rec = t->read(r);
        for (auto& [name, v] : rowValues(static_cast<int>(r))) {
            int i = t->fieldIndex(name);
            if (i < 0) continue;
            const FieldDef& fd = t->fields()[static_cast<size_t>(i)];
            Value got = t->get(rec, i);
            if (fd.type == 'C' && !v.isNull()) {
                // The stored text comes back padded to the field's width, so the comparison has to
                // treat "Route 2" and its padded form as equal.
                EXPECT_EQ(compareExact(got.asText(), v.asText()), 0) << name;
            } else if (name != "ID") {
                // Both sides pass through canon(), so values are compared by meaning and a
                // different scale of the same number does not matter.
                EXPECT_EQ(canon(got, fd, 0x03), canon(v, fd, 0x03)) << name << " row " << r;
            }
            expected[r][fd.name] = canon(got, fd, 0x03);
        }
        EXPECT_EQ(t->get(rec, t->fieldIndex("NAME")).asText().size(), 24u);
        if (t->fieldIndex("ID") >= 0) {
            // append() numbers the ID field itself, starting at 1, so it follows the record number
            // here.
            EXPECT_EQ(t->get(rec, t->fieldIndex("ID")).asInteger(), static_cast<int32_t>(r));
        }
    }

    TB_SKIP_WITHOUT_PEER_READERS();
    Canon oracle = runDbfread({file}, tmp.path());
    ASSERT_EQ(oracle.count("error"), 0u) << oracle["error"][0]["output"];
    for (auto& [r, fieldsMap] : expected)
        for (auto& [name, want] : fieldsMap) {
            Value v;  // only null matters for the comparison rule
            // A null v lets sameAsOracle() accept the blank bytes that dbfread shows under a null
            // flag, as for OPT in row 2. Empty dates have the text "None" too and take the same
            // path.
            if (want == "None") v = Value::null();
            EXPECT_TRUE(sameAsOracle(oracle[file.string()][r][name], v, want))
                << "dbfread row " << r << " " << name << ": " << oracle[file.string()][r][name]
                << " want " << want;
        }

    // Perl XBase prints raw field text; compare the fields it understands.
    std::string out = run("dbf_dump --fs '\x01' --rs '\x02\n' --undef '' '" + file.string() + "'");
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line, '\n')) {
        if (line.empty()) continue;
        // A line that lacks the row mark would mean a cell contained a line break, and the columns
        // after it could not be trusted.
        ASSERT_EQ(line.back(), '\x02');
        line.pop_back();
        std::vector<std::string> cols;
        std::string cell;
        std::istringstream ls(line);
        while (std::getline(ls, cell, '\x01')) cols.push_back(cell);
        rows.push_back(cols);
    }
    ASSERT_EQ(rows.size(), 3u) << out;
    for (uint32_t r = 1; r <= 3; ++r) {
        Record rec = t->read(r);
        const auto& cols = rows[r - 1];
        // Columns are matched by position. getline yields no cell after a final separator, so an
        // empty last column is missing from cols and the second condition keeps the index in
        // range.
        for (size_t i = 0; i < t->fields().size() && i < cols.size(); ++i) {
            const FieldDef& fd = t->fields()[i];
            Value v = t->get(rec, static_cast<int>(i));
            std::string want;
            switch (fd.type) {
                case 'C':
                    // A null is printed as nothing because of --undef '', so it is expected as an
                    // empty string.
                    want = v.isNull() ? "" : v.asText();
                    while (!want.empty() && want.back() == ' ') want.pop_back();
                    break;
                case 'M':
                    want = v.asText();
                    break;
                case 'D':
                    want = v.asDate().empty() ? "" : v.asDate().dtos();
                    break;
                case 'L':
                    want = v.asLogical() ? "1" : "0";
                    break;
                case 'I':
                    // Perl XBase reads I as unsigned; only compare what it can show.
                    if (v.asInteger() < 0) continue;
                    want = std::to_string(v.asInteger());
                    break;
                case 'N':
                case 'F':
                    // Perl may print the same number with other zeros, so both sides are brought
                    // to the %.10g form, this one here and the Perl text after the switch.
                    want = fmtG(v.asDecimal().toDouble());
                    break;
                case 'Y':
                    want = canon(v, fd, 0x03);
                    break;
                case 'B':
                    want = fmtG(v.asDouble());
                    break;
                case 'G':
                    want = v.asText();
                    break;
                case 'T': {
                    if (v.asDateTime().empty()) continue;  // Perl shows day 0 as a date in 4713 BC
                    DateTime dt = v.asDateTime();
                    // 2440588 is the Julian day number of 1970-01-01. Row 1 is 19782 days later,
                    // so 19782 * 86400 + 45296.79 gives 1709210096.79 seconds. The tolerance of
                    // half a millisecond absorbs floating-point error but not a wrong millisecond.
                    double epoch = (dt.jdn - 2440588) * 86400.0 + dt.ms / 1000.0;
                    EXPECT_NEAR(std::stod(cols[i]), epoch, 0.0005)
                        << "perl row " << r << " " << fd.name;
                    continue;
                }
                default:
                    continue;
            }
            std::string got = cols[i];
            // stod throws on an empty string, so an empty numeric cell is read as zero.
            if (fd.type == 'N' || fd.type == 'F' || fd.type == 'B')
                got = fmtG(std::stod(got.empty() ? "0" : got));
            // The expected text of a currency has four decimals, so Perl's number is printed that
            // way as well.
            if (fd.type == 'Y') {
                char b[64];
                std::snprintf(b, sizeof b, "%.4f", std::stod(got));
                got = b;
            }
            EXPECT_EQ(got, want) << "perl row " << r << " " << fd.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, TableWrite,
                         ::testing::Values(VariantCase{"current", Variant::Current, 0x31},
                                           VariantCase{"old", Variant::Old, 0x03},
                                           VariantCase{"oldmemo", Variant::OldMemo, 0xF5}),
                         [](const auto& i) { return std::string(i.param.name); });

// Field text as other writers leave it, decoded alike by get() and the scan path.
TEST(TableDecode, NumbersAndDatesAsOtherWritersStoreThem) {
    TempDir tmp;
    auto t = Table::create(tmp / "n.dbf", {field("N", 'N', 8, 2), field("D", 'D')});
    // Raw field text with the value it must decode to. A blank or starred number counts as zero, a
    // third decimal is rounded (1.125 to 1.13), and blanks between sign and digits are accepted.
    // Impossible dates such as 29 February 2023 or month 13 become the empty date, whose dtos() is
    // eight blanks.
    struct Case {
        const char* n;
        int64_t units;  // at 2 decimals
        const char* d;
        const char* dtos;
    } cases[] = {
        {"  -12.50", -1250, "20240229", "20240229"}, {"      12", 1200, "20230229", "        "},
        {"    +5.1", 510, "19991301", "        "},   {"   1.125", 113, "        ", "        "},
        {"********", 0, "00000000", "        "},     {"        ", 0, "2024 101", "        "},
        {"-   5.00", -500, "18991231", "18991231"},  {"   .5   ", 50, "20000101", "20000101"},
    };
    for (const Case& c : cases) {
        Record r = t->blankRecord();
        // The bytes are put straight into the record, because set() would format them our own way.
        // Byte 0 is the deletion flag, so N occupies bytes 1 to 8 and D bytes 9 to 16.
        std::memcpy(r.bytes.data() + 1, c.n, 8);
        std::memcpy(r.bytes.data() + 9, c.d, 8);
        t->append(r);
    }
    std::vector<Value> all;
    for (uint32_t i = 1; i <= t->recordCount(); ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(c.n);
        Record r = t->read(i);
        t->getAll(r, all);
        for (const Value& v : {t->get(r, 0), all[0]}) {
            // Text with fewer decimals may decode at a smaller scale, so "12" is brought to two
            // decimals before it is compared with 1200 units.
            EXPECT_EQ(v.asDecimal().rescaled(2).units, c.units);
        }
        EXPECT_EQ(t->get(r, 1).asDate().dtos(), c.dtos);
        EXPECT_EQ(all[1].asDate().dtos(), c.dtos);
    }
}

// Number text of every shape in fields of several widths, away from the record's start so
// the word-at-a-time reader takes them: the scan path decodes each as the general parser.
TEST(TableDecode, NumberTextOfEveryShapeAsTheGeneralParser) {
    TempDir tmp;
    // Width and decimals of each number field.
    const std::vector<std::pair<uint16_t, uint8_t>> shapes = {
        {3, 0}, {6, 2}, {8, 2}, {10, 0}, {12, 4}, {20, 8}, {19, 0}};
    std::vector<FieldDef> fs = {field("PAD", 'C', 8)};
    for (size_t i = 0; i < shapes.size(); ++i)
        fs.push_back(field("N" + std::to_string(i), 'N', shapes[i].first, shapes[i].second));
    auto t = Table::create(tmp / "n.dbf", fs);
    // Six of the twenty characters are blanks, so random text often has gaps and leading blanks as
    // well as stray signs, points and stars.
    const std::string alphabet = "      0123456789-.+*";
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // One record is overwritten in every round and never appended. Both decoders work on its bytes
    // in memory, so file access plays no part.
    Record r = t->blankRecord();
    std::vector<Value> all;
    for (int round = 0; round < 4000; ++round) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            const auto [w, dec] = shapes[i];
            std::string text;
            if (round % 2 == 0) {  // as the table writes them, most of the time
                // Units run from -1000000000 to 1000000000, which is more than the narrow fields
                // can hold, so numbers that do not fit are covered too.
                Decimal v{static_cast<int64_t>(rng() % 2000000001) - 1000000000, dec};
                text = v.format(w, dec);
            } else {
                for (uint16_t k = 0; k < w; ++k) text += alphabet[rng() % alphabet.size()];
                // Every other random text gets a blank left half, the shape of a right-aligned
                // number.
                if (round % 4 == 1) text.replace(0, w / 2, std::string(w / 2, ' '));
            }
            // PAD is field 0, hence i + 1. Exactly w bytes are copied, so text must be at least
            // that long.
            std::memcpy(r.bytes.data() + t->fields()[i + 1].offset, text.data(), w);
        }
        t->getAll(r, all);
        for (size_t i = 0; i < shapes.size(); ++i) {
            const auto [w, dec] = shapes[i];
            std::string text(r.bytes.data() + t->fields()[i + 1].offset, w);
            Decimal want;
            // Text the parser rejects counts as zero. The explicit reset discards anything a
            // failed parse may have left in want.
            if (!Decimal::parse(text, want)) want = Decimal{};
            // Only surplus decimals are rounded away. A number with fewer keeps its own scale.
            if (want.scale > dec) want = want.rescaled(dec);  // the field's decimals, rounded
            SCOPED_TRACE("'" + text + "'");
            // Even unreadable text has to come back as a number, not as null.
            ASSERT_EQ(all[i + 1].kind(), Value::Kind::Number);
            EXPECT_TRUE(all[i + 1].asDecimal() == want) << all[i + 1].asDecimal().toString();
            EXPECT_TRUE(t->get(r, static_cast<int>(i + 1)).asDecimal() == want);
        }
    }
}

// Scans in pieces read ahead of the caller and in one piece: every record in order, a
// failing caller ending the scan, and a file shorter than its count.
TEST(TableScan, RangesCallersThatThrowAndShortFiles) {
    TempDir tmp;
    const uint32_t n = 1500;  // about 6 MB: a dozen pieces
    {
        std::vector<FieldDef> wide;  // 4,000 bytes a record
        // Sixteen fields of 250 bytes and the deletion flag give 4001 bytes a record, large enough
        // for the file to span many pieces.
        for (int i = 0; i < 16; ++i) wide.push_back(field("T" + std::to_string(i), 'C', 250));
        auto t = Table::create(tmp / "s.dbf", wide);
        Record r = t->blankRecord();
        for (uint32_t i = 1; i <= n; ++i) {
            t->set(r, 0, Value::text("record " + std::to_string(i)));
            t->append(r);
        }
    }
    auto t = Table::open(tmp / "s.dbf", OpenMode::Exclusive);
    auto text = [&](const Record& r) {
        std::string s = t->get(r, 0).asText();
        // For an all-blank field find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // result is an empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    // Bounds outside the table are cut to it: 0 to n + 9 delivers 1 to n. A range whose first lies
    // after its last delivers nothing, marked by from = 0.
    struct Range {
        uint32_t first, last, from, to;  // asked for; delivered
    } ranges[] = {{1, n, 1, n}, {0, n + 9, 1, n}, {333, 1100, 333, 1100}, {n - 2, n, n - 2, n},
                  {700, 600, 0, 0}};
    for (const Range& g : ranges) {
        SCOPED_TRACE(std::to_string(g.first) + ".." + std::to_string(g.last));
        uint32_t expect = g.from, seen = 0;
        t->scan(g.first, g.last, [&](uint32_t recno, const Record& r) {
            // A failed ASSERT leaves only the lambda, not the scan. expect then stops advancing,
            // so later records fail as well.
            ASSERT_EQ(recno, expect);
            ASSERT_EQ(text(r), "record " + std::to_string(recno));
            ++expect;
            ++seen;
        });
        // Both ends are included: 333 to 1100 is 768 records.
        EXPECT_EQ(seen, g.from ? g.to - g.from + 1 : 0);
    }
    uint32_t calls = 0;
    EXPECT_THROW(t->scan(1, n,
                         [&](uint32_t recno, const Record&) {
                             ++calls;
                             if (recno == 900) throw std::runtime_error("stop");
                         }),
                 std::runtime_error);
    // Record 900 is the last one the caller sees. Pieces already read ahead must not be delivered
    // once it has thrown.
    EXPECT_EQ(calls, 900u);

    // The count says 1500; the file ends inside record 1201 (and 11 for a short range).
    for (uint32_t cut : {1201u, 11u}) {
        // Keeps cut - 1 whole records and 7 bytes of the next one.
        fs::resize_file(tmp / "s.dbf", t->headerLength() + uint64_t{cut - 1} * t->recordLength() + 7);
        uint32_t last = 0;
        try {
            t->scan(1, cut < 20 ? 15 : n, [&](uint32_t recno, const Record&) { last = recno; });
            // Reached only when scan() returns normally, which would mean the missing records went
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("record " + std::to_string(cut) + " is past the end"),
                      std::string::npos)
                << e.what();
        }
        // All whole records before the break are delivered ahead of the error: with cut = 11 the
        // caller has seen record 10, though 15 were asked for.
        EXPECT_EQ(last, cut - 1);
    }
}

// Varchar and varbinary: the length byte and bit, and the null bit after it.
TEST(TableDecode, VarcharLengthAndNullBits) {
    TempDir tmp;
    auto t = Table::create(tmp / "v.dbf",
                           {field("V", 'V', 6, 0, fieldflag::Nullable), field("Q", 'Q', 4),
                            field("X", 'C', 2, 0, fieldflag::Nullable)});
    EXPECT_EQ(t->version(), 0x32);
    // Bits are handed out in field order, the length bit before the null bit. V takes 0 and 1, Q
    // is not nullable and takes only 2, and X has no length and takes 3.
    EXPECT_EQ(t->fields()[0].lengthBit, 0);
    EXPECT_EQ(t->fields()[0].nullBit, 1);
    EXPECT_EQ(t->fields()[1].lengthBit, 2);
    EXPECT_EQ(t->fields()[2].nullBit, 3);
    struct Row {
        Value v, q;
        // A length bit is set when the value is shorter than the field. "ab" in 6 bytes and two
        // bytes in 4 set bits 0 and 2, which is 0x05. Values that fill their fields set none. The
        // null row adds bit 1 to both length bits, giving 0x07.
        uint8_t flags;  // expected _NullFlags byte
    } rows[] = {
        {Value::text("ab"), Value::binary(std::string("\0\1", 2)), 0x05},
        {Value::text("abcdef"), Value::binary("wxyz"), 0x00},
        {Value::null(), Value::binary(""), 0x07},  // a null keeps the blank length bit
    };
    for (const Row& r : rows) {
        Record rec = t->blankRecord();
        t->set(rec, 0, r.v);
        t->set(rec, 1, r.q);
        t->set(rec, 2, Value::text("x"));
        t->append(rec);
    }
    for (uint32_t i = 1; i <= 3; ++i) {
        Record rec = t->read(i);
        const Row& r = rows[i - 1];
        // _NullFlags is the last field and one byte long here, so it is the record's final byte.
        EXPECT_EQ(static_cast<uint8_t>(rec.bytes.back()), r.flags) << i;
        Value v = t->get(rec, 0), q = t->get(rec, 1);
        EXPECT_EQ(v.isNull(), r.v.isNull());
        if (!r.v.isNull()) {
            EXPECT_EQ(v.asText(), r.v.asText());
        }
        // The zero byte in the first row must survive, so the length has to come from the stored
        // length byte and not from a terminator.
        EXPECT_EQ(q.asText(), r.q.asText());
        EXPECT_EQ(q.kind(), Value::Kind::Binary);
    }
    Record blank = t->blankRecord();
    EXPECT_EQ(t->get(blank, 0).asText(), "");  // an empty varchar, not six blanks
}

}  // namespace
