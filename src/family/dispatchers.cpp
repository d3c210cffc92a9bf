/*
 * Builds the rule sets that decide which picker opens for a field, judged by the field's whole
 * name or by a stem at a given position in it. Compact rows are expanded into PopupCase objects,
 * whole names first and stems after them, and handed to a Dispatcher. Some cases name a fixed
 * picker; others carry a function that reads the caller's variables through the DataContext when
 * it is asked, so the choice follows the current settings. Each set is built on the first call of
 * its function and the same object is returned from then on.
 */
#include "family/dispatchers.h"

#include <vector>

#include "data/value.h"

namespace tb::family {

namespace {

using ui::PopupCase;
using ui::PopupChoice;
using Match = PopupCase::Match;

QString L(const char* s) { return s ? QString::fromLatin1(s) : QString(); }

// A variable's text without trailing blanks; empty when the caller has no such variable.
QString setting(const ui::DataContext& ctx, const char* var) {
    // A caller without variables, or without this one, gives the same result as a blank value, so
    // the comparisons built on it simply do not match. Trimming is needed because a padded "Sign
    // " would otherwise differ from "Sign".
    if (!ctx.vars || !ctx.vars->exists(var)) return {};
    return ui::toQ(data::trimRight(ctx.vars->text(var)));
}

// The comparison is exact and case-sensitive. A missing or differently spelled setting therefore
// counts as "not the cost table" and leads to the other list.
bool costTable(const ui::DataContext& ctx, const char* var) {
    return setting(ctx, var) == kCostTable;
}

// The two lists of a switch: F5 opens the first under "Cost Table File", F6 the other.
struct Switch {
    // The caller's variable that is compared with kCostTable.
    const char* var;
    const char* costTable;
    const char* otherwise;
};
constexpr Switch kEquipment{"cfeqpp", "geteqp", "getveh"};
constexpr Switch kMaterial{"cfmatp", "getmat", "getmatgp"};
// Tests the same variable as kMaterial and shares its other list; only the cost table side
// differs, getmtab in place of getmat.
constexpr Switch kWholeCostTable{"cfmatp", "getmtab", "getmatgp"};

// The switch is captured by value, so the returned function does not depend on the row it was
// built from. The variable is read inside the function, not here: a setting changed after the
// dispatcher was built still takes effect.
std::function<PopupChoice(const ui::DataContext&)> switched(Switch s, bool second) {
    return [s, second](const ui::DataContext& ctx) {
        // The inequality acts as an exclusive or. For kEquipment with cfeqpp set to the cost
        // table, second false gives true != false and opens geteqp, while second true opens
        // getveh. With any other setting the two results swap, so the two keys never open the same
        // list.
        return PopupChoice{L(costTable(ctx, s.var) != second ? s.costTable : s.otherwise)};
    };
}

// The structure field's list by the caller's `which_str`; any other kind opens nothing.
PopupChoice structure(const ui::DataContext& ctx) {
    struct Kind {
        const char* kind;
        const char* picker;
        const char* table;
        const char* group;
    };
    // Culvert and Bridge both need the table culvert and differ only in their picker. The kind
    // must match in spelling and case, since the loop below compares whole strings.
    static const Kind kinds[] = {{"Culvert", "getculv", "culvert", "Culvert/Bridge"},
                                 {"Guardrail", "getguard", "guard", "Guardrail"},
                                 {"Sign", "getsignno", "sign", "Sign"},
                                 {"Bridge", "getbrdg", "culvert", "Culvert/Bridge"}};
    const QString which = setting(ctx, "which_str");
    for (const Kind& k : kinds)
        if (which == QLatin1String(k.kind)) return {L(k.picker), L(k.table), L(k.group)};
    // An unknown, blank or missing kind ends here with an empty choice.
    return {};
}

// Whole names sharing one action and table test.
struct Names {
    // Each entry becomes a case of its own, so a row with four names yields four cases with the
    // same action.
    std::vector<const char*> names;
    const char* picker;  // null: the switch
    // A null table means the case is built without a table test; group is read only when table is
    // set.
    const char* table = nullptr;
    const char* group = nullptr;
    // When set, it decides the picker and the picker member is ignored, which is why such rows
    // pass null there.
    const Switch* choose = nullptr;
};

// A stem at its position.
struct Stem {
    // Position in the field name where the text has to stand; the same stem is listed once for
    // each position it may take.
    int start;
    const char* text;
    const char* picker;
    const char* table = nullptr;
    const char* group = nullptr;
    const Switch* choose = nullptr;
    Match match = Match::Chars;
    PopupChoice (*chooser)(const ui::DataContext&) = nullptr;  // in place of the rest
};

// Turns one row into a case. With a switch, the picker is worked out at the time of use and second
// selects the side; without one, picker is fixed and second has no effect. The table test is added
// afterwards in both forms, so a switched row may name a table too.
PopupCase makeCase(Match m, int start, const char* text, const char* picker, const char* table,
                   const char* group, const Switch* choose, bool second) {
    PopupCase c = choose ? PopupCase::chosen(m, start, L(text), switched(*choose, second))
                         : PopupCase::make(m, start, L(text), L(picker), {});
    if (table) c.needs(L(table), L(group));
    return c;
}

// The order of the rows is kept: all whole names come before the first stem, and stems follow as
// listed. Moving a row can change the result wherever two rows fit the same field.
ui::Dispatcher build(const std::vector<Names>& names, const std::vector<Stem>& stems, bool second) {
    std::vector<PopupCase> cases;
    for (const Names& n : names)
        for (const char* name : n.names)
            cases.push_back(
                makeCase(Match::Name, 1, name, n.picker, n.table, n.group, n.choose, second));
    for (const Stem& s : stems) {
        // A chooser returns picker, table and group together, so the row's own values are not used
        // and makeCase, which would attach a fixed table test, is skipped.
        if (s.chooser) {
            cases.push_back(PopupCase::chosen(s.match, s.start, L(s.text), s.chooser));
            continue;
        }
        cases.push_back(
            makeCase(s.match, s.start, s.text, s.picker, s.table, s.group, s.choose, second));
    }
    return ui::Dispatcher(std::move(cases));
}

}  // namespace

// A small set for township fields, made of stems only and with no table test. The stem unit is
// accepted at position 1 or 2 and opens gettwpr; tnam at position 2 opens gettwprn.
const ui::Dispatcher& poptownr() {
    constexpr auto Chars = ui::PopupCase::Match::Chars;
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 1, "unit", "gettwpr"},
        {Chars, 2, "unit", "gettwpr"},
        {Chars, 2, "tnam", "gettwprn"},
    });
    return d;
}

