// A fresh temporary folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace tb::frame::testing {

class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A folder of this run's own: another run of the same test may be going on.
        dir = tbtest::makeTempDir("tb_frame_" + std::string(info->test_suite_name()) + "_" +
                                  info->name() + "_");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

}  // namespace tb::frame::testing
