/*
 * Turns a list of named values into one byte string and back, and moves that string to and from
 * disk. Each record is a 32-byte header (name, type letter at byte 11, two size bytes at 16 and
 * 17) followed by the value; a 0x1A byte closes the list. Saving encodes the whole list before it
 * touches the disk, and restoring reads the whole file before it decodes, so an error yields no
 * partial list. The size bytes change meaning with the type, so encoder and decoder must change
 * together.
 */
#include "xbase/memvar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tb::xbase {

namespace {

constexpr size_t kHeader = 32;
constexpr size_t kMaxText = 65534;  // length bytes hold the text plus its terminator
constexpr char kEof = 0x1A;

void putDouble(std::string& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Low byte first by shifting, so the layout does not depend on the host's byte order;
    // getDouble mirrors it and needs 8 bytes.
    for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

double getDouble(std::string_view s) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Decimals a double needs (up to 9) and the digits it shows, for the N length bytes.
void numberShape(const Value& v, int& width, int& dec) {
    if (v.kind() == Value::Kind::Double) {
        double x = v.asDouble();
        dec = 0;
        // Adds decimals until the scaled value is within 1e-6 of a whole number: 12.25 goes
        // through 122.5 to 1225 and stops at dec = 2. The 1e15 bound ends the search where a
        // double has hardly any digits left for a fraction.
        while (dec < 9 && std::isfinite(x) && std::fabs(x) * std::pow(10.0, dec) < 1e15 &&
               std::fabs(x * std::pow(10.0, dec) - std::round(x * std::pow(10.0, dec))) > 1e-6)
            ++dec;
        width = std::isfinite(x) ? static_cast<int>(std::snprintf(nullptr, 0, "%.*f", dec, x)) : 20;
    } else {
        Decimal d = v.asDecimal();
        dec = d.scale;
        width = static_cast<int>(d.toString().size());
    }
    width = std::clamp(std::max(width, 10), 1, 255);
    dec = std::clamp(dec, 0, 255);
}

// A stored double as a Decimal with at least `dec` places when it fits, else a double.
Value numberValue(double v, int dec) {
    if (!std::isfinite(v)) return Value::dbl(v);
    // Takes the most decimals, up to 9, that keep the scaled value under 9e17: 1e12 ends at scale
    // 5.
    int scale = 9;
    while (scale > 0 && std::fabs(v) * std::pow(10.0, scale) >= 9e17) --scale;
    if (std::fabs(v) >= 9e17) return Value::dbl(v);
    Decimal d = Decimal::fromDouble(v, scale);
    // Strips only zeros, so no digit is lost: 12.5 with dec = 2 ends as 1250 at scale 2, and with
    // dec = 0 it stops at 125, scale 1.
    while (d.scale > 0 && d.scale > dec && d.units % 10 == 0) {
        d.units /= 10;
        --d.scale;
    }
    return Value::number(d);
}

[[noreturn]] void bad(const std::string& source, size_t offset, const std::string& what) {
    throw Error(source + ": " + what + " at offset " + std::to_string(offset));
}

}  // namespace

bool likePattern(std::string_view p, std::string_view s) {
    // star and mark remember the last '*' and where its run ends in the name. On a mismatch the
    // run grows by one character and matching resumes after the star: for "A*C" against "ABCC" the
    // run grows from nothing to "B", then "BC", and the last C matches.
    size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
    while (j < s.size()) {
        if (i < p.size() && (p[i] == '?' || lowerChar(p[i]) == lowerChar(s[j]))) {
            ++i;
            ++j;
        } else if (i < p.size() && p[i] == '*') {
            star = i++;
            mark = j;
        } else if (star != std::string_view::npos) {
            i = star + 1;
            j = ++mark;
        } else {
            return false;
        }
    }
    while (i < p.size() && p[i] == '*') ++i;
    return i == p.size();
}

std::string encodeMemVars(const std::vector<MemVar>& vars, std::string_view pattern,
                          MemMatch match) {
    std::string out;
    for (const MemVar& var : vars) {
        // Filtered before the checks below, so a variable the pattern leaves out cannot fail the
        // save.
        if (likePattern(pattern, var.name) != (match == MemMatch::Like)) continue;
        if (var.name.empty() || var.name.size() > 10)
            throw Error("Variable name '" + var.name + "' cannot be saved: 1 to 10 characters");
        // Zero-filled, so a 10-character name still has its terminator at byte 10.
        std::string head(kHeader, '\0');
        for (size_t i = 0; i < var.name.size(); ++i)
            head[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(var.name[i])));
        std::string body;
        const Value& v = var.value;
        if (v.isText()) {
            const std::string& s = v.asText();
            if (s.size() > kMaxText)
                throw Error("Variable '" + var.name + "' is too long to save (" +
                            std::to_string(s.size()) + " bytes)");
            // Stored low byte first: 300 characters give 301, written as 45 and 1.
            size_t len = s.size() + 1;
            head[11] = 'C';
            head[16] = static_cast<char>(len & 0xFF);
            head[17] = static_cast<char>(len >> 8);
            body = s;
            body += '\0';
        } else if (v.isNumeric()) {
            int width, dec;
            numberShape(v, width, dec);
            head[11] = 'N';
            head[16] = static_cast<char>(width);
            head[17] = static_cast<char>(dec);
            putDouble(body, v.asDouble());
        } else if (v.kind() == Value::Kind::Date) {
            head[11] = 'D';
            head[16] = 1;
            // The day number goes out as an 8-byte double, like N; the decoder does not use the 1
            // in byte 16.
            putDouble(body, static_cast<double>(v.asDate().jdn));
        } else if (v.kind() == Value::Kind::Logical) {
            head[11] = 'L';
            head[16] = 1;
            body += static_cast<char>(v.asLogical() ? 1 : 0);
        } else {
            throw Error("Variable '" + var.name + "' has a type that cannot be saved");
        }
        out += head;
        out += body;
    }
    out += kEof;
    return out;
}

