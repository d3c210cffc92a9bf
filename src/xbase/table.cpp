/*
 * Reads and writes table files made of a header, field descriptors and fixed-length records, and
 * shares them with other processes by byte-range locks. open turns the header into field
 * definitions, a blank record and a decode plan, which the later calls rely on. Appends go through
 * appendRaw, which takes the header lock, writes the record, then the count, then the index
 * entries; write, restore and takeBack keep an attached index in step with the records in the same
 * way. A shared handle rereads the count from the file where it matters, while an exclusive one
 * trusts its own copy. scan hands out runs of records, with reader threads for long ones, and
 * close trims, stamps and releases what is left.
 */
#include "xbase/table.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "xbase/file_set.h"
#include "xbase/memo.h"
#include "xbase/table_impl.h"

namespace tb::xbase {

namespace {

// Compares byte by byte, so it folds case for single-byte characters only. The casts to unsigned
// char are needed because std::tolower is undefined for negative values, which bytes above 0x7F
// would give where char is signed.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The field types open accepts. '0' marks system columns, which open keeps out of the field list.
constexpr std::string_view kKnownTypes = "CNFDLMIYTBGVQWP0";

bool isMemoType(char t) { return t == 'M' || t == 'G' || t == 'W' || t == 'P'; }

std::optional<std::filesystem::path> memoFor(const std::filesystem::path& table) {
    std::string stem = table.stem().string();
    return findFileNoCase(table.parent_path(), stem + ".fpt");
}

// Finishes a pack or zap that a kill cut short; needs the table for itself meanwhile.
void finishRewrite(const std::filesystem::path& p) {
    // Each open table holds a shared lock on the kOpen byte, so the exclusive lock here fails
    // while another handle has the table open. The lock goes away when f is closed at the end of
    // the function, before Table::open opens the file again.
    OsFile f = OsFile::open(p, FileAccess::ReadWrite);
    if (!f.tryLock(lockpos::kOpen, 1, true))
        throw Error(p.string() + ": file is in use; a pack or zap cut short waits to be finished");
    fileset::finish(p, &f);
}

}  // namespace

// Shifts rather than a memcpy make the stored order independent of the host: 0x01020304 is written
// as 04 03 02 01.
void putLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
// shifted by 24 would not fit.
uint32_t getLe32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Three bytes: year, month, day. The year depends on the version byte: 2031 is stored as 31 for
// versions 0x30 to 0x32 and as 131 for the others, so the caller has to know the version first.
std::string todayBytes(uint8_t version) {
    int y, m, dd;
    Date::today().toYmd(y, m, dd);
    bool current = version == 0x30 || version == 0x31 || version == 0x32;
    std::string b(3, '\0');
    b[0] = static_cast<char>(current ? y % 100 : y - 1900);
    b[1] = static_cast<char>(m);
    b[2] = static_cast<char>(dd);
    return b;
}

FieldDef field(std::string name, char type, uint16_t length, uint8_t decimals, uint8_t flags) {
    FieldDef f;
    f.name = upper(std::move(name));
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
    f.length = length;
    f.decimals = decimals;
    f.flags = flags;
    return f;
}

// Tries the exact spelling first, then walks the folder and takes the first regular file whose
// name matches without regard to case. An empty folder means the current one, and the result is
// then a bare file name, so a relative path stays relative. A folder that can not be read gives
// nullopt, not an exception.
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name) {
    std::error_code ec;
    std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    std::filesystem::path exact = dir / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec))
        return folder.empty() ? exact.filename() : exact;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (iequals(it->path().filename().string(), name) && it->is_regular_file(ec))
            return folder.empty() ? it->path().filename() : it->path();
    }
    return std::nullopt;
}

// ---- Impl helpers --------------------------------------------------------------------

void Table::Impl::fail(const std::string& what) const { throw Error(path.string() + ": " + what); }

// A non-empty broken text stops changes and serves as the error message itself.
void Table::Impl::requireWritable() const {
    if (mode == OpenMode::ReadOnly) fail("table is open read-only");
    if (!broken.empty()) fail(broken);
}

void Table::Impl::requireExclusive(const char* op) const {
    if (mode != OpenMode::Exclusive) fail(std::string(op) + " needs the table open exclusively");
    if (!broken.empty()) fail(broken);
}

// Bits are numbered from the lowest bit of the first byte: bit 10 is mask 4 in byte 1 of the null
// field. A negative bit, or a table without a null field, makes this do nothing, so callers pass
// f.nullBit without testing it.
void Table::Impl::setNullBit(std::string& rec, int bit, bool on) const {
    if (!nullField || bit < 0) return;
    size_t at = nullField->offset + static_cast<size_t>(bit / 8);
    auto mask = static_cast<unsigned char>(1u << (bit % 8));
    auto& b = reinterpret_cast<unsigned char&>(rec[at]);
    b = on ? (b | mask) : (b & ~mask);
}

bool Table::Impl::nullBit(const std::string& rec, int bit) const {
    if (!nullField || bit < 0) return false;
    size_t at = nullField->offset + static_cast<size_t>(bit / 8);
    return (static_cast<unsigned char>(rec[at]) >> (bit % 8)) & 1u;
}

// Builds the record that blankRecord returns and that setNull copies from. It starts as spaces,
// which also makes byte 0 mean "not deleted"; the types held in binary form then get zeros. A
// 10-byte memo reference stays spaces, a 4-byte one becomes zero.
void Table::Impl::rebuildBlank() {
    blank.assign(rl, ' ');
    for (const FieldDef& f : fields) {
        switch (f.type) {
            case 'I':
            case 'Y':
            case 'T':
            case 'B':
                std::fill_n(blank.begin() + f.offset, f.length, '\0');
                break;
            case 'M':
            case 'G':
            case 'W':
            case 'P':
                if (f.length == 4) std::fill_n(blank.begin() + f.offset, 4, '\0');
                break;
            case 'Q':
                std::fill_n(blank.begin() + f.offset, f.length, '\0');
                break;
            default:
                break;
        }
    }
    if (nullField) {
        std::fill_n(blank.begin() + nullField->offset, nullField->length, '\0');
        // An empty varchar is a zero-length value, not a full-width one.
        for (const FieldDef& f : fields) {
            // The last byte of the field carries the length when the length bit is set: for a
            // field of length 10 at offset 5 that is byte 14, and zero there makes the value
            // empty.
            if (f.lengthBit >= 0) {
                setNullBit(blank, f.lengthBit, true);
                blank[f.offset + f.length - 1u] = '\0';
            }
        }
    }
}

