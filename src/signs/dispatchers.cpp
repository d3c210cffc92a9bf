/*
 * Turns the name of the field or variable in which a pop-up key was pressed into the picker to
 * open or the action to run. Each dispatcher is a table read from top to bottom, so the position
 * of a row matters as much as its content. The two sign forms build theirs through `signCases`
 * from shared names, shared fragments and rows of their own; the other tables are written out in
 * full. Every table is built once, on first use, and handed out by reference, and
 * `addSignDispatchers` publishes them by name.
 */
#include "signs/dispatchers.h"

#include "data/variables.h"
#include "signs/signnum.h"
#include "upkeep/replace_pickers.h"

namespace tb::signs {

namespace {

// `Name` compares the whole name. `Chars` looks for a fragment that begins at the given character,
// counted from 1: `{Chars, 3, "signno"}` meets `s1signnob2`, because "signno" starts at its third
// character.
constexpr auto Name = ui::PopupCase::Match::Name;
constexpr auto Chars = ui::PopupCase::Match::Chars;

enum class Routine { Sign, Sign2, Picture };

// The next sign number into the current record of sign, sign2 or signpic; the number is
// left in `workwo`.
ui::PopupCase numbering(const char* name, Routine r) {
    // Builds a case that runs code in the calling screen's context instead of naming a picker. The
    // routine is captured by value, as the case lives on in a static table long after this call.
    return ui::PopupCase::inCaller(Name, 1, QString::fromLatin1(name), [r](const QString&,
                                                                         const ui::DataContext& ctx) {
        // The numbering routines take both by reference, so without either of them the key does
        // nothing.
        if (!ctx.session || !ctx.paths) return;
        std::optional<std::string> n;
        switch (r) {
            case Routine::Sign:
                n = signass(*ctx.session, *ctx.paths);
                break;
            case Routine::Sign2:
                n = signass2(*ctx.session, *ctx.paths);
                break;
            case Routine::Picture:
                n = signass3(*ctx.session, *ctx.paths);
                break;
        }
        // When the routine gives no number, `workwo` keeps what it held before.
        if (n && ctx.vars) ctx.vars->setText("workwo", *n);
    });
}

// The exact names the sign form (alias sign) and the second sign form (alias sign2) share:
// the fields of the form's own alias, then those of the detail tables.
std::vector<ui::PopupCase> signNames(const char* alias) {
    // Fields without their alias; the loop below puts it in front, so "unit" becomes `sign.unit`
    // for one form and `sign2.unit` for the other. A row added here takes effect in both forms, so
    // a field meant for one of them belongs in that form's own rows.
    static const std::pair<const char*, const char*> own[] = {
        {"unit", "gettwp"},        {"road_name", "getroad"},   {"inter_road", "getroad"},
        {"route_no", "getroute"},  {"inter_rout", "getroute"}, {"tourrt", "getroute"},
        {"fromloc", "getrdblc"},   {"beginpt", "getrdblc"},    {"loccode", "getrdsec"},
        {"subdiv", "getsubd"},     {"legend", "getsleg"},      {"mutcd2", "getsleg"},
        {"mutcd3", "getsleg"},     {"type", "getstype"},       {"back_color", "getcolor"},
        {"leg_color", "getcolor"}, {"owner", "getmntre"},      {"support", "getsuptp"},
        {"manuf", "getmanuf"},     {"sign_class", "getsclas"},
    };
    std::vector<ui::PopupCase> cases;
    for (const auto& [field, picker] : own)
        cases.push_back(ui::PopupCase::name(
            QString::fromLatin1(alias) + u'.' + QLatin1String(field), QString::fromLatin1(picker)));
    // These names carry the alias of a detail table and are the same whichever form asks, so they
    // are written out whole.
    const ui::Dispatcher details = ui::Dispatcher::rows({
        {Name, 1, "insp2.inspector", "getemp"},
        {Name, 1, "maint2.employee", "getemp"},
        {Name, 1, "rsal.tagnum", "getmatgp"},
        {Name, 1, "signmat.tagnum", "getmatgp"},
        {Name, 1, "rsal.maint_id", "getmaint"},
        {Name, 1, "signmat.maint_id", "getmaint"},
        {Name, 1, "maint2.sign_id", "getsignid"},
        {Name, 1, "insp2.sign_id", "getsignid"},
        {Name, 1, "signmat.sign_id", "getsignid"},
        {Name, 1, "maint2.project", "getwork", "project", "Ostravin Work Order"},
        {Name, 1, "insp2.project", "getwork", "project", "Ostravin Work Order"},
    });
    cases.insert(cases.end(), details.cases().begin(), details.cases().end());
    return cases;
}

// The fragments both sign forms share. None of them matches a name that a form's own
// fragment matches, so a form's own fragments may follow them.
const ui::Dispatcher& signFragments() {
    // Fragments have to match at their exact position, which is why "rout", "road" and "unit"
    // appear more than once: at 1 for a plain name such as `route_no`, at 3 for a range variable
    // such as `s1routeb6`.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 1, "unit", "gettwp"},
        {Chars, 1, "rout", "getroute"},
        {Chars, 1, "road", "getroad"},
        {Chars, 1, "locc", "getrdsec"},
        {Chars, 2, "rout", "getroute"},
        {Chars, 2, "rdnam", "getroad"},
        {Chars, 2, "twp", "gettwp"},
        {Chars, 1, "emp", "getemp"},
        {Chars, 3, "subdiv", "getsubd"},
        {Chars, 3, "rout", "getroute"},
        {Chars, 3, "road", "getroad"},
        {Chars, 3, "unit", "gettwp"},
        {Chars, 1, "project", "getwork", "project", "Ostravin Work Order"},
    });
    return d;
}

