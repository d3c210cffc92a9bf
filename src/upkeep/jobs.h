// What the job forms and programs share: a new job of `maint2` numbered from the counter,
// the key text of a sign ID or number typed into a box, and the texts about a sign.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/cursor.h"
#include "data/variables.h"

namespace tb::data {
class Paths;
class Prompts;
}  // namespace tb::data

namespace tb::upkeep {

inline const QString kHistoryQuestion =
    QStringLiteral("Would you like to save the original sign as history?");
inline const QString kNotHistory = QStringLiteral("Sign will NOT be saved as history");
inline const QString kSignNotFound = QStringLiteral("Sign not found in Sign Master File");
inline const QString kSignRecordNotFound = QStringLiteral("SIGN MASTER FILE RECORD NOT FOUND");

// Takes the next maintenance ID and appends a job on jobs (buffered or not) carrying it
// and the fields given. Nothing is appended when no number could be had (the counter
// said why). Returns the ID.
std::optional<std::string> addNumberedJob(
    data::Cursor& jobs, const data::Paths& paths, data::Prompts* prompts,
    const std::vector<std::pair<std::string, data::Value>>& fields = {});

// A key typed into a box: its trailing blanks moved to its front, in width characters.
std::string rightJustified(std::string_view text, size_t width = 20);

// The run's date `cfsysdate`; the computer's when it is not set.
data::Date runDate(const data::Variables* vars);

}  // namespace tb::upkeep
