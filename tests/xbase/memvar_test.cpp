/*
 * Checks that memory variables turn into the expected bytes and back, first on strings in memory
 * and last through a real file. The helpers build a sample by hand, so encoder and decoder are
 * each held against bytes that neither of them produced. Values at the edges of the layout then go
 * through both in turn, and further tests cover selection by name pattern, refused values and
 * damaged input.
 */
#include "xbase/memvar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace tb::xbase;
namespace fs = std::filesystem;

namespace {

// Takes numbers because a plain string literal would end at its first zero byte.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// A 32-byte record header: name, type letter, length bytes.
std::string header(const std::string& name, int type, int lo, int hi) {
    // Zero filling ends and pads the name, which has bytes 0 to 10 before the type letter at 11.
    std::string h(32, '\0');
    h.replace(0, name.size(), name);
    h[11] = static_cast<char>(type);
    h[16] = static_cast<char>(lo);
    h[17] = static_cast<char>(hi);
    return h;
}

// Text counts its closing zero, so "AB" has length 3. Numbers and dates are followed by an
// eight-byte little-endian double whatever their length byte says (10 and 1 here), the date as a
// Julian day number. A single 0x1A ends the data.
std::string fixture() {
    return header("CFI", 'C', 3, 0) + "AB" + bytes({0}) +                             //
           header("X", 'N', 10, 1) + bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}) +          // 1.5
           header("D", 'D', 1, 0) + bytes({0, 0, 0, 0x80, 0x5A, 0xC5, 0x42, 0x41}) +  // 2460341
           header("L", 'L', 1, 0) + bytes({1}) + bytes({0x1A});
}

}  // namespace

TEST(MemVar, WritesTheFamilyLayout) {
    std::vector<MemVar> vars = {
        {"cfi", Value::text("AB")},
        {"x", Value::number(Decimal{15, 1})},
        {"d", Value::date(Date::fromYmd(2024, 1, 31))},
        {"l", Value::logical(true)},
    };
    // Names go in as lower case and must come out as upper case.
    EXPECT_EQ(encodeMemVars(vars), fixture());
}

TEST(MemVar, ReadsTheFixtureAndRoundTrips) {
    std::vector<MemVar> vars = decodeMemVars(fixture(), "control.mem");
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0].name, "CFI");
    EXPECT_EQ(vars[0].value, Value::text("AB"));
    EXPECT_EQ(vars[1].value.kind(), Value::Kind::Number);
    EXPECT_EQ(vars[1].value.asDecimal().toString(), "1.5");
    EXPECT_EQ(vars[2].value, Value::date(Date::fromYmd(2024, 1, 31)));
    EXPECT_EQ(vars[3].value, Value::logical(true));

    std::vector<MemVar> more = {
        {"cfinvloc", Value::text(std::string(10, ' '))},
        {"cflong", Value::text(std::string(300, 'q'))},  // uses the high length byte
        {"cfempty", Value::text("")},
        {"cfcost", Value::number(Decimal{-1234567, 2})},
        {"cfrate", Value::dbl(0.125)},
        {"cfcount", Value::integer(42)},
        {"cfnodate", Value::date(Date{})},
        {"cfoff", Value::logical(false)},
    };
    std::string enc = encodeMemVars(more);
    // The first record takes 32 + 11 bytes (ten spaces and a zero), so the second header starts at
    // 43. Its length is 301 with the zero: low byte 45, high byte 1.
    EXPECT_EQ(static_cast<unsigned char>(enc[32 + 11 + 16]), 301 & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(enc[32 + 11 + 17]), 1);
    std::vector<MemVar> back = decodeMemVars(enc, "x.mem");
    ASSERT_EQ(back.size(), more.size());
    for (size_t i = 0; i < more.size(); ++i) {
        SCOPED_TRACE(more[i].name);
        EXPECT_EQ(back[i].value, more[i].value);
    }
    // Such a fraction has no exact binary form, so the text shows that the two decimals survive
    // the trip through a double.
    EXPECT_EQ(back[3].value.asDecimal().toString(), "-12345.67");
    EXPECT_EQ(back[0].name, "CFINVLOC");
}

