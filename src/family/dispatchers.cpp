#include "family/dispatchers.h"

namespace tb::family {

const ui::Dispatcher& poptownr() {
    constexpr auto Chars = ui::PopupCase::Match::Chars;
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 1, "unit", "gettwpr"},
        {Chars, 2, "unit", "gettwpr"},
        {Chars, 2, "tnam", "gettwprn"},
    });
    return d;
}

}  // namespace tb::family
