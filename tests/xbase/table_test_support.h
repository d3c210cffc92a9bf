// Helpers for the table engine tests: temp folders, child processes, canonical value text.
#pragma once

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "support/temp_dir.h"
#include "xbase/codepage.h"
#include "xbase/table.h"

namespace tbtest {

namespace fs = std::filesystem;
using namespace tb::xbase;

// Owns a fresh folder and deletes it with its contents at the end of the scope. Declare it before
// any table opened inside, since locals are destroyed in reverse order and the files should be
// closed before the folder goes.
class TempDir {
  public:
    TempDir() : dir(makeTempDir("tbtable-")) {}
    ~TempDir() {
        // The overload with an error code does not throw on a failed removal. An exception leaving
        // a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    const fs::path& path() const { return dir; }
    fs::path operator/(const std::string& n) const { return dir / n; }

  private:
    fs::path dir;
};

// The peer readers (python3 dbfread, Perl XBase) are Linux programs that a Windows build
// running under wine cannot start; what the test checked by itself before stays checked.
#ifdef _WIN32
#define TB_SKIP_WITHOUT_PEER_READERS() \
    GTEST_SKIP() << "the peer readers (dbfread, Perl XBase) are Linux programs"
#else
// Expands to an empty statement, so the call reads the same on both platforms. The Windows form
// returns from the calling function, so the macro belongs in the test body itself, after the
// checks that need no peer.
#define TB_SKIP_WITHOUT_PEER_READERS() static_cast<void>(0)
#endif

// TB_FOREIGN_DIR must come from the build as a string with the fixture root.
inline fs::path northwindDir() { return fs::path(TB_FOREIGN_DIR) / "northwind"; }

// Copies the fixture folder and makes the copies writable.
inline void copyNorthwind(const fs::path& to) {
    for (const auto& e : fs::directory_iterator(northwindDir())) {
        fs::path dst = to / e.path().filename();
        fs::remove(dst);  // mingw's copy_file does not overwrite
        fs::copy_file(e.path(), dst);
        // Adds the owner's read and write bits and keeps the others, so copies of read-only
        // fixtures can be opened for writing.
        fs::permissions(dst, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
}

// Runs a command through the shell and returns its standard output. Error output is included only
// if the command redirects it, and quoting is up to the caller. When the pipe cannot be opened the
// result is empty and *status stays as it was, so callers should initialise it.
inline std::string run(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // On POSIX this is the raw wait status, not the exit code. Pass it through exitCodeOf() before
    // comparing it with a number; a test against zero works either way.
    int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

// The exit code of a command from run()'s status; -1 when it did not exit normally.
inline int exitCodeOf(int status) {
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

inline std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string o;
    // The bytes must be unsigned: with a signed char, anything from 0x80 up would give a negative
    // index into the digits.
    for (unsigned char c : s) {
        o += d[c >> 4];
        o += d[c & 15];
    }
    return o;
}

// dbfread's view of every value: "file\trecno\tfield\tcanonical" per line.
inline const char* kDbfreadScript = R"PY(
import sys, datetime, decimal
from dbfread import DBF
def canon(v):
    if v is None: return 'None'
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, (int, float)): return '%.10g' % v
    if isinstance(v, decimal.Decimal): return '%.4f' % v
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y%m%d %H:%M:%S.') + '%03d' % (v.microsecond // 1000)
    if isinstance(v, datetime.date): return v.strftime('%Y%m%d')
    if isinstance(v, bytes): return 'x' + v.hex()
    if isinstance(v, str): return 's' + v.encode('utf-8').hex()
    return 'unknown:' + type(v).__name__
for path in sys.argv[1:]:
    t = DBF(path, load=False, char_decode_errors='strict')
    for i, rec in enumerate(t, 1):
        for k, v in rec.items():
            if k != '_NullFlags':
                print('%s\t%d\t%s\t%s' % (path, i, k, canon(v)))
)PY";

using Canon = std::map<std::string, std::map<uint32_t, std::map<std::string, std::string>>>;

// Writes the script to scratch, runs it once over all files and sorts its lines by file, record
// and field. Whatever goes wrong ends up under the key "error", so callers check count("error")
// before they trust the rest.
inline Canon runDbfread(const std::vector<fs::path>& files, const fs::path& scratch) {
    fs::path script = scratch / "dbfread_canon.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(script) << kDbfreadScript;
    std::string cmd = "/usr/bin/python3 " + script.string();
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    int rc = 0;
    // Error output is merged in so that a traceback reaches the parser below.
    std::string out = run(cmd + " 2>&1", &rc);
    Canon c;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string file, rec, name, val;
        std::getline(ls, file, '\t');
        std::getline(ls, rec, '\t');
        std::getline(ls, name, '\t');
        std::getline(ls, val);
        // A line with fewer than two tabs leaves the name empty. Such lines are messages, not
        // values, and are collected whole.
        if (name.empty()) {
            c["error"][0]["output"] += line + "\n";
            continue;
        }
        c[file][static_cast<uint32_t>(std::stoul(rec))][name] = val;
    }
    // Catches a reader that fails without printing anything.
    if (rc != 0) c["error"][0]["rc"] = std::to_string(rc);
    return c;
}

// Uses the same %.10g as the script, so 12.30 gives "12.3" on both sides. Differences beyond ten
// significant digits do not show.
inline std::string fmtG(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// The same canonical text for one of our values.
inline std::string canon(const Value& v, const FieldDef& f, uint8_t cp) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null:
            return "None";
        case K::Text: {
            // Padding is removed only from character and varchar fields. In a memo, trailing
            // blanks are content and must match.
            std::string s = v.asText();
            if (f.type == 'C' || f.type == 'V')
                while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
            return "s" + hex(toUtf8(s, cp));
        }
        case K::Binary:
            return "x" + hex(v.asText());
        case K::Number:
            return fmtG(v.asDecimal().toDouble());
        case K::Double:
            return fmtG(v.asDouble());
        case K::Integer:
            return fmtG(v.asInteger());
        case K::Currency: {
            // The sign is printed on its own because integer division drops it for small amounts:
            // -5 / 10000 is 0, yet the text must be "-0.0005".
            int64_t u = v.asCurrency().units;
            char b[64];
            std::snprintf(b, sizeof b, "%s%" PRId64 ".%04" PRId64, u < 0 ? "-" : "",
                          (u < 0 ? -u : u) / 10000, (u < 0 ? -u : u) % 10000);
            return b;
        }
        case K::Date:
            return v.asDate().empty() ? "None" : v.asDate().dtos();
        case K::DateTime: {
            DateTime t = v.asDateTime();
            if (t.empty()) return "None";
            // Milliseconds since midnight: 45296789 splits into 12 hours, 34 minutes, 56 seconds
            // and 789, giving "12:34:56.789".
            int ms = t.ms;
            char b[64];
            std::snprintf(b, sizeof b, "%s %02d:%02d:%02d.%03d", Date{t.jdn}.dtos().c_str(),
                          ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
            return b;
        }
        case K::Logical:
            return v.asLogical() ? "T" : "F";
    }
    return "?";
}

// An oracle's None (blank field) stands for our empty or null value.
inline bool sameAsOracle(const std::string& oracle, const Value& v, const std::string& ours) {
    if (oracle == ours) return true;
    if (oracle == "None") return v.isNull() || v.empty();
    // Oracles ignore null flags and show the blank bytes underneath.
    return v.isNull() &&
           (oracle == "s" || oracle == "x" || oracle == "0" || oracle == "0.0000" || oracle == "F");
}

}  // namespace tbtest
