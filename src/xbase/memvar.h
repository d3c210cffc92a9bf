// Memory-variable save files (.mem): named text, number, date and logical values,
// as the family's SAVE TO and RESTORE FROM write and read them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace tb::xbase {

struct MemVar {
    std::string name;  // at most 10 characters; written upper case
    Value value;       // Text, any numeric kind, Date or Logical (DateTime is read, never written)
};

enum class MemMatch {
    Like,   // variables whose names match the pattern
    Except  // variables whose names do not match it
};

// The family's LIKE pattern: '*' any run, '?' one character, case-insensitive.
bool likePattern(std::string_view pattern, std::string_view name);

// The file's bytes for the chosen variables, 0x1A at the end. Throws Error for a name longer
// than 10 characters, a text of 65535 bytes or more, or a value of another kind.
std::string encodeMemVars(const std::vector<MemVar>& vars, std::string_view pattern = "*",
                          MemMatch match = MemMatch::Like);

// Variables in file order. Both plain and high-bit type letters are accepted and a trailing
// 0x1A is optional. Throws Error naming `source` for a truncated or malformed file.
std::vector<MemVar> decodeMemVars(std::string_view bytes, const std::string& source);

// Writes through a temporary file in the same folder, so readers never see half a file.
void saveMemVars(const std::filesystem::path& file, const std::vector<MemVar>& vars,
                 std::string_view pattern = "*", MemMatch match = MemMatch::Like);
std::vector<MemVar> restoreMemVars(const std::filesystem::path& file);

}  // namespace tb::xbase
