// The jobs of a sign's job table (maint2, insp2) that pass a condition, grouped by sign
// ID, each sign's in the order they were entered: collected in one sequential read of the
// table, or by a walk of its date tag when the date range is narrowed. No seek per sign.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "data/cursor.h"
#include "data/query.h"

namespace tb::signreports {

struct DateSpan {
    data::Date from{};
    data::Date to = data::Date::fromYmd(9999, 12, 31);
    bool narrowed() const { return !from.empty() || to < data::Date::fromYmd(9999, 12, 31); }
};

class JobsBySign {
  public:
    // The records of jobs that its filter and `where` pass; with a narrowed date span,
    // only those of `dates` by a walk of dateTag (date as eight digits, then the sign ID).
    void collect(data::Cursor& jobs, const data::Selection& where, const DateSpan& dates,
                 const std::string& dateTag);
    // A sign's records in entry order; null when it has none.
    const std::vector<data::RecNo>* of(const std::string& signId) const;
    size_t signs() const { return bySign.size(); }
    size_t jobs() const { return count; }
    void clear() {
        bySign.clear();
        count = 0;
    }

  private:
    std::unordered_map<std::string, std::vector<data::RecNo>> bySign;
    size_t count = 0;
};

}  // namespace tb::signreports
