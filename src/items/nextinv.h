// The family's invoice-number counter `nextinv` and `invnoass`, which hands out the next
// invoice (or batch) number into the field its caller names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "frame/table_registry.h"

namespace tb::data {
class Paths;
class Prompts;
class Session;
class Variables;
}  // namespace tb::data

namespace tb::items {

inline constexpr const char* kInvoiceNumberLocked = "CAN NOT ASSIGN INVOICE NUMBER-TRY AGAIN";

// A family table: used when present, never created in a user's data folder.
frame::TableDef nextinvTable();

// The counter file in the data folder, when there is one.
std::optional<std::filesystem::path> nextinvFile(const data::Paths& paths);

// The next number by the incnum rule under the record lock, tried once. Nothing when the
// table is missing (and nothing is said), the lock fails, the stored number is negative
// or the next one has no room.
std::optional<std::string> drawInvoiceNumber(const data::Paths& paths, data::Prompts* prompts);

// invnoass: draws the next number and writes it where popfield says: "ttran.invoice",
// "ttranpay.invoice" and "vjob.invnbr" get it padded to 16, "rm3head.invoice" its first
// 15 characters, a name beginning "batch" the variable `batchno`; any other name nothing
// (the counter is advanced all the same). The number also stays in `workwo`. The
// caller's selection is kept.
std::optional<std::string> invnoass(data::Session& session, data::Variables& vars,
                                    const data::Paths& paths, std::string_view popfield);

}  // namespace tb::items
