// The sign number counter `signnum`: one record with the next sign ID and the last sign
// number handed out, and the four programs that draw from it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/table_registry.h"

namespace tb::data {
class Paths;
class Prompts;
class Session;
}  // namespace tb::data

namespace tb::signs {

inline constexpr int kSignNumberWidth = 20;

// Told when another workstation holds the counter record.
inline constexpr const char* kSignIdLocked = "CAN NOT ASSIGN SIGN ID-TRY AGAIN";
inline constexpr const char* kSignNumberLocked = "CAN NOT ASSIGN SIGN NUMBER-TRY AGAIN";
// Where a last sign number without a next one is corrected.
inline constexpr const char* kLastSignCorrection =
    "Correct \"Last Sign Number\" in System Variables (System menu)";

frame::TableDef signnumTable();
// Rows for the table registry.
std::vector<frame::TableDef> signnumTableDefs();

std::filesystem::path signnumFile(const data::Paths& paths);

// The next sign ID (next-number rule on `nextnum`) and the next sign number (incnum rule
// on `lastsign`, padded to 20), each under the counter record's lock tried once. Nothing
// is handed out when the lock fails or the counter has no next number; prompts (when
// given) is told why.
std::optional<std::string> drawSignId(const data::Paths& paths, data::Prompts* prompts);
std::optional<std::string> drawSignNumber(const data::Paths& paths, data::Prompts* prompts);

// getsnum, getsnum2: the next sign ID into `sign_id` of the current record of `sign`
// (then selected) or `sign2` (the caller's selection kept). signass, signass2: the next
// sign number into `sign_no` of `sign` or `sign2` (then selected). Nothing is drawn while
// the alias is not open or stands past its last record. Return what was written.
std::optional<std::string> getsnum(data::Session& session, const data::Paths& paths);
std::optional<std::string> getsnum2(data::Session& session, const data::Paths& paths);
std::optional<std::string> signass(data::Session& session, const data::Paths& paths);
std::optional<std::string> signass2(data::Session& session, const data::Paths& paths);
// signass3: the next sign number into `sign_no` of the current `signpic` record (then
// selected), from the same counter as the signs.
std::optional<std::string> signass3(data::Session& session, const data::Paths& paths);

}  // namespace tb::signs
