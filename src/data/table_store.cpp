#include <map>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define TB_GETPID _getpid
#else
#include <unistd.h>
#define TB_GETPID getpid
#endif

#include "data/record_store.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "data/tag_order.h"
#include "xbase/compound_index.h"

namespace tb::data {

namespace fs = std::filesystem;

namespace {

// Stores by file; an entry made before a fork belongs to the parent, whose file handles
// (and so its locks) the child must not share.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::pair<long, std::weak_ptr<TableStore>>> open;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::string registryKey(const fs::path& file, xbase::OpenMode mode) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(file, ec);
    if (ec) p = fs::absolute(file);
    std::string key = lower(p.string());
    std::string ext = key.size() >= 4 ? key.substr(key.size() - 4) : std::string();
    if (ext != ".dbf") key += ".dbf";
    return key + "|" + std::to_string(static_cast<int>(mode));
}

}  // namespace

TableStore::TableStore(std::unique_ptr<xbase::Table> table, xbase::CompoundIndex* index)
    : table_(std::move(table)), index_(index) {}

std::shared_ptr<TableStore> TableStore::openPrivate(const fs::path& file, xbase::OpenMode mode) {
    xbase::IndexedTable t = xbase::openTable(file, mode);
    return std::make_shared<TableStore>(std::move(t.table), t.index);
}

TableStore::~TableStore() {
    if (table_) table_->unlockAll();
}

std::shared_ptr<TableStore> TableStore::open(const fs::path& file, xbase::OpenMode mode) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    std::string key = registryKey(file, mode);
    long pid = static_cast<long>(TB_GETPID());
    auto it = reg.open.find(key);
    if (it != reg.open.end() && it->second.first == pid)
        if (auto s = it->second.second.lock()) return s;
    auto store = openPrivate(file, mode);
    reg.open[key] = {pid, store};
    return store;
}

std::string TableStore::name() const { return lower(table_->path().stem().string()); }

fs::path TableStore::folder() const { return table_->path().parent_path(); }

const std::vector<FieldDef>& TableStore::fields() const { return table_->fields(); }

uint32_t TableStore::count() { return table_->recordCount(); }

StoredRow TableStore::read(uint32_t recno) {
    StoredRow row;
    row.rec = table_->read(recno);
    row.deleted = row.rec.deleted();
    return row;
}

Value TableStore::value(const StoredRow& row, int field) { return table_->get(row.rec, field); }

bool TableStore::lock(uint32_t recno) {
    if (lockCounts_.size() <= recno) lockCounts_.resize(recno + 1, 0);
    if (lockCounts_[recno] > 0) {
        ++lockCounts_[recno];
        return true;
    }
    if (!table_->lockRecord(recno)) return false;
    lockCounts_[recno] = 1;
    return true;
}

void TableStore::unlock(uint32_t recno) {
    if (recno >= lockCounts_.size() || lockCounts_[recno] == 0) return;
    if (--lockCounts_[recno] == 0) table_->unlockRecord(recno);
}

xbase::Record TableStore::build(uint32_t recno, const std::vector<int>& fields,
                                const std::vector<Value>& values) {
    xbase::Record rec = recno ? table_->read(recno) : table_->blankRecord();
    // Inside a save a memo value goes to new blocks, so the blocks the record as read
    // points to stay whole for an undo.
    const bool journal = recno && SaveJournal::active();
    const std::string blank = journal ? table_->blankRecord().bytes : std::string();
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = table_->fields()[static_cast<size_t>(fields[i])];
        if (journal && (f.type == 'M' || f.type == 'G' || f.type == 'W'))
            rec.bytes.replace(f.offset, f.length, blank, f.offset, f.length);
        table_->set(rec, fields[i], values[i]);
    }
    return rec;
}

void TableStore::check(uint32_t recno, const std::vector<int>& fields,
                       const std::vector<Value>& values) {
    if (!index_) return;
    // Memo values are not part of keys and would be written by building the record.
    std::vector<int> f;
    std::vector<Value> v;
    for (size_t i = 0; i < fields.size(); ++i)
        if (table_->fields()[fields[i]].type != 'M') {
            f.push_back(fields[i]);
            v.push_back(values[i]);
        }
    index_->checkWrite(recno, build(recno, f, v));
}

void TableStore::write(uint32_t recno, const std::vector<int>& fields,
                       const std::vector<Value>& values) {
    check(recno, fields, values);
    xbase::Record rec = build(recno, fields, values);
    if (SaveJournal* j = SaveJournal::active()) j->beforeWrite(*this, recno, table_->read(recno), rec);
    table_->write(recno, rec);
    changed();
    if (SaveJournal* j = SaveJournal::active()) j->written(recno);
}

void TableStore::setDeleted(uint32_t recno, bool deleted) {
    if (SaveJournal* j = SaveJournal::active()) {
        xbase::Record before = table_->read(recno), after = before;
        after.bytes[0] = deleted ? '*' : ' ';
        j->beforeWrite(*this, recno, before, after);
        table_->write(recno, after);
        changed();
        j->written(recno);
        return;
    }
    table_->setDeleted(recno, deleted);
    changed();
}

void TableStore::restore(uint32_t recno, const xbase::Record& rec,
                         const std::vector<xbase::Record>& was) {
    table_->restore(recno, rec, was);
    changed();
}

bool TableStore::takeBack(uint32_t recno, const std::vector<xbase::Record>& was) {
    bool taken = table_->takeBack(recno, was);
    changed();
    return taken;
}

uint32_t TableStore::append(const std::vector<Value>& values, bool deleted) {
    std::vector<int> fields;
    for (size_t i = 0; i < values.size() && i < table_->fields().size(); ++i)
        fields.push_back(static_cast<int>(i));
    std::vector<Value> vals(values.begin(), values.begin() + fields.size());
    check(0, fields, vals);
    xbase::Record rec = build(0, fields, vals);
    if (deleted && !rec.bytes.empty()) rec.bytes[0] = '*';
    SaveJournal* j = SaveJournal::active();
    if (!j) {
        uint32_t r = table_->append(rec);
        changed();
        return r;
    }
    // The record number is fixed under the append lock and in the journal before the row
    // is written; its mark follows once the count holds it.
    struct Watch : xbase::AppendWatch {
        SaveJournal* j;
        TableStore* store;
        void taking(uint32_t recno, const xbase::Record& r) override {
            j->beforeAppend(*store, recno, r);
        }
        void counted(uint32_t recno) noexcept override { j->written(recno); }
    } watch;
    watch.j = j;
    watch.store = this;
    uint32_t r = table_->append(rec, &watch);
    changed();
    return r;
}

std::unique_ptr<Order> TableStore::openOrder(std::string_view tag) {
    if (!index_ || !index_->tag(tag)) return nullptr;
    return makeTagOrder(*this, *index_, tag);
}

std::vector<std::string> TableStore::tags() const {
    return index_ ? index_->tagNames() : std::vector<std::string>{};
}

Cursor& Session::open(std::string_view alias, const fs::path& file, xbase::OpenMode mode,
                      std::string_view user) {
    refuseOpen(alias, user);
    return open(alias, TableStore::open(file, mode), user);
}

Cursor& Session::reuse(std::string_view alias, const fs::path& file, xbase::OpenMode mode,
                       std::string_view user) {
    if (Cursor* c = find(alias)) {
        std::string stem = lower(file.stem().string());
        if (c->store().name() == stem) return *c;
    }
    return open(alias, file, mode, user);
}

}  // namespace tb::data
