// tbdbf: look inside table files.
//   tbdbf info FILE    header and fields
//   tbdbf dump FILE    records as CSV (UTF-8)
//   tbdbf check FILE   table, memo and index integrity; exit code 1 on problems
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "xbase/codepage.h"
#include "xbase/index_check.h"
#include "xbase/memo.h"
#include "xbase/table.h"

using namespace tb::xbase;

namespace {

std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string o;
    for (unsigned char c : s) {
        o += d[c >> 4];
        o += d[c & 15];
    }
    return o;
}

std::string csvCell(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string o = "\"";
    for (char c : s) {
        if (c == '"') o += '"';
        o += c;
    }
    return o + "\"";
}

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
            return (f.flags & fieldflag::Binary) ? s : toUtf8(s, cp);
        }
        case K::Binary:
            return hex(v.asText());
        case K::Number:
            return v.asDecimal().toString();
        case K::Double:
            std::snprintf(b, sizeof b, "%.17g", v.asDouble());
            return b;
        case K::Integer:
            return std::to_string(v.asInteger());
        case K::Currency: {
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

int check(Table& t) {
    int problems = 0;
    auto problem = [&](const std::string& s) {
        std::cout << "problem: " << s << "\n";
        ++problems;
    };
    uint64_t size = std::filesystem::file_size(t.path());
    uint32_t n = t.recordCount();
    uint64_t need = t.headerLength() + uint64_t{n} * t.recordLength();
    if (size < need)
        problem("file holds fewer records than the header count " + std::to_string(n));
    else if (size > need + 1)
        problem("file has " + std::to_string(size - need) + " bytes after the last record");
    std::unique_ptr<MemoFile> memo;
    if (auto mp = t.memoPath()) memo = MemoFile::open(*mp, FileAccess::Read);
    std::multimap<uint32_t, std::pair<uint32_t, uint32_t>> used;  // block -> (blocks, recno)
    const auto& fields = t.fields();
    for (uint32_t r = 1; r <= n; ++r) {
        Record rec;
        try {
            rec = t.read(r);
        } catch (const Error& e) {
            problem(e.what());
            break;
        }
        if (rec.bytes[0] != ' ' && rec.bytes[0] != '*')
            problem("record " + std::to_string(r) + " has deletion byte " +
                    std::to_string(static_cast<unsigned char>(rec.bytes[0])));
        for (size_t i = 0; i < fields.size(); ++i) {
            try {
                t.get(rec, static_cast<int>(i));
            } catch (const Error& e) {
                problem("record " + std::to_string(r) + " field " + fields[i].name + ": " +
                        e.what());
                continue;
            }
            char ty = fields[i].type;
            if (!memo || (ty != 'M' && ty != 'G' && ty != 'W') || fields[i].length != 4 ||
                t.isNull(rec, static_cast<int>(i)))
                continue;
            const auto* p =
                reinterpret_cast<const unsigned char*>(rec.bytes.data() + fields[i].offset);
            uint32_t block = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
            if (block) used.emplace(block, std::make_pair(memo->blocksUsed(block), r));
        }
    }
    if (memo) {
        uint32_t end = memo->firstBlock();
        for (auto& [block, info] : used) {
            if (block < end)
                problem("memo of record " + std::to_string(info.second) +
                        " overlaps another at block " + std::to_string(block));
            end = std::max(end, block + info.first);
        }
        if (memo->nextFree() < end)
            problem("memo next-free block " + std::to_string(memo->nextFree()) +
                    " lies inside used blocks (end " + std::to_string(end) + ")");
    }
    if (!checkIndexes(t.path(), std::cout)) ++problems;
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
        auto t = Table::open(argv[2], OpenMode::ReadOnly);
        if (cmd == "info") return info(*t);
        if (cmd == "dump") return dump(*t);
        if (cmd == "check") return check(*t);
        std::cerr << "unknown command " << cmd << "\n";
        return 2;
    } catch (const Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
