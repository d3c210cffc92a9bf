// Counters kept as text in one-record tables, advanced under a record lock tried once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/prompts.h"
#include "data/record_store.h"

namespace tb::data {

// Next-number rule: the stored text is the number to use; the counter becomes that
// number plus one, right-aligned in width characters.
struct NextNumber {
    std::string use;
    std::string stored;
};
NextNumber nextNumberRule(std::string_view stored, size_t width = 20);

// incnum rule: the stored text is the last number used; the new one is one more,
// keeping the width, leading blanks and leading zeros. Not padded.
std::string incnum(std::string_view last);

// Draws from field of record 1 of the counter store. When the lock cannot be had, no
// number is drawn, nothing changes and failMessage (when not empty) goes to the wait
// window. The result is the number to use.
std::optional<std::string> drawNextNumber(RecordStore& counter, std::string_view field,
                                          Prompts* prompts = nullptr,
                                          std::string_view failMessage = {});
// The new number, blank-padded to the field width, which is also what is stored.
std::optional<std::string> drawIncnum(RecordStore& counter, std::string_view field,
                                      Prompts* prompts = nullptr,
                                      std::string_view failMessage = {});

// A numeric counter (the road record counter): the stored number is the one to use and
// the counter becomes that number plus one.
std::optional<Decimal> drawNumber(RecordStore& counter, std::string_view field,
                                  Prompts* prompts = nullptr, std::string_view failMessage = {});

}  // namespace tb::data