// Sorts the fields into groups that can be decoded in tight loops. A field with a null bit goes to
// the general group whatever its type, since its bit has to be looked at first. Each slot carries
// the field's index, because the order within the groups is not the order of the fields. The plan
// copies offsets and lengths, so it has to be rebuilt when the fields change.
void Table::Impl::buildDecodePlan() {
    plainC.clear();
    plainN.clear();
    plainD.clear();
    plainM.clear();
    general.clear();
    autoInc.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        if (f.flags & fieldflag::AutoInc) autoInc.push_back(i);
        Slot slot{f.offset, f.length, static_cast<uint32_t>(i), f.decimals};
        if (f.nullBit >= 0) {
            general.push_back(static_cast<int>(i));
        } else if (f.type == 'C') {
            plainC.push_back(slot);
        } else if (f.type == 'N' || f.type == 'F') {
            // The digits before the decimal point: length 10 with 2 decimals gives 10 - 3 = 7.
            // With more decimals than width the unsigned subtraction wraps, but the second test
            // for wordwise then turns the slot down. The last test makes sure that the record has
            // eight bytes before the end of the integer part, so an eight-byte load ending there
            // does not start before the record.
            const uint32_t intPart = f.length - (f.decimals ? f.decimals + 1u : 0u);
            slot.wordwise = f.decimals <= 8 && f.length > f.decimals + (f.decimals ? 1u : 0u) &&
                            f.offset + intPart >= 8;
            plainN.push_back(slot);
        } else if (f.type == 'D') {
            plainD.push_back(slot);
        } else if ((f.type == 'M' || f.type == 'G' || f.type == 'W' || f.type == 'P') &&
                   f.length == 4) {
            slot.binary = f.type != 'M';
            plainM.push_back(slot);
        } else {
            general.push_back(static_cast<int>(i));
        }
    }
    // Widths in the steps Value's copy takes, so its branches see long runs of one step.
    auto step = [](const Slot& s) {
        return s.length < 4     ? 0
               : s.length < 8   ? 1
               : s.length <= 16 ? 2
               : s.length <= 32 ? 3
               : s.length <= 64 ? 4
                                : 5;
    };
    // The sort is stable, so fields of the same step stay in field order and are still visited
    // with rising indexes.
    std::stable_sort(plainC.begin(), plainC.end(),
                     [&](const Slot& a, const Slot& b) { return step(a) < step(b); });
    // Numbers alike for their reader: with decimals or without, short integer part or not.
    auto shape = [](const Slot& s) {
        // The sort key runs from 0 to 3. Length 12 with 2 decimals has 9 integer digits and gets
        // 2; length 6 without decimals gets 1.
        const uint32_t intPart = s.length - (s.decimals ? s.decimals + 1u : 0u);
        return (s.decimals ? 2 : 0) + (intPart < 8 ? 1 : 0);
    };
    std::stable_sort(plainN.begin(), plainN.end(),
                     [&](const Slot& a, const Slot& b) { return shape(a) < shape(b); });
}

// Picks up the count that other stations have written. The bytes go to a local buffer first, so a
// short read fails without leaving half a header in hdr.
void Table::Impl::refreshHeader() {
    unsigned char h[8];
    if (file.readAt(0, h, 8) < 8) fail("header is truncated");
    std::memcpy(hdr, h, 8);
    count = getLe32(hdr + 4);
}

