/*
 * Builds file locations from path variables, falling back on the start folder when they are blank.
 * The variables are joined as plain text before resolve makes the result absolute, so they must
 * carry their own separators. Markers are files whose mere presence, in a folder chosen per
 * marker, is the answer.
 */
#include "data/paths.h"

#include <system_error>

#include "data/value.h"
#include "data/variables.h"

namespace tb::data {

namespace fs = std::filesystem;

std::string_view markerName(Marker m) {
    switch (m) {
        case Marker::rightb:
            return "rightb";
        case Marker::rightj:
            return "rightj";
        case Marker::rightk:
            return "rightk";
        case Marker::zarq:
            return "zarq";
        case Marker::capslock:
            return "capslock";
        case Marker::nopic:
            return "nopic";
        case Marker::nopopk:
            return "nopopk";
        case Marker::dorva:
            return "dorva";
    }
    return {};
}

fs::path nativePath(std::string_view familyPath) {
    std::string s(familyPath);
    for (char& c : s)
        if (c == '\\') c = static_cast<char>(fs::path::preferred_separator);
    return fs::path(s);
}

// An exact match wins without a listing. Otherwise the folder is searched ignoring case, which
// matters on file systems that tell case apart. A folder that cannot be read gives nothing rather
// than an exception.
std::optional<fs::path> findNoCase(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    fs::path exact = folder / fs::path(std::string(name));
    if (fs::exists(exact, ec)) return exact;
    std::string want = lower(name);
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == want) return it->path();
    }
    return std::nullopt;
}

// Fixed at the first call, so later changes of the current directory have no effect; it has to be
// called before any such change.
const fs::path& folderAtStart() {
    static const fs::path start = fs::current_path();
    return start;
}

Paths::Paths(const Variables& vars, fs::path startFolder)
    : vars_(vars), start_(std::move(startFolder)) {}

// Trimmed so that padding blanks do not end up inside a joined path.
std::string Paths::var(std::string_view name) const { return trim(vars_.text(name)); }

fs::path Paths::resolve(std::string_view familyPath) const {
    fs::path p = nativePath(familyPath);
    // A network share (\\server\share\...) names no drive; the Windows build's library
    // does not take it for absolute and would put the start folder's drive before it.
    auto sep = [](char c) { return c == '\\' || c == '/'; };
    bool share = familyPath.size() > 2 && sep(familyPath[0]) && sep(familyPath[1]);
    return p.is_absolute() || share ? p : start_ / p;
}

fs::path Paths::programFolder() const {
    std::string drv = var("cfsysdrv");
    return drv.empty() ? start_ : resolve(drv);
}

fs::path Paths::dataFolder() const { return folder("cfi"); }

// With cfsysdrv "F:\" and a folder variable of "data\", the result is F:\data\. A relative result
// is placed under the start folder.
fs::path Paths::folder(std::string_view folderVar) const {
    const std::string prefix = var("cfsysdrv") + var(folderVar);
    return prefix.empty() ? start_ : resolve(prefix);
}

fs::path Paths::dataFile(std::string_view name) const {
    return resolve(var("cfsysdrv") + var("cfi") + trim(name));
}

fs::path Paths::programFile(std::string_view name) const {
    return resolve(var("cfsysdrv") + trim(name));
}

fs::path Paths::currentFile(std::string_view name) const { return start_ / nativePath(name); }

// Once either variable is set, the designed folder is dropped and only the file name kept:
// "..\dbf\cust.dbf" with "F:\" and "data\" becomes F:\data\cust.dbf. With both blank the designed
// path is used as it stands, relative to the start folder.
fs::path Paths::tablePath(std::string_view designPath) const {
    std::string drv = var("cfsysdrv"), cfi = var("cfi");
    if (drv.empty() && cfi.empty()) return resolve(designPath);
    size_t cut = designPath.find_last_of("\\/");
    std::string_view file = cut == std::string_view::npos ? designPath : designPath.substr(cut + 1);
    return resolve(drv + cfi + trim(file));
}

fs::path Paths::markerFolder(Marker m) const {
    switch (m) {
        case Marker::zarq:
        case Marker::capslock:
            return programFolder();
        case Marker::nopic:
            return start_;
        default:
            // The remaining markers lie in the data folder with cfsysdir put between drive and
            // folder.
            return resolve(var("cfsysdrv") + var("cfsysdir") + var("cfi"));
    }
}

bool Paths::hasMarker(Marker m) const {
    return findNoCase(markerFolder(m), markerName(m)).has_value();
}

}  // namespace tb::data
