// A table's structural compound index: tags whose keys are expressions over the
// table's records, kept in step with every write, and ordered walks over one tag.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx_file.h"
#include "xbase/cdx_key.h"
#include "xbase/cdx_keyplan.h"
#include "xbase/expr.h"
#include "xbase/table.h"

namespace tb::xbase {

struct TagSpec {
    std::string name;
    std::string keyExpr;
    std::string forExpr;  // empty: every record
    bool descending = false;
    bool unique = false;     // only the first record of each key is indexed
    bool candidate = false;  // a second record with the same key is refused
};

// Field names of a table for expressions. A name that is no field resolves to the field
// whose 10-character stored name it begins with: tables of a database container keep
// only the first 10 characters of their long names, and their tags use the long ones.
class TableBinder : public Binder {
  public:
    explicit TableBinder(const Table& table) : table_(table) {}
    std::optional<Binding> bind(std::string_view alias, std::string_view name) const override;
    // True when a nullable field was bound since construction.
    bool boundNullable() const { return nullable_; }
    // The fields bound since construction.
    const std::vector<int>& bound() const { return bound_; }

  private:
    const Table& table_;
    mutable bool nullable_ = false;
    mutable std::vector<int> bound_;
};

// A record as expression input.
class RecordRow : public Row {
  public:
    RecordRow(Table& table, const Record& rec, uint32_t recno)
        : table_(table), rec_(rec), recno_(recno) {}
    Value value(int slot) const override { return table_.get(rec_, slot); }
    bool deleted() const override { return rec_.deleted(); }
    uint32_t recno() const override { return recno_; }

  private:
    Table& table_;
    const Record& rec_;
    uint32_t recno_;
};

class CompoundIndex : public TableIndex {
  public:
    struct Tag {
        cdx::TagHeader header;
        cdx::KeyType type;
        Expr key;
        std::optional<Expr> filter;
        std::string what;                  // "file.cdx, tag NAME" for messages
        std::string problem;               // why the tag can not be maintained, empty when it can
        bool stale = false;                // empty on a table with records: needs a reindex
        std::optional<cdx::KeyPlan> plan;  // fast path for plain concatenations
        // The record bytes its expressions read (offset, length), the deletion byte
        // included; readsAll when that is not known (memo or nullable fields).
        std::vector<std::pair<uint32_t, uint32_t>> reads;
        bool readsAll = true;
        bool readsMemo = false;  // its expressions read values from the memo file
    };

    // Opens an existing file. Tags whose expression does not compile or does not match
    // the key length make the open fail unless the table is read-only; so does a tag
    // without a FOR clause that is empty while the table holds records (an interrupted
    // rebuild leaves that): read-only, the tag is marked stale and walking it fails.
    // undo: an undo's open, which takes back the append that left a tag empty; empty tags
    // are marked stale and kept up to date.
    static std::unique_ptr<CompoundIndex> open(Table& table, const std::filesystem::path& cdx,
                                               bool undo = false);
    // Creates an empty index. It is built beside (cdx + ".new") and takes the place of any
    // old file, with the table's header flag set, when the first createTags ends (or the
    // first record is written, or it is closed), so a build cut short leaves no half index.
    static std::unique_ptr<CompoundIndex> create(Table& table, const std::filesystem::path& cdx);
    ~CompoundIndex() override;

    const std::filesystem::path& path() const;
    cdx::File& file() { return *file_; }
    Table& table() { return table_; }

    // Tags in the order they were created.
    std::vector<std::string> tagNames() const;
    const Tag* tag(std::string_view name) const;
    const std::vector<Tag>& tags() const { return tags_; }
    // Changes whenever tags are loaded, added or deleted.
    uint64_t generation() const { return generation_; }

    // Builds tags from the table's records by sorting, one pass for all of them. Keys
    // past the build's memory are sorted into runs in a scratch file beside the index
    // and merged from there, so a build's memory does not grow with the table.
    void createTags(const std::vector<TagSpec>& defs);
    // The build's memory for keys, in bytes (tests make it small to reach the merge);
    // returns the one before.
    static size_t setBuildMemory(size_t bytes);
    // The threads a build keys and sorts on; 0, the default, is the cores this process
    // may run on (at most eight). Returns the one before.
    static size_t setBuildThreads(size_t threads);
    void createTag(const TagSpec& tag) { createTags({tag}); }
    // Rebuilds from the table every tag whose tree the check finds out of shape (a writer
    // killed inside a change leaves that) and forgets a free list that holds pages in
    // use; the names of the tags rebuilt. Throws when the tag directory is out of shape.
    std::vector<std::string> mendShape();
    void deleteTag(std::string_view name);
    void deleteAllTags();

