// What a report reads: the rows it runs over, front to back, with their names bound
// once, and the program-wide variables its expressions may use.
#pragma once

#include <string_view>

#include "xbase/expr.h"

namespace tb::report {

class ReportSource {
  public:
    virtual ~ReportSource() = default;
    // Names of the row's fields (and related tables' fields) for compiling expressions.
    virtual const xbase::Binder& binder() const = 0;
    // Moves to the first row; false when there is none. A report may run more than once.
    virtual bool first() = 0;
    // Moves to the next row; false past the last one.
    virtual bool next() = 0;
    // The current row; valid after first() or next() returned true.
    virtual const xbase::Row& row() const = 0;
    // The child rows of the current row known by `name` (a job's material lines),
    // positioned by their own first()/next(); null when there is no such child.
    virtual ReportSource* children(std::string_view name) {
        (void)name;
        return nullptr;
    }
    // The names of those child rows, known whatever the position; null when none.
    virtual const xbase::Binder* childBinder(std::string_view name) const {
        (void)name;
        return nullptr;
    }
};

// The program-wide variables, optional.
struct Globals {
    const xbase::Binder* binder = nullptr;
    const xbase::Row* row = nullptr;
};

}  // namespace tb::report
