// The navigation of the entry forms' button set over a cursor.
#pragma once

#include <string_view>

#include "data/cursor.h"

namespace tb::data {

struct NavFlags {
    bool topFile = false;
    bool endFile = false;
};

// direction contains "TOP", "END", "NEXT" or "PREV" in any case. Next on the last record
// moves past it; Previous before the first stays there. False when cursor is null.
bool navigate(Cursor* cursor, std::string_view direction, NavFlags& flags);

}  // namespace tb::data
