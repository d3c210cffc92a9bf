// Reading the foreign sample indexes at the page level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>

#include "cdx_test_util.h"
#include "xbase/cdx_file.h"

using namespace tb::xbase;
using namespace tb::xbase::cdx;
namespace fs = std::filesystem;

namespace {

struct DbfInfo {
    uint32_t count = 0;
    std::map<std::string, char> types;  // field name -> type letter
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes what the tests need straight from the table's header: the record count in the four bytes
// at offset 4, then one 32-byte descriptor per field from offset 32 up to the 0x0D terminator. A
// name fills at most 11 bytes and may end earlier at a NUL, and the type letter follows at byte
// 11.
DbfInfo readDbf(const fs::path& p) {
    std::string b = readAll(p);
    DbfInfo d;
    std::memcpy(&d.count, b.data() + 4, 4);
    for (size_t o = 32; o < b.size() && b[o] != 0x0D; o += 32)
        d.types[std::string(b.data() + o, strnlen(b.data() + o, 11))] = b[o + 11];
    return d;
}

// Type of the first field named in a key expression (long names by 10-char prefix).
char keyFieldType(const DbfInfo& d, const std::string& expr) {
    std::string up = expr;
    for (char& c : up) c = char(std::toupper(uint8_t(c)));
    // STR and DTOS turn their argument into text, so the key is text whatever the field's own
    // type: STR(log_point,8,4) gives C although the field is numeric.
    if (up.find("STR(") != std::string::npos || up.find("DTOS(") != std::string::npos) return 'C';
    for (size_t i = 0; i < expr.size();) {
        if (!std::isalpha(uint8_t(expr[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < expr.size() && (std::isalnum(uint8_t(expr[j])) || expr[j] == '_')) ++j;
        std::string name = expr.substr(i, j - i);
        // A name directly before a parenthesis is a function, so the scan passes over it and goes
        // on into its arguments. In UPPER(LastName) the first name is skipped and LASTNAME is
        // looked up.
        bool call = j < expr.size() && expr[j] == '(';
        i = j;
        if (call) continue;
        for (char& c : name) c = char(std::toupper(uint8_t(c)));
        // The table header holds at most 10 characters of a name, so a longer one in the
        // expression is cut before the lookup: TerritoryDescription is sought as TERRITORYD.
        auto it = d.types.find(name.substr(0, 10));
        if (it != d.types.end()) return it->second;
    }
    return '?';
}

struct Sample {
    fs::path dbf, cdx;
};

std::vector<Sample> samples(const fs::path& dir) {
    std::vector<Sample> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".dbf") continue;
        std::string stem = e.path().stem().string();
        for (const auto& c : fs::directory_iterator(dir)) {
            std::string n = c.path().filename().string();
            std::transform(n.begin(), n.end(), n.begin(), ::tolower);
            // Only the index name is lowered, so Customers.CDX pairs with customers.dbf; the
            // table's stem has to be lower case already. A table without an index yields no
            // sample.
            if (n == stem + ".cdx") out.push_back({e.path(), c.path()});
        }
    }
    // Directory iteration has no fixed order; sorting makes each run visit the samples in the same
    // one.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.dbf < b.dbf; });
    return out;
}

// Sample tags that do not follow the rules: the tags of Customers.CDX are sorted in a
// language order (accented letters with their base letter) although their headers name
// no collation; their CUSTOMERID and the CATEGORYID of Categories.CDX are empty.
bool languageOrder(const fs::path& cdx, const std::string&) {
    return cdx.filename() == "Customers.CDX";
}
bool stale(const fs::path& cdx, const std::string& tag) {
    return (cdx.filename() == "Categories.CDX" && tag == "CATEGORYID") ||
           (cdx.filename() == "Customers.CDX" && tag == "CUSTOMERID");
}

}  // namespace

// Every tag of every sample: sorted, complete, seekable, and in the Perl reader's order.
TEST(CdxNorthwind, EveryTagWalksSeeksAndAgreesWithPerl) {
    fs::path dir = cdxtest::northwindCopy();
    auto all = samples(dir);
    ASSERT_EQ(all.size(), 13u);
    int tagsSeen = 0, perlCompared = 0;
    for (const Sample& s : all) {
        SCOPED_TRACE(s.cdx.filename().string());
        DbfInfo dbf = readDbf(s.dbf);
        auto file = File::open(s.cdx, false, true);
        auto tags = file->tags();
        EXPECT_FALSE(tags.empty());
        for (const TagHeader& t : tags) {
            SCOPED_TRACE(t.name + " " + t.keyExpr);
            ++tagsSeen;
            char type = keyFieldType(dbf, t.keyExpr);
            ASSERT_NE(type, '?');
            bool text = type == 'C';
            // Without the null prefix byte an integer key is 4 bytes and any other non-text key 8,
            // so a nullable integer tag has a key length of 5. For text the two sides are the same
            // expression, and any length passes.
            EXPECT_EQ(
                t.keyLen - ((t.options & opt::Nullable) ? 1 : 0),
                text ? t.keyLen - ((t.options & opt::Nullable) ? 1 : 0) : (type == 'I' ? 4 : 8));
            Tree tree(*file, t.offset, t.keyLen, text ? ' ' : '\0', t.name);
            auto es = tree.entries();
            const bool machine = !languageOrder(s.cdx, t.name);
            // Keys must rise bytewise, and equal keys must rise by record number; the same pair
            // twice fails.
            for (size_t i = 1; machine && i < es.size(); ++i) {
                int c = std::memcmp(es[i - 1].key.data(), es[i].key.data(), size_t(t.keyLen));
                EXPECT_TRUE(c < 0 || (c == 0 && es[i - 1].recno < es[i].recno)) << i;
            }
            std::vector<uint32_t> recnos;
            for (auto& e : es) {
                EXPECT_GE(e.recno, 1u);
                EXPECT_LE(e.recno, dbf.count);
                recnos.push_back(e.recno);
            }
            // Filtered and unique tags may leave records out, so only the others must hold them
            // all. With each number already within 1 to count, the right size and no repeats mean
            // every record appears once: of 3 records, 1 3 3 has the size but fails on the repeat.
            if (t.forExpr.empty() && !(t.options & opt::Unique) && !stale(s.cdx, t.name)) {
                // A copy is sorted because adjacent_find sees only neighbours, while recnos must
                // stay in key order for the comparison with the dump.
                std::vector<uint32_t> sorted = recnos;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(sorted.size(), dbf.count);
                EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
            }
            // Seeks: the first of equal keys, and the entry before each one.
            for (size_t i = 0; machine && i < es.size(); ++i) {
                // Record numbers start at 1, so 0 sorts before every entry of this key and the
                // search lands on the first of them. With entries A/2 and A/5 both rounds get 2,
                // while lastBelow for A/5 gives A/2.
                auto lb = tree.lowerBound(es[i].key, 0);
                ASSERT_TRUE(lb);
                EXPECT_EQ(lb->key, es[i].key);
                EXPECT_TRUE(lb->recno <= es[i].recno);
                auto below = tree.lastBelow(es[i].key, es[i].recno);
                EXPECT_EQ(below.has_value(), i > 0);
                if (below && i > 0) {
                    EXPECT_EQ(below->recno, es[i - 1].recno);
                }
                EXPECT_TRUE(tree.contains(es[i].key, es[i].recno));
            }
            bool nullableNumeric = !text && (t.options & opt::Nullable);
            if (cdxtest::haveIndexDump() && !nullableNumeric) {
                EXPECT_EQ(cdxtest::indexDump(s.cdx, t.name, !text), recnos);
                ++perlCompared;
            }
        }
    }
    // Lower limits keep the test from passing because the loops found little to check.
    EXPECT_GT(tagsSeen, 30);
    if (cdxtest::haveIndexDump()) {
        EXPECT_GT(perlCompared, 15);
    }
    fs::remove_all(dir);
}

// Our encoder writes every sample leaf back byte for byte: same widths, same counts.
TEST(CdxNorthwind, LeavesReencodeToTheSameBytes) {
    fs::path dir = cdxtest::northwindCopy();
    int leaves = 0;
    for (const Sample& s : samples(dir)) {
        DbfInfo dbf = readDbf(s.dbf);
        std::string raw = readAll(s.cdx);
        auto file = File::open(s.cdx, false, true);
        for (const TagHeader& t : file->tags()) {
            char fill = keyFieldType(dbf, t.keyExpr) == 'C' ? ' ' : '\0';
            Tree tree(*file, t.offset, t.keyLen, fill, t.name);
            auto first = tree.first();
            if (!first) continue;
            uint32_t page = file->readRoot(t.offset);
            // Goes down the first child at each level to the leftmost leaf; from there the right
            // links lead through the remaining leaves.
            for (;;) {
                Node& n = file->node(page, t.keyLen, fill, t.name);
                if (n.leaf()) break;
                page = n.children[0];
            }
            while (page != kNone) {
                Node n = file->node(page, t.keyLen, fill, t.name);
                uint8_t out[kPageSize];
                ASSERT_TRUE(encodePage(n, fill, out));
                // A page number is its byte offset in the file, so it indexes the raw bytes
                // directly.
                const uint8_t* orig = reinterpret_cast<const uint8_t*>(raw.data()) + page;
                // The free gap between entries and key bytes may hold old bytes.
                size_t free = getLe16(orig + 12);
                // A leaf holds its header, the packed entries, a gap, then the key bytes up to the
                // page end. Offset 12 gives the size of the gap and byte 23 the bytes per entry.
                // With a 24-byte header, 10 entries of 3 bytes end at 54, and a gap of 400 puts
                // the key bytes at 454.
                size_t entriesEnd = kLeafHeader + n.size() * orig[23];
                // This range includes the header, so the encoder's own gap size is compared too
                // before the original's is used to find the key bytes in both pages.
                EXPECT_EQ(0, std::memcmp(out, orig, entriesEnd))
                    << s.cdx.filename() << " " << t.name << " page " << page;
                EXPECT_EQ(0, std::memcmp(out + entriesEnd + free, orig + entriesEnd + free,
                                         kPageSize - entriesEnd - free))
                    << s.cdx.filename() << " " << t.name << " page " << page;
                ++leaves;
                page = n.right;
            }
        }
    }
    EXPECT_GT(leaves, 40);
    fs::remove_all(dir);
}
