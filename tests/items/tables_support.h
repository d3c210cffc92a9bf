// Tables of the registry in a throw-away data folder: made from their definitions, filled
// from field-name rows, their tags walked and compared with the Perl index reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frame/installation.h"
#include "frame/reindex.h"
#include "frame/reindex_env.h"
#include "frame/table_registry.h"
#include "xbase/cdx_test_util.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace tbtables {

namespace fs = std::filesystem;
using Row = std::map<std::string, std::string>;  // field name -> text as in the registry rows

inline const tb::frame::TableDef& def(const std::string& name) {
    const tb::frame::TableDef* d = tb::frame::findTable(name);
    if (!d) throw std::runtime_error("not registered: " + name);
    return *d;
}

// The table with its fields only, in folder.
inline fs::path bare(const std::string& name, const fs::path& folder) {
    tb::frame::TableDef d = def(name);
    d.rows.clear();
    d.tags.clear();
    tb::frame::createShippedTable(d, folder);
    return folder / (name + ".dbf");
}

// Appends rows (a row whose "*" is set is stored deleted). Returns their record numbers.
inline std::vector<uint32_t> append(const fs::path& file, const std::vector<Row>& rows) {
    auto t = tb::frame::openIndexed(file, tb::xbase::OpenMode::Exclusive);
    std::vector<uint32_t> out;
    for (const Row& row : rows) {
        tb::xbase::Record rec = t->blankRecord();
        for (const auto& [f, text] : row) {
            if (f == "*") continue;
            const int i = t->fieldIndex(f);
            if (i < 0) throw std::runtime_error("no field " + f);
            t->set(rec, i, tb::frame::fieldValue(t->fields()[size_t(i)], text));
        }
        const uint32_t r = t->append(rec);
        if (row.count("*")) t->setDeleted(r, true);
        out.push_back(r);
    }
    t->close();
    return out;
}

// Rows of varied values for every field: blanks, equal and distinct texts, zero and
// negative numbers, empty dates.
inline std::vector<Row> variedRows(const std::string& name, int n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        Row r;
        for (const auto& f : def(name).fields) {
            switch (f.type) {
                case 'C':
                    if (rng() % 5) r[f.name] = "V" + std::to_string(rng() % 9);
                    break;
                case 'N': {
                    long v = long(rng() % 2000) - 200;
                    r[f.name] = std::to_string(f.decimals ? v / 10.0 : double(v));
                    if (f.length - f.decimals < 5) r[f.name] = std::to_string(rng() % 9);
                    break;
                }
                case 'D':
                    if (rng() % 4)
                        r[f.name] = "2025" + std::string(rng() % 2 ? "03" : "11") + "1" +
                                    std::to_string(rng() % 10);
                    break;
                default:
                    break;
            }
        }
        rows.push_back(r);
    }
    return rows;
}

// Record numbers in the tag's order.
inline std::vector<uint32_t> walk(const fs::path& file, const std::string& tag) {
    tb::xbase::IndexedTable t = tb::xbase::openTable(file, tb::xbase::OpenMode::ReadOnly);
    if (!t.index) return {};
    tb::xbase::TagCursor c(*t.index, tag);
    std::vector<uint32_t> out;
    for (bool ok = c.first(); ok; ok = c.next()) out.push_back(c.recno());
    return out;
}

// Every tag agrees with a fresh evaluation and, walked by the Perl reader, gives the
// order our cursor gives. The reader walks the stored order, which is ascending; a
// descending tag is walked backwards.
inline void expectSoundTags(const fs::path& file, size_t expectTags) {
    std::ostringstream report;
    EXPECT_TRUE(tb::xbase::checkIndexes(file, report)) << file << "\n" << report.str();
    tb::xbase::IndexedTable t = tb::xbase::openTable(file, tb::xbase::OpenMode::ReadOnly);
    ASSERT_NE(t.index, nullptr) << file;
    EXPECT_EQ(t.index->tags().size(), expectTags) << file;
    if (!cdxtest::haveIndexDump()) return;
    for (const auto& tag : t.index->tags()) {
        const bool text = tag.type.kind == tb::xbase::Value::Kind::Text;
        std::vector<uint32_t> ours = walk(file, tag.header.name);
        if (tag.header.descending) std::reverse(ours.begin(), ours.end());
        EXPECT_EQ(cdxtest::indexDump(t.index->path(), tag.header.name, !text), ours)
            << file.filename() << " tag " << tag.header.name;
    }
}

}  // namespace tbtables