// Takes the lock that serializes appends. An exclusive handle, or one that has the whole file
// locked, needs no header lock and gets true at once. Otherwise it tries 2000 times with 500
// microseconds between, so it gives up after a second or a little more and returns false.
bool Table::Impl::lockHeaderBriefly() {
    if (mode == OpenMode::Exclusive || fileLocked) return true;
    // Appenders hold the header byte only while they add a record; a short wait lets
    // concurrent appends queue up instead of failing.
    for (int i = 0; i < 2000; ++i) {
        if (file.tryLock(headerLockPos(), 1, true)) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// Tests the same conditions as lockHeaderBriefly, so mode and fileLocked must not change between
// the two calls; otherwise a lock would stay behind or one that was never taken would be dropped.
void Table::Impl::unlockHeader() {
    if (mode == OpenMode::Exclusive || fileLocked) return;
    file.unlock(headerLockPos(), 1);
}

// Writes header bytes 1 to 7 in one go: three of date, four of count. Callers in shared mode hold
// the header lock. With mapped set the bytes take the same way as the records of an exclusive
// append.
void Table::Impl::writeCountAndDate(bool mapped) {
    // The day is looked up again at most once a minute.
    std::time_t now = std::time(nullptr);
    if (now >= dayCheckedUntil) {
        std::string d = todayBytes(hdr[0]);
        std::memcpy(day, d.data(), 3);
        // The start of the next minute: 125 gives 125 + 60 - 5 = 180. Midnight falls on such a
        // boundary where the time zone is offset by whole minutes, so the date does not lag behind
        // the day.
        dayCheckedUntil = now + 60 - now % 60;
    }
    std::memcpy(hdr + 1, day, 3);
    putLe32(hdr + 4, count);
    if (mapped)
        file.writeMapped(1, hdr + 1, 7);
    else
        file.writeAt(1, hdr + 1, 7);
}

// The header count says which records exist. Past them may lie an append that was
// killed after its record but before the count (at most a record and the end-of-file
// byte; it was never acknowledged and the next append overwrites it), then zeros of space
// an exclusive appender had allocated ahead. Anything more is damage no writer builds on.
bool Table::Impl::tailIsUnacknowledged(uint64_t size) const {
    // With a header of 296 bytes, 10 records of 50 and one more record plus the end byte, the
    // limit is 296 + 500 + 50 + 1 = 847. Up to that size nothing is read. A file too short for its
    // count also passes here, so checkCount tests for that first.
    const uint64_t limit = uint64_t{hl} + uint64_t{count} * rl + rl + 1;
    if (size <= limit) return true;
    // More than 64 MB past the limit is refused without reading it, which bounds the work below.
    if (size - limit > (uint64_t{64} << 20)) return false;
    std::string buf;
    // Goes backwards from the end in pieces of at most 1 MB. A nonzero byte or a short read ends
    // it with false, so doubt counts as damage.
    for (uint64_t end = size; end > limit;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(end - limit, 1u << 20));
        buf.resize(n);
        if (file.readAt(end - n, buf.data(), n) < n) return false;
        if (buf.find_first_not_of('\0') != std::string::npos) return false;
        end -= n;
    }
    return true;
}

// Throws when the count and the file size contradict each other. For example, with a header of 296
// bytes and records of 50, a count of 10 needs 796 bytes; a file of 747 holds (747 - 296) / 50 = 9
// whole records and is refused.
void Table::Impl::checkCount(uint64_t size) const {
    const uint64_t need = uint64_t{hl} + uint64_t{count} * rl;
    const uint64_t held = size > hl ? (size - hl) / rl : 0;
    if (size < need)
        fail("the header count " + std::to_string(count) + " is more than the file holds (" +
             std::to_string(held) + " records); the table needs a repair");
    if (!tailIsUnacknowledged(size))
        fail("the file holds " + std::to_string(held) + " records but the header count is " +
             std::to_string(count) + "; the table needs a repair");
}

// Removes what an unacknowledged append left past the count (exclusive opens only).
void Table::Impl::cleanTail() {
    const uint64_t need = uint64_t{hl} + uint64_t{count} * rl;
    const uint64_t size = file.size();
    // The extra byte is the normal end-of-file mark, so an intact file is left alone. A tail that
    // looks like damage is also left as it is, without an error: the table can still be opened and
    // read, and checkCount reports it at the first append.
    if (size <= need + 1 || !tailIsUnacknowledged(size)) return;
    file.truncate(need);
    file.writeAt(need, "\x1A", 1);
}

// Overwrites the record and nothing more: the caller has checked the length, holds the lock and
// looks after the index. modified makes close stamp the date.
void Table::Impl::writeRaw(uint32_t recno, const std::string& bytes) {
    file.writeAt(recordOffset(recno), bytes);
    modified = true;
}

// Adds one record and returns its number. The header lock is held from reading the count until the
// index entries are in, so two stations can not take the same number. The caller's record is not
// changed: autoincrement values go into a copy, which the watch and the index get to see. On an
// exception the locks taken here are released.
uint32_t Table::Impl::appendRaw(const Record& given, bool fillAutoInc, AppendWatch* watch) {
    requireWritable();
    if (given.bytes.size() != rl) fail("record has the wrong length");
    const bool excl = mode == OpenMode::Exclusive;
    if (!lockHeaderBriefly()) fail("the table header is locked by another user");
    uint32_t recno = 0;
    bool recLocked = false;
    try {
        if (!excl) {
            // Another station may have appended since.
            unsigned char h[32];
            if (file.readAt(0, h, 32) < 32) fail("header is truncated");
            std::memcpy(hdr, h, 32);
            count = getLe32(hdr + 4);
            checkCount(file.size());
        } else if (!countChecked) {
            checkCount(file.size());
            countChecked = true;
        }
        // The 1ull widens the sum; in 32 bits a count of 0xFFFFFFFF would wrap to 0 and pass the
        // test.
        if (count + 1ull > maxRecords()) fail("table is full");
        recno = count + 1;
        // The new record's byte is locked too, since another handle may hold a lock on a number
        // that does not exist yet. A lock that this handle already has in recLocks is not taken
        // again, and recLocked stays false so that it is not released at the end.
        if (!excl && !fileLocked && !recLocks.count(recno)) {
            if (!file.tryLock(recordLockPos(recno), 1, true))
                fail("record " + std::to_string(recno) + " is locked by another user");
            recLocked = true;
        }
        const Record* put = &given;
        if (fillAutoInc && !autoInc.empty()) {
            autoIncRec.bytes.assign(given.bytes);
            std::string& bytes = autoIncRec.bytes;
            put = &autoIncRec;
            for (size_t i : autoInc) {
                FieldDef& f = fields[i];
                // The next value and the step live in the field descriptor at bytes 19 to 22 and
                // 23. Another station may have used numbers since, so a shared handle rereads them
                // under the header lock.
                if (!excl) {
                    unsigned char c[5];
                    file.readAt(descPos[i] + 19, c, 5);
                    f.autoNext = static_cast<int32_t>(getLe32(c));
                    f.autoStep = c[4];
                }
                int32_t v = f.autoNext;
                putLe32(reinterpret_cast<unsigned char*>(bytes.data()) + f.offset,
                        static_cast<uint32_t>(v));
                setNullBit(bytes, f.nullBit, false);
                // With a next value of 7 and a step of 2, the record gets 7 and the descriptor 9;
                // a step of 0 counts as 1. The sum is done unsigned because signed overflow is
                // undefined. It is stored before the record is written, so an append that fails
                // later skips a number instead of giving it out twice.
                f.autoNext =
                    static_cast<int32_t>(static_cast<uint32_t>(v) + (f.autoStep ? f.autoStep : 1u));
                unsigned char c[4];
                putLe32(c, static_cast<uint32_t>(f.autoNext));
                file.writeAt(descPos[i] + 19, c, 4);
            }
        }
        const Record& rec = *put;
        // Has to come before the first write of the record: when the index turns the record down
        // by throwing, the table still has its old records and count.
        if (index) index->checkAppend(recno, rec);
        if (watch) watch->taking(recno, rec);
        // The record first, then the count that makes it part of the table, then its
        // index entries: a kill in between leaves an unacknowledged tail or a record that
        // the index lacks, never an index entry without its record.
        if (excl) {
            // writeMapped asks for a file held exclusively, so shared appends take the other
            // branch, where the record and the end-of-file byte go out in a single write.
            file.writeMapped(recordOffset(recno), rec.bytes.data(), rl);
            file.writeMapped(recordOffset(recno) + rl, "\x1A", 1);
        } else {
            appendBuf.assign(rec.bytes);
            appendBuf.push_back('\x1A');
            file.writeAt(recordOffset(recno), appendBuf);
        }
        count = recno;
        try {
            writeCountAndDate(excl);
        } catch (...) {
            // The header write failed, so the record is not counted; the old count makes the next
            // append reuse the same place.
            count = recno - 1;
            throw;
        }
        modified = true;
        if (watch) watch->counted(recno);
        if (index) {
            try {
                index->added(recno, rec);
            } catch (...) {
                // The record is in the table but the caller is told it is not: it stays
                // deleted, so no tag that already took it shows a record nobody added.
                try {
                    file.writeAt(recordOffset(recno), "*", 1);
                } catch (...) {
                }
                throw;
            }
        }
    } catch (...) {
        if (recLocked) file.unlock(recordLockPos(recno), 1);
        unlockHeader();
        throw;
    }
    // recLocked implies a shared handle without the file lock, so the header byte was really
    // locked by this call. With other record locks held, one range from the lower byte to the
    // higher could run over them and drop them too, so the two bytes are then released one by one.
    if (recLocked && recLocks.empty()) {
        // This handle holds nothing else between the record's byte and the header's: one
        // call lets go of both.
        const uint64_t a = std::min(recordLockPos(recno), headerLockPos());
        const uint64_t b = std::max(recordLockPos(recno), headerLockPos());
        file.unlock(a, b - a + 1);
    } else {
        if (recLocked) file.unlock(recordLockPos(recno), 1);
        unlockHeader();
    }
    return recno;
}

// ---- open / create -------------------------------------------------------------------

Table::Table() : d(std::make_unique<Impl>()) {}

// An exception leaving a destructor would end the program, so a failure is swallowed here. A
// caller that needs to know about it calls close itself first.
Table::~Table() {
    try {
        close();
    } catch (...) {
    }
}

// Finds the file, parses and checks the header, takes the open lock, opens the memo file and
// builds the tables used for decoding. The name is matched without regard to case, and ".dbf" is
// tried only for a name without an extension. A failed check throws, and the half-built Table
// closes its file on the way out.
std::unique_ptr<Table> Table::open(const std::filesystem::path& file, OpenMode mode) {
    std::filesystem::path folder = file.parent_path();
    std::string name = file.filename().string();
    auto found = findFileNoCase(folder, name);
    if (!found && file.extension().empty()) found = findFileNoCase(folder, name + ".dbf");
    if (!found) throw Error(file.string() + ": table file not found");

    // A pack or zap cut short is finished before anything reads the files.
    std::error_code ec;
    if (std::filesystem::exists(fileset::marker(*found), ec)) finishRewrite(*found);

    std::unique_ptr<Table> t(new Table);
    Impl& d = *t->d;
    d.path = *found;
    d.mode = mode;
    d.file =
        OsFile::open(d.path, mode == OpenMode::ReadOnly ? FileAccess::Read : FileAccess::ReadWrite,
                     mode == OpenMode::Exclusive ? ShareMode::DenyAll : ShareMode::DenyNone);
    uint64_t size = d.file.size();
    if (size < 32 || d.file.readAt(0, d.hdr, 32) < 32) d.fail("header is truncated");
    uint8_t ver = d.hdr[0];
    if (ver != 0x03 && ver != 0x30 && ver != 0x31 && ver != 0x32 && ver != 0xF5) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", ver);
        d.fail(std::string("unsupported table version ") + buf);
    }
    d.hl = static_cast<uint16_t>(d.hdr[8] | (d.hdr[9] << 8));
    d.rl = static_cast<uint16_t>(d.hdr[10] | (d.hdr[11] << 8));
    d.count = getLe32(d.hdr + 4);
    // The smallest header is 32 fixed bytes, one descriptor of 32 and the terminator, 65 in all.
    // The smallest record is the deletion byte and one byte of data.
    if (d.hl < 33 + 32 || d.hl > size) d.fail("header is truncated");
    if (d.rl < 2) d.fail("record length " + std::to_string(d.rl) + " is invalid");

    std::string h(d.hl, '\0');
    d.file.readAt(0, h.data(), d.hl);
    auto* u = reinterpret_cast<const unsigned char*>(h.data());
    std::vector<FieldDef> all;
    std::vector<uint64_t> pos;
    size_t p = 32;
    for (;; p += 32) {
        // Tested before u[p] is read, so a header without the 0x0D terminator ends in an error and
        // not in a read past the buffer.
        if (p >= d.hl) d.fail("field descriptors are not terminated");
        if (u[p] == 0x0D) break;
        if (p + 32 > d.hl)
            d.fail("field descriptor " + std::to_string(all.size() + 1) + " is truncated");
        FieldDef f;
        const char* nm = h.data() + p;
        // The name has 11 bytes and may fill them without a closing zero, so the length is capped.
        f.name.assign(nm, strnlen(nm, 11));
        f.type = static_cast<char>(u[p + 11]);
        uint32_t disp = getLe32(u + p + 12);
        f.length = u[p + 16];
        f.decimals = u[p + 17];
        // A character field has no decimals, so that byte serves as the high byte of its length:
        // 44 with 1 in the decimals byte means 44 + 256 = 300.
        if (f.type == 'C' && f.decimals) {
            f.length = static_cast<uint16_t>(f.length + f.decimals * 256);
            f.decimals = 0;
        }
        f.flags = u[p + 18];
        f.autoNext = static_cast<int32_t>(getLe32(u + p + 19));
        f.autoStep = u[p + 23];
        f.offset = disp;
        if (f.name.empty()) d.fail("field " + std::to_string(all.size() + 1) + " has no name");
        if (kKnownTypes.find(f.type) == std::string_view::npos || f.type == '\0')
            d.fail("unknown field type '" + std::string(1, f.type) + "' in field " + f.name);
        if (f.length == 0) d.fail("field " + f.name + " has length 0");
        all.push_back(std::move(f));
        pos.push_back(p);
    }
    if (all.empty()) d.fail("table has no fields");

    // The sum starts at 1 for the deletion byte. If no descriptor carries an offset, the offsets
    // follow from the lengths: 10, 8 and 4 give 1, 11 and 19, and the sum 23 must equal the record
    // length. If at least one does, the stored offsets are used as they are.
    uint32_t sum = 1;
    bool haveDisp =
        std::any_of(all.begin(), all.end(), [](const FieldDef& f) { return f.offset != 0; });
    for (FieldDef& f : all) {
        if (!haveDisp) f.offset = sum;
        sum += f.length;
    }
    if (sum != d.rl)
        d.fail("record length " + std::to_string(d.rl) + " does not match the fields (" +
               std::to_string(sum) + ")");
    for (const FieldDef& f : all) {
        // Stored offsets come from the file and index straight into record buffers, so each field
        // must fit inside the record. The 64-bit sum can not wrap for a huge offset.
        if (f.offset < 1 || uint64_t{f.offset} + f.length > d.rl)
            d.fail("field " + f.name + " lies outside the record");
        if ((isMemoType(f.type)) && f.length != 4 && f.length != 10)
            d.fail("memo field " + f.name + " has length " + std::to_string(f.length));
        size_t fixed = 0;
        switch (f.type) {
            case 'D':
            case 'Y':
            case 'T':
            case 'B':
                fixed = 8;
                break;
            case 'I':
                fixed = 4;
                break;
            default:
                break;
        }
        if ((f.type == 'N' || f.type == 'F' || f.type == 'B') && f.decimals > 18)
            d.fail("field " + f.name + " has " + std::to_string(f.decimals) + " decimals");
        if (fixed && f.length != fixed)
            d.fail("field " + f.name + " of type " + std::string(1, f.type) + " has length " +
                   std::to_string(f.length));
    }

    // Bits are handed out in field order, the length bit before the null bit of the same field: a
    // nullable V field first gets 0 and 1, and a nullable C field after it gets 2. Changing this
    // order would misread existing files.
    int bit = 0;
    bool needMemo = false;
    for (size_t i = 0; i < all.size(); ++i) {
        FieldDef& f = all[i];
        // System columns stay out of fields, so positions can not be computed from a field's
        // index; descPos keeps where each remaining field's descriptor begins, for the
        // autoincrement writes.
        if (f.type == '0') {
            if (iequals(f.name, "_NullFlags")) d.nullField = f;
            continue;
        }
        if (f.type == 'V' || f.type == 'Q') f.lengthBit = bit++;
        if (f.flags & fieldflag::Nullable) f.nullBit = bit++;
        if (isMemoType(f.type)) needMemo = true;
        d.fields.push_back(f);
        d.descPos.push_back(pos[i]);
    }
    if (bit > 0 && (!d.nullField || d.nullField->length * 8 < bit))
        d.fail("_NullFlags field is missing or too short");
    if (!d.nullField) {
        for (FieldDef& f : d.fields) f.nullBit = f.lengthBit = -1;
    }

    d.structuralLocks = (d.hdr[28] & 0x01) != 0;
    // Shared handles all lock the same byte in shared mode and so get along with each other, while
    // the exclusive lock conflicts with each of them. It is held until the file is closed.
    if (mode == OpenMode::Exclusive) {
        if (!d.file.tryLock(lockpos::kOpen, 1, true)) d.fail("file is in use");
    } else if (!d.file.tryLock(lockpos::kOpen, 1, false)) {
        d.fail("file is in use");
    }
    if (needMemo) {
        auto mp = memoFor(d.path);
        if (!mp) d.fail("memo file " + d.path.stem().string() + ".fpt is missing");
        d.memo = MemoFile::open(
            *mp, mode == OpenMode::ReadOnly ? FileAccess::Read : FileAccess::ReadWrite);
    }
    if (mode == OpenMode::Exclusive) {
        // Nobody else has the table: what a killed writer left behind goes.
        d.cleanTail();
        std::string stem = d.path.stem().string();
        std::filesystem::path dir = d.path.parent_path();
        std::vector<std::filesystem::path> left{d.path, dir / (stem + ".cdx"),
                                                dir / (stem + ".CDX")};
        if (d.memo) left.push_back(d.memo->path());
        fileset::discard(left);
    }
    // Both work from the finished field list and nullField, so they come after the bit numbers are
    // set.
    d.rebuildBlank();
    d.buildDecodePlan();
    return t;
}

