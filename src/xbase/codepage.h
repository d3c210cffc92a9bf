// Text in table files is stored in the table's code page (header byte 29); the layers
// above work in UTF-8. A mark of 0 (not marked) is read as Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tb::xbase {

bool codePageSupported(uint8_t mark);
const char* codePageName(uint8_t mark);  // "cp1252"; unsupported marks give "cp1252" too

std::string toUtf8(std::string_view bytes, uint8_t mark);
// Characters the code page lacks become replacement.
std::string fromUtf8(std::string_view utf8, uint8_t mark, char replacement = '?');

}  // namespace tb::xbase
