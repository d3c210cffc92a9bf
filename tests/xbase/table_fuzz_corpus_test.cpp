// Replays the fuzz corpora of the table reader and of the table with its index: every
// input ends cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/index_reader_body.h"
#include "fuzz/table_reader_body.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(TableFuzzCorpus, EveryInputEndsWithoutCrash) {
    fs::path dir = fs::path(TB_SOURCE_DIR) / "tests/fixtures/fuzz/table";
    size_t inputs = 0, values = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string s = slurp(e.path());
        values += tbfuzz::readTableInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        ++inputs;
    }
    fs::remove_all(tbfuzz::scratchDir());
    EXPECT_GE(inputs, 8u);
    EXPECT_GT(values, 0u);  // the intact seeds decode
}

// Damaged indexes: walks, seeks, the check, an append and an update end in an Error or
// succeed, and an index the check found sound stays sound.
TEST(TableFuzzCorpus, EveryIndexInputEndsInErrorOrSoundWrites) {
    fs::path dir = fs::path(TB_SOURCE_DIR) / "tests/fixtures/fuzz/index";
    size_t inputs = 0, entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        SCOPED_TRACE(e.path().filename().string());
        std::string s = slurp(e.path());
        tbfuzz::IndexRun run =
            tbfuzz::runIndexInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        EXPECT_EQ(run.violations, 0);
        entries += run.entries;
        ++inputs;
    }
    fs::remove_all(tbfuzz::scratchDir());
    EXPECT_GE(inputs, 8u);
    EXPECT_GE(entries, 700u);  // the intact seed's three tags walk
}
