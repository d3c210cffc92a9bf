/*
 * Checks selections over a small table of signs: range filters, ordering, joins, totals, and
 * writing the result to temporary work tables. A SelectSpec gathers the source cursor, conditions,
 * joins, computed columns and sort keys, and selectRows or selectIntoWorkTable runs it. The
 * expected lists follow from the five rows built by signs() and from their record order, so a
 * change to those rows touches nearly every test here. Several tests also check that a selection
 * leaves the source cursor where it was and the folder empty.
 */
#include "data/query.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/session.h"
#include "support.h"

namespace tb::data::test {
namespace {

// Results are read by position: 0 route, 1 road name, 2 date, 3 cost. Joined columns come after
// these when the source's columns are not narrowed.
std::vector<FieldDef> signFields() {
    return {xbase::field("ROUTE_NO", 'C', 7), xbase::field("ROAD_NAME", 'C', 12),
            xbase::field("RDATE", 'D', 8), xbase::field("COST", 'N', 6, 2)};
}

// Each row is there for an edge: AS begins both ASH and ASPHALT, R1 occurs twice, two dates are
// empty, one name has an apostrophe, zeta is in lower case, and 999.99 is the largest cost the
// field holds.
std::shared_ptr<MemoryStore> signs() {
    auto s = std::make_shared<MemoryStore>("sign", signFields());
    Date d = Date::fromYmd(2025, 5, 1);
    s->append({txt("R2"), txt("ASPHALT"), Value::date(d), num(1250, 2)});
    s->append({txt("R1"), txt("AS"), Value::date(Date{}), num(325, 2)});
    s->append({txt("R3"), txt("O'BRIEN RD"), Value::date(d), num(99999, 2)});
    s->append({txt("R1"), txt("ASH"), Value::date(Date{}), num(100, 2)});
    s->append({txt("R9"), txt("zeta"), Value::date(d), num(0, 2)});
    return s;
}

// Records count from 1 and fields from 0. Trailing blanks are cut because character fields are
// padded to their width.
std::vector<std::string> column(const std::shared_ptr<MemoryStore>& rows, int field) {
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= rows->count(); ++r)
        out.push_back(trimRight(rows->read(r).values[field].asText()));
    return out;
}

struct CompareCase {
    TextCompare how;
    std::vector<std::string> selected;
};

class RangeComparison : public ::testing::TestWithParam<CompareCase> {};

// Both bounds are AS, so the outcome depends on how unequal lengths compare: Full and Exact take
// AS alone, while Shorter also takes the names that begin with it.
TEST_P(RangeComparison, FromAsToAs) {
    Session s;
    SelectSpec q;
    q.source = &s.open("sign", signs());
    q.where.range({"road_name", txt("AS"), txt("AS"), GetParam().how});
    q.orderBy = {{"road_name"}};
    EXPECT_EQ(column(selectRows(q), 1), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Comparisons, RangeComparison,
                         ::testing::Values(CompareCase{TextCompare::Full, {"AS"}},
                                           CompareCase{TextCompare::Exact, {"AS"}},
                                           CompareCase{TextCompare::Shorter,
                                                       {"AS", "ASH", "ASPHALT"}}),
                         [](const auto& i) {
                             // Test names must be unique within the suite. A further TextCompare
                             // value would fall through to "Shorter" and clash, so it needs its
                             // own branch here.
                             return std::string(i.param.how == TextCompare::Full    ? "Full"
                                                : i.param.how == TextCompare::Exact ? "Exact"
                                                                                    : "Shorter");
                         });

TEST(Query, DefaultsDatesApostrophesAndOrder) {
    Session s;
    Cursor& sign = s.open("sign", signs());
    const auto& f = sign.fields();
    auto [from, to] = rangeDefaults(f[1]);
    EXPECT_EQ(from, txt(std::string(12, ' ')));
    EXPECT_EQ(to, txt(std::string(12, 'Z')));
    // The decimal point takes one of the six characters, which leaves three digits before it and
    // two after.
    EXPECT_EQ(rangeDefaults(f[3]).second, num(99999, 2)) << "999.99 for a 6,2 field";

    auto [dFrom, dTo] = rangeDefaults(f[2]);
    SelectSpec all;
    all.source = &sign;
    // Of five rows only zeta falls out. The sign costing 999.99 sits exactly on the upper bound
    // and still counts, since both ends are included.
    all.where.range({"road_name", from, to})
        .range({"rdate", dFrom, dTo})
        .range({"cost", rangeDefaults(f[3]).first, rangeDefaults(f[3]).second});
    EXPECT_EQ(selectRows(all)->count(), 4u) << "lower case sorts after Z; empty dates pass";

    SelectSpec dated = all;
    // Assigning a new Selection drops the name and cost ranges as well, so zeta is back: records
    // 1, 3 and 5 have a date and pass.
    dated.where = Selection().range({"rdate", Value::date(Date::fromYmd(2000, 1, 1)), dTo});
    EXPECT_EQ(selectRows(dated)->count(), 3u) << "a From date shuts out the empty dates";

    SelectSpec quote;
    quote.source = &sign;
    quote.where.range({"road_name", txt("O'BRIEN"), txt("O'BRIEN RD")});
    EXPECT_EQ(column(selectRows(quote), 1), std::vector<std::string>{"O'BRIEN RD"})
        << "an apostrophe is just a character";

    SelectSpec ordered;
    ordered.source = &sign;
    ordered.columns = {"route_no", "cost"};
    // The second key is descending, so of the two R1 rows the one costing 3.25 comes before the
    // one costing 1.00.
    ordered.orderBy = {{"route_no"}, {"cost", true}};
    auto rows = selectRows(ordered);
    EXPECT_EQ(column(rows, 0), (std::vector<std::string>{"R1", "R1", "R2", "R3", "R9"}));
    EXPECT_EQ(rows->read(1).values[1], num(325, 2));
    EXPECT_EQ(rows->fields().size(), 2u);
}

TEST(Query, RangeOnTheOrderMatchesTheFullScan) {
    Session s;
    Cursor& sign = s.open("sign", signs());
    // Stands on R3, outside the range, so a selection that failed to restore the position would be
    // noticed.
    sign.go(3);
    Range r{"route_no", txt("R1"), txt("R2")};
    SelectSpec scan;
    scan.source = &sign;
    scan.where.range(r);
    auto byScan = selectRows(scan);
    // Set after the scan has run, so the first selection filters without an index and the second
    // walks this order between the same bounds.
    sign.setOrder("route_no", fieldKey({"route_no"}));
    SelectSpec tag;
    tag.source = &sign;
    tag.orderRange = r;
    auto byTag = selectRows(tag);
    // No orderBy is given: the rows come out by route because they are read through the order. The
    // scan promises no such sequence, so only its count is compared.
    EXPECT_EQ(column(byTag, 0), (std::vector<std::string>{"R1", "R1", "R2"}));
    EXPECT_EQ(byScan->count(), byTag->count());
    EXPECT_EQ(sign.recno(), 3) << "the source stays where it stood";
}

TEST(Query, JoinsAndTotals) {
    Session s;
    Cursor& sign = s.open("sign", signs());
    auto routes = std::make_shared<MemoryStore>(
        "rdmast",
        std::vector<FieldDef>{xbase::field("ROUTE_NO", 'C', 7), xbase::field("TWP", 'C', 3)});
    routes->append({txt("R1"), txt("AAA")});
    routes->append({txt("R2"), txt("BBB")});
    Cursor& rd = s.open("rdmast", routes);
    // Orders the joined table by route_no, the same key the join's function takes from each sign.
    rd.setOrder("route_no", fieldKey({"route_no"}));
    SelectSpec q;
    q.source = &sign;
    q.columns = {"route_no", "road_name"};
    q.joins.push_back(
        {&rd, [](const Cursor& c) { return c.get("route_no"); }, {"twp", "route_no"}});
    auto rows = selectRows(q);
    // The joined ROUTE_NO would repeat the name of the first column, so it gets a suffix.
    EXPECT_EQ(rows->fields()[3].name, "ROUTE_NO_b");
    // Signs are R2, R1, R3, R1, R9 in record order. R3 and R9 have no route and keep their row
    // with a blank TWP; an inner join drops them, leaving three.
    EXPECT_EQ(column(rows, 2), (std::vector<std::string>{"BBB", "AAA", "", "AAA", ""}));
    q.joins[0].inner = true;
    EXPECT_EQ(selectRows(q)->count(), 3u);

    auto totals = groupTotals(sign, {"route_no"}, {"cost"});
    EXPECT_EQ(column(totals, 0), (std::vector<std::string>{"R1", "R2", "R3", "R9"}));
    // The R1 costs are 3.25 and 1.00, together 4.25. The column after the totals holds the number
    // of rows in the group, here 2.
    EXPECT_EQ(totals->read(1).values[1].asDecimal(), (Decimal{425, 2}));
    EXPECT_EQ(totals->read(1).values[2].asDecimal(), (Decimal{2, 0}));
}

TEST(WorkTables, FreshNamesInTheDataFolderRemovedAfterUse) {
    TempDir dir;
    Session s;
    Cursor& sign = s.open("sign", signs());
    SelectSpec q;
    q.source = &sign;
    q.where.range({"route_no", txt("R1"), txt("R1")});
    std::filesystem::path first;
    {
        auto a = selectIntoWorkTable(q, dir.path());
        // A second table in the same folder while the first still exists, so a repeated name would
        // show.
        auto b = WorkTable::create(dir.path(), sign.fields());
        first = a->path();
        EXPECT_NE(a->path(), b->path());
        std::string stem = a->path().stem().string();
        EXPECT_EQ(stem.size(), 8u);
        EXPECT_EQ(stem[0], '_');
        EXPECT_EQ(a->path().parent_path(), dir.path());
        // The temporary stream closes at the end of the statement, leaving an empty file that has
        // to disappear together with its table.
        std::ofstream(dir / (stem + ".cdx"));  // an index made for the report
        // Declared after the work tables and so destroyed before them: the file is closed again by
        // the time it is deleted.
        auto t = xbase::Table::open(a->path(), xbase::OpenMode::Shared);
        EXPECT_EQ(t->recordCount(), 2u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "table, memo and index deleted";
}

// A report's selection: read in record order whatever the cursor's order, related rows from a
// look-up read once, a computed column to sort by, equal keys in record order; into a work
// table with only keys held, and no table left when the selection fails.
TEST(WorkTables, SequentialSelectionWithLookupsAndComputedColumns) {
    TempDir dir;
    Session s;
    Cursor& sign = s.open("sign", signs());
    sign.setOrder("road_name", fieldKey({"road_name"}));  // not what the query reads by
    // First by name is AS, record 2. The position is checked again after the selection.
    sign.goTop();
    auto routes = std::make_shared<MemoryStore>(
        "rdmast",
        std::vector<FieldDef>{xbase::field("ROUTE_NO", 'C', 7), xbase::field("TWP", 'C', 3)});
    routes->append({txt("R1"), txt("AAA")});
    routes->append({txt("r9"), txt("LOW")});
    routes->append({txt("R1"), txt("DUP")});  // the first of a key wins
    Cursor& rd = s.open("rdmast", routes);
    auto twp = std::make_shared<const Lookup>(rd, "route_no", std::vector<std::string>{"twp"});
    EXPECT_EQ(twp->size(), 2u);
    // Trailing blanks in the key don't matter, but case does: the route stored as r9 is not found
    // as R9.
    EXPECT_EQ(twp->find(txt("R1   "))->at(0).asText(), "AAA");
    EXPECT_EQ(twp->find(txt("R9")), nullptr);  // exact, not in capitals
    SelectSpec q;
    q.source = &sign;
    q.sequential = true;
    Join j;
    j.key = [](const Cursor& c) { return c.get("route_no"); };
    // The join takes its rows from the look-up instead of a cursor, and the look-up already names
    // the column to bring in.
    j.lookup = twp;
    q.joins.push_back(j);
    q.computed.push_back({xbase::field("PRICEY", 'C', 1), [](const Cursor& c) {
                              // The limit is 10.00, so 12.50 and 999.99 give Y, and 3.25, 1.00 and
                              // 0.00 give N.
                              return txt(c.number("cost") > Decimal{1000, 2} ? "Y" : "N");
                          }});
    q.orderBy = {{"pricey"}};
    int64_t progress = 0;
    // Holds a reference to the local variable, which must outlive each later use of q.
    q.progress = [&](int64_t n) { progress = n; };
    auto rows = selectRows(q);
    // N rows in record order (2, 4, 5), then Y (1, 3).
    EXPECT_EQ(column(rows, 1),
              (std::vector<std::string>{"AS", "ASH", "zeta", "ASPHALT", "O'BRIEN RD"}));
    // The values follow the sorted rows. ASPHALT is on R2 and O'BRIEN RD on R3, neither in the
    // look-up, and zeta's R9 doesn't match r9.
    EXPECT_EQ(column(rows, 4), (std::vector<std::string>{"AAA", "AAA", "", "", ""}));
    EXPECT_EQ(progress, 5);
    EXPECT_EQ(trimRight(sign.text("road_name")), "AS");  // the cursor where it stood
    {
        auto w = selectIntoWorkTable(q, dir.path());
        auto t = xbase::Table::open(w->path(), xbase::OpenMode::ReadOnly);
        ASSERT_EQ(t->recordCount(), 5u);
        // The work table's records are physically in sorted order, so record 3 is the last of the
        // N rows.
        EXPECT_EQ(trimRight(t->get(t->read(3), t->fieldIndex("ROAD_NAME")).asText()), "zeta");
        EXPECT_EQ(t->get(t->read(5), t->fieldIndex("PRICEY")).asText(), "Y");
    }
    // A computed column named like a column takes its place, in memory and in the table
    // copied record by record from a table file.
    {
        auto file = dir / "signs.dbf";
        auto t = xbase::Table::create(file, signFields());
        // Closed so that the session below can open the same file.
        t->close();
        Session disk;
        Cursor& src = disk.open("signs", file);
        // Walks sign in road name order, so the file's records are in another sequence than the
        // memory rows. The copy sorts by cost, and the five costs differ, so this doesn't affect
        // the result.
        for (bool ok = sign.goTop(); ok; ok = sign.skip(1)) {
            src.append();
            for (const char* f : {"route_no", "road_name", "rdate", "cost"})
                src.replace(f, sign.get(f));
        }
        SelectSpec copy;
        copy.source = &src;
        copy.sequential = true;
        // Still four fields, with COST holding the cost less 1.00. The free sign, zeta, becomes
        // -1.00 and sorts first; O'BRIEN RD at 998.99 comes last.
        copy.computed.push_back({xbase::field("COST", 'N', 6, 2), [](const Cursor& c) {
                                     return Value::number(c.number("cost") - Decimal{1, 0});
                                 }});
        copy.orderBy = {{"cost"}};
        auto mem = selectRows(copy);
        EXPECT_EQ(mem->fields().size(), 4u);
        EXPECT_EQ(mem->read(1).values[3].asDecimal(), (Decimal{-100, 2}));
        auto w = selectIntoWorkTable(copy, dir.path());
        auto wt = xbase::Table::open(w->path(), xbase::OpenMode::ReadOnly);
        ASSERT_EQ(wt->recordCount(), 5u);
        EXPECT_EQ(wt->get(wt->read(1), 3).asDecimal(), (Decimal{-100, 2}));
        EXPECT_EQ(trimRight(wt->get(wt->read(5), 1).asText()), "O'BRIEN RD");
        // The file is closed and then removed, because the last check expects nothing at all in
        // the folder.
        disk.closeAll();
        std::filesystem::remove(file);
    }
    q.computed.push_back({xbase::field("BAD", 'C', 1), [](const Cursor& c) -> Value {
                              // R9 is the fifth record, so the error comes after four rows have
                              // been read, not before the work has begun.
                              if (trimRight(c.text("route_no")) == "R9")
                                  throw xbase::Error("no such thing");
                              return txt("x");
                          }});
    EXPECT_THROW(selectIntoWorkTable(q, dir.path()), xbase::Error);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Throttle, ReportsTheFirstCallThenAtMostOncePerInterval) {
    std::vector<int64_t> seen;
    // The interval is long enough for the loop to end before a second report is due. Call 1
    // reports at once, calls 2 to 1000 are held back, and finish passes on the final count.
    Throttle t([&](int64_t n) { seen.push_back(n); }, 60000);
    for (int64_t i = 1; i <= 1000; ++i) t(i);
    t.finish(1000);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 1000}));
}

}  // namespace
}  // namespace tb::data::test
