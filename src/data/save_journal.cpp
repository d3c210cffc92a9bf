#include "data/save_journal.h"

#include <algorithm>
#include <array>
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

constexpr const char* kMagic = "TBSAVE 2";
constexpr size_t kHeaderSize = 27;         // "TBSAVE 2 <8 digits> <8 hex>\n"
constexpr uint64_t kLockPos = 0x7FFFFFFF;  // held by the writing program while it lives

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

// A table a journal names: a plain file name in the journal's own folder (a link in it
// must stay in it). Empty when it is anything else.
fs::path tableIn(const fs::path& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
        return {};
    fs::path p = folder / name;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        fs::path target = fs::canonical(p, ec);
        if (ec) return {};
        fs::path home = fs::canonical(folder, ec);
        if (ec || target.parent_path() != home) return {};
    }
    return p;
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

// Same fields (counters aside); the deleted flag too unless anyFlag.
bool sameAppend(xbase::Table& t, const std::string& cur, const std::string& after, bool anyFlag) {
    if (cur.size() != after.size() || cur.empty()) return false;
    if (!anyFlag && cur[0] != after[0]) return false;
    for (const auto& f : t.fields()) {
        if (f.flags & xbase::fieldflag::AutoInc) continue;
        if (f.offset + f.length > cur.size()) return false;
        if (cur.compare(f.offset, f.length, after, f.offset, f.length) != 0) return false;
    }
    return true;
}

// Most of the fields as the save appended them: the save's line, changed since.
bool mostlySame(xbase::Table& t, const std::string& cur, const std::string& after) {
    if (cur.size() != after.size()) return false;
    size_t same = 0;
    for (const auto& f : t.fields())
        if (f.offset + f.length <= cur.size() &&
            cur.compare(f.offset, f.length, after, f.offset, f.length) == 0)
            ++same;
    return same * 2 > t.fields().size();
}

