/*
 * Sweeps leftover work tables, taking the names from one folder and deleting in another. The .DBF
 * stems found in the CFZ folder are filtered by first character, then each is looked up in the CFI
 * folder, where the table and its companion files go unless the table is in use. The program
 * folder's .FKY files follow. The returned names are the tables skipped as in use; a file that
 * could not be deleted is not reported.
 */
#include "frame/delwork.h"

#include <cctype>
#include <system_error>

#include "data/paths.h"
#include "data/value.h"
#include "xbase/table.h"

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

// Upper-case stems of the files in folder with the extension (upper case, with the dot).
std::vector<std::string> stemsWith(const fs::path& folder, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code overloads an unreadable or absent folder ends the loop and gives an
    // empty or shorter list instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (data::upper(it->path().extension().string()) != ext) continue;
        out.push_back(data::upper(it->path().stem().string()));
    }
    return out;
}

void removeNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // Every spelling of the name goes, as a case-sensitive folder may hold several.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (data::upper(it->path().filename().string()) == data::upper(name)) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

bool isWorkName(const std::string& stem) {
    if (stem.empty()) return false;
    // isdigit is undefined for negative values, which a plain char may hold for accented letters.
    auto c = static_cast<unsigned char>(stem[0]);
    // "12AB" and "_TMP" pass, "SIGN" does not.
    return std::isdigit(c) || c == '_';
}

}  // namespace

std::vector<std::string> delwork(const ReindexEnv& env) {
    std::vector<std::string> kept;
    const fs::path listed = tableFolder(FolderVar::CFZ, env);
    const fs::path data = tableFolder(FolderVar::CFI, env);
    for (const std::string& stem : stemsWith(listed, ".DBF")) {
        if (!isWorkName(stem)) continue;
        // A report running elsewhere keeps its work table.
        if (auto dbf = data::findNoCase(data, stem + ".DBF"); dbf && xbase::Table::inUse(*dbf)) {
            // The stem is in upper case here, and none of the table's four files is touched.
            kept.push_back(stem);
            continue;
        }
        for (const char* ext : {".DBF", ".FPT", ".CDX", ".IDX"}) removeNoCase(data, stem + ext);
    }
    const fs::path program = env.paths.programFolder();
    for (const std::string& stem : stemsWith(program, ".FKY")) removeNoCase(program, stem + ".FKY");
    return kept;
}

}  // namespace tb::frame
