// What the sign report tests share: typed values, a PDF read back as text, no work table
// left in the data folder.
#pragma once

#include <filesystem>
#include <string>

#include "data/value.h"
#include "support/command_output.h"

namespace tbtest {

inline tb::data::Value day(int y, int m, int d) {
    return tb::data::Value::date(tb::data::Date::fromYmd(y, m, d));
}
inline tb::data::Value txt(const std::string& s) { return tb::data::Value::text(s); }
inline tb::data::Value num(int64_t units, int scale = 0) {
    return tb::data::Value::number(tb::data::Decimal{units, scale});
}

}  // namespace tbtest
