// The vendor look-ups over the vendor master `name`: `getvend` by number, `getname` by
// company name (active vendors only, with the fields that follow the vendor into the
// caller's line), `getcntct`, `getvemp` and `getphone`; and the vendor edit form's
// pop-up dispatcher `namepop`.
#pragma once

#include <QString>

#include "ui/dispatcher.h"
#include "ui/picker.h"

namespace tb::purchasing {

inline const QString kVendorCaption = QStringLiteral("Select Vendor");
inline const QString kVendorPopup = QStringLiteral("namepop");
inline const QString kNoAccountsFile = QStringLiteral("Expenditure Master File Not Found");
inline const QString kNoTownshipFile = QStringLiteral("Township Master File Not Found");

enum class VendorKey { Number, Name, Contact, Employee, Phone };

ui::PickerDescriptor vendorPicker(VendorKey key);

// namepop: the vendor edit form's F5 cases.
ui::Dispatcher namepop();

// Registers the five pickers by name.
void addVendorPickers(ui::PickerRegistry& r);

}  // namespace tb::purchasing
