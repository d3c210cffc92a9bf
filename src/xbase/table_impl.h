// Internal state of Table shared by its source files.
#pragma once

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "xbase/memo.h"
#include "xbase/oslock.h"
#include "xbase/table.h"

namespace tb::xbase {

// Lock offsets. With a structural index (header flag bit 0) the header is "record 0"
// at 0x7FFFFFFE and record n sits at 0x7FFFFFFE - n; the file lock covers every record
// byte below the header byte. Older tables use 0x40000000 + the record's file offset.
// Every open also holds a lock on 0x7FFFFFFF (shared for shared opens, exclusive for
// exclusive ones): it lies above the header byte and outside both schemes' ranges, so
// it never meets a record, header or file lock of either scheme.
namespace lockpos {
constexpr uint64_t kHeader = 0x7FFFFFFE;
constexpr uint64_t kOldHeader = 0x40000000;
constexpr uint64_t kOldFile = 0x40000001;
constexpr uint64_t kOldFileLen = 0x3FFFFFFD;
constexpr uint64_t kOpen = 0x7FFFFFFF;
}  // namespace lockpos

struct Table::Impl {
    std::filesystem::path path;
    OsFile file;
    std::unique_ptr<MemoFile> memo;
    OpenMode mode = OpenMode::Shared;
    unsigned char hdr[32] = {};
    uint16_t hl = 0;
    uint16_t rl = 0;
    uint32_t count = 0;
    std::vector<FieldDef> fields;
    std::vector<uint64_t> descPos;  // file offset of each user field's descriptor
    std::optional<FieldDef> nullField;
    std::string blank;
    bool structuralLocks = true;
    std::set<uint32_t> recLocks;
    bool fileLocked = false;
    std::unique_ptr<TableIndex> index;
    bool modified = false;
    // The record and end-of-file byte of an append, written in one piece.
    std::string appendBuf;
    unsigned char day[3] = {};  // header bytes 1..3 for today
    std::time_t dayCheckedUntil = 0;
    // An exclusive handle checks the header count against the file size once, before
    // its first append; shared handles check before every one.
    bool countChecked = false;
    // Set when a rewrite failed half way through replacing the files: nothing more is
    // written through this handle; the next open finishes the replace.
    std::string broken;
    // Field numbers grouped by how getAll decodes them (plain C, N/F, D, 4-byte memo
    // pointers, everything else), so a scan runs one tight loop per kind instead of
    // switching on every field.
    struct Slot {
        uint32_t offset;
        uint32_t length;
        uint32_t field;
        uint32_t decimals;
        bool binary = false;  // memo kinds other than M
        // N/F: parseNumberWordwise may read this field (at most 8 decimals, and eight
        // bytes of the record before the end of its integer part).
        bool wordwise = false;
    };
    std::vector<Slot> plainC, plainN, plainD, plainM;
    std::vector<int> general;
    std::vector<size_t> autoInc;  // the autoincrement fields, filled by appends
    Record autoIncRec;            // an append's record with its autoincrement values

    uint8_t version() const { return hdr[0]; }
    bool current() const { return hdr[0] == 0x30 || hdr[0] == 0x31 || hdr[0] == 0x32; }
    uint64_t recordOffset(uint32_t recno) const { return uint64_t{hl} + uint64_t{recno - 1} * rl; }
    uint64_t recordLockPos(uint32_t recno) const {
        return structuralLocks ? lockpos::kHeader - recno
                               : lockpos::kOldHeader + recordOffset(recno);
    }
    uint64_t headerLockPos() const {
        return structuralLocks ? lockpos::kHeader : lockpos::kOldHeader;
    }
    uint64_t maxRecords() const { return (0x80000000ull - hl - 2) / (uint64_t{rl} + 1); }
    uint64_t fileLockPos() const {
        return structuralLocks ? lockpos::kHeader - maxRecords() : lockpos::kOldFile;
    }
    uint64_t fileLockLen() const { return structuralLocks ? maxRecords() : lockpos::kOldFileLen; }

    [[noreturn]] void fail(const std::string& what) const;
    void requireWritable() const;
    void requireExclusive(const char* op) const;
    void writeCountAndDate(bool mapped = false);
    bool tailIsUnacknowledged(uint64_t size) const;
    void checkCount(uint64_t size) const;
    void cleanTail();
    std::string headerFor(uint32_t n);
    void replaceSet(uint32_t n);
    void refreshHeader();
    bool lockHeaderBriefly();
    void unlockHeader();
    void writeRaw(uint32_t recno, const std::string& bytes);
    uint32_t appendRaw(const Record& rec, bool fillAutoInc, AppendWatch* watch = nullptr);
    void setNullBit(std::string& rec, int bit, bool on) const;
    bool nullBit(const std::string& rec, int bit) const;
    void rebuildBlank();
    void buildDecodePlan();
};

// Field bytes <-> values, used by get/set and the operations over whole tables.
Value decodeField(Table::Impl& d, const std::string& rec, int field);
void decodeInto(Table::Impl& d, const std::string& rec, int field, Value& out);
void decodeAll(Table::Impl& d, const std::string& rec, std::vector<Value>& out);
void encodeField(Table::Impl& d, std::string& rec, int field, const Value& v);
void putLe32(unsigned char* p, uint32_t v);
uint32_t getLe32(const unsigned char* p);
std::string todayBytes(uint8_t version);  // header bytes 1..3

}  // namespace tb::xbase