// Checks and completes the field list, writes an empty table, creates the memo file if a field
// needs one and returns the table opened exclusively. The checks come before the first write, so a
// bad field list leaves an existing file untouched. A table of that name that nobody has open is
// overwritten.
std::unique_ptr<Table> Table::create(const std::filesystem::path& file,
                                     std::vector<FieldDef> fields, CreateOptions opts) {
    auto fail = [&](const std::string& what) { throw Error(file.string() + ": " + what); };
    if (fields.empty()) fail("a table needs at least one field");
    const bool current = opts.variant == Variant::Current;
    bool hasMemo = false, hasAuto = false, hasVar = false;
    int bits = 0;
    uint32_t off = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldDef& f = fields[i];
        f.name = upper(f.name);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        // The descriptor keeps 11 bytes for the name; ten characters leave room for a closing
        // zero.
        if (f.name.empty() || f.name.size() > 10)
            fail("field name '" + f.name + "' must have 1 to 10 characters");
        for (size_t j = 0; j < i; ++j)
            if (fields[j].name == f.name) fail("field " + f.name + " appears twice");
        std::string_view allowed =
            current ? "CNFDLMIYTBGVQW" : (opts.variant == Variant::OldMemo ? "CNFDLM" : "CNFDL");
        if (allowed.find(f.type) == std::string_view::npos)
            fail("field type '" + std::string(1, f.type) + "' of " + f.name +
                 " is not available in this table variant");
        // Types of a fixed size get their width here whatever the caller passed, so open's checks
        // on lengths hold for them.
        switch (f.type) {
            case 'D':
                f.length = 8;
                f.decimals = 0;
                break;
            case 'L':
                f.length = 1;
                f.decimals = 0;
                break;
            case 'I':
                f.length = 4;
                f.decimals = 0;
                break;
            case 'Y':
                f.length = 8;
                f.decimals = 4;
                break;
            case 'T':
                f.length = 8;
                f.decimals = 0;
                break;
            case 'B':
                f.length = 8;
                break;
            case 'M':
            case 'G':
            case 'W':
                f.length = current ? 4 : 10;
                f.decimals = 0;
                break;
            case 'N':
            case 'F':
                // Decimals need at least one digit and the point in front of them: 3 decimals fit
                // a width of 5 but not one of 4.
                if (f.length < 1 || f.length > 20 || (f.decimals && f.decimals + 2 > f.length))
                    fail("numeric field " + f.name + " has an invalid width");
                break;
            default:
                if (f.length < 1 || f.length > 254)
                    fail("field " + f.name + " has an invalid width");
        }
        // The older variants get no field flags, so nullable and autoincrement requests are
        // dropped there without an error.
        if (!current) f.flags = 0;
        if (current && std::string_view("IYTBQW").find(f.type) != std::string_view::npos)
            f.flags |= fieldflag::Binary;
        if (f.flags & fieldflag::AutoInc) {
            if (f.type != 'I') fail("only integer fields can autoincrement");
            hasAuto = true;
            if (f.autoNext == 0) f.autoNext = 1;
            if (f.autoStep == 0) f.autoStep = 1;
        } else {
            f.autoNext = 0;
            f.autoStep = 0;
        }
        if (f.type == 'M' || f.type == 'G' || f.type == 'W') hasMemo = true;
        if (f.type == 'V' || f.type == 'Q' || f.type == 'W') hasVar = true;
        // Must count just as open numbers the bits: one for a variable length, one more for
        // nullable. A mismatch would make open refuse the table or read the wrong bits.
        if (f.type == 'V' || f.type == 'Q') ++bits;
        if (f.flags & fieldflag::Nullable) ++bits;
        f.offset = off;
        off += f.length;
    }
    FieldDef nf;
    if (bits > 0) {
        // Rounded up to whole bytes: 8 bits need 1 byte, 9 need 2.
        nf = field("_NullFlags", '0', static_cast<uint16_t>((bits + 7) / 8), 0,
                   fieldflag::System | fieldflag::Binary);
        // field() has made the name upper case; this puts the mixed spelling back.
        nf.name = "_NullFlags";
        nf.offset = off;
        off += nf.length;
    }
    // off is now the full record length, deletion byte included, and the header has two bytes for
    // it.
    if (off > 0xFFFF) fail("record is too long");
    size_t nfields = fields.size() + (bits > 0 ? 1 : 0);
    // Three fields in the current variant without null bits give 32 + 96 + 1 + 263 = 392; the
    // first record starts there.
    size_t hl = 32 + 32 * nfields + 1 + (current ? 263 : 0);

    std::string h(hl, '\0');
    auto* u = reinterpret_cast<unsigned char*>(h.data());
    // A table with both variable-length and autoincrement fields gets 0x32, as the variable-length
    // test comes first. The byte is set before todayBytes is called, since the form of the year
    // depends on it.
    u[0] = current ? (hasVar ? 0x32 : hasAuto ? 0x31 : 0x30) : (hasMemo ? 0xF5 : 0x03);
    std::string day = todayBytes(u[0]);
    std::memcpy(u + 1, day.data(), 3);
    u[8] = static_cast<unsigned char>(hl);
    u[9] = static_cast<unsigned char>(hl >> 8);
    u[10] = static_cast<unsigned char>(off);
    u[11] = static_cast<unsigned char>(off >> 8);
    u[28] = (current && hasMemo) ? 0x02 : 0x00;
    u[29] = opts.codePage;
    size_t p = 32;
    // Writes the layout that open reads back. The buffer starts as zeros, so a shorter name is
    // already terminated, and the record count in bytes 4 to 7 is zero without being set.
    auto putDesc = [&](const FieldDef& f) {
        std::memcpy(u + p, f.name.data(), std::min<size_t>(f.name.size(), 10));
        u[p + 11] = static_cast<unsigned char>(f.type);
        putLe32(u + p + 12, f.offset);
        if (f.type == 'C' && f.length > 255) {
            u[p + 16] = static_cast<unsigned char>(f.length & 0xFF);
            u[p + 17] = static_cast<unsigned char>(f.length >> 8);
        } else {
            u[p + 16] = static_cast<unsigned char>(f.length);
            u[p + 17] = f.decimals;
        }
        u[p + 18] = f.flags;
        putLe32(u + p + 19, static_cast<uint32_t>(f.autoNext));
        u[p + 23] = f.autoStep;
        p += 32;
    };
    for (const FieldDef& f : fields) putDesc(f);
    if (bits > 0) putDesc(nf);
    u[p] = 0x0D;

    std::error_code ec;
    std::filesystem::path memoPath = file.parent_path() / (file.stem().string() + ".fpt");
    // Never truncate a table that another handle has open.
    if (inUse(file)) fail("file is in use");
    {
        // The block closes this handle before open below asks for the file with exclusive access.
        OsFile out = OsFile::create(file);
        out.writeAt(0, h);
        out.writeAt(hl, "\x1A", 1);
    }
    // The memo file has to exist before open, which refuses a table with memo fields when the file
    // is missing.
    if (hasMemo) MemoFile::create(memoPath, opts.memoBlockSize);
    return open(file, OpenMode::Exclusive);
}

