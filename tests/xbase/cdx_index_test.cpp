// Tags kept in step with a table: random edits against a model of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include "cdx_test_util.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"

using namespace tb::xbase;
namespace fs = std::filesystem;

namespace {

// What the test expects one record to hold. Row i of the model stands for record i + 1, and
// randomRow pads the text members to their field widths, so they compare like stored field
// contents.
struct ModelRow {
    std::string name;  // C(10)
    std::string code;  // C(4)
    Decimal amt;       // N(8,2)
    Date day;
    // Only a pack drops such a row; until then its record stays in the expected order of every
    // tag.
    bool deleted = false;
};

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Reference orders, computed from the model values, not from key bytes.
struct RefTag {
    TagSpec tag;
    // Null means that every record has an entry in the tag.
    std::function<bool(const ModelRow&)> filter;
    // Always the ascending order, even for a descending tag: expected() reverses the finished list
    // instead.
    std::function<int(const ModelRow&, const ModelRow&)> cmp;
};

int cmpText(const std::string& a, const std::string& b) { return a < b ? -1 : (a > b ? 1 : 0); }
template <class T>
int cmpNum(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

TagSpec tagSpec(std::string name, std::string key, std::string filter = "", bool desc = false) {
    TagSpec t;
    t.name = std::move(name);
    t.keyExpr = std::move(key);
    t.forExpr = std::move(filter);
    t.descending = desc;
    return t;
}

std::vector<RefTag> refTags() {
    return {
        {tagSpec("name", "name"), nullptr, [](auto& a, auto& b) { return cmpText(a.name, b.name); }},
        {tagSpec("amt", "amt"), nullptr,
         [](auto& a, auto& b) { return cmpNum(a.amt.toDouble(), b.amt.toDouble()); }},
        {tagSpec("day", "day"), nullptr,
         [](auto& a, auto& b) { return cmpNum(a.day.jdn, b.day.jdn); }},
        {tagSpec("combo", "TRIM(name)+code"), nullptr,
         [](auto& a, auto& b) {
             // 14 is the key's full width, 10 + 4. The code follows the trimmed name directly, so
             // "ASH X" with any code sorts before "ASH" with "R1": the blank is less than 'R'.
             return cmpText(pad(rtrim(a.name) + a.code, 14), pad(rtrim(b.name) + b.code, 14));
         }},
        {tagSpec("amtstr", "STR(amt,8,2)+UPPER(code)"), nullptr,
         [](auto& a, auto& b) {
             // Text order of the numbers: negatives do not sort numerically.
             auto k = [](const ModelRow& r) {
                 // Folding changes the order: "stop" sorts after "Yld" as stored, but "STOP" comes
                 // before "YLD".
                 std::string c = r.code;
                 for (char& ch : c) ch = char(std::toupper(uint8_t(ch)));
                 return r.amt.format(8, 2) + c;
             };
             return cmpText(k(a), k(b));
         }},
        {tagSpec("newest", "DTOS(day)+name", "", true), nullptr,
         [](auto& a, auto& b) {
             int c = cmpNum(a.day.jdn, b.day.jdn);
             return c ? c : cmpText(a.name, b.name);
         }},
        {tagSpec("positive", "name", "amt > 0"), [](const ModelRow& r) { return r.amt.units > 0; },
         [](auto& a, auto& b) { return cmpText(a.name, b.name); }},
    };
}

// Record numbers in walk order: equal keys in record order, reversed for descending.
std::vector<uint32_t> expected(const RefTag& t, const std::vector<ModelRow>& rows) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (!t.filter || t.filter(rows[i])) out.push_back(i + 1);
    // The list starts in record order and the sort is stable, so equal keys keep ascending record
    // numbers. With keys B, A, A in records 1 to 3 this gives 2, 3, 1, and a descending tag then
    // reads 1, 3, 2.
    std::stable_sort(out.begin(), out.end(),
                     [&](uint32_t a, uint32_t b) { return t.cmp(rows[a - 1], rows[b - 1]) < 0; });
    if (t.tag.descending) std::reverse(out.begin(), out.end());
    return out;
}

// A backward walk is turned round before it is returned, so both directions compare with the same
// expected list.
std::vector<uint32_t> walk(CompoundIndex& ix, const std::string& tag, bool backwards = false) {
    TagCursor c(ix, tag);
    std::vector<uint32_t> out;
    for (bool ok = backwards ? c.last() : c.first(); ok; ok = backwards ? c.prev() : c.next())
        out.push_back(c.recno());
    if (backwards) std::reverse(out.begin(), out.end());
    return out;
}

// The field order must match the indexes 0 to 3 in store().
std::vector<FieldDef> modelFields() {
    return {field("NAME", 'C', 10), field("CODE", 'C', 4), field("AMT", 'N', 8, 2),
            field("DAY", 'D', 8)};
}

// Leaves the deleted flag alone; the test changes that through setDeleted.
void store(Table& t, Record& rec, const ModelRow& m) {
    t.set(rec, 0, Value::text(m.name));
    t.set(rec, 1, Value::text(m.code));
    t.set(rec, 2, Value::number(m.amt));
    t.set(rec, 3, Value::date(m.day));
}

// Draws from 16 names and 5 codes, so equal keys are frequent and the record-number tie-break gets
// exercised.
ModelRow randomRow(std::mt19937& rng) {
    static const char* names[] = {"ASH", "BIRCH", "CEDAR", "ELM", "FIR", "OAK", "PINE", "YEW"};
    static const char* codes[] = {"R1", "R2", "stop", "Yld", ""};
    ModelRow m;
    m.name = pad(names[rng() % 8] + std::string(rng() % 3 ? "" : " X"), 10);
    m.code = pad(codes[rng() % 5], 4);
    // From -100.00 to 100.00, which fits N(8,2) and puts rows on both sides of the "amt > 0"
    // filter.
    m.amt = Decimal{int64_t(rng() % 20001) - 10000, 2};
    // About one row in ten has an empty date. Days stop at 28 so that every month is valid.
    m.day = rng() % 10
                ? Date::fromYmd(2020 + int(rng() % 3), 1 + int(rng() % 12), 1 + int(rng() % 28))
                : Date{};
    return m;
}

}  // namespace

