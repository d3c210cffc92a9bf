#include "purchasing/dispatchers.h"

namespace tb::purchasing {

namespace {
constexpr auto Name = ui::PopupCase::Match::Name;
}

ui::Dispatcher receiptCases() {
    return ui::Dispatcher::rows({
        {Name, 1, "rrcp.tagnum", "getraw"},
        {Name, 1, "rrcp.supnum", "getvend"},
        {Name, 1, "rrcp.supname", "getname"},
        {Name, 1, "rrcp.loc", "getinvl"},
        {Name, 1, "rrcp.loc2", "getveh"},
        {Name, 1, "rrcp.legend", "getsleg"},
        {Name, 1, "rrcp.signtype", "getstype", "TABSTYPE", "Sign Table"},
        {Name, 1, "rrcp.mattype", "getsmatt", "TABMATTP", "Sign Table"},
        {Name, 1, "rrcp.back_color", "getcolor", "TABCOLOR", "Sign Table"},
        {Name, 1, "rrcp.leg_color", "getcolor", "TABCOLOR", "Sign Table"},
        {Name, 1, "rrcp.manuf", "getmanuf", "TABMANUF", "Sign Table"},
        {Name, 1, "rrcp.size", "getsize", "TABSIZE", "Sign Table"},
        {Name, 1, "rrcp.code", "getbuexp", "buexp", "Expenditure Master"},
        {Name, 1, "rrcp.pono", "getjpono"},
        {Name, 1, "rrcp.accntreq", "getjareq"},
        {Name, 1, "rrcp.req", "getjreq"},
    });
}

ui::Dispatcher receiptCases2() {
    return ui::Dispatcher::rows({
        {Name, 1, "rrcp.req", "getponor"},
        {Name, 1, "rrcp.tagnum", "getmfgr1"},
    });
}

}  // namespace tb::purchasing
