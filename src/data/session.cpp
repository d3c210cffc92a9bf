#include "data/session.h"

#include <algorithm>

namespace tb::data {

namespace {

std::vector<const Session*>& live() {
    static std::vector<const Session*> all;
    return all;
}

}  // namespace

Session::Session(std::string name) : name_(std::move(name)) { live().push_back(this); }

Session::Session(std::string name, const Session& like) : Session(std::move(name)) {
    prompts_ = like.prompts_;
    showDeleted_ = like.showDeleted_;
}

Session::~Session() {
    closeAll();
    auto& all = live();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::string Session::holderOf(std::string_view table) {
    const std::string key = lower(table);
    for (const Session* s : live())
        for (const auto& c : s->cursors_)
            if (c->store().name() == key) return s->name_;
    return {};
}

void Session::refuseOpen(std::string_view alias, std::string_view user) const {
    const Cursor* c = find(alias);
    if (!c) return;
    const std::string holder = this->user(alias);
    const std::string asking = user.empty() ? name_ : std::string(user);
    throw xbase::Error("Alias '" + lower(alias) + "' is already open for " + holder + " in " +
                       name_ + "; " + asking + " cannot open it again");
}

std::string Session::user(std::string_view alias) const {
    std::string key = lower(alias);
    for (size_t i = 0; i < cursors_.size(); ++i)
        if (cursors_[i]->alias() == key) return users_[i];
    return {};
}

Session& Session::common() {
    static Session s("common");
    return s;
}

Cursor& Session::open(std::string_view alias, std::shared_ptr<RecordStore> store,
                      std::string_view user) {
    refuseOpen(alias, user);
    cursors_.push_back(std::make_unique<Cursor>(this, std::string(alias), std::move(store)));
    users_.push_back(user.empty() ? name_ : std::string(user));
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
    users_.erase(users_.begin() + (it - cursors_.begin()));
    cursors_.erase(it);
}

void Session::closeAll() {
    selected_ = nullptr;
    cursors_.clear();
    users_.clear();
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
