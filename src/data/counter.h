// Counters kept as text in one-record tables, advanced under a record lock tried once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/prompts.h"
#include "data/record_store.h"

namespace tb::data {

// Next-number rule: the stored text is the number to use; the counter becomes that
// number plus one, right-aligned in width characters. Nothing when the stored text is
// blank or not a whole number (going on from there would hand out a blank ID or start
// the sequence again), or when the next number does not fit in width.
struct NextNumber {
    std::string use;
    std::string stored;
};
std::optional<NextNumber> nextNumberRule(std::string_view stored, size_t width = 20);

// incnum rule: the stored text is the last number used; the new one is one more,
// keeping the width, leading blanks and leading zeros. Not padded. Nothing when the new
// number needs more characters than the last one is wide or the last one is negative;
// an empty last number starts at 1.
std::optional<std::string> incnum(std::string_view last);

// What the operator is told when a counter's text has no next number; then where to
// correct it: correction when given (the form and box a user sets it on), else for a
// counter kept in a file the file and the field.
std::string counterRefusal(const RecordStore& counter, std::string_view field,
                           std::string_view stored, std::string_view correction = {});

// Draws from field of record 1 of the counter store. When the lock cannot be had (or
// the store has no record), no number is drawn, nothing changes and failMessage (when
// not empty) goes to the wait window; when the rule has no next number, the same with
// counterRefusal (with correction). The result is the number to use.
std::optional<std::string> drawNextNumber(RecordStore& counter, std::string_view field,
                                          Prompts* prompts = nullptr,
                                          std::string_view failMessage = {},
                                          std::string_view correction = {});
// The new number, blank-padded to the field width, which is also what is stored.
std::optional<std::string> drawIncnum(RecordStore& counter, std::string_view field,
                                      Prompts* prompts = nullptr, std::string_view failMessage = {},
                                      std::string_view correction = {});

enum class CounterRule { NextNumber, Incnum };

// The counter table file opened on its own handle for one draw and closed again. A
// missing or unreadable file hands out nothing, as a failed lock does.
std::optional<std::string> drawFromFile(const std::filesystem::path& file, std::string_view field,
                                        CounterRule rule, Prompts* prompts = nullptr,
                                        std::string_view failMessage = {},
                                        std::string_view correction = {});

// A numeric counter (the road record counter): the stored number is the one to use and
// the counter becomes that number plus one.
std::optional<Decimal> drawNumber(RecordStore& counter, std::string_view field,
                                  Prompts* prompts = nullptr, std::string_view failMessage = {});

}  // namespace tb::data
