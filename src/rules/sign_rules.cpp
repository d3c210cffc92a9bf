/*
 * Applies the rules that change a sign record when something happens to it: a receipt, a
 * replacement, an inspection, a drive-by, a maintenance job, a code choice or a renumbering. Most
 * rules first test dates or ids, then queue their values in Changes, so that a value too large for
 * its field refuses the whole set and is reported in Outcome. Look-ups in other tables move a
 * shared cursor, and KeepPlace puts it back afterwards. MaintRollup alone keeps state between
 * calls, to take back what a job did earlier.
 */
#include "rules/sign_rules.h"

#include <algorithm>

#include "rules/numbers.h"
#include <cstdio>

namespace tb::rules {

namespace {

const Value kExcellentValue = Value::text(kExcellent);

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool sameText(std::string_view a, std::string_view b) { return data::compareText(a, b) == 0; }

// Restores a cursor's order and place when a look-up is done.
class KeepPlace {
  public:
    explicit KeepPlace(data::Cursor& c) : c_(c), order_(c.order()), recno_(c.recno()), eof_(c.eof()) {}
    // The order is put back before the place, so that the move to the record is the last one.
    // Exceptions stop here because one leaving a destructor would end the program, and a failed
    // restore must not hide the result of the look-up.
    ~KeepPlace() {
        try {
            if (c_.order() != order_) c_.setOrder(order_);
            // A cursor that stood past its last record goes back there, not to a record number.
            if (eof_)
                c_.goEof();
            else
                c_.go(recno_);
        } catch (...) {
        }
    }

