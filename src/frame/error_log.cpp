/*
 * Keeps errors in a plain text file, one per line. Nothing is cached: each call opens the file by
 * its path, so reading and exporting show what is on disk at that moment.
 */
#include "frame/error_log.h"

#include <QDateTime>
#include <fstream>
#include <system_error>

namespace tb::frame {

ErrorLog::ErrorLog(std::filesystem::path file) : path(std::move(file)) {}

bool ErrorLog::add(const std::string& where, const std::string& message) {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) return false;
    std::string line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
    line += "  " + where + ": " + message;
    // One entry per line, whatever the message holds.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    out << line << '\n';
    // Flushed before the state is tested, so that a write failing on the way to disk still gives
    // false.
    out.flush();
    return static_cast<bool>(out);
}

std::vector<std::string> ErrorLog::entries() const {
    std::vector<std::string> out;
    // A missing file simply reads as an empty log.
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

bool ErrorLog::exportTo(const std::filesystem::path& dest) const {
    std::ofstream out(dest, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& e : entries()) out << e << '\n';
    return static_cast<bool>(out);
}

void ErrorLog::purge() {
    std::error_code ec;
    // A failed removal is ignored; after a successful one the next add() creates the file anew.
    std::filesystem::remove(path, ec);
}

}  // namespace tb::frame
