/*
 * Holds two tables that map a field or report variable to the name of the picker to open for it.
 * Each table is written as compact rows, which a helper turns into PopupCase objects and wraps in
 * a Dispatcher. A row can carry a guard naming the table it depends on. Both dispatchers are built
 * on the first call and shared from then on, so the references handed out stay valid while the
 * program runs.
 */
#include "purchasing/dispatchers.h"

namespace tb::purchasing {

namespace {

// Short names that keep each row below on one line.
constexpr auto Name = ui::PopupCase::Match::Name;
constexpr auto Chars = ui::PopupCase::Match::Chars;

// The table a row looks for in the data folder, with the file group its message names.
struct Guard {
    // A null table marks a row without a guard; the group is not looked at in that case.
    const char* table = nullptr;
    const char* group = nullptr;
};
constexpr Guard kBuexp{"buexp", "Expenditure Master"};
// Serves the culvert pickers and the bridge pickers alike, since both depend on the same table.
constexpr Guard kCulvert{"culvert", "Culvert/Bridge"};
constexpr Guard kGuard{"guard", "Guardrail"};
constexpr Guard kSign{"sign", "Sign"};
constexpr Guard kEmp{"dwsfmast", "Employee Rates"};
constexpr Guard kWork{"project", "Gravelmoor Work Order"};
constexpr Guard kMaint{"maint2", "Sign Maintenanace"};
constexpr Guard kMail{"mail", "Mail Routes"};
constexpr Guard kInvLoc{"rinvloc", "Inventory Locations"};
constexpr Guard kZlog{"zlog", "Response Log"};
// The small code tables differ only in the file they need and share one group name per family, so
// these helpers take just the file.
constexpr Guard signTable(const char* t) { return {t, "Sign Table"}; }
constexpr Guard invTable(const char* t) { return {t, "Inventory Table"}; }

// Pickers are held by name, not as pointers, so a row compiles whether or not such a picker
// exists; a misspelled name shows only at run time. The default guard lets rows without one leave
// out the last value.
struct Row {
    ui::PopupCase::Match match;
    int start;
    const char* text;
    const char* picker;
    Guard guard = {};
};

// Turns the rows into cases in the order they are written. The row texts are copied into QStrings,
// so nothing refers to the initializer list once this returns.
ui::Dispatcher table(std::initializer_list<Row> rows) {
    std::vector<ui::PopupCase> cases;
    for (const Row& r : rows) {
        ui::PopupCase c = ui::PopupCase::make(r.match, r.start, QString::fromLatin1(r.text),
                                              QString::fromLatin1(r.picker), {});
        // Only a row with a table gets a requirement; the others stay free of any table check.
        if (r.guard.table)
            c.needs(QString::fromLatin1(r.guard.table), QString::fromLatin1(r.guard.group));
        cases.push_back(std::move(c));
    }
    return ui::Dispatcher(std::move(cases));
}

}  // namespace

// A function-local static is initialised once, on first use, even when several threads call it, so
// the long list is converted a single time.
const ui::Dispatcher& nqxjpop() {
    // Name rows give a full "table.field". Chars rows give a stem and the position where it
    // starts, counted from 1: "btagnum3" has "tagnum" at 2 and "begveh3a" has "veh" at 4. A name
    // like "bacctreq3" fits both "acctreq" and the shorter "acct" at 2, so keep the longer stem
    // ahead. Each getbuexp row carries kBuexp and each getemp row kEmp; give new rows for those
    // pickers the same guard.
    static const ui::Dispatcher d = table({
        // Items.
        {Name, 1, "raw.supnum", "getvend"},
        {Name, 1, "raw.supname", "getname"},
        {Name, 1, "rawparts.supnum", "getvend"},
        {Name, 1, "rawparts.supname", "getname"},
        {Name, 1, "raw.loc", "getinvl"},
        {Name, 1, "raw.code", "getbuexp", kBuexp},
        {Name, 1, "raw.altsup", "getvend"},
        {Name, 1, "raw.catagory", "getrawc", invTable("rawcat")},
        {Name, 1, "raw.type", "getrawt", invTable("rawtype")},
        {Name, 1, "raw.invsrce", "getraws", invTable("rawsrce")},
        {Name, 1, "raw.vcode", "getvcode"},
        // Quotes.
        {Name, 1, "rquo.tagnum", "getraw"},
        {Name, 1, "rquo.supnum", "getvend"},
        {Name, 1, "rquo.supname", "getname"},
        {Name, 1, "rquo.loc", "getinvl"},
        // Purchase-order lines.
        {Name, 1, "rord.tagnum", "getraw"},
        {Name, 1, "rord.supnum", "getvend"},
        {Name, 1, "rord.supname", "getname"},
        {Name, 1, "rord.loc", "getinvl"},
        // Receipts; the shelf or vehicle is a vehicle number.
        {Name, 1, "rrcp.tagnum", "getraw"},
        {Name, 1, "rrcp.supnum", "getvend"},
        {Name, 1, "rrcp.supname", "getname"},
        {Name, 1, "rrcp.loc", "getinvl"},
        {Name, 1, "rrcp.loc2", "getveh"},
        {Name, 1, "rrcp.legend", "getsleg"},
        {Name, 1, "rrcp.signtype", "getstype", signTable("TABSTYPE")},
        {Name, 1, "rrcp.mattype", "getsmatt", signTable("TABMATTP")},
        {Name, 1, "rrcp.back_color", "getcolor", signTable("TABCOLOR")},
        {Name, 1, "rrcp.leg_color", "getcolor", signTable("TABCOLOR")},
        {Name, 1, "rrcp.manuf", "getmanuf", signTable("TABMANUF")},
        {Name, 1, "rrcp.size", "getsize", signTable("TABSIZE")},
        // Usage lines.
        {Name, 1, "rsal.tagnum", "getraw"},
        {Name, 1, "rsal.loc", "getinvl"},
        {Name, 1, "rsal.vnum", "getveh"},
        {Name, 1, "rsal.roadname", "getroad"},
        {Name, 1, "rsal.route_no", "getroute"},
        {Name, 1, "rsal.supnum", "getvend"},
        {Name, 1, "rsal.supname", "getname"},
        {Name, 1, "rsal.culvertnum", "getculv", kCulvert},
        {Name, 1, "rsal.signnum", "getsignid", kSign},
        {Name, 1, "rsal.guardnum", "getguard", kGuard},
        {Name, 1, "rsal.bridgenum", "getbrdg", kCulvert},
        {Name, 1, "rsal.empid", "getemp", kEmp},
        {Name, 1, "rsal.project", "getwork", kWork},
        {Name, 1, "rsal.code", "getbuexp", kBuexp},
        // Accounts, vehicles and maintenance jobs.
        {Name, 1, "rord.code", "getbuexp", kBuexp},
        {Name, 1, "rord.vnum", "getveh"},
        {Name, 1, "rrcp.code", "getbuexp", kBuexp},
        {Name, 1, "rquo.code", "getbuexp", kBuexp},
        {Name, 1, "rsal.maint_id", "getmaint2", kMaint},
        // Adjustments and locations.
        {Name, 1, "radj.tagnum", "getraw"},
        {Name, 1, "radj.loc", "getinvl"},
        {Name, 1, "rinvloc.city", "getcity", kMail},
        // Requisition numbers.
        {Name, 1, "rord.pono", "getjpono"},
        {Name, 1, "rord.accntreq", "getjareq"},
        {Name, 1, "rord.req", "getjreq"},
        {Name, 1, "rquo.pono", "getjpono"},
        {Name, 1, "rquo.accntreq", "getjareq"},
        {Name, 1, "rquo.req", "getjreq"},
        {Name, 1, "rrcp.pono", "getjpono"},
        {Name, 1, "rrcp.accntreq", "getjareq"},
        {Name, 1, "rrcp.req", "getjreq"},
        // Report variables: a stem after a one- or three-letter prefix.
        {Chars, 2, "acctreq", "getjareq"},
        {Chars, 2, "pono", "getjpono"},
        {Chars, 2, "req", "getjreq"},
        {Chars, 2, "tagnum", "getraw"},
        {Chars, 2, "route", "getroute"},
        {Chars, 2, "supnam", "getname"},
        {Chars, 2, "supnum", "getvend"},
        {Chars, 2, "road", "getroad"},
        {Chars, 2, "vnum", "getveh"},
        {Chars, 4, "veh", "getveh"},
        {Chars, 2, "culvnu", "getculv", kCulvert},
        {Chars, 2, "signnu", "getsignid", kSign},
        {Chars, 2, "guardnu", "getguard", kGuard},
        {Chars, 2, "bridgen", "getbrdg", kCulvert},
        {Chars, 2, "empid", "getemp", kEmp},
        {Chars, 2, "acct", "getbuexp", kBuexp},
        {Chars, 2, "mat", "getraw"},
        {Chars, 3, "invloc", "getinvl", kInvLoc},
        {Chars, 4, "loc", "getinvl", kInvLoc},
        {Chars, 2, "loc", "getinvl", kInvLoc},
        // The work file.
        {Name, 1, "workfile.tagnum", "getraw"},
        {Name, 1, "workfile.code", "getbuexp", kBuexp},
        {Name, 1, "workfile.supnum", "getvend"},
        {Name, 1, "workfile.supname", "getname"},
        {Name, 1, "workfile.loc", "getinvl"},
        {Name, 1, "workfile.vnum", "getveh"},
        // Requisition headers: the number is handed out by the numbering program.
        {Name, 1, "rhead.req", "getgreqh"},
        {Name, 1, "rhead.supnum", "getvend"},
        {Name, 1, "rhead.supname", "getname"},
        {Name, 1, "rhead.empname", "getemp", kEmp},
        {Name, 1, "rhead.code", "getbuexp", kBuexp},
    });
    return d;
}

const ui::Dispatcher& nqxjpop2() {
    // The three requisition rows use a separate numbering program per table, so they cannot be
    // merged. Only the project row needs a guard.
    static const ui::Dispatcher d = table({
        {Name, 1, "rsal.project", "getzlogm", kZlog},
        // The next requisition number of an order line, a quote and a receipt.
        {Name, 1, "rord.req", "getponoj"},
        {Name, 1, "rquo.req", "getponoq"},
        {Name, 1, "rrcp.req", "getponor"},
        {Name, 1, "rsal.tagnum", "getmatsi"},
        {Name, 1, "rrcp.tagnum", "getmfgr1"},
    });
    return d;
}

}  // namespace tb::purchasing