std::vector<MemVar> decodeMemVars(std::string_view bytes, const std::string& source) {
    std::vector<MemVar> vars;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Tested only where a record would start, so a 0x1A inside a value does not end the list;
        // bytes after the mark are ignored.
        if (bytes[pos] == kEof) break;
        if (bytes.size() - pos < kHeader) bad(source, pos, "truncated variable header");
        std::string_view head = bytes.substr(pos, kHeader);
        // Reaches 11 when there is no terminator, which the next check rejects along with an empty
        // name.
        size_t nameLen = 0;
        while (nameLen < 11 && head[nameLen] != '\0') ++nameLen;
        if (nameLen == 0 || nameLen > 10) bad(source, pos, "bad variable name");
        MemVar var;
        var.name = std::string(head.substr(0, nameLen));
        // Clears the high bit, so 0xC3 reads as 'C'.
        char type = static_cast<char>(static_cast<unsigned char>(head[11]) & 0x7F);
        auto lo = static_cast<unsigned char>(head[16]), hi = static_cast<unsigned char>(head[17]);
        size_t need = 0;
        switch (type) {
            case 'C':
                need = lo | (static_cast<size_t>(hi) << 8);
                break;
            case 'N':
            case 'D':
            case 'T':
                need = 8;
                break;
            case 'L':
                need = 1;
                break;
            default:
                bad(source, pos, "unsupported type of variable " + var.name);
        }
        pos += kHeader;
        if (bytes.size() - pos < need) bad(source, pos, "truncated value of variable " + var.name);
        std::string_view body = bytes.substr(pos, need);
        switch (type) {
            case 'C': {
                size_t n = body.size();
                if (n > 0 && body[n - 1] == '\0') --n;  // the terminator counts in the length
                var.value = Value::text(std::string(body.substr(0, n)));
                break;
            }
            case 'N':
                var.value = numberValue(getDouble(body), hi);
                break;
            case 'D': {
                double jd = getDouble(body);
                // The range is checked before the cast, because converting a double that does not
                // fit int32_t is undefined; a bad day becomes 0.
                bool ok = std::isfinite(jd) && jd >= 0 && jd < 1e8;
                var.value = Value::date(Date{ok ? static_cast<int32_t>(jd) : 0});
                break;
            }
            case 'T': {
                double jd = getDouble(body);
                if (!std::isfinite(jd) || jd < 0 || jd >= 1e8) jd = 0;
                double day = std::floor(jd);
                // Half a day gives 43200000. Rounding can reach 86400000, so the min below holds
                // it at the day's last millisecond.
                auto ms = static_cast<int32_t>(std::round((jd - day) * 86400000.0));
                var.value =
                    Value::datetime(DateTime{static_cast<int32_t>(day), std::min(ms, 86399999)});
                break;
            }
            // Only 'L' gets here, since the first switch throws for unknown letters, and its need
            // of 1 guarantees body[0].
            default:
                var.value = Value::logical(body[0] != 0);
                break;
        }
        pos += need;
        vars.push_back(std::move(var));
    }
    return vars;
}

void saveMemVars(const std::filesystem::path& file, const std::vector<MemVar>& vars,
                 std::string_view pattern, MemMatch match) {
    std::string bytes = encodeMemVars(vars, pattern, match);
    // In the same folder, so the rename need not cross file systems.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, so a failure to write out buffered bytes is seen too.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            throw Error(file.string() + ": cannot write the variable file");
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw Error(file.string() + ": cannot replace the variable file");
    }
}

std::vector<MemVar> restoreMemVars(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error(file.string() + ": cannot open the variable file");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Error(file.string() + ": cannot read the variable file");
    // An empty file decodes to an empty list, not an error.
    return decodeMemVars(bytes, file.string());
}

}  // namespace tb::xbase
