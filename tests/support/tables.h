// Seeding a throw-away installation from the table definitions: a registered table (or a
// definition) is created with its fields and tags, then rows are appended by field name,
// each value typed or as the text a registry row would hold ("1.5", "20140630", "T").
// The subsystems' tests all seed this way, the sibling products' tables too (registered,
// or loose fields for a picker's target); the layer tests keep their own helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/installation.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "program_fixture.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace tbtest {

namespace fs = std::filesystem;

// Right-aligned in n characters, as counters hand out IDs.
inline std::string right(const std::string& s, size_t n = 20) {
    return std::string(n > s.size() ? n - s.size() : 0, ' ') + s;
}

// One field of a row: a typed value, or text converted by the field's type.
struct Cell {
    Cell(std::string f, tb::xbase::Value v)
        : field(std::move(f)), value(std::move(v)), typed(true) {}
    Cell(std::string f, std::string t) : field(std::move(f)), text(std::move(t)) {}
    Cell(std::string f, const char* t) : Cell(std::move(f), std::string(t)) {}

    std::string field;
    tb::xbase::Value value;
    std::string text;
    bool typed = false;
};
using Row = std::vector<Cell>;

inline void appendRows(tb::xbase::Table& t, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        tb::xbase::Record rec = t.blankRecord();
        for (const Cell& c : row) {
            const int i = t.fieldIndex(c.field);
            if (i < 0) {
                ADD_FAILURE() << "no field " << c.field << " in " << t.path();
                continue;
            }
            t.set(rec, i, c.typed ? c.value : tb::frame::fieldValue(t.fields()[size_t(i)], c.text));
        }
        t.append(rec);
    }
}

// Appends rows to a table with its compound index attached, so its tags stay in step.
inline void addRows(const fs::path& file, const std::vector<Row>& rows) {
    auto t = tb::frame::openIndexed(file, tb::xbase::OpenMode::Exclusive);
    appendRows(*t, rows);
    t->close();
}

// Creates a definition's table in folder (its fields, its shipped rows, its tags), then
// appends the named rows.
inline void makeTable(const fs::path& folder, const tb::frame::TableDef& def,
                      const std::vector<Row>& rows = {}) {
    tb::frame::createShippedTable(def, folder);
    if (!rows.empty()) addRows(folder / (def.name + ".dbf"), rows);
}

// A table of the registry, as shipped, then the named rows.
inline void makeTable(const fs::path& folder, std::string_view name,
                      const std::vector<Row>& rows = {}) {
    const tb::frame::TableDef* def = tb::frame::findTable(name);
    ASSERT_NE(def, nullptr) << "no table " << name << " in the registry";
    makeTable(folder, *def, rows);
}

// A table without tags for the fields a test needs of a table defined elsewhere.
inline void makeTable(const fs::path& file, const std::vector<tb::xbase::FieldDef>& fields,
                      const std::vector<Row>& rows) {
    auto t = tb::xbase::Table::create(file, fields);
    appendRows(*t, rows);
    t->close();
}

// Fields for a table no definition describes (a sibling product's table that is only a
// picker's target): "name" is text 30, "name:N" a number 12.4, "name:D" a date.
inline std::vector<tb::xbase::FieldDef> looseFields(std::initializer_list<const char*> names) {
    std::vector<tb::xbase::FieldDef> out;
    for (std::string n : names) {
        const size_t colon = n.find(':');
        const char type = colon == std::string::npos ? 'C' : n[colon + 1];
        n = n.substr(0, colon);
        out.push_back(type == 'N'   ? tb::xbase::field(n, 'N', 12, 4)
                      : type == 'D' ? tb::xbase::field(n, 'D', 8)
                                    : tb::xbase::field(n, 'C', 30));
    }
    return out;
}

// The absent-file case: a table's files (.dbf, .cdx, .fpt) taken out of folder.
inline void removeTable(const fs::path& folder, std::string_view name) {
    for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
        std::error_code ec;
        fs::remove(folder / (std::string(name) + ext), ec);
    }
}

// The program fixture with the data folder seeded from the registry.
class InstallFixture : public ProgramFixture {
  protected:
    explicit InstallFixture(std::string prefix,
                            std::vector<std::string> folderVars = {"cfi", "cfv", "cfs"})
        : ProgramFixture(std::move(prefix), std::move(folderVars)) {}

    fs::path dataFile(const std::string& name) const { return root / "data" / name; }
    tb::frame::ReindexEnv env() const { return {vars, *paths}; }

    // Registered tables, as shipped.
    void make(std::initializer_list<const char*> tables) {
        for (const char* t : tables) makeTable(root / "data", t);
    }
    // A definition's table with these rows in field order in place of its shipped ones.
    void make(tb::frame::TableDef def, std::vector<tb::frame::RowValues> rows) {
        def.rows = std::move(rows);
        makeTable(root / "data", def);
    }
    // Appends rows to a table of the data folder ("rdmast"), keeping its tags.
    void addRows(std::string_view table, const std::vector<Row>& rows) {
        tbtest::addRows(dataFile(std::string(table) + ".dbf"), rows);
    }

    std::unique_ptr<tb::xbase::Table> readTable(std::string_view table) const {
        return tb::xbase::Table::open(dataFile(std::string(table) + ".dbf"),
                                      tb::xbase::OpenMode::ReadOnly);
    }
    // A stored value as text; numbers as whole numbers.
    std::string stored(std::string_view table, uint32_t recno, const char* field) const {
        auto t = readTable(table);
        tb::xbase::Record rec = t->read(recno);
        tb::xbase::Value v = t->get(rec, t->fieldIndex(field));
        return v.isNumeric() ? std::to_string(int64_t(v.asDouble())) : v.asText();
    }
    // The index check of `tbdbf check`.
    void expectIndexesSound(std::string_view table) const {
        std::ostringstream out;
        EXPECT_TRUE(tb::xbase::checkIndexes(dataFile(std::string(table) + ".dbf"), out))
            << out.str();
    }
};

}  // namespace tbtest
