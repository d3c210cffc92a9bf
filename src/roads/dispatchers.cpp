/*
 * Maps form fields to the pickers that fill them, with one table of rows per group of forms. A
 * form keeps the address of its dispatcher in popup1, so the three functions return references to
 * static objects that are built on the first call and stay in place until the program ends.
 */
#include "roads/dispatchers.h"

namespace tb::roads {

namespace {
constexpr auto Name = ui::PopupCase::Match::Name;
constexpr auto Chars = ui::PopupCase::Match::Chars;
}  // namespace

const ui::Dispatcher& poproad() {
    // The names repeat the control sources of the road form's boxes and history grid columns, such
    // as rdmast.twp and rdhist.project; a field renamed there needs the same change here.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Name, 1, "rdmast.twp", "gettwp"},
        {Name, 1, "rdmast.snroute", "getsnrte"},
        {Name, 1, "rdmast.route", "getroute"},
        {Name, 1, "rdmast.roadname", "getroad"},
        {Name, 1, "rdmast.loccode", "getrdsec"},
        {Name, 1, "rdmast.subdiv", "getsubd"},
        {Name, 1, "rdmast.inspector", "getemp"},
        {Name, 1, "rdmast.class", "getclass"},
        {Name, 1, "rdmast.type", "gettype"},
        {Name, 1, "rdhist.inspector", "getemp"},
        {Name, 1, "rdhist.project", "getwork", "project", "Gravelmoor Work Order"},
    });
    return d;
}

const ui::Dispatcher& poproadr() {
    // Order matters: the snow-route ranges must be taken before the route stems.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 1, "srout", "getsnrte"},
        {Chars, 2, "snro", "getsnrte"},
        {Chars, 1, "unit", "gettwp"},
        {Chars, 1, "rout", "getroute"},
        {Chars, 1, "road", "getroad"},
        {Chars, 2, "rout", "getroute"},
        {Chars, 2, "rdnam", "getroad"},
        {Chars, 2, "twp", "gettwp"},
        {Chars, 1, "loccod", "getrdsec"},
        {Chars, 2, "loc", "getrdsec"},
        {Chars, 1, "class", "getclass"},
    });
    return d;
}

const ui::Dispatcher& poptown() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Name, 1, "town.city", "getcity", "mail", "Mail Routes"},
        {Chars, 1, "unit", "gettwp"},
        {Chars, 2, "unit", "gettwp"},
    });
    return d;
}

}  // namespace tb::roads
