// The rules the item forms run when a box is left: the item-number justification, the
// item + location key count, the vendor fill, the physical count and the MUTCD code
// defaults of a sign item.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "data/cursor.h"

namespace tb::items {

inline const QString kItemExists =
    QStringLiteral("Item already exists-Please change Inventory Item or Location");
inline const QString kItemExistsShort = QStringLiteral("Item already exists");

// A non-blank number right-justified within width: its trailing blanks move to the front.
std::string rightJustify(std::string_view number, size_t width = 18);

// Records of the item table whose tagnum and loc equal the given ones (whole fields,
// trailing blanks aside), over the whole table whatever the cursor's filter: deleted
// records are passed over, and the cursor's pending changes count as they now read.
int countItemKey(data::Cursor& items, const data::Value& tagnum, const data::Value& loc);

// The vendor fill of an item (its record in item): only while the vendor name is blank
// and the number is not 0, the vendor of that number in the vendor table (every one,
// active or not) gives name, phone and budget account (cut to the item's width). False
// when nothing changed.
bool fillVendor(data::Cursor& item, data::RecordStore& vendors);

// The physical count: while nothing was received or used, on hand becomes the count.
bool applyPhysicalCount(data::Cursor& item);

// The MUTCD code defaults of a sign item from the code's record (sleg), as the rules
// give them for the item form: nothing when the code is blank or is not the code's
// record. applied tells whether they were set; the refusal is returned when a value
// does not fit.
std::string applyMutcdDefaults(data::Cursor& item, data::Cursor& code, bool& applied);

}  // namespace tb::items
