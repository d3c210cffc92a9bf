#include "data/save_journal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <system_error>

#include "data/record_store.h"
#include "xbase/compound_index.h"

namespace tb::data {

namespace fs = std::filesystem;

namespace journal_test {
std::function<void(const char*, const fs::path&)> gStage;
}

namespace {

constexpr const char* kMagic = "TBSAVE 3";
constexpr size_t kHeaderSize = 27;         // "TBSAVE 3 <8 digits> <8 hex>\n"
constexpr uint64_t kLockPos = 0x7FFFFFFF;  // held by the writing program, or its recovery
constexpr uint64_t kLivePos = 0x7FFFFFFE;  // held by the writing program only, while it lives
// The longest line a save writes: a rewrite of the longest record, both images in hex.
constexpr size_t kMaxLine = 4 * size_t{65536} + 256;

SaveJournal* gActive = nullptr;
int gOutside = 0;
bool gUndoing = false;

// This program's saves whose undo failed; tried again before its next save.
std::vector<std::unique_ptr<SaveJournal>>& pending() {
    static std::vector<std::unique_ptr<SaveJournal>> p;
    return p;
}

JournalReporter& reporter() {
    static JournalReporter r;
    return r;
}

void report(const fs::path& file, const std::string& reason) {
    static std::set<std::string> told;
    if (!told.insert(fs::absolute(file).lexically_normal().string()).second) return;
    if (reporter()) {
        try {
            reporter()(file, reason);
        } catch (const std::exception&) {
        }
    }
}

// CRC-32 (the zip one), eight bytes a step.
const std::array<std::array<uint32_t, 256>, 8>& crcTables() {
    static const auto t = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return t;
}

uint32_t crc32(uint32_t seed, std::string_view s) {
    const auto& t = crcTables();
    uint32_t c = ~seed;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    while (n >= 8) {
        uint32_t lo = c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                           uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

std::string headerText(uint32_t count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %08u", kMagic, count);
    return std::string(buf) + " " + hex8(crc32(0, buf)) + "\n";
}

std::string hex(std::string_view s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    out.resize(s.size() * 2);
    char* o = out.data();
    for (unsigned char c : s) {
        *o++ = d[c >> 4];
        *o++ = d[c & 15];
    }
    return out;
}

bool unhex(std::string_view s, std::string& out) {
    if (s.size() % 2) return false;
    auto v = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back(static_cast<char>(a * 16 + b));
    }
    return true;
}

bool number(std::string_view s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return w;
}

std::string token() {
    std::random_device rd;
    std::mt19937_64 g((uint64_t{rd()} << 32) ^ rd() ^
                      static_cast<uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count()));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(g()));
    return buf;
}

bool isNumber(char type) { return type == 'N' || type == 'F' || type == 'I' || type == 'Y'; }

// A table a journal names: a plain file name in the journal's own folder. Empty, with
// why, when it is anything else (a folder part, a name a system reads as another, an
// index or memo file).
fs::path tableIn(const fs::path& folder, const std::string& name, std::string& why) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\\:\0", 4)) != std::string::npos) {
        why = "it names a table outside its folder: " + name;
        return {};
    }
    if (name.back() == ' ' || name.back() == '.') {
        why = "it names a file whose name ends in a blank or a dot: \"" + name + "\"";
        return {};
    }
    std::string ext = fs::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* other : {".cdx", ".fpt", ".idx", ".ndx", ".dbt", ".tbj", ".tbn"})
        if (ext == other) {
            why = "it names " + name + ", which is not a table";
            return {};
        }
    return folder / name;
}

// A file recovery may write: a regular file of folder with no other name (no link, no
// other hard link). Empty when it is; else why not.
std::string notOwnFile(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (ec) return file.filename().string() + " can not be read (" + ec.message() + ")";
    if (fs::is_symlink(st)) return file.filename().string() + " is a link";
    if (fs::is_directory(st)) return file.filename().string() + " is a folder";
    if (!fs::is_regular_file(st)) return file.filename().string() + " is not a regular file";
    if (fs::hard_link_count(file, ec) != 1 || ec)
        return file.filename().string() + " has other links";
    fs::path home = fs::canonical(folder, ec);
    fs::path in = fs::canonical(file.parent_path(), ec);
    if (ec || home != in) return file.filename().string() + " is not in the journal's folder";
    return {};
}

// The parts of a record (the deleted flag, each field, the null flags) by offset.
struct Part {
    size_t off, len;
    int field;  // -1: the flag or the null flags
};

