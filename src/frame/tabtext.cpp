/*
 * Turns the records of a table into one run of comma-ended values in a text file.
 * exportTableToText opens the text file, then the table, and passes both to writeTableText, which
 * sends the fields of each live record through writeValue. Memo fields go on through memoLines and
 * wrap, and come back as lines that are joined by blanks.
 */
#include "frame/tabtext.h"

#include <QString>
#include <cstdio>
#include <fstream>

#include "data/paths.h"
#include "data/value.h"
#include "ui/prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

using Kind = xbase::Value::Kind;

// Breaks at the last blank at or before pos + width and drops the blanks there: at width 5, "hello
// world foo" gives "hello", "world" and "foo". The width must be at least 1, because a word
// without a blank is cut by moving pos forward by that much.
void wrap(std::string_view line, size_t width, std::vector<std::string>& out) {
    size_t pos = 0;
    while (line.size() - pos > width) {
        size_t cut = std::string::npos;
        // The blank at pos itself is left out, so a piece is never empty and pos moves on. Index
        // pos + width exists because more than width characters remain.
        for (size_t i = pos + width; i > pos; --i) {
            if (line[i] == ' ') {
                cut = i;
                break;
            }
        }
        if (cut == std::string::npos) {
            out.emplace_back(line.substr(pos, width));
            pos += width;
        } else {
            out.emplace_back(line.substr(pos, cut - pos));
            pos = cut;
            while (pos < line.size() && line[pos] == ' ') ++pos;
        }
    }
    // pos is still 0 for an empty line, which is kept as one empty entry; a line whose trailing
    // blanks were skipped adds nothing more.
    if (pos < line.size() || pos == 0) out.emplace_back(line.substr(pos));
}

void writeValue(const xbase::FieldDef& f, const xbase::Value& v, std::ostream& out) {
    switch (f.type) {
        case 'N':
            if (!v.isNull()) out << v.asDecimal().rescaled(0).toString();
            break;
        case 'M':
            out << '"';
            if (!v.isNull())
                for (const std::string& line : memoLines(v.asText())) out << line << ' ';
            out << '"';
            break;
        case 'C':
        case 'V':
            out << '"' << data::trimRight(v.asText()) << '"';
            break;
        case 'D':
            if (!v.isNull() && !v.asDate().empty()) out << v.asDate().dtos();
            break;
        case 'T':
            if (v.kind() == Kind::DateTime && !v.asDateTime().empty()) {
                // Milliseconds since midnight: 45296000 is written as 123456, that is 12:34:56.
                int ms = v.asDateTime().ms;
                char t[16];
                std::snprintf(t, sizeof t, "%02d%02d%02d", ms / 3600000 % 100, ms / 60000 % 60,
                              ms / 1000 % 60);
                out << v.asDate().dtos() << t;
            }
            break;
        case 'L':
            if (!v.isNull()) out << (v.asLogical() ? 'T' : 'F');
            break;
        case 'I':
            if (!v.isNull()) out << v.asInteger();
            break;
        case 'Y':
            // The units are ten-thousandths, so 125000 stands for 12.5.
            if (!v.isNull()) out << xbase::Decimal{v.asCurrency().units, 4}.toString();
            break;
        case 'F':
        case 'B':
            if (!v.isNull()) out << v.asDecimal().toString();
            break;
        default:
            break;  // binary: nothing a text file can carry
    }
    // Written for null, empty and binary fields too, so a value's position within its record stays
    // fixed.
    out << ',';
}

}  // namespace

std::vector<std::string> memoLines(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            wrap(text.substr(start), width, lines);
            break;
        }
        wrap(text.substr(start, end - start), width, lines);
        // A CR LF pair counts as one break, so "a", two such pairs and "b" give "a", an empty line
        // and "b".
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

uint32_t writeTableText(xbase::Table& table, std::ostream& out) {
    const auto& fields = table.fields();
    uint32_t written = 0;
    xbase::Value v;
    table.scan(1, table.recordCount(), [&](uint32_t, const xbase::Record& rec) {
        if (rec.deleted()) return;
        for (size_t i = 0; i < fields.size(); ++i) {
            int fi = static_cast<int>(i);
            if (table.isNull(rec, fi)) {
                writeValue(fields[i], xbase::Value::null(), out);
            } else {
                table.get(rec, fi, v);
                writeValue(fields[i], v, out);
            }
        }
        ++written;
    });
    return written;
}

bool exportTableToText(const std::filesystem::path& table, const std::string& textFile,
                       ui::Prompter& prompter) {
    using ui::Buttons;
    using ui::Icon;
    std::string name = data::trim(textFile);
    std::error_code ec;
    std::filesystem::path path = data::nativePath(name);
    std::ofstream out;
    // An empty name or a folder leaves the stream closed, so both share the message for a failed
    // open.
    if (!name.empty() && !std::filesystem::is_directory(path, ec))
        out.open(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        prompter.message(QStringLiteral("Can not create that text file"), Buttons::Ok, Icon::Stop);
        return false;
    }
    try {
        auto first = xbase::Table::open(table, xbase::OpenMode::Shared);
        writeTableText(*first, out);
        first->close();
    } catch (const std::exception& e) {
        prompter.message(QString::fromStdString(e.what()), Buttons::Ok, Icon::Stop);
        return false;
    }
    // Closing flushes what is still buffered, so a write error such as a full disk may show up
    // just now; the test has to come after it.
    out.close();
    if (out.fail()) {
        prompter.message(QStringLiteral("Can not write that text file"), Buttons::Ok, Icon::Stop);
        return false;
    }
    prompter.waitKey(QStringLiteral("File Created"));
    return true;
}

}  // namespace tb::frame
