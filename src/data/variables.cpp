/*
 * Keeps named values in sets that can be chained to a parent set. Names are lowered before they
 * reach the map, and a lookup goes from this set outward to the first hit, so an inner variable
 * hides an outer one of the same name. Single assignment follows the same chain, while declaring,
 * pattern removal, collecting and bulk assignment touch this set alone.
 */
#include "data/variables.h"

namespace tb::data {

namespace {

char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool match(std::string_view n, std::string_view p) {
    // Iterative glob with one backtrack point for the last '*'.
    size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == '?' || lowerChar(p[j]) == lowerChar(n[i]))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == '*') {
            star = j++;
            mark = i;
        } else if (star != std::string_view::npos) {
            // Lets the last * take one more character and tries again. With the name "abcb" and
            // the pattern "*b", the first b matches too early; the retries move mark on until the
            // final b ends both strings.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == '*') ++j;
    // The name is used up, so anything but trailing stars left in the pattern is a failure: "ab"
    // does not match "abc".
    return j == p.size();
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    return match(name, pattern);
}

// The key must already be in lower case, because the map compares names exactly.
const Value* Variables::find(const std::string& key) const {
    for (const Variables* v = this; v; v = v->parent_) {
        auto it = v->vars_.find(key);
        if (it != v->vars_.end()) return &it->second;
    }
    return nullptr;
}

Value* Variables::findMutable(const std::string& key) {
    for (Variables* v = this; v; v = v->parent_) {
        auto it = v->vars_.find(key);
        if (it != v->vars_.end()) return &it->second;
    }
    return nullptr;
}

void Variables::declare(std::string_view name, Value initial) {
    // The parent is not consulted, so a form can declare its own variable under a name that the
    // program-wide set also holds.
    vars_.try_emplace(lower(name), std::move(initial));
}

// Stops at the first set that held the name, so a variable of that name further out becomes
// visible again.
void Variables::release(std::string_view name) {
    std::string key = lower(name);
    for (Variables* v = this; v; v = v->parent_)
        if (v->vars_.erase(key)) return;
}

void Variables::releaseLike(std::string_view pattern) {
    for (auto it = vars_.begin(); it != vars_.end();)
        it = matchesPattern(it->first, pattern) ? vars_.erase(it) : std::next(it);
}

bool Variables::exists(std::string_view name) const { return find(lower(name)) != nullptr; }

bool Variables::existsHere(std::string_view name) const { return vars_.count(lower(name)) != 0; }

const Value& Variables::get(std::string_view name) const {
    const Value* v = find(lower(name));
    if (!v) throw xbase::Error("Variable '" + std::string(name) + "' is not found");
    return *v;
}

void Variables::set(std::string_view name, Value v) {
    std::string key = lower(name);
    if (Value* cur = findMutable(key))
        *cur = std::move(v);
    else
        vars_[key] = std::move(v);
}

std::string Variables::text(std::string_view name) const {
    const Value* v = find(lower(name));
    return v && v->isText() ? v->asText() : std::string();
}

Decimal Variables::number(std::string_view name) const {
    const Value* v = find(lower(name));
    return v && v->isNumeric() ? v->asDecimal() : Decimal{};
}

Date Variables::date(std::string_view name) const {
    const Value* v = find(lower(name));
    if (!v || (v->kind() != Value::Kind::Date && v->kind() != Value::Kind::DateTime)) return {};
    return v->asDate();
}

bool Variables::logical(std::string_view name) const {
    const Value* v = find(lower(name));
    return v && v->asLogical();
}

std::vector<std::pair<std::string, Value>> Variables::collect(std::string_view pattern,
                                                              bool except) const {
    std::vector<std::pair<std::string, Value>> out;
    // Comparing with except flips the test: false keeps the matches, true keeps the rest.
    for (const auto& [k, v] : vars_)
        if (matchesPattern(k, pattern) != except) out.emplace_back(k, v);
    return out;
}

void Variables::assign(const std::vector<std::pair<std::string, Value>>& vars) {
    // Names may arrive in any case; when two differ only in case, the later value wins.
    for (const auto& [k, v] : vars) vars_[lower(k)] = v;
}

}  // namespace tb::data
