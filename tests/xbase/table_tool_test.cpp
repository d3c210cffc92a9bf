// The tbdbf command-line tool on a sound and on a damaged table.
#include <gtest/gtest.h>

#include "table_test_support.h"

using namespace tbtest;

TEST(TableTool, InfoDumpAndCheck) {
    fs::path tool = fs::path(TB_BINARY_DIR) / "tbdbf";
    if (!fs::exists(tool)) GTEST_SKIP() << "tbdbf not built";
    TempDir tmp;
    {
        // The inner scope closes the table before the tool opens it from another process.
        auto t = Table::create(tmp / "t.dbf", {field("NAME", 'C', 6), field("NOTES", 'M')});
        for (const char* s : {"a,b", "plain"}) {
            Record r = t->blankRecord();
            t->set(r, 0, Value::text(s));
            t->set(r, 1, Value::text(std::string(100, 'n')));
            t->append(r);
        }
    }
    int st = 0;
    std::string t = (tmp / "t.dbf").string();
    EXPECT_NE(run(tool.string() + " info " + t, &st).find("NOTES      M"), std::string::npos);
    // The first column is empty for a live record. Only the value with a comma in it is quoted;
    // "plain" is written bare.
    EXPECT_EQ(run(tool.string() + " dump " + t, &st), "DELETED,NAME,NOTES\n,\"a,b\"," +
                                                          std::string(100, 'n') + "\n,plain," +
                                                          std::string(100, 'n') + "\n");
    std::string ok = run(tool.string() + " check " + t, &st);
    EXPECT_EQ(exitCodeOf(st), 0) << ok;
    // Point record 2's memo into record 1's blocks.
    {
        std::fstream f(t, std::ios::in | std::ios::out | std::ios::binary);
        auto tb = Table::open(t, OpenMode::ReadOnly);
        // Skips the header, record 1, and in record 2 the deletion flag (1) and NAME (6). Offset 7
        // is the lowest byte of the memo pointer, stored low byte first. Each 108-byte memo takes
        // two blocks of 64, so record 2 pointed to block 10 and now points to 8, the start of
        // record 1's memo.
        f.seekp(static_cast<std::streamoff>(tb->headerLength() + tb->recordLength() + 7));
        f.put('\x08');
    }
    std::string bad = run(tool.string() + " check " + t, &st);
    EXPECT_EQ(exitCodeOf(st), 1) << bad;
    EXPECT_NE(bad.find("overlaps"), std::string::npos) << bad;
    // A file that cannot be opened gives exit code 2, which keeps it apart from 1 for damage
    // found.
    run(tool.string() + " info " + (tmp / "missing.dbf").string() + " 2>/dev/null", &st);
    EXPECT_EQ(exitCodeOf(st), 2);
}
