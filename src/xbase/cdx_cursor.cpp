// Ordered walks over one tag of a compound index.
#include "xbase/compound_index.h"

namespace tb::xbase {

namespace {
std::string upperName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}
}  // namespace

TagCursor::TagCursor(CompoundIndex& index, std::string_view tagName)
    : index_(index), tag_(index.tag(tagName)) {
    if (!tag_)
        throw Error(index.path().filename().string() + ": no tag " + upperName(tagName));
}

cdx::Tree TagCursor::tree() {
    const auto& h = tag_->header;
    return cdx::Tree(index_.file(), h.offset, h.keyLen, tag_->type.fill(), tag_->what);
}

bool TagCursor::set(std::optional<cdx::Entry> e) {
    cur_ = std::move(e);
    return cur_.has_value();
}

const std::string& TagCursor::key() const {
    static const std::string none;
    return cur_ ? cur_->key : none;
}

bool TagCursor::first() {
    cdx::FileLock lock(index_.file());
    return set(tag_->header.descending ? tree().last() : tree().first());
}

bool TagCursor::last() {
    cdx::FileLock lock(index_.file());
    return set(tag_->header.descending ? tree().first() : tree().last());
}

bool TagCursor::next() {
    if (!cur_) return false;
    cdx::FileLock lock(index_.file());
    cdx::Tree t = tree();
    if (tag_->header.descending) return set(t.lastBelow(cur_->key, cur_->recno));
    if (cur_->recno == 0xFFFFFFFFu) return set(std::nullopt);
    return set(t.lowerBound(cur_->key, cur_->recno + 1));
}

bool TagCursor::prev() {
    if (!cur_) return false;
    cdx::FileLock lock(index_.file());
    cdx::Tree t = tree();
    if (!tag_->header.descending) return set(t.lastBelow(cur_->key, cur_->recno));
    if (cur_->recno == 0xFFFFFFFFu) return set(std::nullopt);
    return set(t.lowerBound(cur_->key, cur_->recno + 1));
}

bool TagCursor::seek(const Value& v, bool soft) {
    return seekKey(cdx::seekKey(tag_->type, v), soft);
}

bool TagCursor::seekKey(std::string_view key, bool soft) {
    const size_t len = size_t(tag_->header.keyLen);
    if (key.size() > len) key = key.substr(0, len);
    cdx::FileLock lock(index_.file());
    cdx::Tree t = tree();
    std::optional<cdx::Entry> e;
    if (!tag_->header.descending) {
        std::string lo(key);
        lo.resize(len, '\0');
        e = t.lowerBound(lo, 0);
    } else {
        // The physically last entry with this prefix comes first when walking down.
        std::string hi(key);
        hi.resize(len, '\xFF');
        e = t.lastBelow(hi, 0xFFFFFFFFu);
    }
    bool found = e && std::string_view(e->key).substr(0, key.size()) == key;
    if (!found && !soft) e.reset();
    set(std::move(e));
    return found;
}

}  // namespace tb::xbase
