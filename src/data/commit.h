// The save of buffered changes: every open buffered table of a session in turn, each
// locked, checked against what others stored since it was read, asked about once, written
// and released on its own, so one table's failure never stops the next.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "data/prompts.h"

namespace tb::data {

class Session;

inline constexpr const char* kRecordInUse = "Record in use by another user";
inline constexpr const char* kOverwriteQuestion =
    "Data has been changed by another user. Overwrite changes with your edits?";
inline constexpr const char* kFailedToUpdate = "Failed to update table: ";

// The message for an engine error number; empty for the conflict error (1585), which
// reverts silently; "Error: " + text for numbers it does not know.
std::string engineErrorMessage(int engineError, std::string_view engineText = {});

// Extra work done in the same commit as a table's rows (postings to other tables).
// prepare runs with the table's changed records locked and before anything is written;
// it locks and reads what it will write. write runs after the rows are written; release
// always runs last.
class CommitHook {
  public:
    virtual ~CommitHook() = default;
    // Returns false with a reason to fail the table.
    virtual bool prepare(Cursor& cursor, std::string& reason) = 0;
    virtual void write(Cursor& cursor) = 0;
    virtual void release() = 0;
    // A hook that posts the table's lines elsewhere: a deletion is checked as an edit is,
    // and an edit of a record another station deleted is refused.
    virtual bool postsLines() const { return false; }
};

inline constexpr const char* kDeletedByOther = "This record has been deleted by another user";

struct TableOutcome {
    std::string alias;
    bool ok = true;
    std::string reason;  // shown after "Failed to update table: " when not empty
};

struct CommitOptions {
    // Decides which changed records are locked and compared (all when empty); the
    // others are written with the table without a check.
    std::function<bool(const Cursor&, RecNo)> check;
    // A pending deletion of the current record is locked and checked as an update is,
    // instead of being written over other users' changes.
    bool checkDeletion = false;
    // A failed table keeps its buffered changes, so the edit can be saved again or
    // reverted; by default it is reverted.
    bool keepOnFailure = false;
    // Said (after "Failed to update table: ") when the overwrite question is answered No;
    // empty says nothing.
    std::string declinedReason;
};

// Hooks that run whenever the cursor's table is committed.
void addCommitHook(Cursor& cursor, std::shared_ptr<CommitHook> hook);
void clearCommitHooks(Cursor& cursor);

// Commits one cursor's buffered changes. Failure reverts them and shows the failure
// through prompts (when given).
TableOutcome commitCursor(Cursor& cursor, Prompts* prompts, const CommitOptions& opts = {});

// UpdateRows: every buffered cursor of the session in open order; the selected alias is
// selected again afterwards. True when every table was committed.
bool UpdateRows(Session& session, Prompts* prompts, const CommitOptions& opts = {},
                std::vector<TableOutcome>* outcomes = nullptr);

}  // namespace tb::data
