#include "data/commit.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "data/save_journal.h"
#include "data/session.h"

namespace tb::data {

std::string engineErrorMessage(int engineError, std::string_view engineText) {
    static const std::map<int, const char*> messages = {
        {1547, "Unique primary key violation."},
        {1539, "Trigger failed."},
        {1581, "Field doesn't accept NULL"},
        {1582, "Field rule violated"},
        {1700, kRecordInUse},
        {1583, "Row rule violated"},
        {1884, "Unique index violation"},
        {1585, ""},
    };
    auto it = messages.find(engineError);
    if (it != messages.end()) return it->second;
    return "Error: " + std::string(engineText);
}

void addCommitHook(Cursor& cursor, std::shared_ptr<CommitHook> hook) {
    cursor.commitHooks().push_back(std::move(hook));
}

void clearCommitHooks(Cursor& cursor) { cursor.commitHooks().clear(); }

namespace {

// The engine's refusals in the words the users know; anything else as "Error: " + text.
std::string reasonFor(const std::exception& e) {
    std::string_view what = e.what();
    if (what.find("Uniqueness of index") != std::string_view::npos) return engineErrorMessage(1884);
    if (what.find("locked by another user") != std::string_view::npos)
        return engineErrorMessage(1700);
    return engineErrorMessage(0, what);
}

// Compared for the conflict test: every field but embedded objects.
bool storedDiffers(RecordStore& store, const StoredRow& now, const PendingRow& p) {
    const auto& fs = store.fields();
    for (size_t i = 0; i < fs.size(); ++i) {
        if (fs[i].type == 'G' || fs[i].type == 'P') continue;
        Value v = store.value(now, static_cast<int>(i));
        if (!(v == p.asRead[i]) || v.kind() != p.asRead[i].kind()) return true;
    }
    return now.deleted != p.deletedAsRead;
}

// How long a save waits for a save cut short elsewhere to be finished.
constexpr std::chrono::seconds kWaitForUnfinished{5};

class TableCommit {
  public:
    TableCommit(Cursor& c, Prompts* prompts, const CommitOptions& opts)
        : c_(c), store_(c.store()), prompts_(prompts), opts_(opts) {}

    ~TableCommit() { release(); }

    TableOutcome run() {
        TableOutcome out;
        out.alias = c_.alias();
        if (c_.buffering() == Buffering::None || !c_.hasChanges()) return out;
        try {
            std::string reason;
            // Locks first, then the look for a save cut short by a program that is gone:
            // while one is unfinished nothing is written here. It is finished (or waited
            // for, while another station finishes it) with this save's locks let go, and
            // the save starts again.
            const auto folder = store_.folder();
            const auto until = std::chrono::steady_clock::now() + kWaitForUnfinished;
            std::minstd_rand jitter(static_cast<unsigned>(
                std::chrono::steady_clock::now().time_since_epoch().count()));
            for (;;) {
                // What a dead save left half written (an index cut short) may fail the
                // locking reads too: they are tried again once it is finished.
                std::exception_ptr error;
                bool locked = false;
                declined_ = false;
                try {
                    locked = lockAndCheck(reason) && prepareHooks(reason);
                } catch (const std::exception&) {
                    error = std::current_exception();
                }
                if (declined_ || folder.empty() || !unfinishedSaveIn(folder)) {
                    if (error) std::rethrow_exception(error);
                    if (!locked) return fail(out, reason);
                    break;
                }
                release();
                Recovery r = recoverFolder(folder);
                if (r.finished()) continue;
                if (!r.refused.empty() || std::chrono::steady_clock::now() >= until)
                    return fail(out, unfinishedSavesText(r), true);
                std::this_thread::sleep_for(std::chrono::milliseconds(2 + jitter() % 8));
            }
            checkAll();  // what the engine would refuse is refused before the first write
            SaveScope save;
            try {
                writeAll();
                for (auto& h : c_.commitHooks()) h->write(c_);
            } catch (const std::exception& e) {
                // Nothing of the save stays (as far as the disk lets the undo write); the
                // form keeps its edit to save again.
                save.undo();
                renumbered_.clear();
                return fail(out, reasonFor(e), true);
            }
            save.finish();
            release();
            c_.committed(renumbered_);
        } catch (const std::exception& e) {
            return fail(out, reasonFor(e));
        }
        return out;
    }

