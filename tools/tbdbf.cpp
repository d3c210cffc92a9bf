// tbdbf: look inside table files.
//   tbdbf info FILE    header and fields
//   tbdbf dump FILE    records as CSV (UTF-8)
//   tbdbf check FILE   table, memo and index integrity; exit code 1 on problems
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "xbase/codepage.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

using namespace tb::xbase;

namespace {

// Writes two lowercase digits per byte, high half first, so byte 0xA5 becomes "a5". Reading as
// unsigned char keeps the table index within 0 to 15 for bytes above 0x7F.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string o;
    for (unsigned char c : s) {
        o += d[c >> 4];
        o += d[c & 15];
    }
    return o;
}

// Quotes a cell only when it holds a comma, quote or line break, and doubles inner quotes: a"b
// becomes "a""b".
std::string csvCell(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string o = "\"";
    for (char c : s) {
        if (c == '"') o += '"';
        o += c;
    }
    return o + "\"";
}

// Formats by the kind of the value; the field definition and code page matter only for text. Null,
// an empty date and an empty date-time all give an empty cell, so the output cannot tell them
// apart.
std::string show(const Value& v, const FieldDef& f, uint8_t cp) {
    using K = Value::Kind;
    char b[64];
    switch (v.kind()) {
        case K::Null:
            return "";
        case K::Text: {
            std::string s = v.asText();
            if (f.type == 'C')
                while (!s.empty() && s.back() == ' ') s.pop_back();
            // Text flagged binary keeps its bytes as they are, since converting them from the code
            // page would change the data.
            return (f.flags & fieldflag::Binary) ? s : toUtf8(s, cp);
        }
        case K::Binary:
            return hex(v.asText());
        case K::Number:
            return v.asDecimal().toString();
        case K::Double:
            // Seventeen significant digits are enough to read back the same double.
            std::snprintf(b, sizeof b, "%.17g", v.asDouble());
            return b;
        case K::Integer:
            return std::to_string(v.asInteger());
        case K::Currency: {
            // Units are ten-thousandths. The sign is split off because the whole part alone can
            // lose it: -5000 / 10000 is 0, yet the cell must read -0.5000.
            int64_t u = v.asCurrency().units, a = u < 0 ? -u : u;
            std::snprintf(b, sizeof b, "%s%" PRId64 ".%04" PRId64, u < 0 ? "-" : "", a / 10000,
                          a % 10000);
            return b;
        }
        case K::Date:
            return v.asDate().empty() ? "" : v.asDate().dtos();
        case K::DateTime: {
            DateTime t = v.asDateTime();
            if (t.empty()) return "";
            // The time is milliseconds since midnight: 45296789 prints as 12:34:56.789.
            std::snprintf(b, sizeof b, "%s %02d:%02d:%02d.%03d", Date{t.jdn}.dtos().c_str(),
                          t.ms / 3600000, t.ms / 60000 % 60, t.ms / 1000 % 60, t.ms % 1000);
            return b;
        }
        case K::Logical:
            return v.asLogical() ? "T" : "F";
    }
    return "";
}

int info(Table& t) {
    std::printf("file         %s\n", t.path().string().c_str());
    std::printf("version      0x%02X\n", t.version());
    std::printf("flags        0x%02X\n", t.headerFlags());
    std::printf("code page    0x%02X (%s)\n", t.codePage(), codePageName(t.codePage()));
    std::printf("records      %u\n", t.recordCount());
    std::printf("header len   %u\n", t.headerLength());
    std::printf("record len   %u\n", t.recordLength());
    if (auto m = t.memoPath()) std::printf("memo         %s\n", m->string().c_str());
    std::printf("%-10s %-4s %6s %4s %6s %5s %4s\n", "name", "type", "offset", "len", "dec", "flags",
                "null");
    for (const FieldDef& f : t.fields())
        std::printf("%-10s %-4c %6u %4u %6u  0x%02X %4d\n", f.name.c_str(), f.type, f.offset,
                    f.length, f.decimals, f.flags, f.nullBit);
    return 0;
}

// Writes a header row, then one row per record. The first column holds "*" for a deleted record
// and is otherwise blank, so deleted records stay in the output.
int dump(Table& t) {
    std::string line = "DELETED";
    for (const FieldDef& f : t.fields()) line += "," + csvCell(f.name);
    std::cout << line << "\n";
    const auto& fields = t.fields();
    t.scan(1, t.recordCount(), [&](uint32_t, const Record& rec) {
        line = rec.deleted() ? "*" : "";
        for (size_t i = 0; i < fields.size(); ++i)
            line += "," + csvCell(show(t.get(rec, static_cast<int>(i)), fields[i], t.codePage()));
        std::cout << line << "\n";
    });
    return 0;
}

// Takes the path, not an open table, and turns the problem count into exit code 0 or 1. Code 2 is
// left for usage errors and exceptions.
int check(const std::string& file) {
    int problems = checkTable(file, std::cout);
    std::cout << (problems ? "damaged: " + std::to_string(problems) + " problem(s)\n"
                           : std::string("ok\n"));
    return problems ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tbdbf info|dump|check FILE\n";
        return 2;
    }
    std::string cmd = argv[1];
    try {
        // The file is opened before the command is examined, so one that fails to open ends with
        // code 2 even under check, and an unknown command is reported only after a successful
        // open.
        auto t = Table::open(argv[2], OpenMode::ReadOnly);
        if (cmd == "info") return info(*t);
        if (cmd == "dump") return dump(*t);
        if (cmd == "check") {
            // Gives up this handle first, so that checkTable works from the path without the table
            // still held here.
            t.reset();
            return check(argv[2]);
        }
        std::cerr << "unknown command " << cmd << "\n";
        return 2;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to come first to be
        // reached; it adds the file name to the message.
        std::cerr << argv[2] << ": out of memory\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    } catch (...) {
        std::cerr << argv[2] << ": unexpected failure\n";
        return 2;
    }
}
