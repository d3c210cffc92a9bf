#include "data/save_journal.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <random>
#include <system_error>

#include "data/record_store.h"
#include "xbase/compound_index.h"

namespace tb::data {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "TBSAVE 1\n";
constexpr uint64_t kLockPos = 0x7FFFFFFF;  // held by the writing program while it lives

SaveJournal* gActive = nullptr;
int gOutside = 0;
bool gUndoing = false;

// This program's saves whose undo failed; tried again before its next save.
std::vector<std::unique_ptr<SaveJournal>>& pending() {
    static std::vector<std::unique_ptr<SaveJournal>> p;
    return p;
}

std::string hex(std::string_view s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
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

// The record to put back: each part the save changed goes back to its value as read
// where it still holds what the save wrote. A number the save moved (its write done)
// that someone changed since loses only the save's difference; anything else changed
// since keeps the other writer's value.
std::string merged(xbase::Table& t, const std::string& cur, const std::string& before,
                   const std::string& after, bool done) {
    std::string out = cur;
    if (cur.size() != before.size() || cur.size() != after.size()) return out;
    auto part = [&](size_t off, size_t len, int field) {
        if (before.compare(off, len, after, off, len) == 0) return;
        if (cur.compare(off, len, after, off, len) == 0) {
            out.replace(off, len, before, off, len);
            return;
        }
        if (!done || field < 0) return;
        try {
            Value c = t.get(xbase::Record{cur}, field), b = t.get(xbase::Record{before}, field),
                  a = t.get(xbase::Record{after}, field);
            if (!c.isNumeric() || !b.isNumeric() || !a.isNumeric()) return;
            xbase::Record r{out};
            t.set(r, field, Value::number(c.asDecimal() - (a.asDecimal() - b.asDecimal())));
            out = r.bytes;
        } catch (const std::exception&) {
        }
    };
    std::vector<bool> covered(cur.size(), false);
    part(0, 1, -1);
    covered[0] = true;
    const auto& fs = t.fields();
    for (size_t i = 0; i < fs.size(); ++i) {
        size_t off = fs[i].offset, len = fs[i].length;
        if (off + len > cur.size()) continue;
        part(off, len, isNumber(fs[i].type) ? static_cast<int>(i) : -1);
        for (size_t k = off; k < off + len; ++k) covered[k] = true;
    }
    for (size_t k = 0; k < cur.size();) {  // the null flags
        if (covered[k]) {
            ++k;
            continue;
        }
        size_t e = k;
        while (e < cur.size() && !covered[e]) ++e;
        part(k, e - k, -1);
        k = e;
    }
    return out;
}

// The appended record among those past the count before: same fields (counters aside).
uint32_t findAppended(TableStore& store, uint32_t countBefore, const std::string& after) {
    xbase::Table& t = store.table();
    uint32_t n = t.recordCount();
    for (uint32_t r = countBefore + 1; r <= n; ++r) {
        std::string cur = t.read(r).bytes;
        bool same = cur.size() == after.size();
        for (const auto& f : t.fields()) {
            if (!same) break;
            if (f.flags & xbase::fieldflag::AutoInc) continue;
            same = cur.compare(f.offset, f.length, after, f.offset, f.length) == 0;
        }
        if (same) return r;
    }
    return 0;
}

}  // namespace

SaveJournal::~SaveJournal() {
    if (gActive == this) gActive = nullptr;
}

SaveJournal* SaveJournal::active() { return gOutside || gUndoing ? nullptr : gActive; }

void SaveJournal::put(const std::string& line, bool durable) {
    file_.writeAt(end_, line);
    end_ += line.size();
    if (durable) file_.sync();
}

void SaveJournal::add(Entry e) {
    if (!file_.isOpen()) {
        fs::path folder = fs::absolute(e.file).parent_path();
        fs::path p = folder / (std::string(kJournalPrefix) + token() + kJournalExt);
        file_ = xbase::OsFile::create(p);
        path_ = p;
        file_.tryLock(kLockPos, 1, true);
        put(kHeader, false);
    }
    fs::path rel = fs::absolute(e.file).lexically_relative(path_.parent_path());
    std::string where = hex((rel.empty() ? fs::absolute(e.file) : rel).generic_string());
    std::string line = e.kind == 'W' ? "W " + std::to_string(e.recno) + " " + where + " " +
                                           hex(e.before) + " " + hex(e.after) + "\n"
                                     : "A " + std::to_string(e.recno) + " " + where + " " +
                                           hex(e.after) + "\n";
    entries_.push_back(std::move(e));
    try {
        // Durable before the first row; the later lines reach the file before their rows
        // do, which is what a killed program needs (the tables' own writes are not synced).
        put(line, entries_.size() == 1);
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
    e.after = rec.bytes;
    add(std::move(e));
}

void SaveJournal::written(uint32_t recno) {
    if (entries_.empty()) return;
    Entry& e = entries_.back();
    e.done = true;
    if (e.kind == 'A') e.recno = recno;
    try {
        put("D " + std::to_string(recno) + "\n", false);
    } catch (const std::exception&) {
        // Without the mark an undo compares with what was written, which is here.
    }
}

void SaveJournal::drop() {
    if (!file_.isOpen()) return;
    try {
        put("C\n", false);
    } catch (const std::exception&) {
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

bool SaveJournal::undo() {
    if (entries_.empty()) {
        finish();
        return true;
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
            if (e.kind == 'A' && !e.done) {
                e.recno = findAppended(*e.store, e.recno, e.after);
                e.done = true;
            }
            if (e.recno == 0) continue;
            if (!e.store->lock(e.recno)) {
                unlockAll();
                return false;
            }
            locks.emplace_back(e.store, e.recno);
        }
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.recno == 0 || e.undone) continue;
            xbase::Table& t = e.store->table();
            if (e.kind == 'A') {
                if (e.recno <= t.recordCount() &&
                    findAppended(*e.store, e.recno - 1, e.after) == e.recno)
                    e.store->takeBack(e.recno, {xbase::Record{e.after}});
            } else {
                std::string cur = t.read(e.recno).bytes;
                std::string back = merged(t, cur, e.before, e.after, e.done);
                if (back != cur)
                    e.store->restore(e.recno, xbase::Record{back},
                                     {xbase::Record{e.before}, xbase::Record{e.after}});
            }
            e.undone = true;
            try {
                put("U " + std::to_string(i) + "\n", false);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
        unlockAll();
        for (Entry& e : entries_) e.store = nullptr;
        return false;
    }
    unlockAll();
    for (Entry& e : entries_) e.store = nullptr;
    finish();
    return true;
}

bool SaveJournal::adopt(const fs::path& file) {
    try {
        file_ = xbase::OsFile::open(file, xbase::FileAccess::ReadWrite);
        if (!file_.tryLock(kLockPos, 1, true)) {
            file_.close();
            return false;
        }
        path_ = file;
        if (!fs::exists(file)) {  // its program ended it while we opened it
            file_.close();
            return false;
        }
        std::string text(static_cast<size_t>(file_.size()), '\0');
        text.resize(file_.readAt(0, text.data(), text.size()));
        end_ = text.size();
        if (text.rfind(kHeader, 0) != 0) {
            // Cut short before its first line: it announced nothing, so nothing was written.
            if (std::string_view(kHeader).substr(0, text.size()) == text) return true;
            file_.close();
            return false;
        }
        size_t at = std::string_view(kHeader).size();
        for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
            auto w = words(std::string_view(text).substr(at, nl - at));
            if (w.empty()) continue;
            if (w[0] == "C") {
                entries_.clear();
                break;
            }
            if (w[0] == "U" && w.size() == 2) {
                size_t i = std::stoul(std::string(w[1]));
                if (i < entries_.size()) entries_[i].undone = true;
                continue;
            }
            if (w[0] == "D" && w.size() == 2 && !entries_.empty()) {
                entries_.back().done = true;
                if (entries_.back().kind == 'A')
                    entries_.back().recno = static_cast<uint32_t>(std::stoul(std::string(w[1])));
                continue;
            }
            Entry e;
            std::string where;
            if ((w[0] == "W" && w.size() == 5 && unhex(w[2], where) && unhex(w[3], e.before) &&
                 unhex(w[4], e.after)) ||
                (w[0] == "A" && w.size() == 4 && unhex(w[2], where) && unhex(w[3], e.after))) {
                e.kind = w[0][0];
                e.recno = static_cast<uint32_t>(std::stoul(std::string(w[1])));
                fs::path p(where);
                e.file = p.is_absolute() ? p : file.parent_path() / p;
                entries_.push_back(std::move(e));
            }
        }
        return true;
    } catch (const std::exception&) {
        file_.close();
        return false;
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

size_t recoverSaves(const fs::path& folder) {
    if (gActive) return 0;
    size_t undone = 0;
    auto& own = pending();
    for (auto it = own.begin(); it != own.end();) {
        if ((*it)->undo()) {
            ++undone;
            it = own.erase(it);
        } else {
            ++it;
        }
    }
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec)) {
        std::string name = d->path().filename().string();
        if (name.rfind(kJournalPrefix, 0) == 0 && name.size() > 4 &&
            name.substr(name.size() - 4) == kJournalExt)
            found.push_back(d->path());
    }
    for (const fs::path& p : found) {
        SaveJournal j;
        if (!j.adopt(p)) continue;
        if (j.undo()) ++undone;
    }
    return undone;
}

}  // namespace tb::data
