#include "data/session.h"

#include <algorithm>

namespace tb::data {

Session::Session(std::string name) : name_(std::move(name)) {}

Session::~Session() = default;

Session& Session::common() {
    static Session s("common");
    return s;
}

Cursor& Session::open(std::string_view alias, std::shared_ptr<RecordStore> store) {
    close(alias);
    cursors_.push_back(std::make_unique<Cursor>(this, std::string(alias), std::move(store)));
    Cursor& c = *cursors_.back();
    c.setShowDeleted(showDeleted_);
    c.goTop();
    selected_ = &c;
    return c;
}

void Session::close(std::string_view alias) {
    std::string key = lower(alias);
    auto it = std::find_if(cursors_.begin(), cursors_.end(),
                           [&](const auto& c) { return c->alias() == key; });
    if (it == cursors_.end()) return;
    Cursor* gone = it->get();
    for (auto& c : cursors_) c->removeRelation(gone);
    if (selected_ == gone) selected_ = nullptr;
    cursors_.erase(it);
}

void Session::closeAll() {
    selected_ = nullptr;
    cursors_.clear();
}

Cursor* Session::find(std::string_view alias) const {
    std::string key = lower(alias);
    for (const auto& c : cursors_)
        if (c->alias() == key) return c.get();
    return nullptr;
}

Cursor& Session::cursor(std::string_view alias) const {
    Cursor* c = find(alias);
    if (!c) throw xbase::Error("Alias '" + std::string(alias) + "' is not found");
    return *c;
}

std::vector<Cursor*> Session::cursors() const {
    std::vector<Cursor*> out;
    for (const auto& c : cursors_) out.push_back(c.get());
    return out;
}

void Session::select(std::string_view alias) {
    selected_ = alias.empty() ? nullptr : &cursor(alias);
}

Cursor* Session::selected() const { return selected_; }

std::string Session::selectedAlias() const { return selected_ ? selected_->alias() : ""; }

}  // namespace tb::data
