// What the sign report tests share: typed values, a PDF read back as text, no work table
// left in the data folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/value.h"

namespace tbtest {

inline tb::data::Value day(int y, int m, int d) {
    return tb::data::Value::date(tb::data::Date::fromYmd(y, m, d));
}
inline tb::data::Value txt(const std::string& s) { return tb::data::Value::text(s); }
inline tb::data::Value num(int64_t units, int scale = 0) {
    return tb::data::Value::number(tb::data::Decimal{units, scale});
}

inline std::string pdfText(const std::filesystem::path& pdf) {
    std::string cmd = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace tbtest