std::vector<Part> parts(xbase::Table& t, size_t size) {
    std::vector<Part> out;
    std::vector<bool> covered(size, false);
    if (size) {
        out.push_back({0, 1, -1});
        covered[0] = true;
    }
    const auto& fs = t.fields();
    for (size_t i = 0; i < fs.size(); ++i) {
        size_t off = fs[i].offset, len = fs[i].length;
        if (off + len > size) continue;
        out.push_back({off, len, static_cast<int>(i)});
        for (size_t k = off; k < off + len; ++k) covered[k] = true;
    }
    for (size_t k = 0; k < size;) {
        if (covered[k]) {
            ++k;
            continue;
        }
        size_t e = k;
        while (e < size && !covered[e]) ++e;
        out.push_back({k, e - k, -1});
        k = e;
    }
    return out;
}

// The record is the one a rewrite was made to: every part the save did not change (the
// deleted flag aside) still holds its value.
bool sameRecord(const std::vector<Part>& ps, const std::string& cur, const std::string& before,
                const std::string& after) {
    if (cur.size() != before.size() || cur.size() != after.size()) return false;
    for (const Part& p : ps) {
        if (p.off == 0) continue;
        if (before.compare(p.off, p.len, after, p.off, p.len) == 0 &&
            cur.compare(p.off, p.len, before, p.off, p.len) != 0)
            return false;
    }
    return true;
}

// Some part the save changed holds its value as read or as written.
bool holdsWrite(const std::vector<Part>& ps, const std::string& cur, const std::string& before,
                const std::string& after) {
    if (cur.size() != before.size() || cur.size() != after.size()) return false;
    for (const Part& p : ps)
        if (p.off != 0 && before.compare(p.off, p.len, after, p.off, p.len) != 0 &&
            (cur.compare(p.off, p.len, after, p.off, p.len) == 0 ||
             cur.compare(p.off, p.len, before, p.off, p.len) == 0))
            return true;
    return false;
}

// Some part the save changed holds neither its value as read nor as written.
bool changedSince(const std::vector<Part>& ps, const std::string& cur, const std::string& before,
                  const std::string& after) {
    for (const Part& p : ps)
        if (before.compare(p.off, p.len, after, p.off, p.len) != 0 &&
            cur.compare(p.off, p.len, after, p.off, p.len) != 0 &&
            cur.compare(p.off, p.len, before, p.off, p.len) != 0)
            return true;
    return false;
}

// The record to put back: each part the save changed goes back to its value as read
// where it still holds what the save wrote, and is left where it holds its value as read
// already. A number the save moved (its write done) that someone changed since loses
// only the save's difference, where the parts the save left alone still match (others);
// anything else changed since keeps the other writer's value.
std::string merged(xbase::Table& t, const std::string& cur, const std::string& before,
                   const std::string& after, bool done, bool others) {
    std::string out = cur;
    if (cur.size() != before.size() || cur.size() != after.size()) return out;
    for (const Part& p : parts(t, cur.size())) {
        size_t off = p.off, len = p.len;
        if (before.compare(off, len, after, off, len) == 0) continue;
        if (cur.compare(off, len, before, off, len) == 0) continue;
        if (cur.compare(off, len, after, off, len) == 0) {
            out.replace(off, len, before, off, len);
            continue;
        }
        if (!done || !others || p.field < 0 || !isNumber(t.fields()[p.field].type)) continue;
        try {
            Value c = t.get(xbase::Record{cur}, p.field), b = t.get(xbase::Record{before}, p.field),
                  a = t.get(xbase::Record{after}, p.field);
            if (!c.isNumeric() || !b.isNumeric() || !a.isNumeric()) continue;
            xbase::Record r{out};
            t.set(r, p.field, Value::number(c.asDecimal() - (a.asDecimal() - b.asDecimal())));
            out = r.bytes;
        } catch (const std::exception&) {
        }
    }
    return out;
}

// The record the save appended: every byte as its journal line has it (the deleted flag
// aside: the append's own failure or an undo marks it).
bool sameAppend(const std::string& cur, const std::string& after) {
    return cur.size() == after.size() && !cur.empty() && cur.compare(1, cur.npos, after, 1) == 0;
}

std::string where(const SaveJournal::Entry& e) {
    return fs::path(e.file).filename().string() + " record " + std::to_string(e.recno);
}

}  // namespace

SaveJournal::~SaveJournal() {
    if (gActive == this) gActive = nullptr;
}

SaveJournal* SaveJournal::active() { return gOutside || gUndoing ? nullptr : gActive; }

