// Every table and memo of the sample database, read by us and by dbfread.
#include <gtest/gtest.h>

#include "table_test_support.h"
#include "xbase/memo.h"

using namespace tbtest;

namespace {

// directory_iterator gives no fixed order, so the list is sorted to keep the reader's command line
// and the failure output the same from run to run. The extension match is case-sensitive.
std::vector<fs::path> northwindTables(const fs::path& dir) {
    std::vector<fs::path> v;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dbf") v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(TableNorthwind, EveryValueMatchesDbfread) {
    TempDir tmp;
    copyNorthwind(tmp.path());
    auto files = northwindTables(tmp.path());
    ASSERT_GE(files.size(), 13u);
    TB_SKIP_WITHOUT_PEER_READERS();
    // The keys of the oracle are the path strings passed on the command line and echoed by the
    // script, so the lookup below must use the same f.string().
    Canon oracle = runDbfread(files, tmp.path());
    ASSERT_EQ(oracle.count("error"), 0u) << oracle["error"][0]["output"];
    size_t compared = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        auto t = Table::open(f, OpenMode::ReadOnly);
        auto& want = oracle[f.string()];
        // A table without records prints no lines. The lookup then creates an empty map, and 0
        // equals 0.
        ASSERT_EQ(t->recordCount(), want.size());
        std::vector<Value> all;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            Record rec = t->read(r);
            t->getAll(rec, all);  // the scan path must agree with get()
            for (size_t i = 0; i < t->fields().size(); ++i) {
                const FieldDef& fd = t->fields()[i];
                Value v = t->get(rec, static_cast<int>(i));
                std::string ours = canon(v, fd, t->codePage());
                EXPECT_EQ(canon(all[i], fd, t->codePage()), ours) << fd.name;
                // A value missing from the oracle shows up here as an empty string. canon() never
                // returns one, so a gap fails the comparison instead of passing unseen.
                const std::string& theirs = want[r][fd.name];
                EXPECT_TRUE(sameAsOracle(theirs, v, ours))
                    << "record " << r << " field " << fd.name << ": ours " << ours << " dbfread "
                    << theirs;
                ++compared;
            }
        }
    }
    // Guards against a run that passes because hardly anything was compared.
    EXPECT_GT(compared, 20000u);
}

TEST(TableNorthwind, HeaderFieldsAndNullFlagsAsStored) {
    auto t = Table::open(northwindDir() / "ORDERS", OpenMode::ReadOnly);  // name and case free
    EXPECT_EQ(t->version(), 0x31);
    EXPECT_EQ(t->headerFlags(), 0x01);
    EXPECT_EQ(t->codePage(), 0x03);
    // 32 bytes of fixed header, 15 descriptors of 32 bytes, 1 terminator and 263 trailing bytes
    // make 776. The fifteenth descriptor is the hidden _NullFlags.
    EXPECT_EQ(t->headerLength(), 776);
    EXPECT_EQ(t->recordLength(), 207);
    ASSERT_EQ(t->fields().size(), 14u);  // _NullFlags is hidden
    const FieldDef& id = t->fields()[0];
    EXPECT_EQ(id.flags & fieldflag::AutoInc, fieldflag::AutoInc);
    EXPECT_EQ(id.autoNext, 11078);
    int region = t->fieldIndex("shipregion");
    ASSERT_GE(region, 0);
    EXPECT_EQ(t->fields()[static_cast<size_t>(region)].nullBit, 10);
    Record r1 = t->read(1);
    EXPECT_TRUE(t->isNull(r1, region));
    EXPECT_TRUE(t->get(r1, region).isNull());
    EXPECT_FALSE(t->isNull(r1, t->fieldIndex("SHIPCITY")));
    // Currency counts ten-thousandths, so 323800 units are 32.3800.
    EXPECT_EQ(t->get(r1, t->fieldIndex("FREIGHT")).asCurrency().units, 323800);

    auto e = Table::open(northwindDir() / "employees.dbf", OpenMode::ReadOnly);
    ASSERT_TRUE(e->memoPath());
    Record er = e->read(1);
    Value notes = e->get(er, e->fieldIndex("NOTES"));
    ASSERT_TRUE(notes.isText());
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(notes.asText().rfind("Education includes", 0), 0u);
}

TEST(TableNorthwind, MemoHeadersAndBlocks) {
    auto m = MemoFile::open(northwindDir() / "categories.fpt", FileAccess::Read);
    EXPECT_EQ(m->blockSize(), 64u);
    // The 512-byte memo header fills eight 64-byte blocks, so data starts at block 8.
    EXPECT_EQ(m->firstBlock(), 8u);
    EXPECT_EQ(m->nextFree(), 1369u);
    auto empty = MemoFile::open(northwindDir() / "suppliers.fpt", FileAccess::Read);
    // The next free block equals the first data block, which is how a memo file without any memo
    // looks.
    EXPECT_EQ(empty->nextFree(), 8u);
    EXPECT_THROW(empty->read(8), Error);  // nothing stored there
}
