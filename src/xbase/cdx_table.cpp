// A table together with its structural index, and dropping that index.
#include <system_error>

#include "xbase/compound_index.h"
#include "xbase/oslock.h"

namespace tb::xbase {

namespace {

// Only the first letter of the extension decides: ORDERS.DBF gives ORDERS.CDX, while orders.dbf or
// a name without an extension gives .cdx.
std::filesystem::path cdxNameFor(const std::filesystem::path& table) {
    std::string ext = table.extension().string();
    bool upperExt = ext.size() > 1 && ext[1] >= 'A' && ext[1] <= 'Z';
    return table.parent_path() / (table.stem().string() + (upperExt ? ".CDX" : ".cdx"));
}

}  // namespace

CompoundIndex& IndexedTable::ensureIndex() {
    if (index) return *index;
    // An index file already on disk keeps its own spelling, whatever its letter case; a name is
    // derived only when none is found.
    auto found =
        findFileNoCase(table->path().parent_path(), table->path().stem().string() + ".cdx");
    auto ix = CompoundIndex::create(*table, found ? *found : cdxNameFor(table->path()));
    // The plain pointer is taken before the move, since ownership then passes to the table and ix
    // is empty.
    index = ix.get();
    table->attachIndex(std::move(ix));
    return *index;
}

IndexedTable openTable(const std::filesystem::path& file, OpenMode mode, bool undo) {
    IndexedTable t;
    t.table = Table::open(file, mode);
    // Without this header flag the table opens with a null index, even if an index file lies
    // beside it.
    if (!(t.table->headerFlags() & 0x01)) return t;
    const std::filesystem::path& p = t.table->path();
    std::string name = p.stem().string() + ".cdx";
    auto cdx = findFileNoCase(p.parent_path(), name);
    if (!cdx) throw Error(p.string() + ": structural index " + name + " is missing");
    auto ix = CompoundIndex::open(*t.table, *cdx, undo);
    t.index = ix.get();
    t.table->attachIndex(std::move(ix));
    return t;
}

// Returns -1 when the table is not found, is in use or can not be opened for writing, otherwise 0.
int remCdx(const std::filesystem::path& table) {
    auto found = findFileNoCase(table.parent_path(), table.filename().string());
    if (!found) return -1;
    // Dropping the index under another user's feet would leave them a stale file.
    if (Table::inUse(*found)) return -1;
    int result = 0;
    try {
        OsFile f = OsFile::open(*found, FileAccess::ReadWrite);
        try {
            unsigned char b = 0;
            if (f.readAt(28, &b, 1) == 1) {
                // Clears only the structural index flag, so 0x03 becomes 0x02. This precedes the
                // removal because openTable throws when the flag is set and the index file is
                // gone.
                b = static_cast<unsigned char>(b & 0xFE);
                f.writeAt(28, &b, 1);
            }
        } catch (const Error&) {
            // A failing read or write leaves the result at 0.
        }
    } catch (const Error&) {
        result = -1;
    }
    if (auto cdx = findFileNoCase(found->parent_path(), found->stem().string() + ".cdx")) {
        std::error_code ec;
        // Passing ec keeps a failed removal from throwing, and the result does not report it.
        std::filesystem::remove(*cdx, ec);
    }
    return result;
}

}  // namespace tb::xbase