// One line: its text, then the checksum of the text chained to the line before.
void SaveJournal::put(const std::string& text, bool durable) {
    uint32_t c = crc32(chain_, text);
    std::string line;
    line.reserve(text.size() + 10);
    line += text;
    line += ' ';
    line += hex8(c);
    line += '\n';
    file_.writeAt(end_, line);
    end_ += line.size();
    chain_ = c;
    if (durable) file_.sync();
}

void SaveJournal::putHeader() {
    file_.writeAt(0, headerText(counted_));
    end_ = std::max<uint64_t>(end_, kHeaderSize);
}

// Made under a name recovery leaves alone, locked and given its header, and only then
// renamed to its journal name. Another station's recovery removes such a file that nobody
// holds: one taken away (or held by that recovery) before its lock is made again under a
// new name.
void SaveJournal::open(const fs::path& folder) {
    for (int attempt = 1;; ++attempt) {
        const std::string tok = token();
        fs::path made = folder / (std::string(kJournalPrefix) + tok + kNewJournalExt);
        fs::path named = folder / (std::string(kJournalPrefix) + tok + kJournalExt);
        file_ = xbase::OsFile::create(made);
        path_ = made;
        if (journal_test::gStage) journal_test::gStage("created", made);
        std::string failure;
        if (!file_.tryLock(kLockPos, 1, true) || !file_.tryLock(kLivePos, 1, true)) {
            failure = "The save's journal " + made.string() + " could not be locked";
        } else {
            if (journal_test::gStage) journal_test::gStage("locked", made);
            end_ = 0;
            chain_ = 0;
            counted_ = 0;
            putHeader();
            file_.sync();
            std::error_code ec;
            fs::rename(made, named, ec);
            if (!ec) {
                path_ = named;
                named_ = true;
                return;
            }
            failure = "The save's journal " + named.string() + " could not be made (" +
                      ec.message() + ")";
            std::error_code gone;
            if (fs::exists(fs::symlink_status(made, gone))) throw xbase::Error(failure);
        }
        file_.close();
        if (attempt == 3) throw xbase::Error(failure);
    }
}

void SaveJournal::add(Entry e) {
    if (!e.store || e.store != lastStore_) {
        fs::path table = fs::absolute(e.file).lexically_normal();
        if (!file_.isOpen()) open(table.parent_path());
        // A journal names tables of its own folder only.
        if (table.parent_path() != path_.parent_path())
            throw xbase::Error(table.string() + " is not in the folder of the save's journal");
        lastStore_ = e.store;
        lastFile_ = table;
        lastName_ = hex(table.filename().string());
    }
    e.file = lastFile_;
    const std::string& name = lastName_;
    std::string line;
    line.reserve(16 + name.size() + 2 * (e.before.size() + e.after.size()));
    line += e.kind;
    line += ' ';
    line += std::to_string(e.recno);
    line += ' ';
    line += name;
    line += ' ';
    if (e.kind == 'W') {
        line += hex(e.before);
        line += ' ';
    }
    line += hex(e.after);
    entries_.push_back(std::move(e));
    try {
        // Durable before the first row; the later lines reach the file before their rows
        // do, which is what a killed program needs (the tables' own writes are not synced).
        put(line, false);
        ++counted_;
        putHeader();
        if (entries_.size() == 1) file_.sync();
    } catch (...) {
        entries_.pop_back();  // not in the journal: the write it announced does not happen
        throw;
    }
}

void SaveJournal::beforeWrite(TableStore& store, uint32_t recno, const xbase::Record& before,
                              const xbase::Record& after) {
    Entry e;
    e.kind = 'W';
    e.file = store.table().path();
    e.store = &store;
    e.recno = recno;
    e.before = before.bytes;
    e.after = after.bytes;
    add(std::move(e));
}

void SaveJournal::beforeAppend(TableStore& store, uint32_t recno, const xbase::Record& rec) {
    Entry e;
    e.kind = 'A';
    e.file = store.table().path();
    e.store = &store;
    e.recno = recno;
    e.after = rec.bytes;
    add(std::move(e));
}

void SaveJournal::written(uint32_t recno) {
    if (entries_.empty()) return;
    Entry& e = entries_.back();
    e.done = true;
    try {
        put("D " + std::to_string(recno), false);
    } catch (const std::exception&) {
        // Without the mark an undo compares with what was written, which is here.
    }
}

void SaveJournal::drop() {
    if (!file_.isOpen()) return;
    if (named_) {
        try {
            put("C", false);
        } catch (const std::exception&) {
        }
    }
    std::error_code ec;
    fs::remove(path_, ec);  // while the lock is held: nobody finds it free
    file_.close();
    if (ec) fs::remove(path_, ec);
}

void SaveJournal::finish() {
    ended_ = true;
    drop();
    entries_.clear();
}