// The set for the first key, so switched rows open the cost table list when the setting says so.
// The table test belongs to the row, not to the picker: getwork is tied to the table project for
// maint2.project but not for rm3head.project. Among the stems, longer ones stand before the
// shorter ones they begin with, such as matloc before mat, workcode before work and cdo before cd;
// in the opposite order the short stem would fit those fields first.
const ui::Dispatcher& nqxmpop() {
    static const ui::Dispatcher d = build(
        {
            {{"rm3head.twp", "rm3det.twp", "culvert.unit", "guard.unit"}, "gettwp"},
            {{"rm3head.rdname", "rm3det.rdname", "culvert.road_name", "guard.road_name"},
             "getroad"},
            {{"rm3head.rtno", "rm3det.route", "culvert.route_no", "guard.route_no"}, "getroute"},
            {{"rm3head.roadsec", "rm3det.loccode", "culvert.loccode", "guard.loccode"}, "getrdsec"},
            {{"rm3head.bloc", "rm3det.bloc"}, "getrdblc"},
            {{"rm3head.eloc", "rm3det.eloc"}, "getrdelc"},
            {{"culvert.subdiv"}, "getsubd"},
            {{"rm3head.project", "rm3det.project", "rm3code.project"}, "getwork"},
            {{"maint2.project"}, "getwork", "project", "Project/Work Order"},
            {{"rm3head.estnum", "rm3det.estnum"}, "getwork2"},
            {{"rm3head.opno", "rm3det.opno"}, "getopno"},
            {{"rm3head.workcode", "rm3det.workcode"}, "getopcod"},
            {{"rm3head.selemp", "rm3head.foreman", "rm3head.takeby", "rm3det.emp1",
              "rm3crew.foreman", "maint2.employee"},
             "getemp"},
            {{"dwsfmast.crew"}, "getcrew"},
            {{"rm3det.paytype", "dwsfmast.paytype", "moptab.paytype"}, "getpaytp"},
            {{"rm3head.account", "rm3det.regact", "rm3det.otact", "dwsfmast.regact",
              "dwsfmast.otact", "moptab.regact", "moptab.otact"},
             "getbuexp"},
            {{"rm3head.city", "rm3head.cityb"}, "getcity", "mail", "Mail Routes"},
            {{"rm3head.culv_no", "rm3det.culv_no", "rm3code.culv_no"},
             "getculv",
             "culvert",
             "Culvert/Bridge"},
            {{"rm3head.bridge", "rm3det.bridge", "rm3code.bridge"},
             "getbrdg",
             "culvert",
             "Culvert/Bridge"},
            {{"rm3head.guard_no", "rm3det.guard_no", "rm3code.guard_no"},
             "getguard",
             "guard",
             "Guardrail"},
            {{"rm3head.sign_no", "rm3det.sign_no", "rm3code.sign_no"}, "getsignno", "sign", "Sign"},
            {{"maint2.sign_id"}, "getsignno"},
            {{"sign.sign_no"}, "signass", "signnum", "Sign Number"},
            {{"sign.legend"}, "getsleg", "sleg", "Sign Legend"},
            {{"culvert.culv_no"}, "culvass"},
            {{"guard.guard_no"}, "guardass"},
            {{"rm3head.invoice"}, "invnoass"},
            {{"rm3head.vendorno", "rm3det.vendorno", "mtable.vendorno"},
             "getvend",
             "name",
             "Vendor"},
            {{"rm3head.vendnam", "rm3det.vendnam", "mtable.vendor"}, "getname", "name", "Vendor"},
            {{"rm3head.phone"}, "getzphon", "zname", "Vendor"},
            {{"rm3head.lname"}, "getzlnam", "zname", "Vendor"},
            {{"rm3head.logno", "rm3det.logno"}, "getzlgm2"},
            {{"mtable.special", "rm3head.special", "rm3det.special"}, "getrm3cd"},
            {{"rm3det.vemcode"}, "getvcode", "vemtab", "Vehicle Maintenance Code"},
            {{"culvert.material", "guard.material"}, "getmatgp", "raw", "KVT Master"},
            {{"rm3det.eq1", "dwsfmast.vehicle", "dwsfmast.spreader"},
             nullptr,
             nullptr,
             nullptr,
             &kEquipment},
            {{"rm3det.mat1", "rm3det.fuelpart", "dwsfmast.material"},
             nullptr,
             nullptr,
             nullptr,
             &kMaterial},
            {{"dwsfmast.location", "rm3det.mat1loc", "rm3det.fuelploc"},
             "getinvl",
             "rinvloc",
             "Inventory Locations"},
        },
        {
            {2, "matloc", "getinvl", "rinvloc", "Inventory Locations"},
            {2, "crew", "getcrew"},
            {1, "unit", "gettwp"},
            {2, "unit", "gettwp"},
            {2, "twp", "gettwp"},
            {2, "rtwp", "gettwpr"},
            {2, "opno", "getopno"},
            {2, "workcode", "getopcod"},
            {2, "paytype", "getpaytp"},
            {2, "account", "getbuexp"},
            {2, "route", "getroute"},
            {2, "roadname", "getroad"},
            {2, "loccode", "getrdsec"},
            {2, "special", "getrm3cd"},
            {3, "special", "getrm3cd"},
            {2, "forem", "getemp"},
            {3, "forem", "getemp"},
            {2, "estnum", "getwork2", "project", "Project/Work Order"},
            {3, "estnum", "getwork2", "project", "Project/Work Order"},
            {2, "project", "getwork", "project", "Project/Work Order"},
            {3, "project", "getwork", "project", "Project/Work Order"},
            {2, "logno", "getzlgm2"},
            {2, "culvno", "getculv", "culvert", "Culvert/Bridge"},
            {2, "signno", "getsignno", "sign", "Sign"},
            {2, "gardno", "getguard", "guard", "Guardrail"},
            {2, "brid", "getbrdg", "culvert", "Culvert/Bridge"},
            {2, "bloc", "getrdblc"},
            {2, "eloc", "getrdelc"},
            {2, "recnum", "getdwsws"},
            {3, "recnum", "getdwsws"},
            {2, "emp", "getemp"},
            {2, "eq", nullptr, nullptr, nullptr, &kEquipment},
            {2, "mat", nullptr, nullptr, nullptr, &kMaterial},
            {2, "work", "getopcod"},
            {2, "rdname", "getroad"},
            {2, "loc", "getrdsec"},
            {2, "roadsec", "getrdsec"},
            {3, "route", "getroute"},
            {3, "rdname", "getroad", nullptr, nullptr, nullptr, Match::Tail},
            {3, "loc", "getrdsec"},
            {2, "supn", "getname", "name", "Vendor"},
            {2, "vendn", "getname", "name", "Vendor"},
            {2, "stru", nullptr, nullptr, nullptr, nullptr, Match::Chars, &structure},
            {3, "invloc", "getinvl", "rinvloc", "Inventory Locations"},
            {2, "cdo", nullptr, nullptr, nullptr, &kWholeCostTable},
            {2, "cd", nullptr, nullptr, nullptr, &kMaterial},
            {4, "user", "getzuser"},
        },
        false);
    return d;
}

