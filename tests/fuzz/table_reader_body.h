// One fuzz input: a little-endian 32-bit length, that many bytes of table file, then
// the memo file. The table is opened read-only and every value decoded; damaged input
// must end in tb::xbase::Error, never in a crash.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "xbase/table.h"

namespace tbfuzz {

inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = tbtest::makeTempDir("tbfuzz-");
    return dir;
}

// Returns the number of values decoded.
inline size_t readTableInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t n = data[0] | (data[1] << 8) | (data[2] << 16) | (size_t{data[3]} << 24);
    n = std::min(n, size - 4);
    const auto& dir = scratchDir();
    std::filesystem::create_directories(dir);  // a replay may have removed it
    {
        std::ofstream(dir / "f.dbf", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 4), static_cast<std::streamsize>(n));
        std::ofstream(dir / "f.fpt", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 4 + n),
                   static_cast<std::streamsize>(size - 4 - n));
    }
    size_t values = 0;
    try {
        auto t = tb::xbase::Table::open(dir / "f.dbf", tb::xbase::OpenMode::ReadOnly);
        uint32_t count = std::min<uint32_t>(t->recordCount(), 10000);
        for (uint32_t r = 1; r <= count; ++r) {
            tb::xbase::Record rec = t->read(r);
            std::vector<tb::xbase::Value> all;
            try {
                t->getAll(rec, all);
            } catch (const tb::xbase::Error&) {
            }
            for (size_t i = 0; i < t->fields().size(); ++i) {
                try {
                    t->get(rec, static_cast<int>(i));
                    ++values;
                } catch (const tb::xbase::Error&) {
                }
            }
        }
    } catch (const tb::xbase::Error&) {
    }
    return values;
}

}  // namespace tbfuzz
