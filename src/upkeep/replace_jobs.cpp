/*
 * Keeps the sign replacement jobs in maint2 in step with a replacement line. A save asks whether
 * the job is recorded, takes numbers from the counter under its lock, then appends the jobs; a
 * deletion finds them again by sign, date and employee and marks them deleted. The steps share no
 * open table: each opens the file for itself and passes on plain values. Keys are built from
 * padded pieces, so widths must agree with the index tags. Numbers have to be taken before the
 * jobs are written, and a number once taken is not given back.
 */
#include "upkeep/replace_jobs.h"

#include "data/counter.h"
#include "data/paths.h"
#include "data/prompts.h"
#include "data/record_store.h"
#include "data/save_journal.h"
#include "rules/numbers.h"
#include "rules/record.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

namespace {

using data::Value;

// Finds the file whatever the case of its name. The result is null when the folder has no such
// file, and the callers then treat it as having no jobs.
std::shared_ptr<data::TableStore> openJobs(const data::Paths& paths) {
    auto file = data::findNoCase(paths.dataFolder(), "maint2.dbf");
    if (!file) return nullptr;
    return data::TableStore::open(*file);
}

// The date as eight characters, year first, so that text order is date order: 5 March 2024 gives
// "20240305". An empty date gives eight blanks, which keeps the parts of a longer key in their
// columns.
std::string dateKey(data::Date d) {
    if (d.empty()) return std::string(8, ' ');
    int y, m, day;
    d.toYmd(y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, day);
    return buf;
}

// Pads the sign ID to the width of its field, because the date follows it in the key. With a width
// of 10, "S12" takes seven blanks before the date begins.
std::string signKey(data::RecordStore& jobs, const std::string& signnum) {
    const data::FieldDef& f = jobs.fields()[size_t(jobs.fieldIndex("sign_id"))];
    return data::padRight(signnum, f.length);
}

// The first job (not deleted) with the key in tag order; 0 when none.
uint32_t firstWithKey(data::RecordStore& jobs, std::string_view tag, const std::string& key) {
    auto order = jobs.openOrder(tag);
    if (!order) throw xbase::Error("Index tag '" + std::string(tag) + "' is not found");
    const Value k = Value::text(key);
    // Several jobs can share a key and deleted ones are still met in the order, so the walk goes
    // on through equal keys until a live one turns up.
    for (uint32_t r = order->seek(k, data::TextCompare::Exact, false);
         r != 0 && order->matches(r, k, data::TextCompare::Exact); r = order->next(r))
        if (!jobs.read(r).deleted) return r;
    return 0;
}

std::string textOf(data::RecordStore& jobs, uint32_t rec, const char* field) {
    return jobs.value(jobs.read(rec), jobs.fieldIndex(field)).asText();
}

}  // namespace

bool ReplaceLine::twoJobs() const { return !data::trim(empid2).empty(); }

// Copies the values out of the line, so the result stays usable after the line has moved, been
// saved or been deleted.
ReplaceLine replaceLine(const rules::Record& line, data::Decimal rate1, data::Decimal rate2) {
    ReplaceLine l;
    l.signnum = line.text("signnum");
    l.date = line.date("rcvdate");
    l.empid = line.text("empid");
    l.empid2 = line.text("empid2");
    l.hours1 = line.number("hours1");
    l.hours2 = line.number("hours2");
    l.rate1 = rate1;
    l.rate2 = rate2;
    l.project = line.text("project");
    l.cause = line.text("rep_cause1");
    l.comments = line.text("comments");
    return l;
}

bool replacementRecorded(const data::Paths& paths, const ReplaceLine& line) {
    auto jobs = openJobs(paths);
    if (!jobs) return false;
    uint32_t r = firstWithKey(*jobs, "sign_id2", signKey(*jobs, line.signnum) + dateKey(line.date));
    // One job is looked at: if the first live job of that sign and day belongs to another
    // employee, the answer is no, even when a later one would match.
    return r != 0 && data::trimRight(textOf(*jobs, r, "employee")) == data::trimRight(line.empid);
}

