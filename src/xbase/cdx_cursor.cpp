// Ordered walks over one tag of a compound index.
#include "xbase/compound_index.h"

namespace tb::xbase {

namespace {
// Changes only the ASCII letters a to z, whatever the locale, so "name" and "Name" both look for
// the tag NAME.
std::string upperName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}
}  // namespace

// Looking the tag up here makes an unknown name fail at construction rather than at the first
// move.
TagCursor::TagCursor(CompoundIndex& index, std::string_view tagName)
    : index_(index), name_(upperName(tagName)) {
    tag();
}

const CompoundIndex::Tag& TagCursor::tag() const {
    // The pointer is kept only while the index's generation stays the same; after a change it is
    // looked up again by name.
    if (!tag_ || generation_ != index_.generation()) {
        tag_ = index_.tag(name_);
        generation_ = index_.generation();
        if (!tag_) throw Error(index_.path().filename().string() + ": no tag " + name_);
    }
    // Checked on every call, also when the pointer was kept, since a tag can go stale between two
    // moves.
    if (tag_->stale) throw Error(tag_->problem);
    return *tag_;
}

cdx::Tree TagCursor::tree() {
    const CompoundIndex::Tag& t = tag();
    return cdx::Tree(index_.file(), t.header.offset, t.header.keyLen, t.type.fill(), t.what);
}

bool TagCursor::set(std::optional<cdx::Entry> e) {
    cur_ = std::move(e);
    return cur_.has_value();
}

const std::string& TagCursor::key() const {
    // Without a position the result refers to this shared empty string, so the reference stays
    // valid.
    static const std::string none;
    return cur_ ? cur_->key : none;
}

bool TagCursor::first() {
    cdx::FileLock lock(index_.file());
    // In a descending tag the walk's first entry is the physically last one.
    return set(tag().header.descending ? tree().last() : tree().first());
}

bool TagCursor::last() {
    cdx::FileLock lock(index_.file());
    return set(tag().header.descending ? tree().first() : tree().last());
}

bool TagCursor::next() {
    // The move starts from the remembered key and record number, not from a page, so it doesn't
    // depend on pages staying where they were. From key "A", record 5, an ascending walk looks for
    // the first entry at or after "A", record 6.
    if (!cur_) return false;
    cdx::FileLock lock(index_.file());
    cdx::Tree t = tree();
    if (tag().header.descending) return set(t.lastBelow(cur_->key, cur_->recno));
    // One more would wrap to 0 and find the same key again.
    if (cur_->recno == 0xFFFFFFFFu) return set(std::nullopt);
    return set(t.lowerBound(cur_->key, cur_->recno + 1));
}

bool TagCursor::prev() {
    if (!cur_) return false;
    cdx::FileLock lock(index_.file());
    cdx::Tree t = tree();
    if (!tag().header.descending) return set(t.lastBelow(cur_->key, cur_->recno));
    if (cur_->recno == 0xFFFFFFFFu) return set(std::nullopt);
    return set(t.lowerBound(cur_->key, cur_->recno + 1));
}

bool TagCursor::seek(const Value& v, bool soft) {
    return seekKey(cdx::seekKey(tag().type, v), soft);
}

// Pads the key to full length with the lowest or highest byte: "AB" in a tag of length 4 becomes
// "AB\0\0" for the first match and "AB\xFF\xFF" for the last.
std::optional<cdx::Entry> TagCursor::edge(std::string_view key, bool last) {
    const size_t len = size_t(tag().header.keyLen);
    cdx::Tree t = tree();
    std::string bound(key);
    bound.resize(len, last ? '\xFF' : '\0');
    return last ? t.lastBelow(bound, 0xFFFFFFFFu) : t.lowerBound(bound, 0);
}

// True only if the entry starts with the key. On a miss a soft seek still leaves the cursor on the
// neighbouring entry, a hard one leaves it without a position.
bool TagCursor::seekKey(std::string_view key, bool soft) {
    const size_t len = size_t(tag().header.keyLen);
    if (key.size() > len) key = key.substr(0, len);
    cdx::FileLock lock(index_.file());
    // Walking down, the physically last entry with this prefix comes first.
    std::optional<cdx::Entry> e = edge(key, tag().header.descending);
    bool found = e && std::string_view(e->key).substr(0, key.size()) == key;
    if (!found && !soft) e.reset();
    set(std::move(e));
    return found;
}

bool TagCursor::seekLast(const Value& v) {
    std::string key = cdx::seekKey(tag().type, v);
    const size_t len = size_t(tag().header.keyLen);
    if (key.size() > len) key.resize(len);
    cdx::FileLock lock(index_.file());
    // The opposite edge to seekKey()'s: the last match in walking order, whichever way the tag
    // runs. A miss clears the position.
    std::optional<cdx::Entry> e = edge(key, !tag().header.descending);
    bool found = e && std::string_view(e->key).substr(0, key.size()) == key;
    set(found ? std::move(e) : std::nullopt);
    return found;
}

}  // namespace tb::xbase
