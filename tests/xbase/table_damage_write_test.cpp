// Writers on a damaged table or memo file: they refuse, naming the file, and change
// nothing, rather than overwrite records or memo values. An append cut short before its
// count is no damage: the next append takes its place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "table_test_support.h"
#include "xbase/memo.h"

using namespace tbtest;

namespace {

// Reads the whole file in binary mode, so that two calls can be compared byte for byte. Text mode
// would translate line ends on Windows.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites bytes in the middle of a file. Opening for input and output together keeps the rest
// of the contents, where output alone would empty the file first.
void patch(const fs::path& p, uint64_t off, const std::string& b) {
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(off));
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
}

// Puts the lowest byte first, the order of the record count at offset 4 of the table: 600 is 0x258
// and gives 58 02 00 00.
std::string le32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Puts the highest byte first, the order of the next-free block number that opens the memo file: 8
// gives 00 00 00 08.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Gives every record its own memo, so that both files hold values a wrong write could destroy. The
// handle goes out of scope on return, before a caller patches the files.
fs::path makeTable(const TempDir& tmp, int records) {
    fs::path p = tmp / "sign.dbf";
    auto t = Table::create(p, {field("ID", 'C', 8), field("NOTE", 'M')});
    for (int i = 1; i <= records; ++i) {
        Record r = t->blankRecord();
        t->set(r, 0, Value::text("R" + std::to_string(i)));
        t->set(r, 1, Value::text("memo of record " + std::to_string(i)));
        t->append(r);
    }
    return p;
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& dbf, const fs::path& fpt);
    const char* file;  // the file the refusal names
    bool memoWrite;    // refused when a memo value is stored, else on append
};

// With the count at 100, an accepted append would land on record 101, which is in use. With 600 it
// would leave a gap after record 500.
const Damage kDamages[] = {
    {"count 100 of 500 records",
     [](const fs::path& dbf, const fs::path&) { patch(dbf, 4, le32(100)); }, "sign.dbf", false},
    {"count 600 of 500 records",
     [](const fs::path& dbf, const fs::path&) { patch(dbf, 4, le32(600)); }, "sign.dbf", false},
    {"memo next-free inside values",
     [](const fs::path&, const fs::path& fpt) { patch(fpt, 0, be32(8)); }, "sign.fpt", true},
    {"memo next-free inside the header",
     [](const fs::path&, const fs::path& fpt) { patch(fpt, 0, be32(2)); }, "sign.fpt", true},
    {"memo next-free past the end",
     [](const fs::path&, const fs::path& fpt) { patch(fpt, 0, be32(0x00FFFFFF)); }, "sign.fpt",
     true},
};

TEST(TableDamagedWrite, WritersRefuseAndChangeNothing) {
    for (const Damage& dm : kDamages) {
        for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
            SCOPED_TRACE(std::string(dm.name) + (mode == OpenMode::Shared ? ", shared" : ""));
            TempDir tmp;
            fs::path dbf = makeTable(tmp, 500), fpt = tmp / "sign.fpt";
            dm.apply(dbf, fpt);
            // Taken after the damage, so the later comparison is with the damaged state.
            std::string before = bytesOf(dbf) + bytesOf(fpt);
            {
                // Stands outside the try block: the open has to succeed, and the refusal has to
                // come from the write.
                auto t = Table::open(dbf, mode);
                Record r = t->blankRecord();
                t->set(r, 0, Value::text("NEW"));
                try {
                    // In the count cases the memo stays blank, which leaves the append as the step
                    // that must refuse.
                    if (dm.memoWrite) t->set(r, 1, Value::text("a new memo value"));
                    t->append(r);
                    ADD_FAILURE() << "the write was not refused";
                } catch (const Error& e) {
                    std::string what = e.what();
                    EXPECT_NE(what.find(dm.file), std::string::npos) << what;
                    EXPECT_NE(what.find("repair"), std::string::npos) << what;
                }
            }
            // Runs after the table has gone out of scope, so bytes written on closing would show
            // too. Comparing inside EXPECT_TRUE keeps the binary contents out of the failure text.
            EXPECT_TRUE(before == bytesOf(dbf) + bytesOf(fpt));
        }
    }
}

TEST(TableDamagedWrite, AnAppendCutShortBeforeItsCountIsOverwritten) {
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        TempDir tmp;
        fs::path dbf = makeTable(tmp, 3);
        // Record 4 is in the file but the count still says 3.
        {
            auto t = Table::open(dbf, OpenMode::Exclusive);
            Record r = t->blankRecord();
            t->set(r, 0, Value::text("LOST"));
            t->append(r);
        }
        // Winds the count back from 4 to 3 while the bytes of record 4 stay in the file.
        patch(dbf, 4, le32(3));
        auto t = Table::open(dbf, mode);
        EXPECT_EQ(t->recordCount(), 3u);
        Record r = t->blankRecord();
        t->set(r, 0, Value::text("NEXT"));
        EXPECT_EQ(t->append(r), 4u);
        // The text comes back padded to the field's eight characters.
        EXPECT_EQ(t->get(t->read(4), 0).asText(), "NEXT    ");
        t->close();
        auto size = fs::file_size(dbf);
        // Four records and one closing byte: a new record placed after the leftover one would make
        // the file a record longer.
        EXPECT_EQ(size, t->headerLength() + 4u * t->recordLength() + 1);
    }
}

}  // namespace