// cases with more put after its leading exact names: every exact name is tested before
// the first fragment.
std::vector<ui::PopupCase> afterNames(std::vector<ui::PopupCase> cases,
                                      const std::vector<ui::PopupCase>& more) {
    // Stops at the first case that is not an exact name, or at the end if there is none, and
    // inserts there. Only the leading run is looked at: an exact name standing behind a fragment
    // is not found and stays where it is.
    auto at = cases.begin();
    while (at != cases.end() && at->match == Name) ++at;
    cases.insert(at, more.begin(), more.end());
    return cases;
}

// A sign form's cases: the shared names of alias, the form's own names, the numbering
// routines, the shared fragments, then the form's own fragments.
ui::Dispatcher signCases(const char* alias, std::initializer_list<ui::PopupRow> own,
                         std::vector<ui::PopupCase> routines) {
    // Two insertions at the same boundary give the final order. The first puts the shared
    // fragments between the exact names and the form's own fragments; the second puts the
    // routines, themselves exact names, ahead of those fragments. For `nqxbpop3` that is 31 shared
    // names, 1 own name, 1 routine and 13 fragments, 46 cases in all. In `own`, exact names must
    // come before fragments, or they end up behind the shared fragments.
    std::vector<ui::PopupCase> cases = signNames(alias);
    const ui::Dispatcher rows = ui::Dispatcher::rows(own);
    cases.insert(cases.end(), rows.cases().begin(), rows.cases().end());
    cases = afterNames(std::move(cases), signFragments().cases());
    return ui::Dispatcher(afterNames(std::move(cases), routines));
}

}  // namespace

