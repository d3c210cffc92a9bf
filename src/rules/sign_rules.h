// The sign rules every sign, maintenance, inspection and replacement form calls: the stamp
// from a sign item, the inspection and maintenance roll-ups, the replacement due date, the
// labour amount, the MUTCD code defaults per call site, the history copy, the route and
// road-section fills, log point and feet, and the `dorva` log point.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "rules/record.h"

namespace tb::rules {

inline constexpr const char* kExcellent = "Excellent";

// ---- stamps and roll-ups ------------------------------------------------------------------

// `updsign`: a line of a sign item (tagnum, rcvdate, rcvqty, cost, size, manuf, mattype,
// desc1) stamps the sign replaced unless the sign was replaced later than the line's date:
// item, date, cost = quantity × unit cost, "Excellent" ratings, times replaced up by one
// when the date is later than the last replacement, face fields where blank. Usage postings
// call it in their commit (rules/stock.h). Overwrite: the line's size, sheeting and
// blank material replace the sign's whenever the line has them.
enum class FaceFields { WhereBlank, Overwrite };
Outcome stampSign(Record& sign, const Record& line, FaceFields faces = FaceFields::WhereBlank);

// A replacement line (signnum, rcvdate, tagnum, cost, hours1, hours2) dated later than the
// sign's last maintenance: maintenance and replacement dates, item, "Excellent" visibility
// and reflectivity, one more replacement, and the replacement cost of one unit plus both
// employees' labour at the given rates, to 2 decimals. Not applied for another date.
bool replacementDue(const Record& sign, const Record& line);
Outcome stampReplacement(Record& sign, const Record& line, Decimal rate1, Decimal rate2);
// The replacement line goes: one replacement less, never below 0.
Outcome takeBackReplacement(Record& sign);

// `updinsp`: an inspection of the sign (same sign ID, not blank) dated on or after the
// sign's inspection date copies its ratings, date and reflectivity into the sign.
Outcome rollUpInspection(Record& sign, const Record& inspection);

// ---- drive-by inspection

inline constexpr const char* kSameCondition = "Same";
// What a drive-by appends to a sign's notes: ";Drive By " and the date, nothing before.
std::string driveByNote(Date day);
// A drive-by on a sign: the condition unless it is "Same" (the blank one blanks it), the
// inspection date whatever the sign held, and the note after its notes.
Outcome stampDriveBy(Record& sign, std::string_view condition, Date day);
// The drive-by inspection's notes: the typed notes, " ; Drive By Entry on ", the date,
// " for " and " to " with both route bounds in full (7 characters, blanks kept).
std::string driveByRemark(std::string_view notes, Date day, std::string_view routeFrom,
                          std::string_view routeTo);

// The maintenance form's job page. Leaving the date: a job of the sign dated on or after
// its last maintenance date sets it, and nothing else.
Outcome stampMaintDate(Record& sign, const Record& job);
// The sign's renewal fields (replace, visi, reflect, times) as the form last remembered them.
struct SignRenewal {
    Value replace, visi, reflect, times;
    static SignRenewal of(const Record& sign);
};
// Leaving the job's sign work: a new-sign work (newsign "Y") on a job of the sign dated
// later than its replacement renews it ("Excellent" visibility and reflectivity, one more
// replacement); any other case puts back the values remembered on entering the list.
Outcome rollUpNewSign(Record& sign, const Record& job, std::string_view newsign,
                      const SignRenewal& remembered);

// `updmaint`, one per form: the newest job of the sign (same sign ID, dated on or after its
// maintenance date) sets the maintenance date and, for a new-sign work, the replacement
// date, "Excellent" visibility and reflectivity and one more replacement. What a job applied
// is remembered by the job's key (its maint_id); when the job later has another work, or
// goes, exactly that is undone, field by field, where the sign still holds what the job set.
class MaintRollup {
  public:
    // newsign: the `newsign` flag of the job's sign work (`tabswork`), "" when not found.
    Outcome apply(Record& sign, const Record& job, std::string_view jobKey,
                  std::string_view newsign);
    // The job is removed or reverted.
    void undo(Record& sign, std::string_view jobKey);
    void clear() { applied_.clear(); }

