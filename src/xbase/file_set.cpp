/*
 * Swaps a set of rebuilt files in for the current ones so that a replace cut short can be
 * completed. commit syncs the new files, renames a list of their names into place as the marker,
 * then copies each over its target; finish reads that list and repeats the same copy step. Once
 * the marker exists, the new files must stay until copied, as a target may be half overwritten.
 */
#include "xbase/file_set.h"

#include <fstream>
#include <string>
#include <system_error>

#include "xbase/value.h"

namespace tb::xbase::fileset {

namespace fs = std::filesystem;

namespace {

// Copies src over dst from the start and cuts dst to src's size.
void copyOver(OsFile& dst, const fs::path& src) {
    OsFile in = OsFile::open(src, FileAccess::Read);
    const uint64_t n = in.size();
    std::string buf(std::min<uint64_t>(n, 1u << 20), '\0');
    for (uint64_t off = 0; off < n;) {
        size_t got = in.readAt(off, buf.data(), buf.size());
        if (got == 0) throw Error(src.string() + ": is shorter than expected");
        dst.writeAt(off, buf.data(), got);
        off += got;
    }
    // A longer old file would keep its tail past n. The sync has to come before replaceOne removes
    // the source, which a repeat would need.
    if (dst.size() != n) dst.truncate(n);
    dst.sync();
}

void replaceOne(const fs::path& file, OsFile* open) {
    const fs::path from = newName(file);
    std::error_code ec;
    if (!fs::exists(from, ec)) return;  // copied already
    if (open) {
        copyOver(*open, from);
    } else {
        OsFile f = fs::exists(file, ec) ? OsFile::open(file, FileAccess::ReadWrite)
                                        : OsFile::create(file);
        copyOver(f, from);
    }
    fs::remove(from, ec);
}

}  // namespace

fs::path newName(const fs::path& file) {
    fs::path p = file;
    p += ".new";
    return p;
}

fs::path marker(const fs::path& table) {
    fs::path p = table;
    p += ".swap";
    return p;
}

void commit(const fs::path& table, const std::vector<Target>& targets) {
    // The new files are durable before the marker that points at them.
    for (const Target& t : targets) OsFile::open(newName(t.file), FileAccess::ReadWrite).sync();
    const fs::path m = marker(table);
    fs::path tmp = m;
    tmp += ".tmp";
    {
        OsFile out = OsFile::create(tmp);
        std::string list;
        // Bare names: finish looks for them in the table's own directory, so each target has to
        // lie there.
        for (const Target& t : targets) list += t.file.filename().string() + "\n";
        out.writeAt(0, list);
        out.sync();
    }
    std::error_code ec;
    // Until this rename the old files are untouched, so the throw below leaves the old set
    // current.
    fs::rename(tmp, m, ec);
    if (ec) throw Error(m.string() + ": cannot write the marker (" + ec.message() + ")");
    for (const Target& t : targets) replaceOne(t.file, t.open);
    fs::remove(m, ec);
}

bool finish(const fs::path& table, OsFile* tableFile) {
    const fs::path m = marker(table);
    std::error_code ec;
    if (!fs::exists(m, ec)) {
        // A list that was never renamed never took effect, so it is dropped and the old files
        // stand.
        fs::path tmp = m;
        tmp += ".tmp";
        fs::remove(tmp, ec);
        return false;
    }
    std::ifstream in(m);
    std::string name;
    while (std::getline(in, name)) {
        if (name.empty() || name.find('/') != std::string::npos ||
            name.find('\\') != std::string::npos)
            continue;
        fs::path file = table.parent_path() / name;
        replaceOne(file, tableFile && file == table ? tableFile : nullptr);
    }
    in.close();
    fs::remove(m, ec);
    return true;
}

void discard(const std::vector<fs::path>& files) {
    std::error_code ec;
    for (const fs::path& f : files) fs::remove(newName(f), ec);
}

}  // namespace tb::xbase::fileset
