// Folders built from the configuration: data folder CFSYSDRV + CFI, program folder
// CFSYSDRV, the folder current at start, and the option markers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tb::data {

class Variables;

// Option marker files; only their presence counts.
enum class Marker { rightb, rightj, rightk, zarq, capslock, nopic, nopopk, dorva };

std::string_view markerName(Marker m);

// A stored path in the family's form (backslashes) as a native path.
std::filesystem::path nativePath(std::string_view familyPath);

// Finds name in folder ignoring letter case; the exact spelling wins when present.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                std::string_view name);

// The folder current when this was first called; the program calls it at start.
const std::filesystem::path& folderAtStart();

class Paths {
  public:
    // Reads the folder variables from vars on every call, so changes apply at once.
    // The start folder is captured here, once.
    explicit Paths(const Variables& vars, std::filesystem::path startFolder = folderAtStart());

    const std::filesystem::path& startFolder() const { return start_; }
    std::filesystem::path programFolder() const;  // CFSYSDRV, or the start folder when empty
    std::filesystem::path dataFolder() const;     // CFSYSDRV + CFI
    // The folder a table is found under: CFSYSDRV + the folder variable ("cfi", "cfs"),
    // the start folder when both are blank.
    std::filesystem::path folder(std::string_view folderVar) const;

    std::filesystem::path dataFile(std::string_view name) const;
    std::filesystem::path programFile(std::string_view name) const;
    std::filesystem::path currentFile(std::string_view name) const;  // in the start folder

    // A form's table re-pointed to the data folder: the design-time path's file name in
    // CFSYSDRV + CFI; when both are empty, the design-time path itself.
    std::filesystem::path tablePath(std::string_view designPath) const;

    std::filesystem::path markerFolder(Marker m) const;
    bool hasMarker(Marker m) const;

    // A family path relative to the start folder unless it is absolute.
    std::filesystem::path resolve(std::string_view familyPath) const;

  private:
    std::string var(std::string_view name) const;  // trimmed text of a folder variable

    const Variables& vars_;
    std::filesystem::path start_;
};

}  // namespace tb::data
