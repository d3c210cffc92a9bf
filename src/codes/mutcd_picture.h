// Where the picture of a MUTCD code lives: MUTCD\<code>.jpg under the folder current at
// start, the code without leading and trailing blanks; nopict.jpg stands in when missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tb::codes {

// The picture file of a code; nullopt when the code holds a path separator, a drive
// colon or "..", which would name a file outside the MUTCD folder.
std::optional<std::filesystem::path> mutcdPicturePath(const std::filesystem::path& startFolder,
                                                      std::string_view code);

// What the picture box shows: the code's picture when its file exists, else nopict.jpg.
std::filesystem::path mutcdPictureShown(const std::filesystem::path& startFolder,
                                        std::string_view code);

}  // namespace tb::codes