// The set for the second key. The final true reverses the switches: with cfeqpp set to the cost
// table, rm3det.eq1 opens getveh here and geteqp in nqxmpop. Project fields lead to getzlogm and
// need the table zlog instead of opening getwork. The set is much shorter than the first one, and
// a field listed only there, such as dwsfmast.vehicle, has no whole-name case here.
const ui::Dispatcher& nqxmpop2() {
    static const ui::Dispatcher d = build(
        {
            {{"rm3det.eq1"}, nullptr, nullptr, nullptr, &kEquipment},
            {{"rm3det.mat1", "rm3det.fuelpart"}, nullptr, nullptr, nullptr, &kMaterial},
            {{"rm3head.project", "rm3det.project", "maint2.project", "rm3code.project"},
             "getzlogm",
             "zlog",
             "Response Log"},
            {{"rm3head.vendorno"}, "getzvndn", "zname", "Vendor"},
            {{"rm3head.vendnam"}, "getzvend", "zname", "Vendor"},
        },
        {
            {2, "eq", nullptr, nullptr, nullptr, &kEquipment},
            {2, "mat", nullptr, nullptr, nullptr, &kMaterial},
            {2, "project", "getzlogm", "zlog", "Response Log"},
            {3, "project", "getzlogm", "zlog", "Response Log"},
        },
        true);
    return d;
}

}  // namespace tb::family
