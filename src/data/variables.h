// Memory variables by name: the program-wide ones (cf*, popfield1, keepedit...) and the
// private sets of forms (range variables), which fall back to the program-wide set.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/value.h"

namespace tb::data {

// "cf*", "?name", "*" — matched without regard to letter case.
bool matchesPattern(std::string_view name, std::string_view pattern);

class Variables {
  public:
    // A set whose lookups that find nothing here continue in parent (not owned).
    explicit Variables(Variables* parent = nullptr) : parent_(parent) {}

    // Creates the variable here with the value (false, as the family declares) unless it
    // already exists in this set; an existing one keeps its value.
    void declare(std::string_view name, Value initial = Value::logical(false));
    // Removes the variable from the nearest set that holds it.
    void release(std::string_view name);
    void releaseLike(std::string_view pattern);  // in this set only
    bool exists(std::string_view name) const;
    bool existsHere(std::string_view name) const;

    // Throws xbase::Error("Variable '<name>' is not found") when absent.
    const Value& get(std::string_view name) const;
    // Assigns in the nearest set that holds it; creates it here when none does.
    void set(std::string_view name, Value v);

    std::string text(std::string_view name) const;  // empty when not text
    Decimal number(std::string_view name) const;    // any numeric kind; 0 otherwise
    Date date(std::string_view name) const;         // empty date when not a date
    bool logical(std::string_view name) const;      // false unless a true logical
    void setText(std::string_view name, std::string s) { set(name, Value::text(std::move(s))); }
    void setNumber(std::string_view name, Decimal d) { set(name, Value::number(d)); }
    void setDate(std::string_view name, Date d) { set(name, Value::date(d)); }
    void setLogical(std::string_view name, bool b) { set(name, Value::logical(b)); }

    // Variables of this set whose names match (or, with except, do not match), in
    // name order, names in lower case.
    std::vector<std::pair<std::string, Value>> collect(std::string_view pattern,
                                                       bool except = false) const;
    // Creates or replaces each variable in this set.
    void assign(const std::vector<std::pair<std::string, Value>>& vars);
    void clear() { vars_.clear(); }

    Variables* parent() const { return parent_; }

    // Memory-variable files: save the matching variables of this set; restore creates
    // them here (replacing the whole set first unless additive).
    void save(const std::string& file, std::string_view pattern = "*", bool except = false) const;
    void restore(const std::string& file, bool additive = true);

  private:
    const Value* find(const std::string& key) const;
    Value* findMutable(const std::string& key);

    std::map<std::string, Value> vars_;  // keys in lower case
    Variables* parent_;
};

}  // namespace tb::data
