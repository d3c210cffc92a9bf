// Structural indexes through the table: foreign samples kept in step, seeks and walks,
// dropping the index, damaged input.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "cdx_test_util.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"

using namespace tb::xbase;
namespace fs = std::filesystem;

namespace {

std::vector<uint32_t> walk(CompoundIndex& ix, const std::string& tag) {
    TagCursor c(ix, tag);
    std::vector<uint32_t> out;
    for (bool ok = c.first(); ok; ok = c.next()) out.push_back(c.recno());
    return out;
}

// Random text and dates into the character and date fields; some nullable ones to NULL.
void scramble(Table& t, Record& rec, std::mt19937& rng) {
    const auto& fs = t.fields();
    for (size_t i = 0; i < fs.size(); ++i) {
        const FieldDef& f = fs[i];
        if (f.type == 'C') {
            if ((f.flags & fieldflag::Nullable) && rng() % 6 == 0) {
                t.setNull(rec, int(i), true);
                continue;
            }
            std::string s;
            size_t n = 1 + rng() % std::min<size_t>(f.length, 8);
            for (size_t k = 0; k < n; ++k)
                s += char(rng() % 3 ? 'A' + rng() % 26 : 'a' + rng() % 26);
            t.set(rec, int(i), Value::text(s));
        } else if (f.type == 'I' && !(f.flags & fieldflag::AutoInc)) {
            t.set(rec, int(i), Value::integer(int32_t(rng() % 1000000)));
        } else if (f.type == 'D') {
            t.set(rec, int(i),
                  Value::date(Date::fromYmd(1990 + int(rng() % 20), 1, 1 + int(rng() % 28))));
        }
    }
}

std::vector<FieldDef> signFields() {
    return {field("SIGN_ID", 'C', 20), field("ROAD_NAME", 'C', 32), field("LOG_POINT", 'N', 8, 4),
            field("RECNUM", 'N', 7), field("DATE", 'D', 8)};
}

IndexedTable signTable(const fs::path& file) {
    IndexedTable t{Table::create(file, signFields())};
    TagSpec id;
    id.name = "sign_id";
    id.keyExpr = "sign_id";
    TagSpec log;
    log.name = "log";
    log.keyExpr = "road_name+STR(log_point,8,4)";
    TagSpec fifo;
    fifo.name = "fifo";
    fifo.keyExpr = "road_name+DTOS(date)";
    fifo.descending = true;
    TagSpec rec;
    rec.name = "recnum";
    rec.keyExpr = "recnum";
    t.ensureIndex().createTags({id, log, fifo, rec});
    return t;
}

uint32_t addSign(Table& t, const std::string& id, const std::string& road, double lp, int recnum,
                 Date day = Date{}) {
    Record r = t.blankRecord();
    t.set(r, 0, Value::text(id));
    t.set(r, 1, Value::text(road));
    t.set(r, 2, Value::number(Decimal::fromDouble(lp, 4)));
    t.set(r, 3, Value::number(Decimal{recnum, 0}));
    t.set(r, 4, Value::date(day));
    return t.append(r);
}

// The sign table's shape and its fifteen tags.
const std::vector<std::pair<const char*, const char*>> kSignTags = {
    {"slog", "route_no+road_name+STR(log_point,8,4)"},
    {"sunit", "TRIM(unit+sign_no)"},
    {"slog2", "route_no+road_name+STR(log_point,8,4)+legend+side+dirface"},
    {"sign_id", "sign_id"},
    {"sign_no", "sign_no"},
    {"roadname", "road_name+route_no+STR(log_point,8,4)+legend+side+dirface"},
    {"sunit2", "unit+route_no+road_name+STR(log_point,8,4)"},
    {"dorva", "road_name+roaddir+inter_rout+offset"},
    {"route", "route_no+STR(log_point,8,4)"},
    {"legend", "legend+route_no+road_name+STR(log_point,8,4)"},
    {"stype", "type+route_no+road_name+STR(log_point,8,4)+legend+side+dirface"},
    {"drive", "road_name+side+STR(log_point,8,4)"},
    {"log", "road_name+STR(log_point,8,4)"},
    {"loccode", "loccode+STR(log_point,8,4)"},
    {"gps1", "DTOS(date)+gpstime"},
};

std::vector<FieldDef> signShapeFields() {
    return {field("SIGN_ID", 'C', 20), field("SIGN_NO", 'C', 20),   field("LEGEND", 'C', 12),
            field("TYPE", 'C', 30),    field("ROUTE_NO", 'C', 7),   field("ROAD_NAME", 'C', 32),
            field("UNIT", 'C', 3),     field("LOCCODE", 'C', 15),   field("LOG_POINT", 'N', 8, 4),
            field("OFFSET", 'C', 5),   field("INTER_ROUT", 'C', 7), field("SIDE", 'C', 1),
            field("DIRFACE", 'C', 2),  field("ROADDIR", 'C', 2),    field("DATE", 'D', 8),
            field("GPSTIME", 'C', 8)};
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Appends and changes in copies of the samples: every tag (long field names included)
// is maintained, the check passes and the Perl reader walks the same order.
TEST(CdxTable, ForeignIndexesStayReadableAfterWrites) {
    fs::path dir = cdxtest::northwindCopy();
    std::mt19937 rng(5);
    for (const char* name : {"orders.dbf", "employees.dbf", "products.dbf", "suppliers.dbf",
                             "territories.dbf", "orderdetails.dbf"}) {
        SCOPED_TRACE(name);
        fs::path file = dir / name;
        {
            IndexedTable t = openTable(file, OpenMode::Shared);
            ASSERT_TRUE(t.index);
            uint32_t n = t.table->recordCount();
            for (int i = 0; i < 6; ++i) {
                Record rec = t.table->read(1 + rng() % n);
                scramble(*t.table, rec, rng);
                t.table->append(rec);
                uint32_t at = 1 + rng() % n;
                Record old = t.table->read(at);
                scramble(*t.table, old, rng);
                t.table->write(at, old);
            }
            t.table->setDeleted(2, true);
        }
        std::ostringstream report;
        EXPECT_TRUE(checkIndexes(file, report)) << report.str();
        IndexedTable t = openTable(file, OpenMode::ReadOnly);
        for (const auto& tag : t.index->tags()) {
            bool text = tag.type.kind == Value::Kind::Text;
            if (!text && tag.type.nullable) continue;  // the Perl reader misreads these
            if (cdxtest::haveIndexDump()) {
                EXPECT_EQ(cdxtest::indexDump(t.index->path(), tag.header.name, !text),
                          walk(*t.index, tag.header.name))
                    << tag.header.name;
            }
        }
    }
    fs::remove_all(dir);
}

// Exact and soft seeks, first of equal keys, descending order, numeric keys; a walk
// goes on from the old place when the current record's key changes.
TEST(CdxTable, SeekAndWalk) {
    fs::path dir = cdxtest::scratchDir("seek");
    IndexedTable t = signTable(dir / "sign.dbf");
    Table& tb = *t.table;
    addSign(tb, "                   3", "MAIN", 12.25, 5, Date::fromYmd(2024, 3, 1));
    addSign(tb, "                   1", "MAIN", 0.5, 0, Date::fromYmd(2023, 1, 1));
    addSign(tb, "                   2", "ELM", 3, 5, Date::fromYmd(2024, 3, 1));
    addSign(tb, "                   4", "MAIN", 0.5, 7, Date::fromYmd(2025, 6, 1));
    CompoundIndex& ix = *t.index;

    TagCursor log(ix, "LOG");
    EXPECT_EQ(walk(ix, "log"), (std::vector<uint32_t>{3, 2, 4, 1}));  // 0.5 before 12.25
    EXPECT_TRUE(log.seek(Value::text("MAIN")));
    EXPECT_EQ(log.recno(), 2u);  // first of the equal prefixes
    EXPECT_TRUE(log.seekLast(Value::text("MAIN")));
    EXPECT_EQ(log.recno(), 1u);
    EXPECT_FALSE(log.seek(Value::text("LAKE")));
    EXPECT_TRUE(log.eof());
    EXPECT_FALSE(log.seek(Value::text("LAKE"), true));
    EXPECT_EQ(log.recno(), 2u);  // soft: the next key
    EXPECT_FALSE(log.seek(Value::text("ZZZ"), true));
    EXPECT_TRUE(log.eof());

    TagCursor rec(ix, "recnum");
    EXPECT_TRUE(rec.seek(Value::number(Decimal{5, 0})));
    EXPECT_EQ(rec.recno(), 1u);
    EXPECT_TRUE(rec.next());
    EXPECT_EQ(rec.recno(), 3u);
    EXPECT_FALSE(rec.seek(Value::number(Decimal{6, 0}), true));
    EXPECT_EQ(rec.recno(), 4u);

    // Descending: newest first, equal keys in reverse record order, seek in walk order.
    EXPECT_EQ(walk(ix, "fifo"), (std::vector<uint32_t>{4, 1, 2, 3}));
    TagCursor fifo(ix, "fifo");
    EXPECT_TRUE(fifo.seek(Value::text("MAIN")));
    EXPECT_EQ(fifo.recno(), 4u);
    EXPECT_TRUE(fifo.seekLast(Value::text("MAIN")));
    EXPECT_EQ(fifo.recno(), 2u);
    EXPECT_FALSE(fifo.seek(Value::text("MAIN    20240"), true));
    EXPECT_TRUE(fifo.seek(Value::text("MAIN" + std::string(28, ' ') + "2024")));
    EXPECT_EQ(fifo.recno(), 1u);
    EXPECT_TRUE(fifo.last());
    EXPECT_EQ(fifo.recno(), 3u);
    EXPECT_TRUE(fifo.prev());
    EXPECT_EQ(fifo.recno(), 2u);

    // Renumbering while walking: the walk continues with the record that followed.
    TagCursor w(ix, "recnum");
    ASSERT_TRUE(w.first());
    EXPECT_EQ(w.recno(), 2u);  // recnum 0
    Record r = tb.read(2);
    tb.set(r, 3, Value::number(Decimal{20, 0}));
    tb.write(2, r);
    ASSERT_TRUE(w.next());
    EXPECT_EQ(w.recno(), 1u);
    // A record appended during the walk is found by a seek and reached by the walk.
    uint32_t added = addSign(tb, "                   9", "OAK", 1, 6);
    EXPECT_TRUE(rec.seek(Value::number(Decimal{6, 0})));
    EXPECT_EQ(rec.recno(), added);
    std::vector<uint32_t> rest;
    while (w.next()) rest.push_back(w.recno());
    EXPECT_EQ(rest, (std::vector<uint32_t>{3, added, 4, 2}));
    t.table.reset();
    fs::remove_all(dir);
}

// Unique tags index the first record of a key; candidate tags refuse a second one.
TEST(CdxTable, UniqueAndCandidateTags) {
    fs::path dir = cdxtest::scratchDir("uniq");
    IndexedTable t{Table::create(dir / "u.dbf", signFields())};
    addSign(*t.table, "A", "R", 1, 1);
    addSign(*t.table, "A", "R", 1, 2);
    TagSpec u;
    u.name = "u";
    u.keyExpr = "sign_id";
    u.unique = true;
    TagSpec c;
    c.name = "c";
    c.keyExpr = "recnum";
    c.candidate = true;
    t.ensureIndex().createTags({u, c});
    EXPECT_EQ(walk(*t.index, "u"), (std::vector<uint32_t>{1}));
    Record r = t.table->blankRecord();
    t.table->set(r, 3, Value::number(Decimal{2, 0}));
    EXPECT_THROW(t.index->checkWrite(3, r), Error);
    t.table->set(r, 3, Value::number(Decimal{3, 0}));
    EXPECT_NO_THROW(t.index->checkWrite(3, r));
    // The table itself refuses the duplicate before anything reaches the file.
    t.table->set(r, 3, Value::number(Decimal{2, 0}));
    EXPECT_THROW(t.table->append(r), Error);
    EXPECT_EQ(t.table->recordCount(), 2u);
    Record first = t.table->read(1);
    t.table->set(first, 3, Value::number(Decimal{2, 0}));
    EXPECT_THROW(t.table->write(1, first), Error);
    EXPECT_EQ(t.table->get(t.table->read(1), 3).asDecimal(), (Decimal{1, 0}));
    TagSpec dupCandidate = c;
    dupCandidate.name = "c2";
    dupCandidate.keyExpr = "sign_id";
    EXPECT_THROW(t.index->createTag(dupCandidate), Error);
    EXPECT_EQ(t.index->tagNames(), (std::vector<std::string>{"U", "C"}));
    t.table.reset();
    fs::remove_all(dir);
}

// The reindex pattern: drop the index at byte level, delete tags, pack, build in order.
TEST(CdxTable, RemCdxAndRebuild) {
    fs::path dir = cdxtest::scratchDir("rem");
    fs::path file = dir / "SIGN.DBF";
    {
        IndexedTable t = signTable(file);
        addSign(*t.table, "1", "MAIN", 1, 1);
        addSign(*t.table, "2", "ELM", 2, 2);
        t.table->setDeleted(1, true);
    }
    ASSERT_TRUE(fs::exists(dir / "SIGN.CDX"));
    std::string before;
    {
        std::ifstream in(file, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    {
        IndexedTable busy = openTable(file, OpenMode::Shared);
        EXPECT_EQ(remCdx(dir / "sign.dbf"), -1);  // in use: nothing changes
        EXPECT_TRUE(fs::exists(dir / "SIGN.CDX"));
    }
    EXPECT_EQ(remCdx(dir / "sign.dbf"), 0);
    EXPECT_FALSE(fs::exists(dir / "SIGN.CDX"));
    std::string after;
    {
        std::ifstream in(file, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        if (i == 28) {
            EXPECT_EQ(uint8_t(after[i]), uint8_t(before[i]) & 0xFE);
        } else {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_EQ(remCdx(dir / "missing.dbf"), -1);
    EXPECT_EQ(remCdx(file), 0);  // no index file: still fine
    {
        IndexedTable t = openTable(file, OpenMode::Exclusive);
        EXPECT_FALSE(t.index);
        t.table->pack();
        TagSpec id;
        id.name = "sign_id";
        id.keyExpr = "sign_id";
        t.ensureIndex().createTag(id);
        EXPECT_TRUE(t.table->headerFlags() & 0x01);
    }
    IndexedTable t = openTable(file, OpenMode::Shared);
    ASSERT_TRUE(t.index);
    EXPECT_EQ(walk(*t.index, "sign_id"), (std::vector<uint32_t>{1}));
    t.table.reset();
    std::ostringstream report;
    EXPECT_TRUE(checkIndexes(file, report)) << report.str();
    fs::remove_all(dir);
}

// Damage: missing index, wrong key length, expression that does not compile, a tag
// that disagrees with the table. Each names the file and tag; RemCdx gets the table open.
TEST(CdxTable, BadIndexesAreClearErrors) {
    fs::path dir = cdxtest::scratchDir("badix");
    fs::path file = dir / "t.dbf";
    { signTable(file); }
    fs::copy_file(dir / "t.cdx", dir / "good.cdx");
    auto patchExpr = [&](const std::string& tag, const std::string& text) {
        auto f = cdx::File::open(dir / "t.cdx", false, false);
        auto h = f->tag(tag);
        ASSERT_TRUE(h);
        std::fstream io(dir / "t.cdx", std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(h->offset + 512);
        io.write(text.c_str(), std::streamsize(text.size() + 1));
        const char len[2] = {char(text.size() + 1), 0};
        io.seekp(h->offset + 510);
        io.write(len, 2);
    };
    auto openError = [&]() -> std::string {
        try {
            openTable(file, OpenMode::Shared);
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    };
    patchExpr("SIGN_ID", "road_name");  // 32 wide, the key is 20
    std::string e = openError();
    EXPECT_NE(e.find("t.cdx, tag SIGN_ID"), std::string::npos) << e;
    EXPECT_NE(e.find("key length"), std::string::npos) << e;
    // Read-only use can still walk it; the check reports it.
    EXPECT_NO_THROW(openTable(file, OpenMode::ReadOnly));
    std::ostringstream report;
    EXPECT_FALSE(checkIndexes(file, report));
    EXPECT_NE(report.str().find("SIGN_ID"), std::string::npos);

    fs::remove(dir / "t.cdx");  // mingw's copy_file does not overwrite
    fs::copy_file(dir / "good.cdx", dir / "t.cdx");
    patchExpr("LOG", "road_name+(");
    e = openError();
    EXPECT_NE(e.find("t.cdx, tag LOG"), std::string::npos) << e;

    fs::remove(dir / "t.cdx");
    e = openError();
    EXPECT_NE(e.find("t.cdx"), std::string::npos) << e;
    EXPECT_EQ(remCdx(file), 0);
    EXPECT_NO_THROW(openTable(file, OpenMode::Shared));
    fs::remove_all(dir);
}

// The fifteen sign tags built fast (field copies, shared sub-expressions) give exactly
// the keys their expressions evaluate to, over blanks, negatives and overflowing values.
TEST(CdxTable, SignTagsMatchEvaluatedKeys) {
    fs::path dir = cdxtest::scratchDir("signs");
    fs::path file = dir / "sign.dbf";
    const auto& tags = kSignTags;
    const std::vector<FieldDef> fields = signShapeFields();
    std::mt19937 rng(17);
    {
        IndexedTable t{Table::create(file, fields)};
        for (int i = 0; i < 300; ++i) {
            Record r = t.table->blankRecord();
            for (int f : {0, 1, 2, 4, 5, 6, 7, 9, 11, 15})
                if (rng() % 5)
                    t.table->set(r, f,
                                 Value::text(std::string(1 + rng() % 3, char('A' + rng() % 5))));
            const int64_t lps[] = {
                0, 5000, -5000, 122500, 9999999, -999999, int64_t(rng() % 10000000)};
            if (rng() % 8) t.table->set(r, 8, Value::number(Decimal{lps[rng() % 7], 4}));
            if (rng() % 4) t.table->set(r, 14, Value::date(Date{int32_t(2459000 + rng() % 50)}));
            t.table->append(r);
        }
        std::vector<TagSpec> specs;
        for (auto& [name, key] : tags) {
            TagSpec s;
            s.name = name;
            s.keyExpr = key;
            specs.push_back(s);
        }
        t.ensureIndex().createTags(specs);
        int planned = 0;
        for (const auto& tag : t.index->tags()) planned += tag.plan ? 1 : 0;
        EXPECT_EQ(planned, 15);
        // Appends and changes go through the same fast path.
        for (int i = 0; i < 50; ++i) {
            Record r = t.table->read(1 + rng() % 300);
            t.table->set(r, 5, Value::text("ROAD " + std::to_string(rng() % 7)));
            t.table->set(r, 8, Value::number(Decimal{int64_t(rng() % 2000000) - 1000000, 4}));
            if (i % 2) {
                t.table->append(r);
            } else {
                t.table->write(1 + rng() % 300, r);
            }
        }
    }
    std::ostringstream report;
    EXPECT_TRUE(checkIndexes(file, report)) << report.str();
    if (cdxtest::haveIndexDump()) {
        IndexedTable t = openTable(file, OpenMode::ReadOnly);
        for (const char* tag : {"SLOG", "SIGN_ID", "GPS1"})
            EXPECT_EQ(cdxtest::indexDump(t.index->path(), tag, false), walk(*t.index, tag)) << tag;
    }
    fs::remove_all(dir);
}

// Two handles on one shared table: each sees the other's changes at once.
TEST(CdxTable, SharedHandlesSeeEachOthersKeys) {
    fs::path dir = cdxtest::scratchDir("shared");
    fs::path file = dir / "s.dbf";
    {
        IndexedTable t = signTable(file);
        addSign(*t.table, "B", "ELM", 1, 1);
    }
    IndexedTable a = openTable(file, OpenMode::Shared);
    IndexedTable b = openTable(file, OpenMode::Shared);
    TagCursor cb(*b.index, "sign_id");
    EXPECT_FALSE(cb.seek(Value::text("A")));
    for (int i = 0; i < 400; ++i) addSign(*a.table, "A" + std::to_string(i), "OAK", i, i);
    EXPECT_TRUE(cb.seek(Value::text("A399")));
    EXPECT_EQ(cb.recno(), 401u);
    Record r = b.table->read(2);
    b.table->set(r, 0, Value::text("Z"));
    b.table->write(2, r);
    TagCursor ca(*a.index, "sign_id");
    ASSERT_TRUE(ca.last());
    EXPECT_EQ(ca.recno(), 2u);
    a.table.reset();
    b.table.reset();
    std::ostringstream report;
    EXPECT_TRUE(checkIndexes(file, report)) << report.str();
    fs::remove_all(dir);
}

// A tag in another collation can be walked but refuses to be updated.
TEST(CdxTable, OtherCollationIsReadOnly) {
    fs::path dir = cdxtest::scratchDir("coll");
    fs::path file = dir / "c.dbf";
    {
        IndexedTable t = signTable(file);
        addSign(*t.table, "B", "ELM", 1, 1);
        addSign(*t.table, "A", "ELM", 1, 1);
    }
    {
        auto f = cdx::File::open(dir / "c.cdx", false, false);
        uint32_t at = f->tag("SIGN_ID")->offset;
        f.reset();
        std::fstream io(dir / "c.cdx", std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(at + 494);
        io.write("GENERAL", 7);
    }
    IndexedTable t = openTable(file, OpenMode::Shared);
    EXPECT_EQ(walk(*t.index, "sign_id"), (std::vector<uint32_t>{2, 1}));
    Record r = t.table->read(1);
    try {
        t.index->checkWrite(1, r);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("c.cdx, tag SIGN_ID"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("GENERAL"), std::string::npos);
    }
    EXPECT_THROW(t.table->write(1, r), Error);
    t.table.reset();
    fs::remove_all(dir);
}

// Rebuilding the samples' tags from their expressions gives the same key lengths and
// options (nullable prefix, candidate) as the original engine wrote, and Perl agrees.
TEST(CdxTable, RebuiltForeignTagsMatchTheOriginalHeaders) {
    fs::path dir = cdxtest::northwindCopy();
    for (const char* name : {"employees.dbf", "orders.dbf", "products.dbf"}) {
        SCOPED_TRACE(name);
        fs::path file = dir / name;
        std::vector<cdx::TagHeader> before;
        std::vector<TagSpec> specs;
        {
            IndexedTable t = openTable(file, OpenMode::Exclusive);
            for (const auto& tag : t.index->tags()) {
                before.push_back(tag.header);
                TagSpec s;
                s.name = tag.header.name;
                s.keyExpr = tag.header.keyExpr;
                s.candidate = tag.header.options & cdx::opt::Candidate;
                specs.push_back(s);
            }
        }
        ASSERT_EQ(remCdx(file), 0);
        {
            IndexedTable t = openTable(file, OpenMode::Exclusive);
            t.ensureIndex().createTags(specs);
        }
        IndexedTable t = openTable(file, OpenMode::ReadOnly);
        ASSERT_TRUE(t.index);
        ASSERT_EQ(t.index->tags().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            const auto& h = t.index->tags()[i].header;
            EXPECT_EQ(h.name, before[i].name);
            EXPECT_EQ(h.keyLen, before[i].keyLen) << h.name;
            EXPECT_EQ(h.options, before[i].options) << h.name;
            bool text = t.index->tags()[i].type.kind == Value::Kind::Text;
            if (cdxtest::haveIndexDump() && (text || !t.index->tags()[i].type.nullable)) {
                EXPECT_EQ(cdxtest::indexDump(t.index->path(), h.name, !text),
                          walk(*t.index, h.name))
                    << h.name;
            }
        }
        t.table.reset();
        std::ostringstream report;
        EXPECT_TRUE(checkIndexes(file, report)) << report.str();
    }
    fs::remove_all(dir);
}

// A build whose keys do not fit its memory sorts them into runs and merges them: the
// file is byte for byte the one the build in memory writes (the sign tags, a unique, a
// descending and a filtered tag, keys repeated across runs; number and date keys), on
// one thread or several, the Perl reader walks it in the same order, and a pack through
// the merge keeps every tag sound.
TEST(CdxTable, MergeBuildWritesTheSameFileAsTheBuildInMemory) {
    fs::path dir = cdxtest::scratchDir("merge");
    cdxtest::RemoveAtEnd cleanup{dir};
    fs::path file = dir / "sign.dbf";
    std::vector<TagSpec> specs;
    for (auto& [name, key] : kSignTags) {
        TagSpec s;
        s.name = name;
        s.keyExpr = key;
        specs.push_back(s);
    }
    TagSpec unique;
    unique.name = "uroad";
    unique.keyExpr = "road_name";
    unique.unique = true;
    TagSpec down;
    down.name = "down";
    down.keyExpr = "route_no+DTOS(date)";
    down.descending = true;
    TagSpec some;
    some.name = "some";
    some.keyExpr = "sign_no";
    some.forExpr = "side = 'L'";
    specs.insert(specs.end(), {unique, down, some});
    std::mt19937 rng(23);
    {
        auto t = Table::create(file, signShapeFields());
        for (int i = 0; i < 3000; ++i) {
            Record r = t->blankRecord();
            for (int f : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15})
                if (rng() % 6)
                    t->set(r, f, Value::text(std::string(1 + rng() % 4, char('A' + rng() % 6))));
            t->set(r, 11, Value::text(rng() % 2 ? "L" : "R"));
            t->set(r, 8, Value::number(Decimal{int64_t(rng() % 20000) - 10000, 4}));
            if (rng() % 4) t->set(r, 14, Value::date(Date{int32_t(2459000 + rng() % 30)}));
            t->append(r);
        }
    }
    auto build = [&](size_t memory, size_t threads,
                     const std::vector<TagSpec>* tags = nullptr) {
        remCdx(file);
        const size_t before = CompoundIndex::setBuildMemory(memory);
        const size_t threadsBefore = CompoundIndex::setBuildThreads(threads);
        auto restore = [&] {
            CompoundIndex::setBuildMemory(before);
            CompoundIndex::setBuildThreads(threadsBefore);
        };
        try {
            IndexedTable t = openTable(file, OpenMode::Exclusive);
            t.ensureIndex().createTags(tags ? *tags : specs);
            t.table->close();
        } catch (...) {
            restore();
            throw;
        }
        restore();
        return fileBytes(dir / "sign.cdx");
    };
    // The file as one thread building in memory wrote it before builds ran on threads
    // (FNV-1a of its bytes): a change of page layout changes it, nothing else may.
    auto fnv = [](const std::string& bytes) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    const std::string inMemory = build(size_t(1) << 30, 1);
    EXPECT_EQ(inMemory.size(), 1224192u);
    EXPECT_EQ(fnv(inMemory), 0x3bb7dfa9624b6780ull);
    // Runs of a few records to all in memory, on one thread or several (blocks of
    // records handed out in turn, each thread's keys sorted apart).
    for (size_t threads : {size_t(1), size_t(3), size_t(8)})
        for (size_t memory : {size_t(500), size_t(4000), size_t(64000), size_t(1) << 30})
            EXPECT_TRUE(build(memory, threads) == inMemory)
                << memory << " bytes, " << threads << " threads";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"sign.cdx", "sign.dbf"}));
    if (cdxtest::haveIndexDump()) {
        IndexedTable t = openTable(file, OpenMode::ReadOnly);
        for (const char* tag : {"SLOG2", "SIGN_ID", "UROAD", "SOME"})
            EXPECT_EQ(cdxtest::indexDump(t.index->path(), tag, false), walk(*t.index, tag)) << tag;
    }
    // A pack rebuilds through the same merge.
    const size_t before = CompoundIndex::setBuildMemory(4000);
    {
        IndexedTable t = openTable(file, OpenMode::Exclusive);
        for (uint32_t r = 1; r <= 3000; r += 3) t.table->setDeleted(r, true);
        t.table->pack();
        EXPECT_EQ(t.table->recordCount(), 2000u);
    }
    // A candidate key repeated in another run is refused, on one thread and when the
    // tag merges on another beside a tag that builds; neither tag is left in the file.
    TagSpec candidate;
    candidate.name = "cand";
    candidate.keyExpr = "side";
    candidate.candidate = true;
    TagSpec fine = specs.front();
    fine.name = "fine";
    for (size_t threads : {size_t(1), size_t(4)}) {
        const size_t threadsBefore = CompoundIndex::setBuildThreads(threads);
        {
            IndexedTable t = openTable(file, OpenMode::Exclusive);
            EXPECT_THROW(t.index->createTags({fine, candidate}), Error) << threads;
            EXPECT_EQ(t.index->tag("fine"), nullptr);
            EXPECT_EQ(t.index->tag("cand"), nullptr);
        }
        CompoundIndex::setBuildThreads(threadsBefore);
    }
    CompoundIndex::setBuildMemory(before);
    // Keys of numbers and dates (filled with other bytes than blanks) the same way.
    std::vector<TagSpec> others;
    for (const char* key : {"log_point", "date", "-log_point"}) {
        TagSpec s;
        s.name = std::string("o") + std::to_string(others.size());
        s.keyExpr = key;
        others.push_back(s);
    }
    const std::string othersInMemory = build(size_t(1) << 30, 1, &others);
    for (size_t threads : {size_t(1), size_t(3)})
        for (size_t memory : {size_t(500), size_t(64000)})
            EXPECT_TRUE(build(memory, threads, &others) == othersInMemory)
                << memory << " bytes, " << threads << " threads";
    std::ostringstream report;
    EXPECT_TRUE(checkIndexes(file, report)) << report.str();
}

// A write keeps each tag whose fields it leaves alone as it is, and moves the key of a
// tag whose key or FOR clause reads a field it changes (the deletion mark included).
TEST(CdxTable, WritesMoveOnlyTheTagsTheyTouch) {
    fs::path dir = cdxtest::scratchDir("touch");
    cdxtest::RemoveAtEnd cleanup{dir};
    IndexedTable t{Table::create(dir / "t.dbf", {field("A", 'C', 4), field("B", 'C', 1),
                                                  field("C", 'C', 10), field("N", 'N', 5)})};
    auto tagDef = [](const char* name, const char* key, const char* forExpr) {
        TagSpec s;
        s.name = name;
        s.keyExpr = key;
        s.forExpr = forExpr;
        return s;
    };
    for (const char* a : {"D", "B", "C", "A"}) {
        Record r = t.table->blankRecord();
        t.table->set(r, 0, Value::text(a));
        t.table->set(r, 1, Value::text("N"));
        t.table->append(r);
    }
    t.ensureIndex().createTags({tagDef("a", "a", ""), tagDef("yes", "a", "b = 'Y'"),
                                tagDef("num", "STR(n,5)+a", ""), tagDef("live", "a", "!DELETED()")});
    Record r = t.table->read(2);
    t.table->set(r, 2, Value::text("NOTES"));  // no tag reads C
    t.table->write(2, r);
    t.table->set(r, 1, Value::text("Y"));  // the FOR clause of "yes" reads B
    t.table->write(2, r);
    t.table->set(r, 3, Value::number(Decimal{-7, 0}));  // "num" reads N
    t.table->write(2, r);
    t.table->setDeleted(4, true);
    EXPECT_EQ(walk(*t.index, "a"), (std::vector<uint32_t>{4, 2, 3, 1}));
    EXPECT_EQ(walk(*t.index, "yes"), (std::vector<uint32_t>{2}));
    EXPECT_EQ(walk(*t.index, "num"), (std::vector<uint32_t>{4, 3, 1, 2}));
    EXPECT_EQ(walk(*t.index, "live"), (std::vector<uint32_t>{2, 3, 1}));
    t.table->close();
    std::ostringstream report;
    EXPECT_TRUE(checkIndexes(dir / "t.dbf", report)) << report.str();
}