// Appends, key changes, deletes, recalls and packs; after each step every tag lists the
// records in reference order in both directions and the check agrees.
TEST(CdxIndex, RandomEditsKeepEveryTagInOrder) {
    fs::path dir = cdxtest::scratchDir("prop");
    fs::path file = dir / "trees.dbf";
    auto tags = refTags();
    {
        IndexedTable t{Table::create(file, modelFields())};
        std::vector<TagSpec> defs;
        for (auto& r : tags) defs.push_back(r.tag);
        // The tags are created on an empty table, so their first entries come from the edits
        // below.
        t.ensureIndex().createTags(defs);
    }
    std::mt19937 rng(20261227);
    std::vector<ModelRow> rows;
    IndexedTable t = openTable(file, OpenMode::Shared);
    ASSERT_TRUE(t.index);
    for (int step = 0; step < 300; ++step) {
        int op = int(rng() % 10);
        // Of ten draws, four append, three rewrite, two flip the deleted flag and one packs. An
        // empty model must append, since the next two branches take a remainder by rows.size().
        if (op < 4 || rows.empty()) {
            ModelRow m = randomRow(rng);
            Record rec = t.table->blankRecord();
            store(*t.table, rec, m);
            ASSERT_EQ(t.table->append(rec), rows.size() + 1);
            rows.push_back(m);
        } else if (op < 7) {
            uint32_t r = uint32_t(rng() % rows.size());
            ModelRow m = randomRow(rng);
            // randomRow returns a live row, while the record read below keeps its flag through the
            // rewrite.
            m.deleted = rows[r].deleted;
            Record rec = t.table->read(r + 1);
            store(*t.table, rec, m);
            t.table->write(r + 1, rec);
            rows[r] = m;
        } else if (op < 9) {
            uint32_t r = uint32_t(rng() % rows.size());
            rows[r].deleted = !rows[r].deleted;
            t.table->setDeleted(r + 1, rows[r].deleted);
        } else {
            // The shared handle has to go before the exclusive open, and t.index must not be used
            // until t is assigned again.
            t.table.reset();
            {
                IndexedTable x = openTable(file, OpenMode::Exclusive);
                x.table->pack();
            }
            // Keeps the survivors in order, as the pack does: with record 2 of 4 deleted, records
            // 3 and 4 become 2 and 3.
            std::erase_if(rows, [](const ModelRow& m) { return m.deleted; });
            t = openTable(file, OpenMode::Shared);
        }
        for (const RefTag& rt : tags) {
            auto want = expected(rt, rows);
            ASSERT_EQ(walk(*t.index, rt.tag.name), want) << "step " << step << " " << rt.tag.name;
            // The backward walk runs at steps 0, 25 and so on up to 275.
            if (step % 25 == 0) {
                ASSERT_EQ(walk(*t.index, rt.tag.name, true), want) << "step " << step;
            }
        }
        // The check opens the files by path while t still has them open shared.
        if (step % 10 == 0) {
            std::ostringstream report;
            ASSERT_TRUE(checkIndexes(file, report)) << report.str();
        }
    }
    // Closes the table before its directory is removed, since some platforms refuse to delete open
    // files.
    t.table.reset();
    fs::remove_all(dir);
}