    // The key of a record for a tag by evaluating its expression, nullopt when its FOR
    // clause excludes it.
    std::optional<std::string> keyOf(const Tag& tag, const Record& rec, uint32_t recno);
    // Throws when writing rec as recno would break a candidate tag or touch a tag that
    // can not be maintained. The table's writers call it before writing.
    void checkWrite(uint32_t recno, const Record& rec);
    void check(uint32_t recno, const Record& rec) override { checkWrite(recno, rec); }
    void checkAppend(uint32_t recno, const Record& rec) override;

    // TableIndex
    void added(uint32_t recno, const Record& rec) override;
    void changed(uint32_t recno, const Record& before, const Record& after) override;
    void reseat(uint32_t recno, const std::vector<Record>& was, const Record* now) override;
    void lock() override { file_->lock(); }
    void unlock() override { file_->unlock(); }
    std::filesystem::path filePath() const override;
    std::unique_ptr<IndexRebuild> rebuildBeside() override;
    void reload() override;
    void close() override;

  private:
    CompoundIndex(Table& table, std::unique_ptr<cdx::File> file);
    void loadTags(bool strict);
    void findStaleTags(bool strict, bool wait = true);
    Tag makeTag(const cdx::TagHeader& h, bool strict);
    void requireMaintainable(const Tag& t) const;
    void checkCandidates(uint32_t recno, const Record& rec);
    // As keyOf, through the tag's plan, appended to out; subs must have been reset for
    // this record. Reads the tag and the table only, so threads with subs of their own
    // may key records at once (tags reading the memo file aside).
    bool keyFor(const Tag& tag, const Record& rec, uint32_t recno, std::string& out,
                cdx::SubExprs& subs);
    bool keyFor(const Tag& tag, const Record& rec, uint32_t recno, std::string& out) {
        return keyFor(tag, rec, recno, out, subs_);
    }
    void rebuild(const std::vector<size_t>& which);
    void commitFresh();
    class Sorter;
    class Builder;

    Table& table_;
    std::unique_ptr<cdx::File> file_;
    std::vector<Tag> tags_;
    cdx::SubExprs subs_;
    uint64_t generation_ = 0;
    std::filesystem::path freshFinal_;  // where a new index goes once built; empty after
};

// An ordered walk over one tag. The position is the (key, recno) pair of the current
// entry, so when the current record's key changes the walk goes on from where it was.
class TagCursor {
  public:
    TagCursor(CompoundIndex& index, std::string_view tagName);

    bool first();
    bool last();
    bool next();
    bool prev();
    // Exact seek finds the first entry in walk order whose key begins with the value's
    // key; soft seek stays on the entry that would follow it. Returns whether found.
    bool seek(const Value& v, bool soft = false);
    bool seekKey(std::string_view key, bool soft = false);
    // The last entry in walk order whose key begins with the value's key.
    bool seekLast(const Value& v);

    bool eof() const { return !cur_; }
    uint32_t recno() const { return cur_ ? cur_->recno : 0; }
    const std::string& key() const;
    const CompoundIndex::Tag& tag() const;

  private:
    cdx::Tree tree();
    bool set(std::optional<cdx::Entry> e);
    // First (or last) entry in physical order whose key begins with key.
    std::optional<cdx::Entry> edge(std::string_view key, bool last);

    CompoundIndex& index_;
    std::string name_;  // looked up again when tags were added or deleted meanwhile
    mutable const CompoundIndex::Tag* tag_ = nullptr;
    mutable uint64_t generation_ = 0;
    std::optional<cdx::Entry> cur_;
};

// A table opened with its structural index attached.
struct IndexedTable {
    std::unique_ptr<Table> table;
    CompoundIndex* index = nullptr;  // owned by the table; null without a structural index

    // The index, created (with the header flag) when the table has none.
    CompoundIndex& ensureIndex();
};

// Opens the table and, when its header flag says so, the .cdx of the same name. A
// missing or damaged index is an Error naming the file.
IndexedTable openTable(const std::filesystem::path& file, OpenMode mode, bool undo = false);

// Drops a table's compound index at the byte level: clears bit 0 of header byte 28
// (nothing else changes) and deletes the .cdx of the same name beside it. Returns 0,
// or -1 when the table is missing, can not be opened, or is in use elsewhere (then
// nothing is changed).
int remCdx(const std::filesystem::path& table);

}  // namespace tb::xbase
