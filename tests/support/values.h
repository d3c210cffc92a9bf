// Values for test rows.
#pragma once

#include "data/value.h"

namespace tbtest {

inline tb::data::Value day(int y, int m, int d) {
    return tb::data::Value::date(tb::data::Date::fromYmd(y, m, d));
}

}  // namespace tbtest