// The appended record among those past the count before.
uint32_t findAppended(TableStore& store, uint32_t countBefore, const std::string& after) {
    xbase::Table& t = store.table();
    uint32_t n = t.recordCount();
    for (uint32_t r = countBefore + 1; r <= n; ++r)
        if (sameAppend(t, t.read(r).bytes, after, true)) return r;
    return 0;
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
// renamed to its journal name.
void SaveJournal::open(const fs::path& folder) {
    const std::string tok = token();
    fs::path made = folder / (std::string(kJournalPrefix) + tok + kNewJournalExt);
    fs::path named = folder / (std::string(kJournalPrefix) + tok + kJournalExt);
    file_ = xbase::OsFile::create(made);
    path_ = made;
    if (journal_test::gStage) journal_test::gStage("created", made);
    if (!file_.tryLock(kLockPos, 1, true))
        throw xbase::Error("The save's journal " + made.string() + " could not be locked");
    if (journal_test::gStage) journal_test::gStage("locked", made);
    end_ = 0;
    chain_ = 0;
    counted_ = 0;
    putHeader();
    file_.sync();
    std::error_code ec;
    fs::rename(made, named, ec);
    if (ec)
        throw xbase::Error("The save's journal " + named.string() + " could not be made (" +
                           ec.message() + ")");
    path_ = named;
    named_ = true;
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

void SaveJournal::beforeAppend(TableStore& store, uint32_t countBefore, const xbase::Record& rec) {
    Entry e;
    e.kind = 'A';
    e.file = store.table().path();
    e.store = &store;
    e.recno = countBefore;
    e.base = countBefore;
    e.after = rec.bytes;
    add(std::move(e));
}

void SaveJournal::written(uint32_t recno) {
    if (entries_.empty()) return;
    Entry& e = entries_.back();
    e.done = true;
    if (e.kind == 'A') e.recno = recno;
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

// Finds each record the save wrote as it is now, before anything is written: by its
// number where it still is the save's record, else by its content. A rewritten record
// that is nowhere to be found refuses the whole journal.
bool SaveJournal::identify(std::string* reason) {
    std::map<std::pair<TableStore*, uint32_t>, uint32_t> seen;  // the journal's number -> now
    for (size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        e.at = 0;
        e.action = 0;
        if (e.undone) continue;
        xbase::Table& t = e.store->table();
        const uint32_t n = t.recordCount();
        if (e.putAt) {  // an undo wrote (or was about to write) this record
            if (e.putAt <= n && t.read(e.putAt).bytes == e.image) {
                e.at = e.putAt;
                e.action = 'R';
                seen[{e.store, e.recno}] = e.at;
                continue;
            }
        }
        if (e.kind == 'A') {
            if (!e.done) {
                e.recno = findAppended(*e.store, e.base, e.after);
                // Its mark not yet written and changed since: the first record past the
                // count before, where it still is the save's line.
                if (!e.recno && e.base < n && mostlySame(t, t.read(e.base + 1).bytes, e.after))
                    e.recno = e.base + 1;
            }
            if (e.recno == 0) continue;  // never appended
            auto it = seen.find({e.store, e.recno});
            if (it != seen.end()) {  // rewritten later in the save: put back first
                e.at = it->second;
                e.action = 'T';
                continue;
            }
            std::string cur = e.recno <= n ? t.read(e.recno).bytes : std::string();
            if (sameAppend(t, cur, e.after, true)) {
                // Live, marked deleted while its index entries go in, or by an undo: taken
                // back again, which also mends its index entries.
                e.at = e.recno;
                e.action = 'T';
            } else {
                // Moved by a pack: the one live record with its content.
                uint32_t found = 0, many = 0;
                t.scan(1, n, [&](uint32_t r, const xbase::Record& rec) {
                    if (sameAppend(t, rec.bytes, e.after, false)) found = r, ++many;
                });
                if (many > 1) {
                    if (reason) *reason = where(e) + " can not be told from its copies";
                    return false;
                }
                if (found) {
                    e.at = found;
                    e.action = 'T';
                } else if (!cur.empty() && cur[0] != '*' && e.recno > e.base &&
                           mostlySame(t, cur, e.after)) {
                    // Still in its place, changed by another station: it goes with the save.
                    e.at = e.recno;
                    e.action = 'X';
                }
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
    try {
        for (Entry& e : entries_) {
            if (!e.store) {
                std::shared_ptr<TableStore>& s = held[e.file];
                if (!s) {
                    // A handle of its own, opened for an undo: an append cut short in its
                    // index entries leaves a tag empty, which the undo's take-back mends.
                    xbase::IndexedTable t = xbase::openTable(e.file, xbase::OpenMode::Shared, true);
                    s = std::make_shared<TableStore>(std::move(t.table), t.index);
                }
                e.store = s.get();
            }
        }
        if (!identify(reason)) {
            unlockAll();
            return Undone::Refused;
        }
        for (Entry& e : entries_) {
            if (!e.at) continue;
            if (!e.store->lock(e.at)) {
                unlockAll();
                return Undone::Busy;
            }
            locks.emplace_back(e.store, e.at);
        }
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.undone) continue;
            xbase::Table& t = e.store->table();
            if (e.action) {
                const std::string cur = t.read(e.at).bytes;
                std::string back;
                std::vector<xbase::Record> was;
                if (e.action == 'T') {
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
    } catch (const std::exception&) {
        unlockAll();
        return Undone::Busy;
    }
    unlockAll();
    finish();
    return Undone::Done;
}

SaveJournal::Adopted SaveJournal::adopt(const fs::path& file, std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        file_.close();
        entries_.clear();
        return Adopted::Refused;
    };
    try {
        file_ = xbase::OsFile::open(file, xbase::FileAccess::ReadWrite);
        if (!file_.tryLock(kLockPos, 1, true)) {
            file_.close();
            return Adopted::Busy;
        }
        path_ = file;
        named_ = true;
        if (!fs::exists(file)) {  // its program ended it while we opened it
            file_.close();
            return Adopted::Busy;
        }
        std::string text(static_cast<size_t>(file_.size()), '\0');
        text.resize(file_.readAt(0, text.data(), text.size()));
        end_ = text.size();
        uint32_t count = 0;
        {
            std::string_view h = std::string_view(text).substr(0, kHeaderSize);
            if (h.size() != kHeaderSize || !number(h.substr(9, 8), count) || headerText(count) != h)
                return refuse("its header does not check");
        }
        const fs::path folder = file.parent_path();
        size_t at = kHeaderSize, lines = 0, entryLines = 0;
        bool closed = false;
        chain_ = 0;
        for (; at < text.size(); ++lines) {
            size_t nl = text.find('\n', at);
            if (nl == std::string::npos)
                return refuse("line " + std::to_string(lines + 2) + " is cut short");
            std::string_view line = std::string_view(text).substr(at, nl - at);
            at = nl + 1;
            size_t sp = line.rfind(' ');
            uint32_t sum = 0;
            std::string_view body =
                sp == std::string_view::npos ? std::string_view() : line.substr(0, sp);
            if (sp == std::string_view::npos || line.size() - sp != 9 ||
                hex8(sum = crc32(chain_, body)) != line.substr(sp + 1))
                return refuse("line " + std::to_string(lines + 2) + " does not check");
            chain_ = sum;
            auto w = words(body);
            if (w.empty()) return refuse("line " + std::to_string(lines + 2) + " is empty");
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
            } else if (w[0] == "D" && w.size() == 2 && !entries_.empty() && !uncounted &&
                       number(w[1], k)) {
                entries_.back().done = true;
                if (entries_.back().kind == 'A') entries_.back().recno = k;
            } else if ((w[0] == "W" && w.size() == 5) || (w[0] == "A" && w.size() == 4)) {
                Entry e;
                std::string name;
                if (uncounted || !number(w[1], e.recno) || !unhex(w[2], name) ||
                    !unhex(w.back(), e.after) || (w[0] == "W" && !unhex(w[3], e.before)))
                    return refuse("line " + std::to_string(lines + 2) + " can not be read");
                e.kind = w[0][0];
                e.base = e.recno;
                e.file = tableIn(folder, name);
                if (e.file.empty()) return refuse("it names a table outside its folder: " + name);
                ++entryLines;
                entries_.push_back(std::move(e));
            } else {
                return refuse("line " + std::to_string(lines + 2) + " can not be read");
            }
        }
        if (entryLines < count)
            return refuse("it holds " + std::to_string(entryLines) + " of its " +
                          std::to_string(count) + " lines");
        if (entryLines > count) entries_.pop_back();  // announced, never written
        if (closed) entries_.clear();
        return Adopted::Taken;
    } catch (const std::exception& e) {
        file_.close();
        entries_.clear();
        return Adopted::Busy;
    }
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
    for (const fs::path& file : r.waiting) add(file, "in use");
    return text;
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
        if (p.parent_path() == here) {
            if (u == SaveJournal::Undone::Refused)
                out.refused.push_back({p, why});
            else
                out.waiting.push_back(p);
        }
        if (u == SaveJournal::Undone::Refused) report(p, why);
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
            xbase::OsFile f = xbase::OsFile::open(p, xbase::FileAccess::ReadWrite);
            if (f.tryLock(kLockPos, 1, true)) fs::remove(p, ec);
        } catch (const std::exception&) {
        }
    }
    std::sort(found.begin(), found.end());
    // Refused journals as they were when refused: not read again before every save.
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
            out.refused.push_back({p, why});
            report(p, why);
            refused[p] = {size, time, why};
        } else if (u == SaveJournal::Undone::Done) {
            ++out.undone;
        } else if (fs::exists(p, ec)) {
            out.waiting.push_back(p);
        }
    }
    return out;
}

size_t recoverSaves(const fs::path& folder) { return recoverFolder(folder).undone; }

}  // namespace tb::data