void SaveJournal::close() { file_.close(); }

// Finds each record the save wrote as it is now, before anything is written: a rewritten
// record by its number where it still is the save's record, else by its content; an
// appended one only by the number it took, holding every byte the save gave it. A record
// that can not be identified refuses the whole journal.
bool SaveJournal::identify(std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    std::map<std::pair<TableStore*, uint32_t>, uint32_t> seen;  // the journal's number -> now
    for (size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        e.at = 0;
        e.action = 0;
        if (e.undone) continue;
        xbase::Table& t = e.store->table();
        if (e.after.size() != t.recordLength() ||
            (e.kind == 'W' && e.before.size() != t.recordLength()))
            return refuse("the structure of " + fs::path(e.file).filename().string() +
                          " changed since the save");
        const uint32_t n = t.recordCount();
        if (e.putAt && !e.takingBack) {  // an undo wrote (or was about to write) this record
            if (e.putAt <= n && t.read(e.putAt).bytes == e.image) {
                e.at = e.putAt;
                e.action = 'R';
                seen[{e.store, e.recno}] = e.at;
                continue;
            }
        }
        if (e.kind == 'A') {
            // Counted (its mark, or a later line) the record is the save's; without, the
            // append may not have reached the count, and another station's record may
            // stand on the number.
            const bool counted = e.done || i + 1 < entries_.size();
            auto it = seen.find({e.store, e.recno});
            if (it != seen.end()) {  // rewritten later in the save: put back first
                e.at = it->second;
                e.action = 'T';
                continue;
            }
            const std::string cur =
                e.recno >= 1 && e.recno <= n ? t.read(e.recno).bytes : std::string();
            if (!cur.empty() && sameAppend(cur, e.after)) {
                // Live, marked deleted by its own failure, or by an undo: taken back (again),
                // which also mends its index entries.
                e.at = e.recno;
                e.action = 'T';
            } else if (e.takingBack) {
                // An undo took it back already; what stands there now is another's.
            } else if (counted) {
                return refuse(where(e) + (cur.empty() ? " is gone (packed or zapped)"
                                                      : " was changed or moved since (a pack"
                                                        " or another program's edit)") +
                              ": it can not be told whether it is the save's");
            }
            if (e.at) seen[{e.store, e.recno}] = e.at;
            continue;
        }
        auto it = seen.find({e.store, e.recno});
        if (it != seen.end()) {
            e.at = it->second;
            e.action = 'W';
            continue;
        }
        const std::vector<Part> ps = parts(t, e.after.size());
        const std::string cur = e.recno <= n ? t.read(e.recno).bytes : std::string();
        if (sameRecord(ps, cur, e.before, e.after)) {
            e.at = e.recno;
        } else {
            // Moved by a pack: the one record whose parts the save left alone match.
            uint32_t many = 0;
            t.scan(1, n, [&](uint32_t r, const xbase::Record& rec) {
                if (sameRecord(ps, rec.bytes, e.before, e.after)) e.at = r, ++many;
            });
            if (many != 1) e.at = 0;
            // Still in its place with other parts changed since: a part the save changed
            // holds its value as read or as written.
            if (!e.at && many == 0 && holdsWrite(ps, cur, e.before, e.after)) e.at = e.recno;
            if (!e.at) {
                if (reason)
                    *reason = where(e) + (many ? " can not be told from others"
                                               : " can not be found (changed, deleted or packed)");
                return false;
            }
        }
        // A write the save went on from returned; for the last one without its mark, a
        // part changed since that holds neither value leaves it unknown.
        if (!e.done && i + 1 < entries_.size()) e.done = true;
        if (!e.done && changedSince(ps, t.read(e.at).bytes, e.before, e.after)) {
            if (reason) *reason = "whether the save wrote " + where(e) + " can not be told";
            return false;
        }
        e.action = 'W';
        seen[{e.store, e.recno}] = e.at;
    }
    return true;
}

bool SaveJournal::undo() { return replay(nullptr) == Undone::Done; }