// On success the result holds count numbers in order. Expected failures give nullopt and fill
// refusal if the caller passed one; an error while reading or writing the counter is thrown on
// after the unlock.
std::optional<std::vector<std::string>> takeMaintNumbers(const data::Paths& paths, int count,
                                                         std::string* refusal) {
    std::shared_ptr<data::TableStore> counter;
    try {
        counter = data::TableStore::openPrivate(maintnumFile(paths));
    } catch (const xbase::Error&) {
        if (refusal) *refusal = kMaintNumberLocked;
        return std::nullopt;
    }
    const int f = counter->fieldIndex("nextnum");
    // The counter lives in record 1. Its lock is held from here until the new text is written, so
    // two stations cannot take the same number.
    if (f < 0 || counter->count() == 0 || !counter->lock(1)) {
        if (refusal) *refusal = kMaintNumberLocked;
        return std::nullopt;
    }
    std::vector<std::string> ids;
    try {
        const data::FieldDef& def = counter->fields()[size_t(f)];
        std::string stored = counter->value(counter->read(1), f).asText();
        for (int i = 0; i < count; ++i) {
            // Each round starts from the text the round before left. For two numbers, the second
            // is worked out from the advanced text, and the record is written once, after the
            // loop.
            auto next = data::nextNumberRule(stored, def.length);
            if (!next) {
                counter->unlock(1);
                if (refusal) *refusal = data::counterRefusal(*counter, "nextnum", stored);
                return std::nullopt;
            }
            ids.push_back(next->use);
            stored = data::padRight(next->stored, def.length);
        }
        data::OutsideSave outside;  // taken once, even when the save is undone
        counter->write(1, {f}, {Value::text(stored)});
        counter->unlock(1);
    } catch (...) {
        counter->unlock(1);
        throw;
    }
    return ids;
}

// Writes at most two jobs, the first ID going with the first employee's hours and rate and the
// second ID with the second's. Sign, date, work order, cause and comments are the same in both.
void writeReplaceJobs(const data::Paths& paths, const ReplaceLine& line,
                      const std::vector<std::string>& ids) {
    auto jobs = openJobs(paths);
    if (!jobs) return;
    data::SaveScope save;  // both jobs or neither
    for (size_t n = 0; n < ids.size() && n < 2; ++n) {
        const bool first = n == 0;
        std::vector<Value> v;
        // A record is appended whole, so every field starts with the blank value of its type and
        // the known ones are then filled in.
        for (const data::FieldDef& f : jobs->fields()) v.push_back(data::blankValue(f));
        auto put = [&](const char* name, Value value) {
            int f = jobs->fieldIndex(name);
            // A field the table lacks is passed over; the others are fitted to the field's
            // definition before they are stored.
            if (f >= 0)
                v[size_t(f)] = data::normalizeValue(jobs->fields()[size_t(f)], std::move(value));
        };
        const data::Decimal hours = first ? line.hours1 : line.hours2;
        const data::Decimal rate = first ? line.rate1 : line.rate2;
        put("maint_id", Value::text(ids[n]));
        put("sign_id", Value::text(line.signnum));
        put("date", Value::date(line.date));
        put("employee", Value::text(first ? line.empid : line.empid2));
        put("hours", Value::number(hours));
        put("rate", Value::number(rate));
        put("labor", Value::number(rules::labour(rate, hours)));
        put("project", Value::text(line.project));
        put("rep_cause1", Value::text(line.cause));
        put("rep_work1", Value::text(kReplaceSign));
        put("complete", Value::text("Y"));
        put("notes", Value::text(data::trimRight(line.comments)));
        jobs->append(v);
    }
    save.finish();
}

// The check comes first so that saving the same line twice neither uses up numbers nor adds a
// second set of jobs.
std::optional<int> adsmntb(const data::Paths& paths, const ReplaceLine& line,
                           data::Prompts* prompts) {
    if (replacementRecorded(paths, line)) return 0;
    std::string refusal;
    auto ids = takeMaintNumbers(paths, line.twoJobs() ? 2 : 1, &refusal);
    if (!ids) {
        if (prompts) prompts->wait(refusal);
        return std::nullopt;
    }
    writeReplaceJobs(paths, line, *ids);
    return int(ids->size());
}

int submaint(const data::Paths& paths, const ReplaceLine& line) {
    auto jobs = openJobs(paths);
    if (!jobs) return 0;
    int removed = 0;
    data::SaveScope save;
    const std::string head = signKey(*jobs, line.signnum) + dateKey(line.date);
    const data::FieldDef& empField = jobs->fields()[size_t(jobs->fieldIndex("employee"))];
    for (const std::string& emp : {line.empid, line.empid2}) {
        if (&emp == &line.empid2 && !line.twoJobs()) break;
        // The employee is padded to the field's width to complete the key of sign, date and
        // employee. The checks that follow keep a job of other work out of the deletion.
        uint32_t r = firstWithKey(*jobs, "emp", head + data::padRight(emp, empField.length));
        if (r == 0 || data::trimRight(textOf(*jobs, r, "employee")) != data::trimRight(emp) ||
            data::trimRight(textOf(*jobs, r, "rep_work1")) != kReplaceSign)
            continue;
        // A job another station holds is left in place and not counted.
        if (!jobs->lock(r)) continue;
        jobs->setDeleted(r, true);
        jobs->unlock(r);
        ++removed;
    }
    save.finish();
    return removed;
}

}  // namespace tb::upkeep
