// A new, empty folder under the system's temporary folder (mkdtemp is not on every platform).
#pragma once

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace tbtest {

inline std::filesystem::path makeTempDir(const std::string& prefix) {
    static std::mt19937_64 rng(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (;;) {
        auto p =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(rng() % 1000000000));
        if (std::filesystem::create_directory(p)) return p;
    }
}

}  // namespace tbtest