SaveJournal::Undone SaveJournal::replay(std::string* reason) {
    if (entries_.empty()) {
        finish();
        return Undone::Done;
    }
    struct Flag {
        Flag() { gUndoing = true; }
        ~Flag() { gUndoing = false; }
    } undoing;
    std::map<fs::path, std::shared_ptr<TableStore>> held;
    std::vector<std::pair<TableStore*, uint32_t>> locks;
    auto unlockAll = [&] {
        for (auto& [s, r] : locks) s->unlock(r);
        locks.clear();
        for (Entry& e : entries_) e.store = nullptr;
    };
    auto busy = [&](std::string why) {
        if (reason) *reason = std::move(why);
        unlockAll();
        return Undone::Busy;
    };
    try {
        bool inUse = false;
        if (!openTables(held, reason, inUse)) {
            unlockAll();
            return inUse ? Undone::Busy : Undone::Refused;
        }
        if (!identify(reason)) {
            unlockAll();
            return Undone::Refused;
        }
        for (Entry& e : entries_) {
            if (!e.at) continue;
            if (!e.store->lock(e.at)) return busy("in use");
            locks.emplace_back(e.store, e.at);
        }
        // A writer killed inside an index change (a page split) leaves the tree out of
        // shape; its tags are rebuilt from the table before the undo writes through them.
        for (auto& [file, store] : held)
            if (xbase::CompoundIndex* ix = store->index()) ix->mendShape();
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.undone) continue;
            xbase::Table& t = e.store->table();
            if (e.action) {
                const std::string cur = t.read(e.at).bytes;
                std::string back;
                std::vector<xbase::Record> was;
                if (e.action == 'T') {
                    // Told first: an undo run again knows the record on that number may
                    // now be another's.
                    put("T " + std::to_string(i) + " " + std::to_string(e.at), true);
                    e.putAt = e.at;
                    e.takingBack = true;
                    e.store->takeBack(e.at, {xbase::Record{e.after}, xbase::Record{cur}});
                } else {
                    if (e.action == 'R') {
                        back = e.image;
                    } else if (e.action == 'X') {
                        back = cur;
                        back[0] = '*';
                    } else {
                        back = merged(t, cur, e.before, e.after, e.done,
                                      sameRecord(parts(t, cur.size()), cur, e.before, e.after));
                    }
                    if (back != cur || e.action == 'R') {
                        if (e.action != 'R') {
                            // What this undo writes is durable before it is written: an
                            // undo run again finds it there and does not take back twice.
                            put("R " + std::to_string(i) + " " + std::to_string(e.at) + " " +
                                    hex(back),
                                true);
                            e.putAt = e.at;
                            e.image = back;
                        }
                        was = {xbase::Record{cur}, xbase::Record{e.after}};
                        if (!e.before.empty()) was.push_back(xbase::Record{e.before});
                        e.store->restore(e.at, xbase::Record{back}, was);
                    }
                }
            }
            // The mark is in the file before the next record is touched (the next R line
            // makes it durable); one that can not be written stops the undo here.
            put("U " + std::to_string(i), false);
            e.undone = true;
        }
    } catch (const std::exception& ex) {
        const std::string what = ex.what();
        return busy(what.find("locked by another user") != std::string::npos ||
                            what.find("in use") != std::string::npos
                        ? std::string("in use")
                        : "the undo could not write (" + what + ")");
    }
    unlockAll();
    finish();
    return Undone::Done;
}

// The tables of a journal left by another program, each with a handle of its own: refused
// unless the table, its memo and its index are regular files of the journal's folder
// with no other links; busy while another holds one exclusively.
bool SaveJournal::openTables(std::map<fs::path, std::shared_ptr<TableStore>>& held,
                             std::string* reason, bool& busy) {
    const fs::path folder = path_.parent_path();
    for (Entry& e : entries_) {
        if (e.store) continue;
        std::shared_ptr<TableStore>& s = held[e.file];
        if (!s) {
            std::error_code ec;
            const std::string name = fs::path(e.file).filename().string();
            if (!fs::exists(fs::symlink_status(e.file, ec))) {
                if (reason) *reason = "the table " + name + " it names is not there";
                return false;
            }
            if (std::string why = notOwnFile(e.file, folder); !why.empty()) {
                if (reason) *reason = why;
                return false;
            }
            xbase::IndexedTable t;
            try {
                // An append cut short in its index entries leaves a tag empty, which the
                // undo's take-back mends.
                t = xbase::openTable(e.file, xbase::OpenMode::Shared, true);
            } catch (const std::exception& ex) {
                const std::string what = ex.what();
                busy = what.find("in use") != std::string::npos;
                if (reason) *reason = busy ? "in use" : name + " can not be opened (" + what + ")";
                return false;
            }
            std::vector<fs::path> files = {t.table->path()};
            if (auto memo = t.table->memoPath()) files.push_back(*memo);
            if (t.index) files.push_back(t.index->filePath());
            for (const fs::path& f : files) {
                if (!fs::exists(fs::symlink_status(f, ec)) && f != t.table->path()) continue;
                if (std::string why = notOwnFile(f, folder); !why.empty()) {
                    if (reason) *reason = why;
                    return false;
                }
            }
            s = std::make_shared<TableStore>(std::move(t.table), t.index);
        }
        e.store = s.get();
    }
    return true;
}

