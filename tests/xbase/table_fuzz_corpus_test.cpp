// Replays the table reader's fuzz corpus: every input ends cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/table_reader_body.h"

TEST(TableFuzzCorpus, EveryInputEndsWithoutCrash) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(TB_SOURCE_DIR) / "tests/fixtures/fuzz/table";
    size_t inputs = 0, values = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        values += tbfuzz::readTableInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        ++inputs;
    }
    fs::remove_all(tbfuzz::scratchDir());
    EXPECT_GE(inputs, 8u);
    EXPECT_GT(values, 0u);  // the intact seeds decode
}
