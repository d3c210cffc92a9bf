// Memo file allocation: in-place updates, growth at the end, odd block sizes.
#include <gtest/gtest.h>

#include "table_test_support.h"
#include "xbase/memo.h"

using namespace tbtest;

namespace {

TEST(MemoFile, OverwritesInPlaceOnlyWhenItFits) {
    TempDir tmp;
    auto m = MemoFile::create(tmp / "m.fpt", 64);
    EXPECT_EQ(fs::file_size(tmp / "m.fpt"), 512u);
    // Each value takes 8 bytes beyond its data: 100 + 8 = 108 bytes needs two 64-byte blocks. The
    // 512-byte header fills blocks 0 to 7, so the first value starts at block 8 and the next at
    // 10.
    uint32_t a = m->write(0, memotype::Text, std::string(100, 'a'));  // 2 blocks
    uint32_t b = m->write(0, memotype::Text, "b");
    EXPECT_EQ(a, 8u);
    EXPECT_EQ(b, 10u);
    EXPECT_EQ(m->write(a, memotype::Text, std::string(120, 'c')), a);  // 128 bytes still fit
    EXPECT_EQ(m->read(a).data, std::string(120, 'c'));
    EXPECT_EQ(m->read(b).data, "b");
    // One byte more than the two blocks hold: 121 + 8 = 129 bytes needs three. The value moves to
    // the end, block 11, and the caller must keep the returned number in place of the old one.
    uint32_t moved = m->write(a, memotype::Text, std::string(121, 'd'));
    EXPECT_EQ(moved, 11u);
    EXPECT_EQ(m->nextFree(), 11u + 3);
    EXPECT_EQ(m->write(b, memotype::Text, ""), 0u);  // empty values store no block
    MemoValue v = m->read(moved);
    EXPECT_EQ(v.type, memotype::Text);
    EXPECT_EQ(v.data, std::string(121, 'd'));
}

TEST(MemoFile, AnyBlockSizeFromOne) {
    for (uint16_t bs : {1, 7, 33, 512, 1024}) {
        SCOPED_TRACE(bs);
        TempDir tmp;
        auto m = MemoFile::create(tmp / "m.fpt", bs);
        // The first block is the header size rounded up to whole blocks: size 33 gives 544 / 33 =
        // 16, which starts at byte 528, and size 1024 gives block 1.
        EXPECT_EQ(m->firstBlock(), (512u + bs - 1) / bs);
        std::string bin("\x00\x01\x02\xff", 4);
        uint32_t x = m->write(0, memotype::Binary, bin);
        uint32_t y = m->write(0, memotype::Text, "second value");
        // The writer is released before the reopen, so the values below come from the file.
        m.reset();
        auto r = MemoFile::open(tmp / "m.fpt", FileAccess::Read);
        EXPECT_EQ(r->blockSize(), bs);
        EXPECT_EQ(r->read(x).data, bin);
        EXPECT_EQ(r->read(x).type, memotype::Binary);
        EXPECT_EQ(r->read(y).data, "second value");
    }
}

TEST(MemoFile, TableMemoUpdateReusesBlocks) {
    TempDir tmp;
    auto t = Table::create(tmp / "t.dbf", {field("NOTES", 'M'), field("PIC", 'G')});
    Record r = t->blankRecord();
    t->set(r, 0, Value::text("first"));
    uint32_t n = t->append(r);
    r = t->read(n);
    t->set(r, 0, Value::text("again"));  // same size: same block
    t->set(r, 1, Value::binary(std::string("\x00\xff", 2)));
    t->write(n, r);
    t->close();
    auto m = MemoFile::open(tmp / "t.fpt", FileAccess::Read);
    // The updated note stays in block 8 and the picture takes block 9. A note appended anew would
    // push this to 11.
    EXPECT_EQ(m->nextFree(), 10u);
    EXPECT_EQ(m->read(8).data, "again");
    EXPECT_EQ(m->read(9).type, memotype::Object);
}

}  // namespace
