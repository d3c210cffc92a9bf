// A fresh demo installation, the one mkdemo writes, in a folder of the system's temporary
// folder named for the test run.
#pragma once

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "frame/demo.h"

namespace tbtest {

// The layouts the demo is given: the source tree's own.
inline std::filesystem::path demoLayouts() {
    return std::filesystem::path(TB_SOURCE_DIR) / "reports";
}

// Writes the demo into <temp>/<name><pid>, emptied first; that folder.
inline std::filesystem::path freshDemo(const std::string& name) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       (name + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::remove_all(root);
    tb::frame::writeDemo(root, demoLayouts(), tb::xbase::Date::today());
    return root;
}

}  // namespace tbtest
