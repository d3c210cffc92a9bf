// The REPLACE SIGN jobs of a replacement line: `adsmntb` writes one job per employee into
// `maint2`, numbered from `maintnum`; `submaint` removes them again. Both work on the
// tables' files at once, outside any form's buffered save.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/value.h"

namespace tb::data {
class Paths;
class Prompts;
}  // namespace tb::data

namespace tb::rules {
class Record;
}

namespace tb::upkeep {

inline constexpr const char* kReplaceSign = "REPLACE SIGN";

// What the jobs are made of: the line's sign, date, employees with their hours and the
// rates the caller looked up, its work order, reason and comments.
struct ReplaceLine {
    std::string signnum;
    data::Date date;
    std::string empid, empid2;
    data::Decimal hours1, hours2, rate1, rate2;
    std::string project, cause, comments;
    bool twoJobs() const;  // a second employee
};
ReplaceLine replaceLine(const rules::Record& line, data::Decimal rate1, data::Decimal rate2);

// The first job of the sign on the date (tag sign_id2) is the first employee's, of any
// work: the replacement counts as recorded already.
bool replacementRecorded(const data::Paths& paths, const ReplaceLine& line);

// count maintenance IDs (1 or 2) under one lock of the counter, tried once: the first as
// the counter stood, the next as it was advanced. Nothing when the lock fails, the
// counter has no record or its text has no next number; refusal then says why.
std::optional<std::vector<std::string>> takeMaintNumbers(const data::Paths& paths, int count,
                                                         std::string* refusal = nullptr);

// Appends one job per ID: the first employee's, then the second's.
void writeReplaceJobs(const data::Paths& paths, const ReplaceLine& line,
                      const std::vector<std::string>& ids);

// `adsmntb`: nothing when recorded already; otherwise the IDs and the jobs. The number of
// jobs written; nothing (after the wait window) when no number could be taken.
std::optional<int> adsmntb(const data::Paths& paths, const ReplaceLine& line,
                           data::Prompts* prompts);

// `submaint`: the first job of each employee's key (tag emp) is deleted when it is the
// employee's and its sign work is exactly REPLACE SIGN; the second employee only when
// there is one. The number of jobs deleted.
int submaint(const data::Paths& paths, const ReplaceLine& line);

}  // namespace tb::upkeep