// Looks the file up as open does and asks whether another handle holds the open byte, without
// taking a lock. A missing file is not in use; one that can not be opened counts as in use, so
// create does not overwrite it. The answer is a snapshot: another process may open the table right
// after.
bool Table::inUse(const std::filesystem::path& file) {
    std::filesystem::path p = file;
    auto found = findFileNoCase(file.parent_path(), file.filename().string());
    if (!found && file.extension().empty())
        found = findFileNoCase(file.parent_path(), file.filename().string() + ".dbf");
    if (!found) return false;
    try {
        OsFile f = OsFile::open(*found, FileAccess::Read);
        return f.probeLocked(lockpos::kOpen, 1);
    } catch (const Error&) {
        return true;
    }
}

// ---- accessors -----------------------------------------------------------------------

const std::filesystem::path& Table::path() const { return d->path; }
std::optional<std::filesystem::path> Table::memoPath() const {
    if (!d->memo) return std::nullopt;
    return d->memo->path();
}
OpenMode Table::mode() const { return d->mode; }
uint8_t Table::version() const { return d->hdr[0]; }
uint8_t Table::headerFlags() const { return d->hdr[28]; }
uint8_t Table::codePage() const { return d->hdr[29]; }
uint16_t Table::headerLength() const { return d->hl; }
uint16_t Table::recordLength() const { return d->rl; }
const std::vector<FieldDef>& Table::fields() const { return d->fields; }

