// The run's own folder for benchmarks that write registry tables at size: made under the
// temporary folder with the program's registries filled, removed at exit; and the tables
// written there, rows first and their tags built after.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace benchsupport {

struct Scratch {
    std::filesystem::path root;
    explicit Scratch(const std::string& prefix)
        : root(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        tb::wiring::registerAll();
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// n right-aligned in w characters, as the ID fields hold it.
inline std::string right(uint32_t n, size_t w = 20) {
    std::string s = std::to_string(n);
    return std::string(w > s.size() ? w - s.size() : 0, ' ') + s;
}

// The registry's table name with n rows in a folder of its own under folder: each row
// written by fill(table, record, i, rng) over the previous one, the tags built after. Made
// once; later calls return the file.
template <class Fill>
std::filesystem::path registryTable(const std::filesystem::path& folder, const char* name,
                                    uint32_t n, Fill fill) {
    const std::filesystem::path dir = folder / (std::string(name) + std::to_string(n));
    const std::filesystem::path file = dir / (std::string(name) + ".dbf");
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(dir);
    const tb::frame::TableDef& def = *tb::frame::findTable(name);
    tb::frame::TableDef bare = def;
    bare.tags.clear();
    bare.rows.clear();
    tb::frame::createShippedTable(bare, dir);
    auto t = tb::xbase::Table::open(file, tb::xbase::OpenMode::Exclusive);
    std::mt19937 rng(n);
    tb::xbase::Record r = t->blankRecord();
    for (uint32_t i = 0; i < n; ++i) {
        fill(*t, r, i, rng);
        t->append(r);
    }
    tb::frame::buildTags(*t, def.tags);
    t->close();
    return file;
}

}  // namespace benchsupport
