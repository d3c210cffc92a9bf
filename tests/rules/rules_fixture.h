// A throw-away installation with the registered tables the rules read and write, cursors
// on them as the forms open them, and stored values read back by field name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/commit.h"
#include "data/prompts.h"
#include "data/session.h"
#include "support/tables.h"
#include "xbase/table.h"

namespace tbrules {

using tb::data::Date;
using tb::data::Decimal;
using tb::data::Value;

class RecordingPrompts : public tb::data::Prompts {
  public:
    std::vector<std::string> messages, waits;
    bool question(std::string_view) override { return false; }
    void message(std::string_view t) override { messages.emplace_back(t); }
    void wait(std::string_view t) override { waits.emplace_back(t); }
};

inline Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }
inline Value num(double v) { return Value::dbl(v); }
inline Value day(int y, int m, int d) { return Value::date(ymd(y, m, d)); }
inline Value txt(std::string s) { return Value::text(std::move(s)); }

class RulesFixture : public tbtest::InstallFixture {
  protected:
    RulesFixture() : InstallFixture("tb_rules_") {}

    void SetUp() override {
        InstallFixture::SetUp();
        session.setPrompts(&prompts);
    }

    // A table of the data folder under its own name, buffered as the forms buffer it.
    tb::data::Cursor& open(const std::string& table) {
        tb::data::Cursor& c = session.open(table, dataFile(table + ".dbf"));
        c.setBuffering(tb::data::Buffering::Table);
        return c;
    }
    bool save() { return tb::data::UpdateRows(session, &prompts); }

    // A stored value, read past every cursor.
    Value val(const std::string& table, uint32_t recno, const char* field) const {
        auto t = readTable(table);
        return t->get(t->read(recno), t->fieldIndex(field));
    }
    double number(const std::string& table, uint32_t recno, const char* field) const {
        return val(table, recno, field).asDouble();
    }
    std::string text(const std::string& table, uint32_t recno, const char* field) const {
        return tb::data::trimRight(val(table, recno, field).asText());
    }
    uint32_t count(const std::string& table) const { return readTable(table)->recordCount(); }

    RecordingPrompts prompts;
};

}  // namespace tbrules
