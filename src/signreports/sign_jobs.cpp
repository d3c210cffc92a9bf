/*
 * Runs one query over a job table and files the record number of each passing job under its sign
 * ID, so that later lookups need no access to the table. Each collect discards the earlier result,
 * and `of` answers from the last one.
 */
#include "signreports/sign_jobs.h"

#include <algorithm>

namespace tb::signreports {

void JobsBySign::collect(data::Cursor& jobs, const data::Selection& where, const DateSpan& dates,
                         const std::string& dateTag) {
    clear();
    data::SelectSpec q;
    q.source = &jobs;
    q.columns = {"sign_id"};
    q.where = where;
    // The query returns rows apart from the job table, so the record number travels along as a
    // computed column.
    q.computed = {{xbase::field("RECNO", 'N', 10),
                   [](const data::Cursor& c) {
                       return data::Value::number(data::Decimal{int64_t(c.recno()), 0});
                   }}};
    const std::string order = jobs.order();
    const bool byDate = dates.narrowed();
    if (byDate) {
        jobs.setOrder(dateTag);
        q.orderRange =
            data::Range{"date", data::Value::date(dates.from), data::Value::date(dates.to)};
        q.orderFrom = data::Value::text(dates.from.empty() ? std::string() : dates.from.dtos());
    } else {
        q.sequential = true;
    }
    std::shared_ptr<data::MemoryStore> rows;
    try {
        rows = data::selectRows(q, "jobs");
    } catch (...) {
        if (byDate) jobs.setOrder(order);
        throw;
    }
    // The date walk borrows the cursor's order; it is put back here and in the error path, so the
    // caller finds its own order again.
    if (byDate) jobs.setOrder(order);
    const uint32_t n = rows->count();
    for (uint32_t r = 1; r <= n; ++r) {
        const data::StoredRow row = rows->read(r);
        // Trailing blanks are cut here and in `of`, so padded and unpadded IDs meet under one key.
        bySign[data::trimRight(rows->value(row, 0).asText())].push_back(
            rows->value(row, 1).asDecimal().units);
    }
    count = n;
    // The date walk meets a sign's jobs by date: back in entry order.
    if (byDate)
        for (auto& [id, recs] : bySign) std::sort(recs.begin(), recs.end());
}

const std::vector<data::RecNo>* JobsBySign::of(const std::string& signId) const {
    auto it = bySign.find(data::trimRight(signId));
    return it == bySign.end() ? nullptr : &it->second;
}

}  // namespace tb::signreports
