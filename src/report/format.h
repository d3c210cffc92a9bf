// How a report prints a value: pictures for numbers, the program's date format.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace tb::report {

// `picture` may start with functions ("@Z" blank when zero, "@!" upper case), then a
// template of 9s or #s with an optional "," grouping and "." decimals ("999,999.99").
// Without a template numbers print at their own decimals; dates as MM/DD/YYYY.
std::string formatValue(const xbase::Value& v, std::string_view picture, int decimals);

// Text bytes to a display string (the tables' code page, Windows-1252).
QString displayText(std::string_view bytes);

}  // namespace tb::report
