// A data folder with the road side's shipped tables, for the road and township forms.
#pragma once

#include "support/tables.h"
#include "ui/ui_fixture.h"

namespace tbtest {

class RoadsTest : public InstallFixture {
  protected:
    RoadsTest() : InstallFixture("tb_roads_forms_", {"cfi", "cfv"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        // The program date is fixed, so a result that depends on it does not change with the day
        // the tests run.
        vars.setDate("cfsysdate", tb::data::Date::fromYmd(2014, 6, 30));
        make({"rdmast", "rdhist", "rdrec", "gpsdeflt", "town", "rdclass", "rdtype"});
    }
    // Overwrites one field of record 1 and writes the whole record back, so the table needs a row
    // first. It opens the table exclusively: call it before a form or a session holds the same
    // table.
    void setFirst(const char* table, const char* field, const tb::xbase::Value& v) {
        auto t = tb::frame::openIndexed(dataFile(std::string(table) + ".dbf"),
                                        tb::xbase::OpenMode::Exclusive);
        tb::xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex(field), v);
        t->write(1, rec);
    }
    static tb::xbase::Value num(double v) { return tb::xbase::Value::dbl(v); }
    static tb::xbase::Value txt(const char* s) { return tb::xbase::Value::text(s); }
};

}  // namespace tbtest