  private:
    struct Renewal {
        Value replace, visi, reflect, times;
    };
    struct Applied {
        Renewal before, after;
    };
    std::map<std::string, Applied> applied_;
};

// ---- replacement due --------------------------------------------------------------------

// The later of dateer and replace plus the sheeting's life in years; empty when the
// sheeting is unknown, both dates are empty or the life is not above 0. 29 February falls
// on 28 February in a common year.
Date replacementDue(std::optional<int> lifeyears, Date dateer, Date replace);
// `getrepneed`: the sheeting's life looked up in tabmanuf (tag manuf; the cursor keeps its
// place) for the sign's manuf.
Date replacementDue(const Record& sign, data::Cursor& tabmanuf);

// ---- rate and labour --------------------------------------------------------------------

// The rate when the employee field is left: the employee's rate01 when the employee the
// employee table stands on has exactly the initials, else 0 (also when left with Esc).
Decimal employeeRate(std::string_view initials, const Record* employee, bool escaped);
// Leaving the hours: a labour amount of 0 becomes rate × hours to 2 decimals; any other
// amount stays.
Outcome fillLabour(Record& job, std::string_view rate = "rate", std::string_view hours = "hours",
                   std::string_view labor = "labor");

// ---- MUTCD code defaults ------------------------------------------------------------------

enum class MutcdSite {
    SignForm,            // leaving the sign's code, the code picker and the quick sign form
    SignByDescription,   // the code picker in description order
    SignSecondCode,      // mutcd2 → desc2
    SignThirdCode,       // mutcd3 → desc3
    ItemForm,            // the sign item form
    ReceiptForm,         // the receipt form
    UpdateSignFields,    // the sign-file update over every sign
};
enum class Take { Always, WhenEmpty };
struct MutcdDefault {
    const char* target;  // field of the caller's record
    const char* source;  // field of the code's record (sleg)
    Take take;           // WhenEmpty: blank text, zero number
};
struct MutcdSiteRow {
    MutcdSite site;
    std::vector<MutcdDefault> defaults;
};
// One row per call site.
const std::vector<MutcdSiteRow>& mutcdSites();
// The defaults of a site from the code's record (the caller found it).
Outcome applyMutcdDefaults(MutcdSite site, Record& target, const Record& code);

// ---- history copy -----------------------------------------------------------------------

// The remark appended to a history copy's notes: the sign ID as stored (20 characters),
// " SIGN ID REASSIGNED TO SIGN NUMBER ", the copy's number (20), " ON ", the date mm/dd/yyyy.
std::string historyRemark(std::string_view signId, std::string_view copyNumber, Date sysdate);
// Appends (buffered) a copy of the sign on which signs stands, every field as it now reads,
// numbered oldNumber, without sign ID, dated sysdate, `activity` "Y", the remark after its
// notes; goes back to the sign. Returns the copy's record number.
RecNo historyCopy(data::Cursor& signs, std::string_view oldNumber, Date sysdate);
// The same copy with the remark given.
RecNo historyCopy(data::Cursor& signs, std::string_view oldNumber, Date sysdate,
                  std::string_view remark);
// " SIGN NUMBER REASSIGNED TO ", the old number as stored (20), " ON ", mm/dd/yyyy.
std::string numberRemark(std::string_view oldNumber, Date sysdate);

// ---- route and road section ---------------------------------------------------------------

// `cfcompany` beginning "Mervo": the location is not filled from a road section.
bool keepsLocation(std::string_view cfcompany);
// Leaving the route: a sign with a route and no road name takes the road name (and, when
// blank, the location) of the route's first section (rdmast tag route).
bool fillFromRoute(Record& sign, data::Cursor& rdmast);
enum class SectionFill { NoCode, Filled, Kept, NotFound };
// `roadlen`: the sign's section code looked up (tag loccode, exact); found, the route, road
// name, location and township are taken unless the route already is the code's first 7
// characters. The cursors keep their order and place.
SectionFill fillFromSection(Record& sign, data::Cursor& rdmast, bool keepLocation);
// The section's route, road name, location and township, whatever the sign holds.
void takeSection(Record& sign, const Record& section, bool keepLocation);
// A new section for a missing code: route (its first 7 characters) and code from the code,
// road name from the sign.
void newSection(Record& section, std::string_view code, std::string_view roadName);

// ---- log point --------------------------------------------------------------------------

// Leaving the log point with log feet 0, or the feet with log point 0: the other one.
bool fillLogFeet(Record& sign);
bool fillLogPoint(Record& sign);
// The `dorva` rule: the intersecting route plus the offset (their leading numbers) is the
// log feet, and in miles the log point.
Outcome dorva(Record& sign);

}  // namespace tb::rules
