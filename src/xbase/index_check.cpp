// Walks every tag of a table's structural index and compares it with the keys computed
// afresh from the records (deleted records included, FOR clauses applied).
#include "xbase/index_check.h"

#include <algorithm>
#include <cstring>

#include "xbase/compound_index.h"

namespace tb::xbase {

namespace {

std::string printable(const std::string& key) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : key) {
        if (c >= 32 && c < 127) {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool checkTag(CompoundIndex& ix, const CompoundIndex::Tag& t, std::ostream& out) {
    const std::string& name = t.header.name;
    if (!t.problem.empty() && t.header.collation.empty()) {
        out << t.problem << "\n";
        return false;
    }
    std::vector<cdx::Entry> want;
    Table& table = ix.table();
    table.scan(1, table.recordCount(), [&](uint32_t recno, const Record& rec) {
        if (auto k = ix.keyOf(t, rec, recno)) want.push_back({std::move(*k), recno});
    });
    if (t.header.collation.empty()) {
        std::stable_sort(want.begin(), want.end(),
                         [](const cdx::Entry& a, const cdx::Entry& b) { return a.key < b.key; });
    } else {
        out << "tag " << name << ": collation " << t.header.collation << ", order not checked\n";
    }
    if (t.header.options & (cdx::opt::Unique | cdx::opt::Candidate)) {
        auto end =
            std::unique(want.begin(), want.end(), [](auto& a, auto& b) { return a.key == b.key; });
        want.erase(end, want.end());
    }
    std::vector<cdx::Entry> have;
    {
        cdx::FileLock lock(ix.file());
        have =
            cdx::Tree(ix.file(), t.header.offset, t.header.keyLen, t.type.fill(), t.what).entries();
    }
    if (!t.header.collation.empty()) {
        auto byRec = [](auto& a, auto& b) { return a.recno < b.recno; };
        std::sort(want.begin(), want.end(), byRec);
        std::sort(have.begin(), have.end(), byRec);
    }
    for (size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
        bool same = i < want.size() && i < have.size() && want[i].recno == have[i].recno &&
                    want[i].key == have[i].key;
        if (same) continue;
        out << "tag " << name << ": entry " << i + 1 << ": ";
        if (i < have.size())
            out << "index has record " << have[i].recno << " \"" << printable(have[i].key) << "\"";
        else
            out << "index ends";
        out << ", table gives ";
        if (i < want.size())
            out << "record " << want[i].recno << " \"" << printable(want[i].key) << "\"";
        else
            out << "no more entries";
        out << " (" << have.size() << " entries, " << want.size() << " expected)\n";
        return false;
    }
    out << "tag " << name << ": " << have.size() << " entries ok\n";
    return true;
}

}  // namespace

bool checkIndexes(const std::filesystem::path& path, std::ostream& out) {
    IndexedTable t;
    try {
        t = openTable(path, OpenMode::ReadOnly);
    } catch (const Error& e) {
        out << e.what() << "\n";
        return false;
    }
    if (!t.index) {
        out << "no structural index\n";
        return true;
    }
    bool ok = true;
    for (const auto& tag : t.index->tags()) {
        try {
            ok = checkTag(*t.index, tag, out) && ok;
        } catch (const Error& e) {
            out << e.what() << "\n";
            ok = false;
        }
    }
    return ok;
}

}  // namespace tb::xbase
