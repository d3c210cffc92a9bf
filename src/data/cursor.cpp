/*
 * Moves one record pointer over stored records followed by records added in the buffer, and keeps
 * edits apart from the store until they are committed. A move first lets leaveRow deal with the
 * row being left, then walks with the raw steps while visible loads and tests each candidate, and
 * ends in settle, which repositions the related cursors. Reads prefer the pending entry of the
 * current record over the row last loaded from the store, so edits show at once. Stored records
 * have positive numbers, added ones negative, and 0 ends a walk.
 */
#include "data/cursor.h"

#include <algorithm>

#include "data/commit.h"
#include "data/session.h"

namespace tb::data {

// An added record counts as changed even when no field was filled in. The deletion mark is
// compared with its state as read, so deleting a record and recalling it cancel out.
bool PendingRow::anyChange() const {
    if (added || deleted != deletedAsRead) return true;
    return std::find(changed.begin(), changed.end(), true) != changed.end();
}

// The alias is kept in lower case because fieldIndex compares it with a lowered prefix.
Cursor::Cursor(Session* session, std::string alias, std::shared_ptr<RecordStore> store)
    : session_(session), alias_(lower(alias)), store_(std::move(store)) {}

Cursor::~Cursor() = default;

int Cursor::fieldIndex(std::string_view name) const {
    // "alias.field" and "alias->field" name a field of this cursor only.
    size_t cut = name.find("->");
    // The length of the separator to step over: for "Cust->name" cut is 4, so the field starts at
    // 6; for "Cust.name" it starts at 5.
    size_t skip = 2;
    if (cut == std::string_view::npos) {
        cut = name.find('.');
        skip = 1;
    }
    if (cut == std::string_view::npos) return store_->fieldIndex(name);
    // A prefix naming another alias gives -1, the same answer as an unknown field.
    if (lower(trim(name.substr(0, cut))) != alias_) return -1;
    return store_->fieldIndex(trim(name.substr(cut + skip)));
}

uint32_t Cursor::recordCount() const {
    uint32_t added = 0;
    for (const auto& [r, p] : pending_)
        if (p.added) ++added;
    return store_->count() + added;
}

// Raw walk: the stored records in the current order, then the added ones in order.

std::vector<RecNo> Cursor::addedOrder() const {
    // The map sorts ascending, so provisional numbers come first and the latest addition leads:
    // -3, -2, -1, 7. The loop stops at the first stored number, and the reversal restores the
    // order of adding.
    std::vector<RecNo> out;
    for (auto it = pending_.begin(); it != pending_.end() && it->first < 0; ++it)
        if (it->second.added) out.push_back(it->first);
    std::reverse(out.begin(), out.end());  // -1, -2, ...
    return out;
}

// A stretch describes key positions under one tag, so it holds only while that tag is the current
// order. Under another order, or without a filter test, the walk has to try every record.
const KeyStretch* Cursor::stretch() const {
    const KeyStretch* s = filter_.stretch.get();
    return s && order_ && filter_.test && lower(s->tag) == orderName_ ? s : nullptr;
}

RecNo Cursor::nextCandidate(RecNo r) {
    const KeyStretch* s = stretch();
    if (r > 0 && s && s->next) {
        // The stretch is asked about the record just refused, which visible has left loaded as the
        // current one.
        if (std::optional<Value> key = s->next(*this)) {
            // A null key rules out the remaining stored records only. Records added in the buffer
            // lie outside the index and must still be tried.
            if (key->isNull()) return afterStored();
            const uint32_t n = order_->seek(*key, TextCompare::Shorter, true);
            if (n == 0) return afterStored();
            // A seek that lands on the refused record again would loop forever, so that case falls
            // through to the plain next step.
            if (n != static_cast<uint32_t>(r)) return n;
        }
    }
    return nextRaw(r);
}

RecNo Cursor::firstRaw() {
    const KeyStretch* s = stretch();
    uint32_t r = s && !s->from.isNull() ? order_->seek(s->from, TextCompare::Shorter, true)
                 : order_               ? order_->first()
                                        : (store_->count() > 0 ? 1 : 0);
    // With no stored record to start from, the walk begins at the first added one, or returns 0
    // when there is none.
    if (r) return r;
    auto added = addedOrder();
    return added.empty() ? 0 : added.front();
}

RecNo Cursor::afterStored() const {
    auto added = addedOrder();
    return added.empty() ? 0 : added.front();
}

RecNo Cursor::lastRaw() {
    auto added = addedOrder();
    if (!added.empty()) return added.back();
    return order_ ? order_->last() : store_->count();
}

// Added records follow the stored ones whatever the order. With 3 stored in record order and 2
// added, the walk goes 1, 2, 3, -1, -2 and then 0.
RecNo Cursor::nextRaw(RecNo r) {
    if (r > 0) {
        uint32_t n = order_ ? order_->next(static_cast<uint32_t>(r))
                            : (static_cast<uint32_t>(r) < store_->count() ? r + 1 : 0);
        if (n) return n;
        auto added = addedOrder();
        return added.empty() ? 0 : added.front();
    }
    auto added = addedOrder();
    auto it = std::find(added.begin(), added.end(), r);
    return it != added.end() && it + 1 != added.end() ? *(it + 1) : 0;
}

RecNo Cursor::prevRaw(RecNo r) {
    if (r > 0) return order_ ? order_->prev(static_cast<uint32_t>(r)) : (r > 1 ? r - 1 : 0);
    auto added = addedOrder();
    auto it = std::find(added.begin(), added.end(), r);
    if (it != added.end() && it != added.begin()) return *(it - 1);
    // Stepping back from the first added record crosses over to the last stored one, the mirror of
    // nextRaw.
    return order_ ? order_->last() : store_->count();
}

// An added record has no stored row, so rowLoaded_ stays false for it and its values come from the
// pending entry.
void Cursor::load(RecNo r) {
    recno_ = r;
    rowLoaded_ = false;
    eof_ = false;
    if (r > 0) {
        row_ = store_->read(static_cast<uint32_t>(r));
        rowLoaded_ = true;
    }
}

// Testing a record moves the pointer to it, because the filter and deleted() both read the current
// record. Callers that find nothing visible must therefore set a position afterwards.
bool Cursor::visible(RecNo r) {
    load(r);
    if (!showDeleted_ && deleted()) return false;
    return !filter_ || filter_.test(*this);
}

// Must run before the pointer moves. An entry without changes is dropped rather than committed.
// Moves driven by a parent's relation leave the child's buffer alone, which is what inRelation_ is
// for.
void Cursor::leaveRow() {
    if (buffering_ != Buffering::Row || pending_.empty() || inRelation_) return;
    bool any = false;
    for (const auto& [r, p] : pending_) any = any || p.anyChange();
    if (any)
        commitCursor(*this, session_ ? session_->prompts() : nullptr);
    else
        pending_.clear();
}

// The flag keeps a parent's move from committing the child's buffered row. The child's own seek or
// goEof calls its settle in turn, so a chain of relations follows along.
void Cursor::settle() {
    for (auto& rel : relations_) {
        rel.child->inRelation_ = true;
        if (eof_)
            rel.child->goEof();
        else
            rel.child->seek(rel.key(*this), rel.how);
        rel.child->inRelation_ = false;
    }
}

void Cursor::goEof() {
    leaveRow();
    eof_ = true;
    // Added records are not counted here: with 10 stored and 2 added, end of file is record 11.
    recno_ = static_cast<RecNo>(store_->count()) + 1;
    rowLoaded_ = false;
    settle();
}

// Stands on the first visible record walking from one end; past the end when there is none.
bool Cursor::goEnd(bool top) {
    leaveRow();
    bof_ = false;
    RecNo r = top ? firstRaw() : lastRaw();
    while (r != 0) {
        if (visible(r)) {
            eof_ = false;
            settle();
            return true;
        }
        r = top ? nextCandidate(r) : prevRaw(r);
    }
    // With nothing visible both flags end up true, since goEof leaves bof_ as it is.
    bof_ = true;
    goEof();
    return false;
}

bool Cursor::goTop() { return goEnd(true); }

bool Cursor::goBottom() { return goEnd(false); }

bool Cursor::skip(int n) {
    leaveRow();
    // A skip of zero does not move but reads the record again and passes the row being edited
    // through leaveRow first.
    if (n == 0) {
        if (!eof_) refresh();
        return !eof_;
    }
    if (n > 0) {
        if (eof_) return false;
        bof_ = false;
        // Read after leaveRow, because a commit there can turn a provisional number into a stored
        // one.
        RecNo r = recno_;
        for (int step = 0; step < n; ++step) {
            // The first step is a raw one, since the key stretch may only be asked about records
            // the filter refused. Each counted step lands on a visible record; hidden ones are
            // passed without counting.
            r = nextRaw(r);
            while (r != 0 && !visible(r)) r = nextCandidate(r);
            if (r == 0) {
                goEof();
                return false;
            }
        }
        eof_ = false;
        settle();
        return true;
    }
    if (bof_) return false;
    RecNo r = recno_;
    bool fromEof = eof_;
    for (int step = 0; step < -n; ++step) {
        do {
            // End of file is not a record with a predecessor, so the first step back from it takes
            // the last record itself.
            r = fromEof ? lastRaw() : prevRaw(r);
            fromEof = false;
        } while (r != 0 && !visible(r));
        if (r == 0) {
            // Before the first record the pointer stays on the first one.
            goTop();
            // Set after goTop, which clears the flag when it finds a record.
            bof_ = true;
            return false;
        }
    }
    eof_ = false;
    settle();
    return true;
}

// The position past the last stored record does not exist, so it cannot be reached with go. A
// provisional number exists only while its entry is in the buffer.
bool Cursor::exists(RecNo r) const {
    if (r > 0) return static_cast<uint32_t>(r) <= store_->count();
    auto it = pending_.find(r);
    return r < 0 && it != pending_.end() && it->second.added;
}

bool Cursor::go(RecNo r) {
    // Going to the record already current keeps its buffered edits uncommitted.
    if (r != recno_) leaveRow();
    if (!exists(r)) return false;
    load(r);
    bof_ = false;
    eof_ = false;
    settle();
    return true;
}

void Cursor::refresh() {
    // An entry without changes holds nothing worth keeping: drop its values as read.
    auto it = pending_.find(recno_);
    if (it != pending_.end() && !it->second.anyChange()) pending_.erase(it);
    if (!eof_ && exists(recno_)) load(recno_);
}

void Cursor::setOrder(std::string_view tag) {
    if (tag.empty()) {
        order_.reset();
        orderName_.clear();
        orderKey_ = nullptr;
        return;
    }
    auto o = store_->openOrder(tag);
    // Thrown before any member is assigned, so an unknown tag leaves the previous order in force.
    if (!o) throw xbase::Error("Index tag '" + std::string(tag) + "' is not found");
    order_ = std::move(o);
    orderName_ = lower(tag);
    orderKey_ = nullptr;
}

void Cursor::setOrder(std::string name, KeyFunction key) {
    orderName_ = lower(name);
    // Copied before the key is moved into the store's order, so that followOrder can build the
    // same order on another cursor.
    orderKey_ = key;
    order_ = store_->orderBy(std::move(name), std::move(key));
}

void Cursor::followOrder(const Cursor& other) {
    if (other.orderKey_ && other.order_)
        setOrder(other.orderName_, other.orderKey_);
    else
        setOrder(other.orderName_);
}

bool Cursor::seek(const Value& key, TextCompare how, bool soft) {
    leaveRow();
    if (!order_) throw xbase::Error("No index order set");
    bof_ = false;
    // The first key at or after the sought one; hidden records are passed over.
    uint32_t r = order_->seek(key, how, true);
    while (r != 0 && !visible(r)) r = order_->next(r);
    // Tested on the record reached after hidden ones were passed over. If the only exact match is
    // filtered out, the walk stands on a greater key and the result is false; soft then keeps that
    // position.
    bool found = r != 0 && order_->matches(r, key, how);
    if (r == 0 || (!found && !soft)) {
        goEof();
        return false;
    }
    eof_ = false;
    settle();
    return found;
}

// Does not move the pointer, so the current record may fail the new filter until the next move.
void Cursor::setFilter(Filter f) { filter_ = std::move(f); }

bool Cursor::locate(const std::function<bool(const Cursor&)>& pred) {
    if (!goTop()) return false;
    if (pred(*this)) return true;
    return continueLocate(pred);
}

// Starts with the record after the current one, so repeated calls step from match to match.
bool Cursor::continueLocate(const std::function<bool(const Cursor&)>& pred) {
    while (skip(1))
        if (pred(*this)) return true;
    return false;
}

void Cursor::scan(const std::function<bool(Cursor&)>& fn,
                  const std::function<bool(const Cursor&)>& pred) {
    for (bool ok = goTop(); ok; ok = skip(1)) {
        if (pred && !pred(*this)) continue;
        if (!fn(*this)) return;
    }
}

void Cursor::setRelation(Cursor& child, std::function<Value(const Cursor&)> key, TextCompare how) {
    relations_.push_back({&child, std::move(key), how});
    // Brings the child into line at once instead of waiting for the next move; at end of file it
    // is left where it stands.
    if (!eof_) {
        child.inRelation_ = true;
        child.seek(relations_.back().key(*this), how);
        child.inRelation_ = false;
    }
}

void Cursor::removeRelation(const Cursor* child) {
    relations_.erase(std::remove_if(relations_.begin(), relations_.end(),
                                    [&](const Relation& r) { return r.child == child; }),
                     relations_.end());
}

Value Cursor::currentValue(int field) const {
    auto it = pending_.find(recno_);
    // The pending entry comes first, both for edits and because an added record has no loaded row.
    if (it != pending_.end()) return it->second.current.at(field);
    if (eof_ || !rowLoaded_) return blankValue(fields().at(field));
    return store_->value(row_, field);
}

Value Cursor::get(int field) const {
    if (field < 0 || static_cast<size_t>(field) >= fields().size())
        throw xbase::Error("Field index out of range");
    if (eof_ && pending_.find(recno_) == pending_.end()) return blankValue(fields()[field]);
    return currentValue(field);
}

Value Cursor::get(std::string_view name) const {
    int f = fieldIndex(name);
    if (f < 0) throw xbase::Error("Variable '" + std::string(name) + "' is not found");
    return get(f);
}

// A field of another kind gives an empty string instead of an error; number and date give their
// default value in the same way. An unknown name still throws.
std::string Cursor::text(std::string_view name) const {
    Value v = get(name);
    return v.isText() ? v.asText() : std::string();
}

Decimal Cursor::number(std::string_view name) const {
    Value v = get(name);
    return v.isNumeric() ? v.asDecimal() : Decimal{};
}

Date Cursor::date(std::string_view name) const {
    Value v = get(name);
    return (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime) ? v.asDate()
                                                                                : Date{};
}

bool Cursor::logical(std::string_view name) const { return get(name).asLogical(); }

bool Cursor::deleted() const {
    auto it = pending_.find(recno_);
    if (it != pending_.end()) return it->second.deleted;
    return !eof_ && rowLoaded_ && row_.deleted;
}

// Creates the entry on first use, with current equal to asRead and no field marked. Added records
// already have theirs from append, so the read from the store concerns stored numbers only.
PendingRow& Cursor::pendingFor(RecNo r) {
    auto it = pending_.find(r);
    if (it != pending_.end()) return it->second;
    PendingRow p;
    p.recno = r;
    // The values as read are the record as this cursor last read it (on arriving or on
    // refresh), so a change another user made since then is caught by the commit.
    StoredRow fresh;
    const StoredRow& row =
        (r == recno_ && rowLoaded_) ? row_ : (fresh = store_->read(static_cast<uint32_t>(r)));
    const auto& fs = fields();
    p.asRead.reserve(fs.size());
    for (size_t i = 0; i < fs.size(); ++i)
        p.asRead.push_back(store_->value(row, static_cast<int>(i)));
    p.deletedAsRead = p.deleted = row.deleted;
    p.current = p.asRead;
    p.changed.assign(fs.size(), false);
    return pending_.emplace(r, std::move(p)).first->second;
}

void Cursor::replace(int field, Value v) {
    if (eof_) throw xbase::Error("No record to replace at end of file");
    const FieldDef& f = fields().at(field);
    // Brought into the field's form first, so that the comparison with the value as read below
    // compares like with like.
    v = normalizeValue(f, std::move(v));
    if (buffering_ == Buffering::None) {
        uint32_t r = static_cast<uint32_t>(recno_);
        if (!store_->lock(r)) throw xbase::Error(kRecordInUse);
        try {
            store_->write(r, {field}, {v});
        } catch (...) {
            // The lock is released on a failed write too, otherwise the record would stay locked
            // after the error.
            store_->unlock(r);
            throw;
        }
        store_->unlock(r);
        load(recno_);
        return;
    }
    PendingRow& p = pendingFor(recno_);
    p.current[field] = v;
    // Typing a value and then restoring it clears the mark: "A" to "B" sets it, back to "A"
    // removes it. The kind is compared as well, so a change of kind counts even if the values
    // compare equal. Fields of an added record are marked on any replace.
    p.changed[field] = p.added || !(p.current[field] == p.asRead[field]) ||
                       p.current[field].kind() != p.asRead[field].kind();
    if (!p.anyChange()) pending_.erase(recno_);  // back to the values as read
}

void Cursor::replace(std::string_view name, Value v) {
    int f = fieldIndex(name);
    if (f < 0) throw xbase::Error("Variable '" + std::string(name) + "' is not found");
    replace(f, std::move(v));
}

RecNo Cursor::append() {
    leaveRow();
    std::vector<Value> blank;
    for (const auto& f : fields()) blank.push_back(blankValue(f));
    bof_ = false;
    eof_ = false;
    if (buffering_ == Buffering::None) {
        uint32_t r = store_->append(blank);
        load(r);
        settle();
        return r;
    }
    // The number only counts down and is not reset after a commit or revert, so a provisional
    // number is not used twice by one cursor.
    RecNo r = nextProvisional_--;
    PendingRow p;
    p.recno = r;
    p.added = true;
    p.asRead = blank;
    p.current = blank;
    p.changed.assign(blank.size(), false);
    pending_.emplace(r, std::move(p));
    recno_ = r;
    rowLoaded_ = false;
    settle();
    return r;
}

// Buffered, only the mark in the pending entry changes and the store is untouched until the
// commit. Unbuffered, the record is locked, marked and read again. At end of file nothing happens.
void Cursor::markDeleted() {
    if (eof_) return;
    if (buffering_ == Buffering::None) {
        uint32_t r = static_cast<uint32_t>(recno_);
        if (!store_->lock(r)) throw xbase::Error(kRecordInUse);
        store_->setDeleted(r, true);
        store_->unlock(r);
        load(recno_);
        return;
    }
    pendingFor(recno_).deleted = true;
}

void Cursor::recall() {
    if (eof_) return;
    if (buffering_ == Buffering::None) {
        uint32_t r = static_cast<uint32_t>(recno_);
        if (!store_->lock(r)) throw xbase::Error(kRecordInUse);
        store_->setDeleted(r, false);
        store_->unlock(r);
        load(recno_);
        return;
    }
    pendingFor(recno_).deleted = false;
}

void Cursor::setBuffering(Buffering b) {
    if (b == buffering_) return;
    // Changing the mode would leave edits without their commit rule, so they have to be committed
    // or reverted first. Entries without changes are simply dropped.
    if (hasChanges()) throw xbase::Error("Buffered changes are pending on " + alias_);
    pending_.clear();
    buffering_ = b;
}

bool Cursor::hasChanges() const {
    for (const auto& [r, p] : pending_)
        if (p.anyChange()) return true;
    return false;
}

// The map's order gives the stored numbers ascending. An added record is listed even when it was
// deleted again.
std::vector<RecNo> Cursor::changedRecords() const {
    std::vector<RecNo> out;
    for (const auto& [r, p] : pending_)
        if (r > 0 && p.anyChange()) out.push_back(r);
    for (RecNo r : addedOrder()) out.push_back(r);
    return out;
}

const PendingRow* Cursor::pending(RecNo r) const {
    auto it = pending_.find(r);
    return it == pending_.end() ? nullptr : &it->second;
}

RecordState Cursor::recordState() const {
    const PendingRow* p = pending(recno_);
    if (!p) return RecordState::Unchanged;
    if (p->added) return p->deleted ? RecordState::AddedDeleted : RecordState::Added;
    // Deletion outranks edits: a record both changed and deleted reports Deleted. One that was
    // read as deleted and then recalled reports Changed.
    if (p->deleted && !p->deletedAsRead) return RecordState::Deleted;
    return p->anyChange() ? RecordState::Changed : RecordState::Unchanged;
}

FieldState Cursor::fieldState(int field) const {
    const PendingRow* p = pending(recno_);
    return p && p->changed.at(field) ? FieldState::Changed : FieldState::Unchanged;
}

Value Cursor::oldValue(int field) const {
    const PendingRow* p = pending(recno_);
    if (p) return p->asRead.at(field);
    return get(field);
}

void Cursor::revert() {
    // Noted before clearing, because an added record disappears with its entry and the pointer
    // then needs a new place.
    bool onAdded = recno_ < 0;
    pending_.clear();
    if (onAdded)
        goTop();
    else
        refresh();
}

void Cursor::revertRecord(RecNo r) {
    pending_.erase(r);
    if (r == recno_) {
        if (r < 0)
            goTop();
        else
            refresh();
    }
}

// Maps provisional numbers to stored ones, so a pointer on -1 that was stored as 11 stays on the
// same record. The order is invalidated before any further walk, as the committed changes may have
// altered keys.
void Cursor::committed(const std::map<RecNo, RecNo>& renumbered) {
    pending_.clear();
    auto it = renumbered.find(recno_);
    if (it != renumbered.end()) recno_ = it->second;
    if (order_) order_->invalidate();
    if (recno_ < 0)
        goTop();  // stood on a record added and deleted again: it was never stored
    else if (!eof_)
        load(recno_);
}

}  // namespace tb::data
