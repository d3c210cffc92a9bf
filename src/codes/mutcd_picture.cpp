#include "codes/mutcd_picture.h"

#include <system_error>

#include "data/paths.h"
#include "data/value.h"

namespace tb::codes {

namespace fs = std::filesystem;

std::optional<fs::path> mutcdPicturePath(const fs::path& startFolder, std::string_view code) {
    std::string name = data::trim(code);
    // Codes are free text: only a plain file name may come of them.
    if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    // Names are matched whatever their case; without a match the plain spelling is used, so a path
    // comes back even for a picture that does not exist.
    fs::path folder = data::findNoCase(startFolder, "MUTCD").value_or(startFolder / "MUTCD");
    name += ".jpg";
    return data::findNoCase(folder, name).value_or(folder / name);
}

fs::path mutcdPictureShown(const fs::path& startFolder, std::string_view code) {
    std::error_code ec;
    if (auto p = mutcdPicturePath(startFolder, code); p && fs::is_regular_file(*p, ec)) return *p;
    return data::findNoCase(startFolder, "nopict.jpg").value_or(startFolder / "nopict.jpg");
}

}  // namespace tb::codes