  private:
    data::Cursor& c_;
    std::string order_;
    data::RecNo recno_;
    bool eof_;
};

}  // namespace

// ---- stamps and roll-ups ------------------------------------------------------------------

Outcome stampSign(Record& sign, const Record& line, FaceFields faces) {
    Outcome o;
    Date replaced = sign.date("replace"), day = line.date("rcvdate");
    // A line older than the last replacement changes nothing. One of the same day still goes on,
    // so a corrected line can refresh the sign.
    if (replaced > day) return o;
    Changes ch(sign);
    ch.set("tagnum", line.get("tagnum"));
    ch.set("visi", kExcellentValue);
    ch.set("reflect", kExcellentValue);
    // Only a later day counts as another replacement. With replace at 1 May and times 2, a line of
    // 3 May makes it 3; stamping that line again finds the same day and leaves 3.
    if (replaced < day) ch.set("times", Value::number(sign.number("times") + Decimal{1, 0}));
    ch.set("replace", Value::date(day));
    // The cost of the whole line, not of one piece: 3 at 4.125 is 12.375, stored as 12.38.
    ch.set("cost", Value::number((line.number("rcvqty") * line.number("cost")).rescaled(2)));
    ch.set("cond", kExcellentValue);
    // A blank on the line never clears the sign. Otherwise Overwrite replaces what the sign has,
    // and any other setting fills only blanks.
    for (const char* f : {"size", "manuf", "mattype"})
        if (!line.blank(f) && (faces == FaceFields::Overwrite || sign.blank(f)))
            ch.set(f, line.get(f));
    if (sign.blank("desc")) ch.set("desc", line.get("desc1"));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

bool replacementDue(const Record& sign, const Record& line) {
    // The comparison is strict: once stampReplacement has set mantdate to the day of the line, the
    // same line is no longer due and can't count twice.
    return sign.date("mantdate") < line.date("rcvdate");
}

Outcome stampReplacement(Record& sign, const Record& line, Decimal rate1, Decimal rate2) {
    Outcome o;
    if (!replacementDue(sign, line)) return o;
    const Value day = Value::date(line.date("rcvdate"));
    Changes ch(sign);
    ch.set("mantdate", day);
    ch.set("replace", day);
    ch.set("tagnum", line.get("tagnum"));
    ch.set("visi", kExcellentValue);
    ch.set("reflect", kExcellentValue);
    ch.set("times", Value::number(sign.number("times") + Decimal{1, 0}));
    // Material plus both kinds of hours, rounded once at the end: 40 + 1.5 × 20 + 0.5 × 30 =
    // 85.00.
    const Decimal cost = line.number("cost") + line.number("hours1") * rate1 +
                         line.number("hours2") * rate2;
    ch.set("cost", Value::number(cost.rescaled(2)));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

// Lowers only the count, and not below zero; the dates, conditions and cost of the replacement
// stay.
Outcome takeBackReplacement(Record& sign) {
    Outcome o;
    Decimal times = sign.number("times") - Decimal{1, 0};
    Changes ch(sign);
    ch.set("times", Value::number(times < Decimal{} ? Decimal{} : times));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

Outcome rollUpInspection(Record& sign, const Record& insp) {
    Outcome o;
    std::string id = insp.text("sign_id");
    // A blank id is turned away before the comparison, as it names no sign.
    if (data::trim(id).empty() || !sameText(sign.text("sign_id"), id)) return o;
    // An older inspection can't overwrite a newer one, but one of the same day is taken again, so
    // corrections to it reach the sign.
    if (insp.date("date") < sign.date("rdate")) return o;
    Changes ch(sign);
    // Copied as they stand: a field left blank in the inspection blanks the sign's field too.
    ch.set("cond", insp.get("cond_1"));
    ch.set("rdate", insp.get("date"));
    ch.set("cond_pole", insp.get("cond_2"));
    ch.set("visi", insp.get("cond_3"));
    ch.set("reflect", insp.get("cond_4"));
    ch.set("reflect2", insp.get("reflect2"));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

std::string driveByNote(Date day) { return ";Drive By " + day.mdy(); }

Outcome stampDriveBy(Record& sign, std::string_view condition, Date day) {
    Changes ch(sign);
    // The condition that stands for no change leaves cond alone, while the date and the note are
    // still stamped.
    if (data::trimRight(condition) != kSameCondition) ch.set("cond", Value::text(std::string(condition)));
    ch.set("rdate", Value::date(day));
    // Appends to the notes on each call, so calling twice for one drive-by leaves the note twice.
    ch.set("notes", Value::text(sign.text("notes") + driveByNote(day)));
    Outcome o;
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

std::string driveByRemark(std::string_view notes, Date day, std::string_view routeFrom,
                          std::string_view routeTo) {
    return std::string(notes) + " ; Drive By Entry on " + day.mdy() + " for " +
           data::padRight(routeFrom, 7) + " to " + data::padRight(routeTo, 7);
}

Outcome stampMaintDate(Record& sign, const Record& job) {
    Outcome o;
    const std::string id = job.text("sign_id");
    if (data::trim(id).empty() || !sameText(sign.text("sign_id"), id)) return o;
    const Date day = job.date("date");
    // The date only moves forward; an equal day passes and writes the same date.
    if (day < sign.date("mantdate")) return o;
    Changes ch(sign);
    ch.set("mantdate", Value::date(day));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

SignRenewal SignRenewal::of(const Record& sign) {
    // Keeps the raw values, so that a null stays apart from zero; rollUpNewSign tests times for
    // null.
    return {sign.get("replace"), sign.get("visi"), sign.get("reflect"), sign.get("times")};
}

// Either stamps a renewal or puts back the remembered values. The stamp needs both a "Y" and a day
// later than the last replacement; a job that fails either test restores the four remembered
// fields, including replace.
Outcome rollUpNewSign(Record& sign, const Record& job, std::string_view newsign,
                      const SignRenewal& remembered) {
    Outcome o;
    const std::string id = job.text("sign_id");
    if (data::trim(id).empty() || !sameText(sign.text("sign_id"), id)) return o;
    const Date day = job.date("date");
    Changes ch(sign);
    if (data::trim(newsign) == "Y" && sign.date("replace") < day) {
        ch.set("replace", Value::date(day));
        ch.set("visi", kExcellentValue);
        ch.set("reflect", kExcellentValue);
        ch.set("times", Value::number(sign.number("times") + Decimal{1, 0}));
    } else {
        if (remembered.times.isNull()) return o;  // nothing remembered yet
        ch.set("replace", remembered.replace);
        ch.set("visi", remembered.visi);
        ch.set("reflect", remembered.reflect);
        ch.set("times", remembered.times);
    }
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

// Can be called again for the same job after an edit. With times at 2, a new-sign job of 5 May
// makes it 3; when the job is moved to 8 May, undo brings it back to 2 and the new stamp makes it
// 3 again. applied is true from the moment mantdate is set, even when no new sign follows.
Outcome MaintRollup::apply(Record& sign, const Record& job, std::string_view jobKey,
                           std::string_view newsign) {
    Outcome o;
    std::string id = job.text("sign_id");
    if (data::trim(id).empty() || !sameText(sign.text("sign_id"), id)) return o;
    Date day = job.date("date");
    if (day < sign.date("mantdate")) return o;
    // Set directly and not through Changes, so a refusal further down leaves the maintenance date
    // in place.
    sign.set("mantdate", Value::date(day));
    o.applied = true;
    // What this job applied before is taken back first, so that it counts once whatever
    // its date or work has become since.
    undo(sign, jobKey);
    // Compares with the replacement date as undo left it; before the undo, the job's own date
    // would block its new stamp.
    if (data::trim(newsign) != "Y" || !(sign.date("replace") < day)) return o;
    Applied a;
    // Read after undo, so that these are the values without this job.
    a.before = {sign.get("replace"), sign.get("visi"), sign.get("reflect"), sign.get("times")};
    Changes ch(sign);
    a.after = {Value::date(day), kExcellentValue, kExcellentValue,
               Value::number(sign.number("times") + Decimal{1, 0})};
    ch.set("replace", a.after.replace);
    ch.set("visi", a.after.visi);
    ch.set("reflect", a.after.reflect);
    ch.set("times", a.after.times);
    o.refused = ch.apply();
    // Remembered only when the values were really set; after a refusal there is nothing to take
    // back.
    if (o.refused.empty()) applied_[std::string(jobKey)] = std::move(a);
    return o;
}

// Takes back a job field by field, and only where the sign still holds what the job wrote. If an
// inspection has since changed visi, that newer value stays while the other fields return. A job
// that is not remembered changes nothing.
void MaintRollup::undo(Record& sign, std::string_view jobKey) {
    auto it = applied_.find(std::string(jobKey));
    if (it == applied_.end()) return;
    const Applied& a = it->second;
    auto back = [&](const char* f, const Value& set, const Value& before) {
        if (data::compare(sign.get(f), set) == 0) sign.set(f, before);
    };
    back("replace", a.after.replace, a.before.replace);
    back("visi", a.after.visi, a.before.visi);
    back("reflect", a.after.reflect, a.before.reflect);
    back("times", a.after.times, a.before.times);
    // Comes last because a refers into this entry. With the entry gone, a second undo does
    // nothing.
    applied_.erase(it);
}

// ---- replacement due --------------------------------------------------------------------

Date replacementDue(std::optional<int> lifeyears, Date dateer, Date replace) {
    // The life runs from the later of the two dates. No life, a life of zero or less, or no date
    // at all gives the empty date.
    Date from = std::max(dateer, replace);
    if (!lifeyears || *lifeyears <= 0 || from.empty()) return {};
    int y, m, d;
    from.toYmd(y, m, d);
    y += *lifeyears;
    // 29 February moves to the 28th when the target year has none: 29 Feb 2020 plus 7 years is 28
    // Feb 2027, while plus 4 years stays 29 Feb 2024.
    if (m == 2 && d == 29 && !leapYear(y)) d = 28;
    return Date::fromYmd(y, m, d);
}

Date replacementDue(const Record& sign, data::Cursor& tabmanuf) {
    std::optional<int> life;
    {
        // The block ends before the date is worked out, so the cursor is back in its place by
        // then.
        KeepPlace keep(tabmanuf);
        if (data::lower(tabmanuf.order()) != "manuf") tabmanuf.setOrder("manuf");
        // A manufacturer that isn't found leaves life unset, and so no date is due.
        if (tabmanuf.seek(Value::text(sign.text("manuf"))) && !tabmanuf.eof())
            life = static_cast<int>(tabmanuf.number("lifeyears").rescaled(0).units);
    }
    return replacementDue(life, sign.date("dateer"), sign.date("replace"));
}

// ---- rate and labour --------------------------------------------------------------------

Decimal employeeRate(std::string_view initials, const Record* employee, bool escaped) {
    // The null test must come before the read of initial01. An employee whose initials don't match
    // gives a rate of 0.
    if (escaped || !employee || !sameText(employee->text("initial01"), initials)) return {};
    return employee->number("rate01");
}

Outcome fillLabour(Record& job, std::string_view rate, std::string_view hours,
                   std::string_view labor) {
    Outcome o;
    // Labour already entered is kept; a zero counts as blank and is computed again.
    if (!job.blank(labor)) return o;
    Changes ch(job);
    ch.set(labor, Value::number(labour(job.number(rate), job.number(hours))));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

// ---- MUTCD code defaults ------------------------------------------------------------------

const std::vector<MutcdSiteRow>& mutcdSites() {
    using enum Take;
    // Each entry names the field to fill, the field of the code record it comes from, and when to
    // take it. The table is built on the first call and shared afterwards, so the reference
    // returned stays valid.
    static const std::vector<MutcdSiteRow> rows = {
        {MutcdSite::SignForm,
         {{"cost", "lprice", WhenEmpty},
          {"back_color", "back_color", WhenEmpty},
          {"leg_color", "leg_color", WhenEmpty},
          {"size", "size", WhenEmpty},
          {"desc", "ldesc", Always},
          {"mattype", "mattype", WhenEmpty},
          {"type", "type", WhenEmpty}}},
        {MutcdSite::SignByDescription,
         {{"cost", "lprice", Always},
          {"back_color", "back_color", Always},
          {"leg_color", "leg_color", Always},
          {"size", "size", Always},
          {"desc", "ldesc", Always},
          {"mattype", "mattype", Always},
          {"type", "type", Always}}},
        {MutcdSite::SignSecondCode, {{"desc2", "ldesc", Always}}},
        {MutcdSite::SignThirdCode, {{"desc3", "ldesc", Always}}},
        {MutcdSite::ItemForm,
         {{"acost", "lprice", WhenEmpty},
          {"back_color", "back_color", WhenEmpty},
          {"leg_color", "leg_color", WhenEmpty},
          {"size", "size", WhenEmpty},
          {"desc", "ldesc", WhenEmpty},
          {"mattype", "mattype", WhenEmpty},
          {"signtype", "type", WhenEmpty}}},
        {MutcdSite::ReceiptForm,
         {{"tagnum", "legend", WhenEmpty},
          {"cost", "lprice", WhenEmpty},
          {"back_color", "back_color", Always},
          {"leg_color", "leg_color", Always},
          {"size", "size", Always},
          {"desc", "ldesc", Always},
          {"mattype", "mattype", Always},
          {"signtype", "type", Always}}},
        {MutcdSite::UpdateSignFields,
         {{"cost", "lprice", WhenEmpty},
          {"size", "size", WhenEmpty},
          {"mattype", "mattype", WhenEmpty},
          {"type", "type", WhenEmpty},
          {"back_color", "back_color", Always},
          {"leg_color", "leg_color", Always},
          {"desc", "ldesc", Always}}},
    };
    return rows;
}

// Fills the target from the code record by the row for this form. Always takes the source even
// when it is blank, and so can clear a field; otherwise only a blank target is filled. A site
// without a row changes nothing and reports not applied.
Outcome applyMutcdDefaults(MutcdSite site, Record& target, const Record& code) {
    Outcome o;
    auto row = std::find_if(mutcdSites().begin(), mutcdSites().end(),
                            [&](const MutcdSiteRow& r) { return r.site == site; });
    if (row == mutcdSites().end()) return o;
    Changes ch(target);
    for (const MutcdDefault& d : row->defaults)
        if (d.take == Take::Always || target.blank(d.target)) ch.set(d.target, code.get(d.source));
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

// ---- history copy -----------------------------------------------------------------------

std::string historyRemark(std::string_view signId, std::string_view copyNumber, Date sysdate) {
    return data::padRight(signId, 20) + " SIGN ID REASSIGNED TO SIGN NUMBER " +
           data::padRight(copyNumber, 20) + " ON " + sysdate.mdy();
}

std::string numberRemark(std::string_view oldNumber, Date sysdate) {
    return " SIGN NUMBER REASSIGNED TO " + data::padRight(oldNumber, 20) + " ON " + sysdate.mdy();
}

RecNo historyCopy(data::Cursor& signs, std::string_view oldNumber, Date sysdate) {
    // The remark is composed before the other overload appends, while the cursor still stands on
    // the sign being copied.
    const std::string number = data::padRight(oldNumber, 20);
    return historyCopy(signs, oldNumber, sysdate,
                       historyRemark(signs.text("sign_id"), number, sysdate));
}

// Appends a copy of the current sign, then changes the fields that set it apart. The cursor must
// stand on the sign to copy and stands there again on return; the result is the record number of
// the copy.
RecNo historyCopy(data::Cursor& signs, std::string_view oldNumber, Date sysdate,
                  std::string_view remark) {
    const size_t n = signs.fields().size();
    std::vector<Value> values;
    // All values are read before the append, which moves the cursor to the new record.
    for (size_t i = 0; i < n; ++i) values.push_back(signs.get(static_cast<int>(i)));
    RecNo shown = signs.recno();
    RecNo copy = signs.append();
    for (size_t i = 0; i < n; ++i) signs.replace(static_cast<int>(i), values[i]);
    // These must follow the loop above, which would otherwise overwrite them with the original's
    // values.
    signs.replace("sign_no", Value::text(std::string(oldNumber)));
    signs.replace("notes",
                  Value::text(data::trimRight(signs.text("notes")) + std::string(remark)));
    signs.replace("sign_id", Value::text(""));
    signs.replace("date", Value::date(sysdate));
    signs.replace("activity", Value::text("Y"));
    signs.go(shown);
    return copy;
}

// ---- route and road section ---------------------------------------------------------------

bool keepsLocation(std::string_view cfcompany) { return cfcompany.substr(0, 5) == "Mervo"; }

bool fillFromRoute(Record& sign, data::Cursor& rdmast) {
    // Acts only on a sign that has a route but no road name yet, so a name already entered is
    // kept.
    if (sign.blank("route_no") || !sign.blank("road_name")) return false;
    KeepPlace keep(rdmast);
    rdmast.setOrder("route");
    // The route is padded to seven characters to form the search key.
    std::string route = data::padRight(sign.text("route_no"), 7);
    if (!rdmast.seek(Value::text(route), data::TextCompare::Shorter) || rdmast.eof()) return false;
    sign.set("road_name", rdmast.get("roadname"));
    // A location already on the sign is kept, even when the road name is filled.
    if (sign.blank("fromloc"))
        sign.set("fromloc", Value::text(data::trimRight(rdmast.text("fromloc"))));
    return true;
}

// Overwrites without looking at what the sign holds; only fromloc can be spared, through
// keepLocation.
void takeSection(Record& sign, const Record& section, bool keepLocation) {
    sign.set("route_no", section.get("route"));
    sign.set("road_name", section.get("roadname"));
    if (!keepLocation) sign.set("fromloc", Value::text(data::trimRight(section.text("fromloc"))));
    sign.set("unit", section.get("twp"));
}

// Looks up the sign's road section by its code and says how it ended. The cursor returns to its
// place on each path after the look-up begins, but not before the section's values have been
// copied.
SectionFill fillFromSection(Record& sign, data::Cursor& rdmast, bool keepLocation) {
    std::string code = sign.text("loccode");
    if (data::trim(code).empty()) return SectionFill::NoCode;
    KeepPlace keep(rdmast);
    rdmast.setOrder("loccode");
    if (!rdmast.seek(Value::text(code)) || rdmast.eof()) return SectionFill::NotFound;
    std::string route = sign.text("route_no");
    // A route equal to the first seven characters of the code counts as already filled, so the
    // sign's fields are left alone. For code "0120050A" that route is "0120050".
    if (!data::trim(route).empty() && sameText(route, data::padRight(code, 7).substr(0, 7)))
        return SectionFill::Kept;
    CursorRecord section(rdmast);
    takeSection(sign, section, keepLocation);
    return SectionFill::Filled;
}

void newSection(Record& section, std::string_view code, std::string_view roadName) {
    // The route is the first seven characters of the code, the same rule by which fillFromSection
    // knows a filled sign. A shorter code is used whole.
    section.set("route", Value::text(std::string(code.substr(0, std::min<size_t>(7, code.size())))));
    section.set("loccode", Value::text(std::string(code)));
    section.set("roadname", Value::text(std::string(roadName)));
}

// ---- log point --------------------------------------------------------------------------

bool fillLogFeet(Record& sign) {
    // Zero counts as blank, so a log point at 0 feet is computed again. 1.25 miles gives 6600
    // feet.
    if (!sign.blank("log_feet")) return false;
    sign.set("log_feet", Value::number(milesToFeet(sign.number("log_point"))));
    return true;
}

bool fillLogPoint(Record& sign) {
    if (!sign.blank("log_point")) return false;
    // 1000 feet is 0.18939... miles, stored as 0.1894; milesToFeet turns that back into 1000.
    sign.set("log_point", Value::number(feetToMiles(sign.number("log_feet"))));
    return true;
}

Outcome dorva(Record& sign) {
    // Text that doesn't begin with a number adds 0. "160 FT" and "25" make 185 feet, and a log
    // point of 0.0350.
    Decimal feet = leadingNumber(sign.text("inter_rout")) + leadingNumber(sign.text("offset"));
    // Both fields go through one Changes, so miles and feet can't disagree after a refusal.
    Changes ch(sign);
    ch.set("log_point", Value::number(feetToMiles(feet)));
    ch.set("log_feet", Value::number(feet));
    Outcome o;
    o.refused = ch.apply();
    o.applied = o.refused.empty();
    return o;
}

}  // namespace tb::rules
