// Garage requisitions: the next-number counter `nqxjpono`, the programs that hand out a
// number (`getponor`, `getponoj`, `getponoq` add a requisition for the caller's line,
// `getgreqh` numbers the requisition in hand) and the six pickers over `rhead`.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "frame/table_registry.h"
#include "ui/picker.h"

namespace tb::purchasing {

inline constexpr const char* kRequisitionNumberLocked =
    "CAN NOT ASSIGN GARAGE REQUISITION NUMBER-TRY AGAIN";
inline constexpr const char* kRequisitionCounterMissing =
    "Garage Requisition Number File not found";
inline constexpr const char* kRequisitionFileMissing = "Garage Requisition File not found";
inline const QString kRequisitionCaption = QStringLiteral("Select Garage Requisition");

// The counter, a table of the family's inventory product: used when present, never
// created in a user's data folder.
frame::TableDef nqxjponoTable();

// The next garage requisition number by the incnum rule under the counter's record lock,
// blank-padded to 10. Nothing when the counter holds a negative number (and nothing is
// said); a missing counter, a held lock or a number with no room left in the counter's
// width hands out nothing and says so.
std::optional<std::string> drawRequisitionNumber(const ui::DataContext& ctx);

// getponor / getponoj / getponoq: a new requisition for the current line of lineAlias
// ("rrcp", "rord", "rquo") with the line's date, vendor number and name, and the line's
// req set to its number. Nothing without a current line or a requisition table; the
// line's table is selected afterwards. The number handed out, if any.
std::optional<std::string> newRequisitionFor(const std::string& lineAlias,
                                             const ui::DataContext& ctx);

// getgreqh: the current `rhead` record takes the next number; `rhead` is selected.
std::optional<std::string> getgreqh(const ui::DataContext& ctx);

enum class RequisitionKey { Accounting, PurchaseOrder, Garage, Vendor, Date, OrderedBy };

// The picker over `rhead` by key (getjareq, getjpono, getjreq, getjreqv, getjreqd,
// getjreqe).
ui::PickerDescriptor requisitionPicker(RequisitionKey key);

// Registers the six pickers and the four numbering programs by name.
void addRequisitionPickers(ui::PickerRegistry& r);

}  // namespace tb::purchasing