SaveJournal::Adopted SaveJournal::adopt(const fs::path& file, std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        file_.close();
        return Adopted::Refused;
    };
    const fs::path folder = file.parent_path();
    // The journal too is a file of its own folder only, and no larger than a save writes.
    if (std::string why = notOwnFile(file, folder); !why.empty()) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) return Adopted::Busy;  // ended meanwhile
        return refuse("the journal " + why.substr(file.filename().string().size() + 1));
    }
    try {
        file_ = xbase::OsFile::open(file, xbase::FileAccess::ReadWrite);
    } catch (const std::exception& ex) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) return Adopted::Busy;
        return refuse(std::string("it can not be opened (") + ex.what() + ")");
    }
    if (!file_.tryLock(kLockPos, 1, true)) {
        file_.close();
        if (reason) *reason = "in use";
        return Adopted::Busy;
    }
    path_ = file;
    named_ = true;
    std::error_code ec;
    if (!fs::exists(file, ec)) {  // its program ended it while we opened it
        file_.close();
        return Adopted::Busy;
    }
    try {
        const uint64_t size = file_.size();
        if (size > kJournalLimit)
            return refuse("it is larger (" + std::to_string(size) +
                          " bytes) than any save writes; it was not read");
        std::string buf;
        buf.resize(kHeaderSize);
        buf.resize(file_.readAt(0, buf.data(), kHeaderSize));
        uint32_t count = 0;
        if (buf.size() != kHeaderSize || !number(std::string_view(buf).substr(9, 8), count) ||
            headerText(count) != buf)
            return refuse(buf.compare(0, 7, kMagic, 7) == 0 && buf.compare(0, 8, kMagic) != 0
                              ? "it was written by another version of the program"
                              : "its header does not check");
        // Read a piece at a time; a line is never longer than the longest a save writes.
        uint64_t at = kHeaderSize;
        std::string pending;
        size_t lines = 0, entryLines = 0;
        bool closed = false;
        chain_ = 0;
        std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(size, uint64_t{1} << 20)) + 1);
        auto lineNo = [&] { return "line " + std::to_string(lines + 2); };
        std::string bad;
        auto take = [&](std::string_view line) -> bool {
            size_t sp = line.rfind(' ');
            uint32_t sum = 0;
            std::string_view body =
                sp == std::string_view::npos ? std::string_view() : line.substr(0, sp);
            if (sp == std::string_view::npos || line.size() - sp != 9 ||
                hex8(sum = crc32(chain_, body)) != line.substr(sp + 1)) {
                bad = lineNo() + " does not check";
                return false;
            }
            chain_ = sum;
            auto w = words(body);
            if (w.empty()) {
                bad = lineNo() + " is empty";
                return false;
            }
            // Past the lines the header counts there may be the one line whose row was
            // never written; nothing may follow it but an undo's marks.
            const bool uncounted = entryLines > count;
            uint32_t k = 0;
            if (w[0] == "C" && w.size() == 1) {
                closed = true;
            } else if (w[0] == "U" && w.size() == 2 && number(w[1], k) && k < entries_.size()) {
                entries_[k].undone = true;
            } else if (w[0] == "R" && w.size() == 4 && number(w[1], k) && k < entries_.size() &&
                       number(w[2], entries_[k].putAt) && unhex(w[3], entries_[k].image)) {
                entries_[k].takingBack = false;
            } else if (w[0] == "T" && w.size() == 3 && number(w[1], k) && k < entries_.size() &&
                       entries_[k].kind == 'A' && number(w[2], entries_[k].putAt)) {
                entries_[k].takingBack = true;
            } else if (w[0] == "D" && w.size() == 2 && !entries_.empty() && !uncounted &&
                       number(w[1], k)) {
                entries_.back().done = true;
            } else if ((w[0] == "W" && w.size() == 5) || (w[0] == "A" && w.size() == 4)) {
                Entry e;
                std::string name;
                if (uncounted || !number(w[1], e.recno) || !unhex(w[2], name) ||
                    !unhex(w.back(), e.after) || (w[0] == "W" && !unhex(w[3], e.before))) {
                    bad = lineNo() + " can not be read";
                    return false;
                }
                e.kind = w[0][0];
                std::string why;
                e.file = tableIn(folder, name, why);
                if (e.file.empty()) {
                    bad = why;
                    return false;
                }
                ++entryLines;
                entries_.push_back(std::move(e));
            } else {
                bad = lineNo() + " can not be read";
                return false;
            }
            ++lines;
            return true;
        };
        uint64_t lineStart = at;
        while (at < size) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - at));
            const size_t got = file_.readAt(at, piece.data(), want);
            if (got == 0) break;
            at += got;
            std::string_view chunk(piece.data(), got);
            while (!chunk.empty()) {
                size_t nl = chunk.find('\n');
                if (nl == std::string_view::npos) {
                    pending.append(chunk);
                    break;
                }
                pending.append(chunk.substr(0, nl));
                chunk.remove_prefix(nl + 1);
                if (!take(pending)) return refuse(bad);
                lineStart += pending.size() + 1;
                pending.clear();
            }
            if (pending.size() > kMaxLine) return refuse(lineNo() + " is longer than any save writes");
        }
        end_ = lineStart;
        if (!pending.empty()) {
            // A torn last line: a write cut short by a full disk or a kill, which did not
            // happen. It goes, so what this recovery writes follows the last whole line.
            try {
                file_.truncate(lineStart);
            } catch (const std::exception&) {
            }
        }
        if (entryLines < count)
            return refuse("it holds " + std::to_string(entryLines) + " of its " +
                          std::to_string(count) + " lines");
        if (entryLines > count) entries_.pop_back();  // announced, never written
        if (closed) entries_.clear();
        return Adopted::Taken;
    } catch (const std::exception& ex) {
        return refuse(std::string("it can not be read (") + ex.what() + ")");
    }
}

