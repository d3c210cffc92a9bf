// Helpers for the compound index tests: scratch folders and the Perl index reader.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace cdxtest {

namespace fs = std::filesystem;

inline fs::path scratchDir(const std::string& name) {
    static std::mt19937_64 rng(std::random_device{}());
    fs::path p = fs::temp_directory_path() / ("tb_cdx_" + name + "_" + std::to_string(rng()));
    fs::create_directories(p);
    return p;
}

// A writable copy of the foreign sample database.
inline fs::path northwindCopy() {
    fs::path dst = scratchDir("nw");
    for (const auto& e : fs::directory_iterator(fs::path(TB_FOREIGN_DIR) / "northwind")) {
        fs::copy_file(e.path(), dst / e.path().filename());
        fs::permissions(dst / e.path().filename(), fs::perms::owner_write, fs::perm_options::add);
    }
    return dst;
}

// Removes a scratch folder when the test ends, after the handles made below it closed
// (Windows removes no open file).
struct RemoveAtEnd {
    fs::path dir;
    ~RemoveAtEnd() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The Perl reader is a Linux program; under wine the Linux tree is visible but the
// program cannot be started.
inline bool haveIndexDump() {
#ifdef _WIN32
    return false;
#else
    return fs::exists("/usr/bin/index_dump");
#endif
}

// Record numbers in the order the Perl reader walks the tag.
inline std::vector<uint32_t> indexDump(const fs::path& cdx, const std::string& tag, bool num) {
    std::string cmd = std::string("/usr/bin/index_dump -type ") + (num ? "num" : "char") +
                      " -tag " + tag + " '" + cdx.string() + "' 2>/dev/null";
    std::vector<uint32_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
    pclose(p);
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line)) {
        size_t sp = line.find_last_of(' ');
        if (sp == std::string::npos) continue;
        out.push_back(uint32_t(std::stoul(line.substr(sp + 1))));
    }
    return out;
}

}  // namespace cdxtest
