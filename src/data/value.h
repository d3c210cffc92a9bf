// The runtime's value type is the engine's, so fields, variables and expressions agree.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace tb::data {

using xbase::Currency;
using xbase::Date;
using xbase::DateTime;
using xbase::Decimal;
using xbase::Value;

// Which text comparison a caller means; there is no global switch.
enum class TextCompare {
    Exact,    // trailing blanks ignored (the default)
    Full,     // every byte at full width
    Shorter,  // over the shorter length: "AS" equals "ASPHALT"
};

int compareText(std::string_view a, std::string_view b, TextCompare how = TextCompare::Exact);

// Values of comparable kinds; text by the named comparison.
int compare(const Value& a, const Value& b, TextCompare how = TextCompare::Exact);

// Blank-pads or cuts text to a width (field widths of C fields).
std::string padRight(std::string_view s, size_t width);
using xbase::trim;
using xbase::trimRight;
std::string upper(std::string_view s);  // ASCII letters only; other bytes stay
std::string lower(std::string_view s);

}  // namespace tb::data
