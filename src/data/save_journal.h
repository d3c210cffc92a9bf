// A save lands whole or not at all. Every record a save writes through a table store is
// first written to the save's journal (the record as read and as it will be written, or
// the record to append with the number it takes under the table's append lock), made
// durable before the first row; the journal goes once the save ended. A failed write
// undoes what the save wrote, from the journal, while its records are still locked; a
// save whose program was killed is undone before any other save of its folder writes.
//
//   data::SaveScope save;          // around the writes of one save
//   ... store writes ...
//   save.finish();                 // or save.undo() when a write failed
//
// The format is in docs/architecture.md ("Save journal").
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xbase/oslock.h"
#include "xbase/table.h"

namespace tb::data {

class TableStore;

inline constexpr const char* kJournalPrefix = "tbsave-";
inline constexpr const char* kJournalExt = ".tbj";
// A journal being made: locked and given its header under this name, then renamed.
inline constexpr const char* kNewJournalExt = ".tbn";

class SaveJournal {
  public:
    SaveJournal() = default;
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // The save this process is writing, or null (none, an undo, or writes kept outside).
    static SaveJournal* active();

    // Called by the table stores just before each write and after it returned; for an
    // append, under the table's append lock, with the record number it takes, and once
    // the table's count holds it.
    void beforeWrite(TableStore& store, uint32_t recno, const xbase::Record& before,
                     const xbase::Record& after);
    void beforeAppend(TableStore& store, uint32_t recno, const xbase::Record& rec);
    void written(uint32_t recno);

    // Takes back what was written; false when a write of the undo failed (the journal
    // stays for a later try).
    bool undo();
    // The save ended: the journal goes.
    void finish();
    // Lets go of the file (and its lock) without ending the save.
    void close();
    bool empty() const { return entries_.empty(); }
    const std::filesystem::path& path() const { return path_; }

    struct Entry {
        char kind = 'W';  // W rewrite in place, A append
        std::filesystem::path file;
        TableStore* store = nullptr;  // while the save's program still has it open
        uint32_t recno = 0;           // the record (A: the number the append took)
        std::string before, after;    // record bytes (before: W only)
        bool done = false;            // the write returned
        bool undone = false;          // taken back by an undo
        uint32_t putAt = 0;           // an undo began to write image there (R line)
        std::string image;
        bool takingBack = false;      // A: an undo began to take it back (T line)
        // Found by the undo: the record now, and what to do with it.
        uint32_t at = 0;
        char action = 0;
    };

    enum class Adopted { Taken, Busy, Refused };
    // Reads a journal left by another program: Busy when its program still holds it (or it
    // is gone), Refused (with the reason) when it can not be opened or read, does not
    // check, or names anything but a table of its folder. A torn last line (a write cut
    // short) is dropped: it is the write that did not happen.
    Adopted adopt(const std::filesystem::path& file, std::string* reason = nullptr);

    enum class Undone { Done, Busy, Refused };
    // undo() with the reason why a journal was refused (a record it can not identify, a
    // table it can not open, a link) or could not be finished now (in use, a write failed).
    Undone replay(std::string* reason);

    // What the journal holds, for a message: each table with the records it names.
    std::string heldText() const;

  private:
    void open(const std::filesystem::path& folder);
    void add(Entry e);
    void put(const std::string& text, bool durable);
    void putHeader();
    void drop();
    bool identify(std::string* reason);
    bool openTables(std::map<std::filesystem::path, std::shared_ptr<TableStore>>& held,
                    std::string* reason, bool& busy);

    std::filesystem::path path_;
    xbase::OsFile file_;
    uint64_t end_ = 0;
    uint32_t chain_ = 0;               // checksum of the last line
    uint32_t counted_ = 0;             // entry lines the header announces
    bool named_ = false;               // renamed to its journal name
    TableStore* lastStore_ = nullptr;  // the table of the last entry, its path and name
    std::filesystem::path lastFile_;
    std::string lastName_;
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
// under its records' locks and removed; one whose tables or records can not be had now,
// or whose undo can not write, stays for the next try. A journal that can not be read,
// does not check, names anything but a table of its folder, a link, or a record that can
// not be identified is refused: nothing of it is replayed, it is moved aside into the
// folder's kRefusedFolder and the reporter hears of it once.
inline constexpr const char* kRefusedFolder = "tbsave-refused";
// A journal larger than this is refused without being read: no save writes one.
inline constexpr uint64_t kJournalLimit = uint64_t{256} << 20;

struct Recovery {
    size_t undone = 0;
    // Not finished now, with why: in use, or a write that failed (a full disk).
    std::vector<std::pair<std::filesystem::path, std::string>> waiting;
    // Refused and still in the folder (it could not be moved aside).
    std::vector<std::pair<std::filesystem::path, std::string>> refused;
    struct SetAside {
        std::filesystem::path journal, movedTo;
        std::string why, held;
    };
    std::vector<SetAside> setAside;  // refused and moved aside
    bool finished() const { return waiting.empty() && refused.empty(); }
};
Recovery recoverFolder(const std::filesystem::path& folder);
// The same; returns the number undone.
size_t recoverSaves(const std::filesystem::path& folder);

// Whether folder holds a save that must be finished before another is written: a journal
// whose program is gone (whoever is finishing it), or this program's own whose undo
// failed. One read of the folder; no journal is opened unless one is there.
bool unfinishedSaveIn(const std::filesystem::path& folder);

// The message for a journal set aside: where it went, why and what it held.
std::string setAsideText(const Recovery::SetAside& s);

// Told once per journal file a recovery refused, with the reason (and where it was set
// aside, with what it held).
using JournalReporter =
    std::function<void(const std::filesystem::path& file, const std::string& reason)>;
void setJournalReporter(JournalReporter reporter);

// A message naming what was refused, for whoever must refuse a pack of the folder.
std::string unfinishedSavesText(const Recovery& r);

namespace journal_test {
// Tests: called as a new journal is "created" and once it is "locked", before its rename.
extern std::function<void(const char* stage, const std::filesystem::path& file)> gStage;
}  // namespace journal_test

}  // namespace tb::data
