// Walks every tag of a table's structural index and compares it with the keys computed
// afresh from the records (deleted records included, FOR clauses applied); checks the
// shape of every tree and the free page list; and, for the whole table, the header count,
// every record and the memo file.
#include "xbase/index_check.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "xbase/compound_index.h"
#include "xbase/memo.h"
#include "xbase/table_impl.h"

namespace tb::xbase {

namespace {

using namespace std::chrono_literals;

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

// Tries a lock for a while: writers hold theirs for moments.
bool lockFor(OsFile& f, uint64_t off, uint64_t len, std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (!f.tryLock(off, len, false)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

// Shared locks of the check on the table header (no append runs meanwhile) through a
// handle of its own, and the probe for record locks of others (an update under way).
class TableReadLock {
  public:
    explicit TableReadLock(Table& t) : file_(OsFile::open(t.path(), FileAccess::Read)) {
        const bool structural = (t.headerFlags() & 0x01) != 0;
        header_ = structural ? lockpos::kHeader : lockpos::kOldHeader;
        const uint64_t maxRecords =
            (0x80000000ull - t.headerLength() - 2) / (uint64_t{t.recordLength()} + 1);
        recordsFrom_ = structural ? lockpos::kHeader - maxRecords : lockpos::kOldFile;
        recordsLen_ = structural ? maxRecords : lockpos::kOldFileLen;
        locked_ = lockFor(file_, header_, 1, 10s);
    }
    ~TableReadLock() {
        if (locked_) file_.unlock(header_, 1);
    }
    TableReadLock(const TableReadLock&) = delete;
    TableReadLock& operator=(const TableReadLock&) = delete;

    bool locked() const { return locked_; }
    bool recordsLockedElsewhere() const { return file_.probeLocked(recordsFrom_, recordsLen_); }

  private:
    OsFile file_;
    uint64_t header_ = 0, recordsFrom_ = 0, recordsLen_ = 0;
    bool locked_ = false;
};

struct Findings {
    std::ostream& out;
    int problems = 0;
    void operator()(const std::string& s) {
        out << s << "\n";
        ++problems;
    }
};

bool checkTag(CompoundIndex& ix, const CompoundIndex::Tag& t, std::ostream& out) {
    const std::string& name = t.header.name;
    if (!t.problem.empty() && (t.header.collation.empty() || t.stale)) {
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
    std::vector<cdx::Entry> have =
        cdx::Tree(ix.file(), t.header.offset, t.header.keyLen, t.type.fill(), t.what).entries();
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

// Every tree's shape, then the free list against the pages in use. The caller holds the
// index lock.
void checkPages(CompoundIndex& ix, Findings& problem) {
    cdx::File& f = ix.file();
    std::vector<std::string> found;
    std::unordered_set<uint32_t> live{0, cdx::kPageSize};
    for (const auto& t : ix.tags()) {
        live.insert(t.header.offset);
        live.insert(t.header.offset + cdx::kPageSize);
    }
    f.directory().verify(found, live);
    for (const auto& t : ix.tags())
        cdx::Tree(f, t.header.offset, t.header.keyLen, t.type.fill(), t.what).verify(found, live);
    for (const std::string& s : found) problem(s);
    std::string broken;
    for (uint32_t page : f.freeList(broken))
        if (live.count(page))
            problem(f.path().filename().string() + ": free page " + std::to_string(page) +
                    " is in use");
    if (!broken.empty()) problem(f.path().filename().string() + ": " + broken);
}

void checkIndexPart(CompoundIndex& ix, Findings& problem) {
    for (const auto& tag : ix.tags()) {
        try {
            if (!checkTag(ix, tag, problem.out)) ++problem.problems;
        } catch (const Error& e) {
            problem(e.what());
        }
    }
    try {
        checkPages(ix, problem);
    } catch (const Error& e) {
        problem(e.what());
    }
}

uint32_t le32(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

void checkRecordsAndMemo(Table& t, Findings& problem) {
    const std::string file = t.path().filename().string();
    uint64_t size = std::filesystem::file_size(t.path());
    uint32_t n = t.recordCount();
    uint64_t need = t.headerLength() + uint64_t{n} * t.recordLength();
    if (size < need) {
        problem("problem: file holds fewer records than the header count " + std::to_string(n));
    } else if (size > need + 1 + t.recordLength()) {
        // Zeros past one record's worth: the space an exclusive writer allocated ahead and
        // was killed before it gave back.
        const uint64_t from = need + 1 + t.recordLength();
        bool zeros = size - from <= (uint64_t{64} << 20);
        OsFile f = OsFile::open(t.path(), FileAccess::Read);
        std::string buf;
        for (uint64_t at = from; zeros && at < size;) {
            size_t k = static_cast<size_t>(std::min<uint64_t>(size - at, 1u << 20));
            buf.resize(k);
            zeros = f.readAt(at, buf.data(), k) == k &&
                    buf.find_first_not_of('\0') == std::string::npos;
            at += k;
        }
        if (zeros)
            problem.out << "note: " << size - need
                        << " bytes after the last record, zeros allocated ahead by a writer\n";
        else
            problem("problem: file has " + std::to_string(size - need) +
                    " bytes after the last record");
    } else if (size > need + 1) {
        // One record's worth: an append that stopped before it wrote the count; the next
        // append writes over it.
        problem.out << "note: " << size - need << " bytes after the last record\n";
    }
    std::unique_ptr<MemoFile> memo;
    if (auto mp = t.memoPath()) memo = MemoFile::open(*mp, FileAccess::Read);
    std::multimap<uint32_t, std::pair<uint32_t, uint32_t>> used;  // block -> (blocks, recno)
    const auto& fields = t.fields();
    for (uint32_t r = 1; r <= n; ++r) {
        Record rec;
        try {
            rec = t.read(r);
        } catch (const Error& e) {
            problem(std::string("problem: ") + e.what());
            break;
        }
        if (rec.bytes[0] != ' ' && rec.bytes[0] != '*')
            problem("problem: record " + std::to_string(r) + " has deletion byte " +
                    std::to_string(static_cast<unsigned char>(rec.bytes[0])));
        for (size_t i = 0; i < fields.size(); ++i) {
            try {
                t.get(rec, static_cast<int>(i));
            } catch (const Error& e) {
                problem("problem: record " + std::to_string(r) + " field " + fields[i].name + ": " +
                        e.what());
                continue;
            }
            char ty = fields[i].type;
            if (!memo || (ty != 'M' && ty != 'G' && ty != 'W') || fields[i].length != 4 ||
                t.isNull(rec, static_cast<int>(i)))
                continue;
            uint32_t block = le32(rec.bytes.data() + fields[i].offset);
            if (block) used.emplace(block, std::make_pair(memo->blocksUsed(block), r));
        }
    }
    if (!memo) return;
    uint32_t end = memo->firstBlock();
    for (auto& [block, info] : used) {
        if (block < end)
            problem("problem: memo of record " + std::to_string(info.second) +
                    " overlaps another at block " + std::to_string(block));
        end = std::max(end, block + info.first);
    }
    // Next-free and the size together, under the memo header lock of the writers.
    OsFile lock = OsFile::open(memo->path(), FileAccess::Read);
    if (!lockFor(lock, 0, 1, 2s)) {
        problem("problem: " + memo->path().filename().string() +
                ": the memo header is locked by another user");
        return;
    }
    uint32_t next = memo->nextFree();
    uint64_t memoSize = lock.size();
    lock.unlock(0, 1);
    const std::string at = "problem: memo next-free block " + std::to_string(next);
    if (next < memo->firstBlock())
        problem(at + " lies inside the memo header");
    else if (uint64_t{next} * memo->blockSize() > memoSize + memo->blockSize())
        problem(at + " lies past the end of the memo file (" + std::to_string(memoSize) +
                " bytes)");
    else if (uint64_t{next} * memo->blockSize() < memoSize) {
        // One value past next-free that ends the file: a write killed before it moved
        // next-free; the next write goes over it, as the writers do.
        const uint32_t blocks = memo->blocksUsed(next);
        if (blocks && (uint64_t{next} + blocks) * memo->blockSize() >= memoSize)
            problem.out << "note: a memo value at block " << next
                        << " past next-free was never acknowledged\n";
        else
            problem(at + " lies before the end of the memo file (" + std::to_string(memoSize) +
                    " bytes)");
    }
    else if (next < end)
        problem(at + " lies inside used blocks (end " + std::to_string(end) + ")");
}

// One pass under the locks; busy tells whether others held record locks meanwhile.
int checkOnce(const std::filesystem::path& path, std::ostream& out, bool withTable, bool& busy) {
    Findings problem{out};
    IndexedTable t;
    try {
        t = openTable(path, OpenMode::ReadOnly);
    } catch (const Error& e) {
        if (!withTable) {
            problem(e.what());
            return problem.problems;
        }
        // The table alone, then what was wrong with its index.
        try {
            t.table = Table::open(path, OpenMode::ReadOnly);
        } catch (const Error&) {
            problem(e.what());
            return problem.problems;
        }
        problem(e.what());
    }
    TableReadLock lock(*t.table);
    if (!lock.locked()) {
        problem(t.table->path().string() + ": the table header is locked by another user");
        busy = true;
        return problem.problems;
    }
    try {
        std::optional<cdx::FileLock> ilock;
        if (t.index) ilock.emplace(t.index->file());
        if (withTable) checkRecordsAndMemo(*t.table, problem);
        if (t.index)
            checkIndexPart(*t.index, problem);
        else if (!withTable)
            out << "no structural index\n";
        // Asked while the index lock still holds back a writer whose record waits for it:
        // once it is let go, the writer finishes and unlocks its record at once.
        busy = problem.problems > 0 && lock.recordsLockedElsewhere();
    } catch (const Error& e) {
        problem(e.what());
    }
    busy = busy || (problem.problems > 0 && lock.recordsLockedElsewhere());
    return problem.problems;
}

int checkWithRetries(const std::filesystem::path& path, std::ostream& out, bool withTable) {
    // A record written by another user whose index entries wait for the index lock the
    // check holds looks like damage: such findings are checked again.
    for (int attempt = 0;; ++attempt) {
        std::ostringstream report;
        bool busy = false;
        int problems = checkOnce(path, report, withTable, busy);
        if (problems == 0 || !busy || attempt >= 40) {
            out << report.str();
            return problems;
        }
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace

bool checkIndexes(const std::filesystem::path& path, std::ostream& out) {
    return checkWithRetries(path, out, false) == 0;
}

int checkTable(const std::filesystem::path& path, std::ostream& out) {
    return checkWithRetries(path, out, true);
}

}  // namespace tb::xbase
