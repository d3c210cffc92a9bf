// The key parts the tables' tags are made of, spelled once. The engine builds them: DTOS
// writes a date as YYYYMMDD and the empty date as eight blanks, STR right-aligns a number
// in its width, TRIM drops the trailing blanks of the whole key; a descending tag is a
// flag of the tag, not a key part.
#pragma once

#include <string>
#include <string_view>

namespace tb::frame::keys {

// A date that sorts by calendar, the empty date first.
inline std::string date(std::string_view field) { return "DTOS(" + std::string(field) + ")"; }

// A whole number right-aligned in width characters, so 42 sorts before 500.
inline std::string number(std::string_view field, int width) {
    return "STR(" + std::string(field) + "," + std::to_string(width) + ")";
}

// The log point as text 8 wide with 4 decimals: 0.5 sorts before 12.25.
inline constexpr const char* kLogPoint = "STR(log_point,8,4)";

// An expression without its trailing blanks.
inline std::string trimmed(std::string_view expr) { return "TRIM(" + std::string(expr) + ")"; }

}  // namespace tb::frame::keys