std::string SaveJournal::heldText() const {
    if (entries_.empty()) return "no record it names could be read";
    std::vector<std::pair<std::string, std::string>> tables;  // name, records
    for (const Entry& e : entries_) {
        const std::string name = fs::path(e.file).filename().string();
        auto it = std::find_if(tables.begin(), tables.end(),
                               [&](const auto& t) { return t.first == name; });
        if (it == tables.end()) it = tables.insert(tables.end(), {name, std::string()});
        it->second += (it->second.empty() ? "" : ", ") + std::to_string(e.recno) +
                      (e.kind == 'A' ? " (added)" : "") + (e.undone ? " (undone)" : "");
    }
    std::string out;
    for (const auto& [name, recs] : tables)
        out += (out.empty() ? "" : "; ") + name + " record" +
               (recs.find(',') != std::string::npos ? "s " : " ") + recs;
    return out;
}

SaveScope::SaveScope() {
    if (gActive) return;
    own_ = std::make_unique<SaveJournal>();
    gActive = own_.get();
}

SaveScope::~SaveScope() {
    if (own_ && !closed_) undo();
}

void SaveScope::finish() {
    if (!own_ || closed_) return;
    closed_ = true;
    gActive = nullptr;
    own_->finish();
}

bool SaveScope::undo() {
    if (!own_ || closed_) return true;
    closed_ = true;
    gActive = nullptr;
    bool ok = own_->undo();
    if (!ok) pending().push_back(std::move(own_));
    return ok;
}

OutsideSave::OutsideSave() { ++gOutside; }
OutsideSave::~OutsideSave() { --gOutside; }

void setJournalReporter(JournalReporter r) { reporter() = std::move(r); }

std::string unfinishedSavesText(const Recovery& r) {
    std::string text;
    auto add = [&](const fs::path& file, const std::string& why) {
        text += (text.empty() ? "a save left unfinished could not be finished: " : "; ") +
                file.filename().string() + " (" + why + ")";
    };
    for (const auto& [file, why] : r.refused) add(file, why);
    for (const auto& [file, why] : r.waiting) add(file, why.empty() ? "in use" : why);
    return text;
}

std::string setAsideText(const Recovery::SetAside& s) {
    return s.journal.filename().string() + " (" + s.why + ") was set aside as " +
           s.movedTo.string() + "; it held " + s.held;
}

namespace {

// A refused journal goes into a folder of its own beside the tables, so packs, updates and
// saves of the folder can go on; empty when it could not be moved.
fs::path setAside(const fs::path& journal) {
    std::error_code ec;
    const fs::path dir = journal.parent_path() / kRefusedFolder;
    fs::create_directory(dir, ec);
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return {};
    fs::path to = dir / journal.filename();
    for (int i = 1; fs::exists(fs::symlink_status(to, ec)) && i < 1000; ++i)
        to = dir / (journal.stem().string() + "-" + std::to_string(i) + journal.extension().string());
    fs::rename(journal, to, ec);
    return ec ? fs::path() : to;
}

bool ownFolder(const fs::path& a, const fs::path& b) {
    return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

}  // namespace

bool unfinishedSaveIn(const fs::path& folder) {
    if (gActive) return false;
    for (const auto& j : pending())
        if (ownFolder(j->path().parent_path(), folder)) return true;
    std::error_code ec;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec)) {
        const fs::path& p = d->path();
        const std::string name = p.filename().string();
        if (name.rfind(kJournalPrefix, 0) != 0 || p.extension() != kJournalExt) continue;
        // Its program holds the live byte while it writes; anything else is a save cut
        // short, whether or not another station is finishing it now.
        try {
            xbase::OsFile f = xbase::OsFile::open(p, xbase::FileAccess::Read);
            if (!f.probeLocked(kLivePos, 1)) return true;
        } catch (const std::exception&) {
            std::error_code gone;
            if (fs::exists(fs::symlink_status(p, gone))) return true;  // one that can not be read
        }
    }
    return false;
}

