/*
 * Prints a report into a temporary PDF beside the target, adds the subject and then renames it
 * over the target, so a run that fails before the rename leaves an earlier file as it was. The
 * subject is appended as an update: the last trailer leads to the cross-reference table, the table
 * to the information object, and a copy of that object with the subject goes after the old end.
 * The patch reads the trailer, so the writer has to be finished first.
 */
#include "report/pdf_output.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <cstdio>
#include <regex>
#include <system_error>

#include "report/format.h"

namespace tb::report {
namespace {

using xbase::Error;

// A PDF text string as UTF-16BE hex with its byte-order mark: any text is safe in it.
std::string pdfTextString(std::string_view utf8) {
    // QString holds UTF-16, so a character beyond the basic plane gives two units of four digits
    // each; "Ab" becomes <FEFF00410062>.
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out = "<FEFF";
    char buf[8];
    for (QChar c : s) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c.unicode()));
        out += buf;
    }
    return out + ">";
}

QByteArray readAt(QFile& f, qint64 pos, qint64 len) {
    if (!f.seek(pos)) return {};
    return f.read(len);
}

// The last occurrence counts, because an updated file has one startxref per update. Only white
// space may stand before the number; -1 means no key or no number.
long long lastNumberAfter(const std::string& text, const std::string& key) {
    size_t at = text.rfind(key);
    if (at == std::string::npos) return -1;
    std::smatch m;
    std::string rest = text.substr(at + key.size());
    if (!std::regex_search(rest, m, std::regex("^\\s*(\\d+)"))) return -1;
    return std::stoll(m[1]);
}

void patchSubject(QFile& f, const std::string& origin, std::string_view subject) {
    auto bad = [&](const char* what) { throw Error(origin + ": " + what); };
    const qint64 size = f.size();
    const qint64 tailLen = std::min<qint64>(size, 4096);
    QByteArray tailBytes = readAt(f, size - tailLen, tailLen);
    std::string tail(tailBytes.constData(), static_cast<size_t>(tailBytes.size()));
    long long xrefPos = lastNumberAfter(tail, "startxref");
    size_t trailerAt = tail.rfind("trailer");
    if (xrefPos < 0 || trailerAt == std::string::npos) bad("no PDF trailer");
    std::string trailer = tail.substr(trailerAt);
    std::smatch m;
    if (!std::regex_search(trailer, m, std::regex("/Info\\s+(\\d+)\\s+0\\s+R"))) bad("no /Info");
    long long info = std::stoll(m[1]);
    if (!std::regex_search(trailer, m, std::regex("/Root\\s+(\\d+)\\s+0\\s+R"))) bad("no /Root");
    long long root = std::stoll(m[1]);
    if (!std::regex_search(trailer, m, std::regex("/Size\\s+(\\d+)"))) bad("no /Size");
    long long count = std::stoll(m[1]);

    // The information object's offset from the cross-reference table.
    QByteArray head = readAt(f, xrefPos, 64);
    std::string h(head.constData(), static_cast<size_t>(head.size()));
    if (!std::regex_search(h, m, std::regex("^xref\\s*\\r?\\n(\\d+)\\s+(\\d+)\\s*\\r?\\n")))
        bad("no cross-reference table");
    long long firstObj = std::stoll(m[1]);
    long long objs = std::stoll(m[2]);
    if (info < firstObj || info >= firstObj + objs) bad("/Info outside the table");
    // Entries are 20 bytes each and follow the header. With the table at 1000, a 10-byte header,
    // first object 0 and object 5, the entry is at 1000 + 10 + 100 = 1110.
    qint64 entryPos = xrefPos + static_cast<qint64>(m.length(0)) + 20 * (info - firstObj);
    QByteArray entry = readAt(f, entryPos, 20);
    if (entry.size() != 20) bad("short cross-reference table");
    long long infoPos = std::stoll(std::string(entry.constData(), 10));
    QByteArray objBytes = readAt(f, infoPos, 8192);
    std::string obj(objBytes.constData(), static_cast<size_t>(objBytes.size()));
    size_t open = obj.find("<<");
    size_t end = obj.find("endobj");
    // rfind from position 0 tests only the start, so an offset that leads elsewhere is rejected,
    // as is an object whose endobj lies past the bytes read.
    if (obj.rfind(std::to_string(info) + " 0 obj", 0) != 0 || open == std::string::npos ||
        end == std::string::npos)
        bad("unreadable document information");
    // The last >> before endobj closes the outer dictionary, so nested ones stay inside the copied
    // text.
    size_t close = obj.rfind(">>", end);
    if (close == std::string::npos || close < open) bad("unreadable document information");
    std::string dict = obj.substr(open + 2, close - open - 2);

    std::string update = "\n" + std::to_string(info) + " 0 obj\n<<" + dict + "/Subject " +
                         pdfTextString(subject) + "\n>>\nendobj\n";
    // The update starts with a line break, so the object begins one byte past the old end. newXref
    // is right only while update holds just the object, so it is taken before the table is
    // appended.
    qint64 objPos = size + 1;
    qint64 newXref = size + static_cast<qint64>(update.size());
    char line[32];
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(objPos));
    update += "xref\n" + std::to_string(info) + " 1\n" + line;
    // The object keeps its number, so /Size is unchanged, and /Prev leads readers to the old table
    // for the other objects.
    update += "trailer\n<<\n/Size " + std::to_string(count) + "\n/Info " + std::to_string(info) +
              " 0 R\n/Root " + std::to_string(root) + " 0 R\n/Prev " + std::to_string(xrefPos) +
              "\n>>\nstartxref\n" + std::to_string(newXref) + "\n%%EOF\n";
    if (!f.seek(size) || f.write(update.data(), static_cast<qint64>(update.size())) !=
                             static_cast<qint64>(update.size()))
        bad("cannot write the document information");
}

}  // namespace

void addPdfSubject(const std::filesystem::path& file, std::string_view subject) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadWrite)) throw Error(file.string() + ": cannot open");
    patchSubject(f, file.string(), subject);
}

int writePdf(Report& report, const std::filesystem::path& file, const PdfSettings& settings,
             const RunOptions& options) {
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    // In the target's own folder, so that the rename does not have to cross file systems.
    QTemporaryFile tmp(
        QString::fromStdString((folder / ("." + file.filename().string())).string()) + ".XXXXXX");
    if (!tmp.open()) throw Error(file.string() + ": cannot create the file");
    int pages = 0;
    {
        QPdfWriter writer(&tmp);
        writer.setCreator(displayText(settings.creator));
        pages = report.paint(writer, options);
    }
    // The block above has destroyed the writer, so the document is complete by now. Errors name
    // the target, not the temporary file.
    patchSubject(tmp, file.string(), settings.subject);
    tmp.close();
    // A temporary file is private to its owner; the document is not.
    tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    std::error_code ec;
    std::filesystem::rename(tmp.fileName().toStdString(), file, ec);
    if (ec) throw Error(file.string() + ": cannot write the file (" + ec.message() + ")");
    // Up to here a throw lets the temporary file be deleted; now it has become the target.
    tmp.setAutoRemove(false);
    return pages;
}

}  // namespace tb::report
