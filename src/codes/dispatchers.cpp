/*
 * Holds the pop-up tables of the code forms as statics that live until exit, so forms can keep
 * pointers to them.
 */
#include "codes/dispatchers.h"

namespace tb::codes {

namespace {
constexpr auto Name = ui::PopupCase::Match::Name;
}  // namespace

const ui::Dispatcher& slegPopup() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Name, 1, "sleg.size", "getsize"},
        {Name, 1, "sleg.type", "getstype"},
        {Name, 1, "sleg.mattype", "getsmatt"},
        {Name, 1, "sleg.back_color", "getcolor"},
        {Name, 1, "sleg.leg_color", "getcolor"},
    });
    return d;
}

const ui::Dispatcher& noPopup() {
    static const ui::Dispatcher d;
    return d;
}

// The registry is asked on every call. The fallback comes back by reference, so it must outlive
// its use and must not be a temporary.
const ui::Dispatcher& namedOr(const char* name, const ui::Dispatcher& fallback) {
    const ui::Dispatcher* d = ui::dispatchers().find(QString::fromLatin1(name));
    return d ? *d : fallback;
}

}  // namespace tb::codes
