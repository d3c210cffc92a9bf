// What the sign report tests share: typed values, a PDF read back as text, no work table
// left in the data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/value.h"
#include "support/command_output.h"
#include "support/values.h"

namespace tbtest {

inline tb::data::Value txt(const std::string& s) { return tb::data::Value::text(s); }
inline tb::data::Value num(int64_t units, int scale = 0) {
    return tb::data::Value::number(tb::data::Decimal{units, scale});
}

// A run leaves no work table (a file whose name begins with "_") in the data folder.
inline void expectNoWorkTable(const std::filesystem::path& data) {
    for (const auto& e : std::filesystem::directory_iterator(data))
        EXPECT_NE(e.path().filename().string()[0], '_') << e.path();
}

}  // namespace tbtest