// Serves the sign form and also the browse that names it in `popupName`. `s1signnob2` meets no
// exact name and no shared fragment, and reaches "signno" at 3 among the form's own, which opens
// `getsignno`. Fields of `sign2`, `sleg` and `signpic` are listed in the form's own rows because
// `signNames` is called here for `sign` alone.
const ui::Dispatcher& nqxbpop() {
    static const ui::Dispatcher d = signCases(
        "sign",
        {
            {Name, 1, "signpic.road_name", "getroad"},
            {Name, 1, "signpic.fromloc", "getrdblc"},
            {Name, 1, "sign2.type", "getstype"},
            {Name, 1, "sleg.type", "getstype"},
            {Name, 1, "sign.mattype", "getsmatt"},
            {Name, 1, "sign2.mattype", "getsmatt"},
            {Name, 1, "sleg.mattype", "getsmatt"},
            {Name, 1, "sleg2.mattype", "getsmatt"},
            {Name, 1, "sign.size", "getsize"},
            {Name, 1, "sign2.size", "getsize"},
            {Name, 1, "sleg.size", "getsize"},
            {Name, 1, "sign2.back_color", "getcolor"},
            {Name, 1, "sign2.leg_color", "getcolor"},
            {Name, 1, "sleg.back_color", "getcolor"},
            {Name, 1, "sleg.leg_color", "getcolor"},
            {Name, 1, "sign2.owner", "getmntre"},
            {Name, 1, "sign2.support", "getsuptp"},
            {Name, 1, "sign2.manuf", "getmanuf"},
            {Name, 1, "sign2.sign_class", "getsclas"},
            {Name, 1, "dwsfmast.crew", "getcrew"},
            {Name, 1, "insp2.insp2", "getemp"},
            {Name, 1, "sign.tagnum", "getmatgp"},
            upkeep::kUsageLocationRow,
            {Name, 1, "signpic.sign_id", "getsignrd"},
            {Name, 1, "sign.latitude", "getsigno", "signold", "Old Sign"},
            {Name, 1, "sign.longitude", "getsigno", "signold", "Old Sign"},
            {Chars, 1, "size", "getsize"},
            {Chars, 2, "size", "getsize"},
            {Chars, 2, "loc", "getrdsec"},
            {Chars, 3, "lege", "getsleg"},
            {Chars, 3, "signno", "getsignno"},
            {Chars, 2, "mutcd", "getsleg"},
            {Chars, 1, "type", "getstype"},
            {Chars, 3, "invloc", "getinvl", "rinvloc", "Inventory Locations"},
        },
        {numbering("sign.sign_no", Routine::Sign), numbering("signpic.sign_no", Routine::Picture)});
    return d;
}

// The second key's answer for fields the first key also serves: on `maint2.project` and
// `insp2.project`, `nqxbpop` opens `getwork` and this table opens `getzlogm`. The two tables are
// separate so that one name can lead to two pickers.
const ui::Dispatcher& nqxbpop2() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Name, 1, "maint2.project", "getzlogm", "zlog", "Response Log"},
        {Name, 1, "insp2.project", "getzlogm", "zlog", "Response Log"},
        {Chars, 1, "project", "getzlogm", "zlog", "Response Log"},
        upkeep::kUsageItemRow,
    });
    return d;
}

// The same shared cases under the alias `sign2`. The number is drawn by `signass2` here, where
// `nqxbpop` uses `signass` for its own record.
const ui::Dispatcher& nqxbpop3() {
    static const ui::Dispatcher d = signCases("sign2", {{Name, 1, "sleg2.mattype", "getsmatt"}},
                                              {numbering("sign2.sign_no", Routine::Sign2)});
    return d;
}

// Fragments only, so position decides. "sign" at the first character opens the list by sign ID,
// while one character in front of it, as in `bsign`, opens the list by sign number. The `rep_work`
// rows are told apart by their ninth character: `rep_workb` and `rep_worke` go to `getswork`,
// `rep_work2` to `getpwork`. A shorter "rep_work" placed above them would catch all three.
const ui::Dispatcher& popsignr() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 1, "unit", "gettwp"},
        {Chars, 1, "rout", "getroute"},
        {Chars, 1, "road", "getroad"},
        {Chars, 1, "sign", "getsignid"},
        {Chars, 2, "sign", "getsignno"},
        {Chars, 1, "manuf", "getmanuf"},
        {Chars, 1, "subdiv", "getsubd"},
        {Chars, 1, "legend", "getsleg"},
        {Chars, 1, "rep_workb", "getswork"},
        {Chars, 1, "rep_worke", "getswork"},
        {Chars, 1, "rep_work2", "getpwork"},
        {Chars, 1, "rep_cause", "getcause"},
        {Chars, 1, "emp", "getemp"},
        {Chars, 1, "inspect", "getemp"},
        {Chars, 1, "project", "getwork", "project", "Ostravin Work Order"},
        {Chars, 2, "rout", "getroute"},
        {Chars, 2, "rdnam", "getroad"},
        {Chars, 2, "twp", "gettwp"},
        {Chars, 1, "size", "getsize"},
        {Chars, 2, "size", "getsize"},
        {Chars, 1, "type", "getstype"},
        {Chars, 1, "insp2", "getemp"},
    });
    return d;
}

