// A save lands whole or not at all. Every record a save writes through a table store is
// first written to the save's journal (the record as read and as it will be written, or
// the record to append with the count before it), made durable before the first row; the
// journal goes once the save ended. A failed write undoes what the save wrote, from the
// journal, while its records are still locked; a save whose program was killed is undone
// by the next program that finds its journal with its lock free.
//
//   data::SaveScope save;          // around the writes of one save
//   ... store writes ...
//   save.finish();                 // or save.undo() when a write failed
//
// The format is in docs/architecture.md ("Save journal").
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "xbase/oslock.h"
#include "xbase/table.h"

namespace tb::data {

class TableStore;

inline constexpr const char* kJournalPrefix = "tbsave-";
inline constexpr const char* kJournalExt = ".tbj";

class SaveJournal {
  public:
    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // The save this process is writing, or null (none, an undo, or writes kept outside).
    static SaveJournal* active();

    // Called by the table stores just before each write and after it returned.
    void beforeWrite(TableStore& store, uint32_t recno, const xbase::Record& before,
                     const xbase::Record& after);
    void beforeAppend(TableStore& store, uint32_t countBefore, const xbase::Record& rec);
    void written(uint32_t recno);

    // Takes back what was written; false when a write of the undo failed (the journal
    // stays for a later try).
    bool undo();
    // The save ended: the journal goes.
    void finish();
    bool empty() const { return entries_.empty(); }

    struct Entry {
        char kind = 'W';  // W rewrite in place, A append
        std::filesystem::path file;
        TableStore* store = nullptr;  // while the save's program still has it open
        uint32_t recno = 0;           // W: the record; A: the count before, then the record
        std::string before, after;    // record bytes (before: W only)
        bool done = false;            // the write returned
        bool undone = false;          // taken back by an undo
    };

    // Reads a journal left by another program; false when it is not one or is locked.
    bool adopt(const std::filesystem::path& file);

  private:
    void add(Entry e);
    void put(const std::string& line, bool durable);
    void drop();

    std::filesystem::path path_;
    xbase::OsFile file_;
    uint64_t end_ = 0;
    std::vector<Entry> entries_;
    bool ended_ = false;
    friend class SaveScope;
    friend class OutsideSave;
};

// One save: begins the journal unless a save is already being written (then it joins
// that one and finish/undo leave it to the outer scope). Left without finish, it undoes.
class SaveScope {
  public:
    SaveScope();
    ~SaveScope();
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;
    void finish();
    bool undo();

  private:
    std::unique_ptr<SaveJournal> own_;
    bool closed_ = false;
};

// Writes made while one lives are no part of the active save: a counter's number stays
// taken when the save that used it is undone.
class OutsideSave {
  public:
    OutsideSave();
    ~OutsideSave();
    OutsideSave(const OutsideSave&) = delete;
    OutsideSave& operator=(const OutsideSave&) = delete;
};

// Undoes the journals of saves cut short in folder: those of programs that are gone
// (the journal's lock is free) and this program's own whose undo failed. Each is undone
// under its records' locks and removed; one whose tables or records can not be had now
// stays for the next try. Returns the number undone.
size_t recoverSaves(const std::filesystem::path& folder);

}  // namespace tb::data
