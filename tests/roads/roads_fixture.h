// A data folder with the road side's shipped tables, for the road and township forms.
#pragma once

#include <sstream>

#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "ui/ui_fixture.h"
#include "xbase/index_check.h"

namespace tbtest {

class RoadsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        vars.setText("cfv", "data/");
        vars.setDate("cfsysdate", tb::data::Date::fromYmd(2014, 6, 30));
        for (const char* t : {"rdmast", "rdhist", "rdrec", "gpsdeflt", "town", "rdclass", "rdtype"})
            tb::frame::createShippedTable(*tb::frame::findTable(t), root / "data");
    }
    // Appends rows to a table, keeping its tags: each row is {field, value} pairs.
    void addRows(const char* table,
                 const std::vector<std::vector<std::pair<const char*, tb::xbase::Value>>>& rows) {
        auto t = tb::frame::openIndexed(dataFile(std::string(table) + ".dbf"),
                                        tb::xbase::OpenMode::Exclusive);
        for (const auto& row : rows) {
            tb::xbase::Record rec = t->blankRecord();
            for (const auto& [f, v] : row) t->set(rec, t->fieldIndex(f), v);
            t->append(rec);
        }
    }
    void setFirst(const char* table, const char* field, const tb::xbase::Value& v) {
        auto t = tb::frame::openIndexed(dataFile(std::string(table) + ".dbf"),
                                        tb::xbase::OpenMode::Exclusive);
        tb::xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex(field), v);
        t->write(1, rec);
    }
    std::unique_ptr<tb::xbase::Table> readTable(const char* table) {
        return tb::xbase::Table::open(dataFile(std::string(table) + ".dbf"),
                                      tb::xbase::OpenMode::ReadOnly);
    }
    std::string stored(const char* table, uint32_t recno, const char* field) {
        auto t = readTable(table);
        tb::xbase::Record rec = t->read(recno);
        tb::xbase::Value v = t->get(rec, t->fieldIndex(field));
        return v.isNumeric() ? std::to_string(int64_t(v.asDouble())) : v.asText();
    }
    // The index check of `tbdbf check`.
    void expectIndexesSound(const char* table) {
        std::ostringstream out;
        EXPECT_TRUE(tb::xbase::checkIndexes(dataFile(std::string(table) + ".dbf"), out))
            << out.str();
    }
    static tb::xbase::Value num(double v) { return tb::xbase::Value::dbl(v); }
    static tb::xbase::Value txt(const char* s) { return tb::xbase::Value::text(s); }
};

}  // namespace tbtest