// Gives the first match without regard to case, or -1. System columns are not found, as they are
// not in fields.
int Table::fieldIndex(std::string_view name) const {
    for (size_t i = 0; i < d->fields.size(); ++i)
        if (iequals(d->fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

// A shared handle reads the header each time, since others may have appended; cachedRecordCount
// gives the last known count without touching the file.
uint32_t Table::recordCount() {
    if (d->mode == OpenMode::Exclusive) return d->count;
    d->refreshHeader();
    return d->count;
}

uint32_t Table::cachedRecordCount() const { return d->count; }

Record Table::blankRecord() const { return Record{d->blank}; }

// ---- records -------------------------------------------------------------------------

Record Table::read(uint32_t recno) {
    // The header is reread only when the number lies past the known count, so reading a record
    // already known costs no extra read. Number 0 fails straight away.
    if (recno < 1 || recno > d->count) {
        if (recno >= 1 && d->mode != OpenMode::Exclusive) d->refreshHeader();
        if (recno < 1 || recno > d->count)
            d->fail("record " + std::to_string(recno) + " is out of range (" +
                    std::to_string(d->count) + " records)");
    }
    Record r;
    r.bytes.resize(d->rl);
    if (d->file.readAt(d->recordOffset(recno), r.bytes.data(), d->rl) < d->rl)
        d->fail("record " + std::to_string(recno) + " is past the end of the file");
    return r;
}

namespace {

// Reads a run of records on two threads of their own, a few pieces ahead of the caller,
// so the copy out of the page cache, straight into the records, overlaps the caller's
// work on the previous piece. The caller gets the pieces in file order; a short piece
// (the end of the file) or a read error ends a reader's run.
class ReadAhead {
  public:
    // Piece j goes into slot j % kDepth. With six slots and pieces of about 512 KB, a scan keeps
    // some 3 MB of records in memory.
    static constexpr int kReaders = 2;
    static constexpr int kDepth = 6;

    ReadAhead(const OsFile& file, uint64_t from, uint32_t records, uint32_t perPiece, uint16_t rl)
        : file_(file), from_(from), records_(records), perPiece_(perPiece), rl_(rl) {
        // The records are allocated once and reused for later pieces. into keeps raw pointers to
        // their bytes, so recs and the strings in it must not be resized or moved after this loop.
        for (auto& s : slot_) {
            s.recs.resize(perPiece);
            for (Record& r : s.recs) {
                r.bytes.resize(rl);
                s.into.push_back(r.bytes.data());
            }
        }
        // If the second thread can not start, the first is already running. The destructor does
        // not run for an object whose constructor throws, and destroying a joinable std::thread
        // ends the program, so the reader is stopped and joined here.
        try {
            for (int t = 0; t < kReaders; ++t) reader_[t] = std::thread([this, t] { run(t); });
        } catch (...) {
            stopReaders();
            throw;
        }
    }
    ~ReadAhead() { stopReaders(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Piece number j (from 0), once read: its records and how many of them the file held.
    const Record* get(uint64_t j, uint32_t& whole) {
        // Pieces have to be asked for in order, each released before its slot is needed again.
        // After a short piece or an error the reader has stopped, so the caller must not ask for
        // more: a later wait might never end.
        Slot& s = slot_[j % kDepth];
        {
            std::unique_lock g(m_);
            // Equality matters, since the slot still bears the mark of its earlier piece: slot 1
            // shows 2 for piece 1 until piece 7 replaces it with 8.
            ready_.wait(g, [&] { return s.ready == j + 1; });
        }
        if (s.error) std::rethrow_exception(s.error);
        whole = s.whole;
        return s.recs.data();
    }
    // The caller is done with piece j; its slot may take a later one.
    void release(uint64_t j) {
        {
            // Everything before j counts as consumed too, so pieces are released in rising order.
            // Both readers may be waiting for room, hence notify_all.
            std::lock_guard g(m_);
            consumed_ = j + 1;
        }
        room_.notify_all();
    }

  private:
    // A slot belongs to its reader until its piece is marked ready, then to the caller
    // until released; only the marks are shared, under the lock.
    struct Slot {
        std::vector<Record> recs;
        std::vector<char*> into;  // each record's bytes
        uint32_t whole = 0;
        std::exception_ptr error;
        uint64_t ready = 0;  // j + 1 once piece j is in
    };

    // Also serves a scan that ends early because the callback threw. The flag is set under the
    // lock so that a reader about to wait can not miss it; a reader in the middle of a read
    // finishes that piece first.
    void stopReaders() {
        {
            std::lock_guard g(m_);
            stop_ = true;
        }
        room_.notify_all();
        for (auto& r : reader_)
            if (r.joinable()) r.join();
    }

    // Reader t takes pieces t, t + kReaders, ...
    void run(int t) {
        for (uint64_t j = static_cast<uint64_t>(t); j * perPiece_ < records_; j += kReaders) {
            {
                std::unique_lock g(m_);
                // Piece j may start once piece j - kDepth has been released, which is what keeps a
                // reader from overwriting records that the caller still looks at.
                room_.wait(g, [&] { return stop_ || j < consumed_ + kDepth; });
                if (stop_) return;
            }
            Slot& s = slot_[j % kDepth];
            // The last piece may be smaller: 2500 records in pieces of 1000 leave 500 for piece 2.
            const auto n =
                static_cast<uint32_t>(std::min<uint64_t>(perPiece_, records_ - j * perPiece_));
            bool last = false;
            try {
                const size_t got =
                    file_.readAtScattered(from_ + j * perPiece_ * rl_, s.into.data(), rl_, n);
                // A record cut off by the end of the file is not counted: 1030 bytes at 100 each
                // make 10 whole records.
                s.whole = static_cast<uint32_t>(got / rl_);
                last = s.whole < n;
            } catch (...) {
                s.error = std::current_exception();
                last = true;
            }
            {
                // Done after an error as well, so the waiting caller wakes up and get rethrows it.
                // The lock also makes the slot's contents visible to the caller's thread.
                std::lock_guard g(m_);
                s.ready = j + 1;
            }
            ready_.notify_one();
            if (last) return;
        }
    }

    // Only a reference, so the file has to stay open until the readers are joined.
    const OsFile& file_;
    const uint64_t from_;
    const uint32_t records_, perPiece_;
    const uint16_t rl_;
    Slot slot_[kDepth];
    std::mutex m_;
    std::condition_variable room_,
        ready_;  // a reader waits for a free slot; the caller for a piece
    uint64_t consumed_ = 0;
    bool stop_ = false;
    std::thread reader_[kReaders];
};

}  // namespace

// Calls fn in the caller's thread for each record of the range in rising order, deleted ones
// included. The range is cut to the records counted at the start, so later appends are not seen,
// and an empty range makes no call. The record passed to fn sits in a reused buffer and has to be
// copied if it is needed after the call.
void Table::scan(uint32_t first, uint32_t last,
                 const std::function<void(uint32_t, const Record&)>& fn) {
    if (d->mode != OpenMode::Exclusive) d->refreshHeader();
    if (first < 1) first = 1;
    last = std::min(last, d->count);
    if (last < first) return;
    const uint16_t rl = d->rl;
    // Pieces of about 512 KB: a few of them stay in the cache between the two threads.
    const uint32_t chunk = std::max<uint32_t>(1, (1u << 19) / rl);
    const uint32_t total = last - first + 1;
    auto short_ = [&](uint32_t recno) {
        d->fail("record " + std::to_string(recno) + " is past the end of the file");
    };
    std::optional<ReadAhead> ahead;
    // Short ranges are not worth starting threads for. With records of 512 bytes a piece is 1024
    // records, so the readers are used from 4097 records on.
    if (total > 4 * chunk) {
        try {
            ahead.emplace(d->file, d->recordOffset(first), total, chunk, rl);
        } catch (const std::system_error&) {
            // No thread to spare: the pieces are read here, one after the other.
        }
    }
    if (!ahead) {
        std::string buf(size_t{chunk} * rl, '\0');
        Record rec;
        rec.bytes.resize(rl);
        for (uint32_t at = first; at <= last;) {
            const uint32_t n = std::min<uint32_t>(chunk, last - at + 1);
            const auto whole = static_cast<uint32_t>(
                d->file.readAt(d->recordOffset(at), buf.data(), size_t{n} * rl) / rl);
            for (uint32_t i = 0; i < whole; ++i) {
                std::memcpy(rec.bytes.data(), buf.data() + size_t{i} * rl, rl);
                fn(at + i, rec);
            }
            // The whole records before the gap have been handed out by now. The error names the
            // first missing one: a piece starting at 1001 with 20 whole records reports 1021.
            if (whole < n) short_(at + whole);
            at += n;
        }
        return;
    }
    for (uint64_t j = 0; j * chunk < total; ++j) {
        const uint32_t at = first + static_cast<uint32_t>(j * chunk);
        const uint32_t n = std::min<uint32_t>(chunk, last - at + 1);
        uint32_t whole = 0;
        const Record* recs = ahead->get(j, whole);
        for (uint32_t i = 0; i < whole; ++i) fn(at + i, recs[i]);
        if (whole < n) short_(at + whole);
        // Comes after the last use of recs, because the slot may be refilled as soon as it is
        // released.
        ahead->release(j);
    }
}

Value Table::get(const Record& rec, int f) {
    if (f < 0 || static_cast<size_t>(f) >= d->fields.size())
        d->fail("no field number " + std::to_string(f));
    // Field offsets are valid only within a record of exactly rl bytes, so a record of another
    // length is refused before decoding; the other accessors below do the same.
    if (rec.bytes.size() != d->rl) d->fail("record has the wrong length");
    return decodeField(*d, rec.bytes, f);
}

void Table::get(const Record& rec, int f, Value& out) {
    if (f < 0 || static_cast<size_t>(f) >= d->fields.size())
        d->fail("no field number " + std::to_string(f));
    if (rec.bytes.size() != d->rl) d->fail("record has the wrong length");
    decodeInto(*d, rec.bytes, f, out);
}

void Table::getAll(const Record& rec, std::vector<Value>& out) {
    if (rec.bytes.size() != d->rl) d->fail("record has the wrong length");
    decodeAll(*d, rec.bytes, out);
}

// Changes the record passed in; the table's own record changes when it is given to write or
// append.
void Table::set(Record& rec, int f, const Value& v) {
    if (f < 0 || static_cast<size_t>(f) >= d->fields.size())
        d->fail("no field number " + std::to_string(f));
    if (rec.bytes.size() != d->rl) d->fail("record has the wrong length");
    encodeField(*d, rec.bytes, f, v);
}

// A bad field number throws std::out_of_range from at(), a negative one too, since the cast makes
// it huge. Clearing null on a field that can not be null does nothing. Clearing it elsewhere does
// not bring the old value back: the field then holds its blank value.
void Table::setNull(Record& rec, int f, bool on) {
    const FieldDef& fd = d->fields.at(static_cast<size_t>(f));
    if (fd.nullBit < 0) {
        if (on) d->fail("field " + fd.name + " does not accept null values");
        return;
    }
    if (on) {
        // The bytes under a null value are blanks.
        std::copy_n(d->blank.begin() + fd.offset, fd.length, rec.bytes.begin() + fd.offset);
    }
    d->setNullBit(rec.bytes, fd.nullBit, on);
}

bool Table::isNull(const Record& rec, int f) const {
    const FieldDef& fd = d->fields.at(static_cast<size_t>(f));
    return d->nullBit(rec.bytes, fd.nullBit);
}

uint32_t Table::append(const Record& rec) { return d->appendRaw(rec, true); }
uint32_t Table::append(const Record& rec, AppendWatch* watch) {
    return d->appendRaw(rec, true, watch);
}

// Replaces a record and moves its index entries from the old contents to the new. Without a lock
// of its own on the record or the file, a shared handle locks the record just for this call.
void Table::write(uint32_t recno, const Record& rec) {
    d->requireWritable();
    if (rec.bytes.size() != d->rl) d->fail("record has the wrong length");
    Record before = read(recno);
    bool temp = false;
    if (d->mode != OpenMode::Exclusive && !d->fileLocked && !d->recLocks.count(recno)) {
        if (!d->file.tryLock(d->recordLockPos(recno), 1, true))
            d->fail("record " + std::to_string(recno) + " is locked by another user");
        temp = true;
        // Another station may have changed the record between the first read and the lock. The
        // index needs the contents that are really being replaced, or it would look for the wrong
        // old keys.
        before = read(recno);
    }
    try {
        // The check comes before the write, so a record that the index refuses by throwing leaves
        // the file as it was.
        if (d->index) d->index->check(recno, rec);
        d->writeRaw(recno, rec.bytes);
        if (d->index) d->index->changed(recno, before, rec);
    } catch (...) {
        if (temp) d->file.unlock(d->recordLockPos(recno), 1);
        throw;
    }
    if (temp) d->file.unlock(d->recordLockPos(recno), 1);
}

// Byte 0 of a record is its deletion mark. Going through write brings the locking and the index
// update along.
void Table::setDeleted(uint32_t recno, bool deleted) {
    Record r = read(recno);
    r.bytes[0] = deleted ? '*' : ' ';
    write(recno, r);
}

// Puts a record back to given contents after a change that may have got only part of the way. was
// lists earlier contents whose index entries may still exist. Unlike write it does not ask the
// index to check the record first.
void Table::restore(uint32_t recno, const Record& rec, const std::vector<Record>& was) {
    d->requireWritable();
    if (rec.bytes.size() != d->rl) d->fail("record has the wrong length");
    bool temp = false;
    if (d->mode != OpenMode::Exclusive && !d->fileLocked && !d->recLocks.count(recno)) {
        if (!d->file.tryLock(d->recordLockPos(recno), 1, true))
            d->fail("record " + std::to_string(recno) + " is locked by another user");
        temp = true;
    }
    try {
        std::vector<Record> all = was;
        // The current contents join the list before writeRaw overwrites them, as their entries may
        // be in the index too.
        all.push_back(read(recno));
        d->writeRaw(recno, rec.bytes);
        if (d->index) d->index->reseat(recno, all, &rec);
    } catch (...) {
        if (temp) d->file.unlock(d->recordLockPos(recno), 1);
        throw;
    }
    if (temp) d->file.unlock(d->recordLockPos(recno), 1);
}

namespace {

// The index lock held for a scope (none without an index); release lets go and reports a
// failure, the destructor lets go quietly.
class IndexHold {
  public:
    explicit IndexHold(TableIndex* index) : index_(index) {
        if (index_) index_->lock();
    }
    ~IndexHold() {
        try {
            release();
        } catch (...) {
        }
    }
    void release() {
        // The pointer is emptied before unlock is called, so an unlock that throws is not tried a
        // second time by the destructor.
        if (TableIndex* i = std::exchange(index_, nullptr)) i->unlock();
    }
    IndexHold(const IndexHold&) = delete;
    IndexHold& operator=(const IndexHold&) = delete;

  private:
    TableIndex* index_;
};

}  // namespace

// Undoes an append; true means that the record is no longer part of the table, false that it
// stays, marked deleted. With a count of 10, number 11 was never counted and needs nothing, number
// 10 is cut off, and number 7 is marked, because the records after it must keep their numbers. The
// header lock keeps other appends out while this is decided.
bool Table::takeBack(uint32_t recno, const std::vector<Record>& was) {
    d->requireWritable();
    if (!d->lockHeaderBriefly()) d->fail("the table header is locked by another user");
    try {
        if (d->mode != OpenMode::Exclusive) d->refreshHeader();
        if (recno > d->count) {  // never counted: an unacknowledged tail
            d->unlockHeader();
            return true;
        }
        if (recno < d->count) {  // others appended after it
            d->unlockHeader();
            Record r = read(recno);
            r.bytes[0] = '*';
            restore(recno, r, was);
            return false;
        }
        std::vector<Record> all = was;
        all.push_back(read(recno));
        // Its index entries first, then the count: a kill in between leaves a record the
        // index lacks, never an entry past the records. Both under one hold of the index
        // lock, so another station's mend rebuilds from before both or after both.
        IndexHold hold(d->index.get());
        // A null pointer in place of the new record: no contents remain under this number.
        if (d->index) d->index->reseat(recno, all, nullptr);
        // The count goes down before the file is cut. A kill in between leaves a tail past the
        // count, which the next append overwrites; the other way round, the count would be more
        // than the file holds and checkCount would refuse the table.
        d->count = recno - 1;
        d->writeCountAndDate();
        d->file.truncate(d->recordOffset(recno));
        d->file.writeAt(d->recordOffset(recno), "\x1A", 1);
        d->modified = true;
        // Called here and not left to the destructor, which would hide a failed unlock.
        hold.release();
    } catch (...) {
        d->unlockHeader();
        throw;
    }
    d->unlockHeader();
    return true;
}

// Takes ownership. From here on changes to records go through the index, but records already in
// the table are not added to it by this call.
void Table::attachIndex(std::unique_ptr<TableIndex> index) { d->index = std::move(index); }
TableIndex* Table::index() const { return d->index.get(); }

void Table::flush() {}

// Gives the file its proper end, stamps the date, closes the index and memo and releases the
// locks. A second call returns at once, so the destructor may follow an explicit close. A table
// marked broken is neither trimmed nor stamped.
void Table::close() {
    if (!d->file.isOpen()) return;
    // Everything is released even when a write fails; the first failure is reported.
    std::exception_ptr failure;
    if (d->file.grown() && d->broken.empty()) {
        // Appends allocated space ahead; the file ends after its last record again.
        try {
            // The offset of the record after the last one is where the data ends; the 1 keeps the
            // end-of-file byte.
            d->file.truncate(d->recordOffset(d->count + 1) + 1);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (d->mode != OpenMode::ReadOnly && d->modified && d->broken.empty()) {
        // Stamp the date of the last change, as the other engines do on close.
        try {
            // If the header lock can not be had, the date is left unstamped and close goes on
            // without an error. Only the three date bytes are written, so a count that another
            // station has stored is not disturbed.
            if (d->lockHeaderBriefly()) {
                try {
                    d->refreshHeader();
                    std::string day = todayBytes(d->hdr[0]);
                    d->file.writeAt(1, day.data(), 3);
                } catch (...) {
                    d->unlockHeader();
                    throw;
                }
                d->unlockHeader();
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (d->index) {
        try {
            d->index->close();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        d->index.reset();
    }
    d->recLocks.clear();
    d->fileLocked = false;
    d->memo.reset();
    d->file.close();  // closing the descriptor releases every lock it holds
    // Thrown last, when the file is closed and its locks are gone, so a caller that catches it has
    // nothing left to release.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tb::xbase