TEST(MemVar, PatternsChooseTheVariables) {
    std::vector<MemVar> vars = {{"cfi", Value::text("A")},
                                {"CFSYSDRV", Value::text("B")},
                                {"keepedit", Value::logical(true)},
                                {"popfield1", Value::text("C")}};
    // Puts a space after each name, hence the trailing space in the expected strings, which also
    // pin the order.
    auto names = [](const std::string& enc) {
        std::string out;
        for (const MemVar& v : decodeMemVars(enc, "t")) out += v.name + " ";
        return out;
    };
    EXPECT_EQ(names(encodeMemVars(vars, "cf*")), "CFI CFSYSDRV ");
    EXPECT_EQ(names(encodeMemVars(vars, "CF*", MemMatch::Except)), "KEEPEDIT POPFIELD1 ");
    EXPECT_EQ(names(encodeMemVars(vars, "popfield?")), "POPFIELD1 ");
    EXPECT_EQ(names(encodeMemVars(vars, "*")), "CFI CFSYSDRV KEEPEDIT POPFIELD1 ");
    // With nothing chosen the result is still valid data: the end marker alone.
    EXPECT_EQ(encodeMemVars(vars, "zz*"), bytes({0x1A}));
    EXPECT_TRUE(likePattern("c*v", "CFSYSDRV"));
    EXPECT_FALSE(likePattern("c?i", "cfii"));
}

TEST(MemVar, RefusesWhatTheFormatCannotHold) {
    // Eleven characters would run right up to the type letter and leave no room for the closing
    // zero.
    EXPECT_THROW(encodeMemVars({{"elevenchars", Value::text("x")}}), Error);
    // The length field has two bytes and counts the closing zero: 65535 + 1 overflows it, 65534 +
    // 1 just fits.
    EXPECT_THROW(encodeMemVars({{"big", Value::text(std::string(65535, 'x'))}}), Error);
    EXPECT_NO_THROW(encodeMemVars({{"big", Value::text(std::string(65534, 'x'))}}));
    EXPECT_THROW(encodeMemVars({{"stamp", Value::datetime(DateTime{2460341, 0})}}), Error);
    // Not chosen by the pattern: not checked either.
    EXPECT_NO_THROW(encodeMemVars({{"elevenchars", Value::text("x")}}, "cf*"));
}

TEST(MemVar, ReadsOtherWritersAndRejectsDamage) {
    // High-bit type letters and no end marker, as dBASE-era writers leave them.
    std::string old = header("N", 0xCE, 10, 0) + bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}) +
                      header("S", 0xC3, 2, 0) + "Z" + bytes({0});
    // The letters are the usual ones with 0x80 added: 0xCE is 'N' (0x4E) and 0xC3 is 'C' (0x43).
    std::vector<MemVar> vars = decodeMemVars(old, "old.mem");
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].value.asDecimal().toString(), "1.5");
    EXPECT_EQ(vars[1].value, Value::text("Z"));
    // Input of no bytes means no variables, not a truncated header.
    EXPECT_TRUE(decodeMemVars("", "e.mem").empty());

    std::string good = fixture();
    struct Bad {
        std::string data;
        const char* what;
    };
    // The cuts fall inside the 32-byte header and after two of the three value bytes. The row of
    // 'x' has no zero to end the name, and its type letter is unknown too, so the expected message
    // also shows that the name is checked first.
    const Bad bad[] = {
        {good.substr(0, 20), "truncated variable header"},
        {good.substr(0, 34), "truncated value of variable CFI"},
        {header("Q", 'A', 1, 0) + bytes({0}), "unsupported type of variable Q"},
        {header("", 'C', 1, 0) + bytes({0}), "bad variable name"},
        {std::string(32, 'x'), "bad variable name"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            decodeMemVars(b.data, "control.mem");
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the source name.
            EXPECT_EQ(msg.rfind("control.mem: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(b.what), std::string::npos) << msg;
        }
    }
}

TEST(MemVar, SaveAndRestoreFiles) {
    fs::path dir =
        fs::temp_directory_path() / ("tb_memvar_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    fs::path file = dir / "control.mem";
    std::vector<MemVar> vars = {{"cfi", Value::text("DATA\\")},
                                {"cfsysdate", Value::date(Date::fromYmd(2026, 12, 27))}};
    saveMemVars(file, vars, "cf*");
    saveMemVars(file, vars, "cfi");  // replaces the whole file
    std::vector<MemVar> back = restoreMemVars(file);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].value, Value::text("DATA\\"));
    // One header, five characters with their closing zero, and the end marker: 39 bytes, so
    // nothing of the longer first save remains.
    EXPECT_EQ(fs::file_size(file), 32u + 6u + 1u);
    EXPECT_FALSE(fs::exists(dir / "control.mem.tmp"));
    EXPECT_THROW(restoreMemVars(dir / "missing.mem"), Error);
    fs::remove_all(dir);
}