Recovery recoverFolder(const fs::path& folder) {
    Recovery out;
    if (gActive) return out;
    const fs::path here = fs::absolute(folder).lexically_normal();
    auto& own = pending();
    for (auto it = own.begin(); it != own.end();) {
        const fs::path p = (*it)->path();
        std::string why;
        SaveJournal::Undone u = (*it)->replay(&why);
        if (u == SaveJournal::Undone::Done) {
            ++out.undone;
            it = own.erase(it);
            continue;
        }
        if (u == SaveJournal::Undone::Refused) {
            // Set aside as another program's would be.
            Recovery::SetAside s{p, {}, why, (*it)->heldText()};
            (*it)->close();
            s.movedTo = setAside(p);
            report(p, s.movedTo.empty() ? why + "; it held " + s.held
                                        : why + "; it was set aside as " + s.movedTo.string() +
                                              "; it held " + s.held);
            if (!s.movedTo.empty()) {
                if (p.parent_path() == here) out.setAside.push_back(std::move(s));
                it = own.erase(it);
                continue;
            }
        }
        if (p.parent_path() == here) {
            if (u == SaveJournal::Undone::Refused)
                out.refused.push_back({p, why});
            else
                out.waiting.push_back({p, why});
        }
        ++it;
    }
    std::error_code ec;
    std::vector<fs::path> found, made;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec)) {
        std::string name = d->path().filename().string();
        if (name.rfind(kJournalPrefix, 0) != 0) continue;
        if (d->path().extension() == kJournalExt) found.push_back(d->path());
        if (d->path().extension() == kNewJournalExt) made.push_back(d->path());
    }
    // One its program never got to name: it announced nothing.
    for (const fs::path& p : made) {
        try {
            if (!fs::is_regular_file(fs::symlink_status(p, ec))) continue;
            xbase::OsFile f = xbase::OsFile::open(p, xbase::FileAccess::ReadWrite);
            if (f.tryLock(kLockPos, 1, true)) fs::remove(p, ec);
        } catch (const std::exception&) {
        }
    }
    std::sort(found.begin(), found.end());
    // Refused journals that could not be set aside, as they were when refused: not read
    // again before every save.
    struct Refusal {
        uintmax_t size;
        fs::file_time_type time;
        std::string why;
    };
    static std::map<fs::path, Refusal> refused;
    for (const fs::path& p : found) {
        const auto size = fs::file_size(p, ec);
        const auto time = fs::last_write_time(p, ec);
        if (auto it = refused.find(p);
            it != refused.end() && it->second.size == size && it->second.time == time) {
            out.refused.push_back({p, it->second.why});
            continue;
        }
        SaveJournal j;
        std::string why;
        SaveJournal::Adopted a = j.adopt(p, &why);
        SaveJournal::Undone u = SaveJournal::Undone::Busy;
        if (a == SaveJournal::Adopted::Taken) u = j.replay(&why);
        if (a == SaveJournal::Adopted::Refused || u == SaveJournal::Undone::Refused) {
            Recovery::SetAside s{p, {}, why, j.heldText()};
            s.movedTo = setAside(p);
            j.close();
            if (s.movedTo.empty()) s.movedTo = setAside(p);  // a system that moves closed files only
            if (!s.movedTo.empty()) {
                report(p, why + "; it was set aside as " + s.movedTo.string() + "; it held " +
                              s.held);
                out.setAside.push_back(std::move(s));
                continue;
            }
            out.refused.push_back({p, why});
            report(p, why + "; it held " + s.held);
            refused[p] = {size, time, why};
        } else if (u == SaveJournal::Undone::Done) {
            ++out.undone;
        } else if (fs::exists(fs::symlink_status(p, ec))) {
            out.waiting.push_back({p, why.empty() ? "in use" : why});
        }
    }
    return out;
}

size_t recoverSaves(const fs::path& folder) { return recoverFolder(folder).undone; }

}  // namespace tb::data
