// A fast way to make the keys of the common tag expressions: concatenations of
// character fields (copied straight from the record) and function calls (evaluated,
// and shared between the tags of one index while a record is being keyed).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xbase/expr.h"
#include "xbase/table.h"

namespace tb::xbase::cdx {

// Sub-expressions shared by the plans of one index, evaluated once per record.
class SubExprs {
  public:
    int add(const std::string& text, const Binder& binder);
    void reset() { done_.assign(exprs_.size(), false); }
    const std::string& value(int i, const Row& row);
    size_t size() const { return exprs_.size(); }

  private:
    std::vector<std::string> texts_;
    std::vector<Expr> exprs_;
    std::vector<std::string> values_;
    std::vector<bool> done_;
};

class KeyPlan {
  public:
    // A plan for a text key of the given width, or nullopt when the expression is not
    // a plain concatenation of non-nullable character fields and function calls.
    static std::optional<KeyPlan> make(const std::string& text, const Table& table, int width,
                                       SubExprs& subs);
    // Appends the key (width bytes, space padded) to out.
    void build(const Record& rec, const Row& row, SubExprs& subs, std::string& out) const;

  private:
    struct Segment {
        int sub = -1;  // index into SubExprs, or -1 for a field copy
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    std::vector<Segment> segs_;
    int width_ = 0;
};

}  // namespace tb::xbase::cdx
