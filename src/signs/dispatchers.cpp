#include "signs/dispatchers.h"

#include "signs/signnum.h"

namespace tb::signs {

namespace {

constexpr auto Name = ui::PopupCase::Match::Name;
constexpr auto Chars = ui::PopupCase::Match::Chars;

// The cases of rows, then the numbering routine for the sign number of alias.
std::vector<ui::PopupCase> withNumbering(const ui::Dispatcher& rows, const char* name,
                                         bool quickForm) {
    std::vector<ui::PopupCase> cases = rows.cases();
    // Exact names come before the first fragment.
    auto at = cases.begin();
    while (at != cases.end() && at->match == Name) ++at;
    cases.insert(at, ui::PopupCase::name(QString::fromLatin1(name), [quickForm](const QString&) {
                     const ui::DataContext& ctx = ui::programContext();
                     if (!ctx.session || !ctx.paths) return;
                     if (quickForm)
                         signass2(*ctx.session, *ctx.paths);
                     else
                         signass(*ctx.session, *ctx.paths);
                 }));
    return cases;
}

}  // namespace

const ui::Dispatcher& nqxbpop() {
    static const ui::Dispatcher d(
        withNumbering(ui::Dispatcher::rows({
                          {Name, 1, "sign.unit", "gettwp"},
                          {Name, 1, "sign.road_name", "getroad"},
                          {Name, 1, "sign.inter_road", "getroad"},
                          {Name, 1, "signpic.road_name", "getroad"},
                          {Name, 1, "sign.route_no", "getroute"},
                          {Name, 1, "sign.inter_rout", "getroute"},
                          {Name, 1, "sign.tourrt", "getroute"},
                          {Name, 1, "sign.fromloc", "getrdblc"},
                          {Name, 1, "sign.beginpt", "getrdblc"},
                          {Name, 1, "signpic.fromloc", "getrdblc"},
                          {Name, 1, "sign.loccode", "getrdsec"},
                          {Name, 1, "sign.subdiv", "getsubd"},
                          {Name, 1, "sign.legend", "getsleg"},
                          {Name, 1, "sign.mutcd2", "getsleg"},
                          {Name, 1, "sign.mutcd3", "getsleg"},
                          {Name, 1, "sign.type", "getstype"},
                          {Name, 1, "sign2.type", "getstype"},
                          {Name, 1, "sleg.type", "getstype"},
                          {Name, 1, "sign.mattype", "getsmatt"},
                          {Name, 1, "sign2.mattype", "getsmatt"},
                          {Name, 1, "sleg.mattype", "getsmatt"},
                          {Name, 1, "sleg2.mattype", "getsmatt"},
                          {Name, 1, "sign.size", "getsize"},
                          {Name, 1, "sign2.size", "getsize"},
                          {Name, 1, "sleg.size", "getsize"},
                          {Name, 1, "sign.back_color", "getcolor"},
                          {Name, 1, "sign.leg_color", "getcolor"},
                          {Name, 1, "sign2.back_color", "getcolor"},
                          {Name, 1, "sign2.leg_color", "getcolor"},
                          {Name, 1, "sleg.back_color", "getcolor"},
                          {Name, 1, "sleg.leg_color", "getcolor"},
                          {Name, 1, "sign.owner", "getmntre"},
                          {Name, 1, "sign2.owner", "getmntre"},
                          {Name, 1, "sign.support", "getsuptp"},
                          {Name, 1, "sign2.support", "getsuptp"},
                          {Name, 1, "sign.manuf", "getmanuf"},
                          {Name, 1, "sign2.manuf", "getmanuf"},
                          {Name, 1, "sign.sign_class", "getsclas"},
                          {Name, 1, "sign2.sign_class", "getsclas"},
                          {Name, 1, "sign.latitude", "getsigno", "signold", "Old Sign"},
                          {Name, 1, "sign.longitude", "getsigno", "signold", "Old Sign"},
                          {Chars, 1, "size", "getsize"},
                          {Chars, 2, "size", "getsize"},
                          {Chars, 1, "unit", "gettwp"},
                          {Chars, 1, "rout", "getroute"},
                          {Chars, 1, "road", "getroad"},
                          {Chars, 1, "locc", "getrdsec"},
                          {Chars, 2, "loc", "getrdsec"},
                          {Chars, 2, "rout", "getroute"},
                          {Chars, 2, "rdnam", "getroad"},
                          {Chars, 2, "twp", "gettwp"},
                          {Chars, 3, "subdiv", "getsubd"},
                          {Chars, 3, "rout", "getroute"},
                          {Chars, 3, "road", "getroad"},
                          {Chars, 3, "unit", "gettwp"},
                          {Chars, 3, "lege", "getsleg"},
                          {Chars, 2, "mutcd", "getsleg"},
                          {Chars, 1, "type", "getstype"},
                      }),
                      "sign.sign_no", false));
    return d;
}

// Its cases name pickers of later parts of the program; until then every name answers
// that no pop-up is available.
const ui::Dispatcher& nqxbpop2() {
    static const ui::Dispatcher d;
    return d;
}

const ui::Dispatcher& nqxbpop3() {
    static const ui::Dispatcher d(withNumbering(ui::Dispatcher::rows({
                                                    {Name, 1, "sign2.unit", "gettwp"},
                                                    {Name, 1, "sign2.road_name", "getroad"},
                                                    {Name, 1, "sign2.inter_road", "getroad"},
                                                    {Name, 1, "sign2.route_no", "getroute"},
                                                    {Name, 1, "sign2.inter_rout", "getroute"},
                                                    {Name, 1, "sign2.tourrt", "getroute"},
                                                    {Name, 1, "sign2.fromloc", "getrdblc"},
                                                    {Name, 1, "sign2.beginpt", "getrdblc"},
                                                    {Name, 1, "sign2.loccode", "getrdsec"},
                                                    {Name, 1, "sign2.subdiv", "getsubd"},
                                                    {Name, 1, "sign2.legend", "getsleg"},
                                                    {Name, 1, "sign2.mutcd2", "getsleg"},
                                                    {Name, 1, "sign2.mutcd3", "getsleg"},
                                                    {Name, 1, "sign2.type", "getstype"},
                                                    {Name, 1, "sleg2.mattype", "getsmatt"},
                                                    {Name, 1, "sign2.back_color", "getcolor"},
                                                    {Name, 1, "sign2.leg_color", "getcolor"},
                                                    {Name, 1, "sign2.owner", "getmntre"},
                                                    {Name, 1, "sign2.support", "getsuptp"},
                                                    {Name, 1, "sign2.manuf", "getmanuf"},
                                                    {Name, 1, "sign2.sign_class", "getsclas"},
                                                    {Chars, 1, "unit", "gettwp"},
                                                    {Chars, 1, "rout", "getroute"},
                                                    {Chars, 1, "road", "getroad"},
                                                    {Chars, 1, "locc", "getrdsec"},
                                                    {Chars, 2, "rout", "getroute"},
                                                    {Chars, 2, "rdnam", "getroad"},
                                                    {Chars, 2, "twp", "gettwp"},
                                                    {Chars, 3, "subdiv", "getsubd"},
                                                    {Chars, 3, "rout", "getroute"},
                                                    {Chars, 3, "road", "getroad"},
                                                    {Chars, 3, "unit", "gettwp"},
                                                }),
                                                "sign2.sign_no", true));
    return d;
}

}  // namespace tb::signs