// Most rows start at the second character, leaving the first free for the letter that tells the
// two ends of a range apart, as in `bsupnum` and `esupnum`.
const ui::Dispatcher& popkvtr() {
    // "acctreq" has to stay above "acct": both match `bacctreq` at 2, and with the shorter one
    // first the name would open `getbuexp` instead of `getjareq`. The blank in "loc " narrows the
    // match at 2: `bloc` is met, but `bloc6` is not, and no other row takes it.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 2, "code", "getbuexp", "buexp", "Expenditure Account Master"},
        {Chars, 2, "acctreq", "getjareq"},
        {Chars, 2, "pono", "getjpono"},
        {Chars, 2, "req", "getjreq"},
        {Chars, 1, "bsupnum", "getvend"},
        {Chars, 1, "esupnum", "getvend"},
        {Chars, 1, "bsupnam", "getname"},
        {Chars, 1, "esupnam", "getname"},
        {Chars, 1, "btagnum", "getraw"},
        {Chars, 1, "etagnum", "getraw"},
        {Chars, 2, "cat", "getrawc", "rawcat", "Inventory Table"},
        {Chars, 2, "type", "getrawt", "rawtype", "Inventory Table"},
        {Chars, 2, "srce", "getraws", "rawsrce", "Inventory Table"},
        {Chars, 4, "cat", "getrawc", "rawcat", "Inventory Table"},
        {Chars, 4, "type", "getrawt", "rawtype", "Inventory Table"},
        {Chars, 4, "srce", "getraws", "rawsrce", "Inventory Table"},
        {Chars, 2, "culvnu", "getculv", "culvert", "Culvert/Bridge"},
        {Chars, 2, "signnu", "getsignid", "sign", "Sign"},
        {Chars, 2, "guardnu", "getguard", "guard", "Guardrail"},
        {Chars, 2, "bridgen", "getbrdg", "culvert", "Culvert/Bridge"},
        {Chars, 2, "vnum", "getveh"},
        // "loc" and a blank: the name ends after "loc" or goes on with a blank.
        {Chars, 4, "loc ", "getinvl", "rinvloc", "Inventory Locations"},
        {Chars, 2, "loc ", "getinvl", "rinvloc", "Inventory Locations"},
        {Chars, 4, "loc", "getinvl", "rinvloc", "Inventory Locations"},
        {Chars, 2, "lege", "getsleg", "sleg", "MUTCD Code"},
        {Chars, 2, "project", "getwork", "project", "Ostravin Work Order"},
        {Chars, 2, "tagnum", "getraw"},
        {Chars, 2, "route", "getroute"},
        {Chars, 2, "supnam", "getname"},
        {Chars, 2, "supnum", "getvend"},
        {Chars, 2, "road", "getroad"},
        {Chars, 4, "veh", "getveh"},
        {Chars, 2, "empid", "getemp", "dwsfmast", "Employee Rates"},
        {Chars, 2, "acct", "getbuexp", "buexp", "Expenditure Master"},
    });
    return d;
}

// Both rows open the same picker; they differ only in whether a letter stands in front of
// "project".
const ui::Dispatcher& popkvtr2() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 2, "project", "getzlogm", "zlog", "Response Log"},
        {Chars, 1, "project", "getzlogm", "zlog", "Response Log"},
    });
    return d;
}

// Screens ask for these tables by text, as `brssignSelection` does with "nqxbpop", so each string
// is part of the interface and cannot be renamed here alone.
void addSignDispatchers(ui::DispatcherRegistry& registry) {
    registry.add(QStringLiteral("nqxbpop"), nqxbpop());
    registry.add(QStringLiteral("nqxbpop2"), nqxbpop2());
    registry.add(QStringLiteral("nqxbpop3"), nqxbpop3());
    registry.add(QStringLiteral("popsignr"), popsignr());
    registry.add(QStringLiteral("popkvtr"), popkvtr());
    registry.add(QStringLiteral("popkvtr2"), popkvtr2());
}

}  // namespace tb::signs