  private:
    // Step 2 and 3: a pending deletion of the current record commits without a check;
    // otherwise every changed stored record is locked and the first difference asked.
    bool lockAndCheck(std::string& reason) {
        const PendingRow* cur = c_.pending(c_.recno());
        const auto& hooks = c_.commitHooks();
        bool lines =
            std::any_of(hooks.begin(), hooks.end(), [](const auto& h) { return h->postsLines(); });
        bool forced = !opts_.checkDeletion && !lines && cur && !cur->added && cur->deleted &&
                      !cur->deletedAsRead;
        bool asked = confirmed_;
        for (RecNo r : c_.changedRecords()) {
            if (r < 0) continue;
            uint32_t rec = static_cast<uint32_t>(r);
            if (!store_.lock(rec)) {
                reason = kRecordInUse;
                return false;
            }
            locked_.push_back(rec);
            const PendingRow& p = *c_.pending(r);
            std::optional<StoredRow> now;
            if (lines && !p.added && !p.deletedAsRead) {
                // A line gone from the disk is neither edited back nor deleted again.
                now = store_.read(rec);
                if (now->deleted && !p.deleted) {
                    reason = kDeletedByOther;
                    return false;
                }
                if (now->deleted) continue;
            }
            if (forced || asked || (opts_.check && !opts_.check(c_, r))) continue;
            if (storedDiffers(store_, now ? *now : store_.read(rec), p)) {
                asked = true;
                if (!prompts_ || !prompts_->question(kOverwriteQuestion)) {
                    reason = opts_.declinedReason;
                    declined_ = true;
                    return false;
                }
                confirmed_ = true;  // a start again does not ask twice
            }
        }
        return true;
    }

    bool prepareHooks(std::string& reason) {
        for (auto& h : c_.commitHooks()) {
            hooksPrepared_.push_back(h.get());
            if (!h->prepare(c_, reason)) return false;
        }
        return true;
    }

    // Everything the engine would refuse is found before the first write.
    void checkAll() {
        for (RecNo r : c_.changedRecords()) {
            const PendingRow& p = *c_.pending(r);
            if (p.added) {
                if (p.deleted) continue;
                std::vector<int> all;
                for (size_t i = 0; i < p.current.size(); ++i) all.push_back(static_cast<int>(i));
                store_.check(0, all, p.current);
                continue;
            }
            std::vector<int> fields;
            std::vector<Value> values;
            for (size_t i = 0; i < p.changed.size(); ++i)
                if (p.changed[i]) {
                    fields.push_back(static_cast<int>(i));
                    values.push_back(p.current[i]);
                }
            if (!fields.empty()) store_.check(static_cast<uint32_t>(r), fields, values);
        }
    }

    // Appends first: what can fail for lack of room fails before anything is rewritten.
    void writeAll() {
        for (RecNo r : c_.changedRecords()) {
            const PendingRow& p = *c_.pending(r);
            if (p.added && !p.deleted) renumbered_[r] = store_.append(p.current, false);
        }
        for (RecNo r : c_.changedRecords()) {
            const PendingRow& p = *c_.pending(r);
            if (p.added) continue;
            std::vector<int> fields;
            std::vector<Value> values;
            for (size_t i = 0; i < p.changed.size(); ++i)
                if (p.changed[i]) {
                    fields.push_back(static_cast<int>(i));
                    values.push_back(p.current[i]);
                }
            uint32_t rec = static_cast<uint32_t>(r);
            if (!fields.empty()) store_.write(rec, fields, values);
            if (p.deleted != p.deletedAsRead) store_.setDeleted(rec, p.deleted);
        }
    }

    void release() {
        for (uint32_t r : locked_) store_.unlock(r);
        locked_.clear();
        for (CommitHook* h : hooksPrepared_) h->release();
        hooksPrepared_.clear();
    }

    TableOutcome fail(TableOutcome out, const std::string& reason, bool keep = false) {
        release();
        if (!opts_.keepOnFailure && !keep) c_.revert();
        out.ok = false;
        out.reason = reason;
        if (prompts_ && !reason.empty()) prompts_->message(kFailedToUpdate + reason);
        return out;
    }

    Cursor& c_;
    RecordStore& store_;
    Prompts* prompts_;
    const CommitOptions& opts_;
    std::vector<uint32_t> locked_;
    std::vector<CommitHook*> hooksPrepared_;
    std::map<RecNo, RecNo> renumbered_;
    bool confirmed_ = false;  // the overwrite question answered Yes
    bool declined_ = false;   // answered No
};

}  // namespace

TableOutcome commitCursor(Cursor& cursor, Prompts* prompts, const CommitOptions& opts) {
    TableCommit commit(cursor, prompts, opts);
    return commit.run();
}

bool UpdateRows(Session& session, Prompts* prompts, const CommitOptions& opts,
                std::vector<TableOutcome>* outcomes) {
    std::string selected = session.selectedAlias();
    bool ok = true;
    for (Cursor* c : session.cursors()) {
        if (c->buffering() == Buffering::None) continue;
        TableOutcome o = commitCursor(*c, prompts, opts);
        ok = ok && o.ok;
        if (outcomes) outcomes->push_back(std::move(o));
    }
    if (!selected.empty() && session.isOpen(selected)) session.select(selected);
    return ok;
}

}  // namespace tb::data
