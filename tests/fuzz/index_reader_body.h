// One fuzz input for a table with its compound index: a little-endian 32-bit length and
// that many bytes of table file, another length and that many bytes of index file, then
// the memo file. Every tag is walked both ways and sought, the index is checked, then a
// record is appended and one updated. Damaged input must end in tb::xbase::Error (never a
// crash, a hang or another exception), and writes to an index the check found sound
// must leave it sound.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "table_reader_body.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"

namespace tbfuzz {

struct IndexRun {
    size_t entries = 0;  // entries walked
    int violations = 0;  // outcomes that are no Error: a finding
};

inline uint32_t le32At(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

inline IndexRun runIndexInput(const uint8_t* data, size_t size) {
    namespace xb = tb::xbase;
    IndexRun run;
    if (size < 8) return run;
    size_t n1 = std::min<size_t>(le32At(data), size - 4);
    if (size - 4 - n1 < 4) return run;
    const uint8_t* cdx = data + 4 + n1 + 4;
    size_t n2 = std::min<size_t>(le32At(data + 4 + n1), size - 8 - n1);
    const uint8_t* fpt = cdx + n2;
    size_t n3 = size - 8 - n1 - n2;
    const auto& dir = scratchDir();
    std::filesystem::create_directories(dir);  // a replay may have removed it
    auto put = [&](const char* name, const uint8_t* p, size_t n) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
    };
    put("i.dbf", data + 4, n1);
    put("i.cdx", cdx, n2);
    put("i.fpt", fpt, n3);
    const auto file = dir / "i.dbf";
    auto guarded = [&](auto&& fn) {
        try {
            fn();
        } catch (const xb::Error&) {
        } catch (...) {
            ++run.violations;
        }
    };
    guarded([&] {
        xb::IndexedTable t = xb::openTable(file, xb::OpenMode::ReadOnly);
        if (!t.index) return;
        for (const std::string& name : t.index->tagNames()) {
            guarded([&] {
                xb::TagCursor c(*t.index, name);
                size_t steps = 0;
                for (bool ok = c.first(); ok && steps < 100000; ok = c.next()) ++steps;
                run.entries += steps;
                for (bool ok = c.last(); ok && steps < 200000; ok = c.prev()) ++steps;
                c.seekKey("N", true);
                c.seekKey("\xff", false);
            });
        }
    });
    bool sound = false;
    guarded([&] {
        std::ostringstream out;
        sound = xb::checkIndexes(file, out);
    });
    bool wrote = false;
    guarded([&] {
        xb::IndexedTable t = xb::openTable(file, xb::OpenMode::Exclusive);
        xb::Table& table = *t.table;
        xb::Record r = table.blankRecord();
        for (size_t i = 0; i < table.fields().size(); ++i)
            if (table.fields()[i].type == 'C' || table.fields()[i].type == 'M')
                table.set(r, static_cast<int>(i), xb::Value::text("NFUZZ"));
        guarded([&] {
            table.append(r);
            wrote = true;
        });
        if (table.recordCount() > 0) {
            guarded([&] {
                table.write(1, r);
                wrote = true;
            });
        }
    });
    if (sound && wrote) {
        std::ostringstream out;
        bool still = false;
        guarded([&] { still = xb::checkIndexes(file, out); });
        if (!still) ++run.violations;
    }
    return run;
}

}  // namespace tbfuzz
