// What the maintenance job tests share: sign IDs right-aligned as stored, a program dated
// 4 July 2015, and the job counter set by hand.
#pragma once

#include <string>

#include "frame/reindex.h"
#include "support/tables.h"

namespace upkeeptest {

using tbtest::right;

class JobFixture : public tbtest::InstallFixture {
  protected:
    explicit JobFixture(std::string prefix) : InstallFixture(std::move(prefix)) {}
    void SetUp() override {
        InstallFixture::SetUp();
        vars.setDate("cfsysdate", tb::data::Date::fromYmd(2015, 7, 4));
    }
    // The next job number of maintnum.
    void setCounter(const std::string& text) {
        auto t = tb::frame::openIndexed(dataFile("maintnum.dbf"), tb::xbase::OpenMode::Exclusive);
        tb::xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("nextnum"), tb::data::Value::text(text));
        t->write(1, rec);
    }
};

}  // namespace upkeeptest
