// What the receipt and usage forms share: the item master record of a line by item and
// location, the vendor by number, the right-justified keys, the browse screen reached by
// name and the linked edit of a line's item ("Edit Inventory Master File").
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "data/cursor.h"
#include "data/session.h"
#include "ui/data_context.h"

namespace tb::frame {
struct AppContext;
}
namespace tb::ui {
class FlForm;
}

namespace tb::purchasing {

inline const QString kItemNotInInventory = QStringLiteral("Item is not in Inventory-Click ADD first");

bool blankText(std::string_view s);
// The cursor's table has the tag (letter case aside).
bool hasTag(const data::Cursor& c, std::string_view tag);
// The line's type says "NO STOCK": it is not looked up in the item master.
bool isNoStock(const data::Cursor& line);

// A vendor number as the tags supnum and nvend hold it: seven right-aligned digits.
std::string vendorKey(data::Decimal n);

// Puts raw (tag rtag when it has it) on the item master record of the line's item and
// location; a blank location takes the item's first location. False when there is none.
bool matchItem(data::Session& s, const data::Cursor& line);

// The vendor master record of number, in tag supnum; false for 0 or none.
bool seekVendor(data::Cursor& name, data::Decimal number);

// The bound field's value right-justified within the field's width (trailing blanks to
// the front); a blank value stays. underMarker: only when the marker file rightj exists.
void rightJustifyField(const QString& source, const ui::DataContext& ctx, bool underMarker);

// The Browse button over a browse screen of another subsystem, by its name; until one is
// wired, "Feature not available.".
void browseNamed(ui::FlForm& form, const char* target, frame::AppContext* app);

// "Edit Inventory Master File" on the current line of lines: the line being edited is
// saved first (save; nothing more when the form is still editing then), the item edit
// form `rawa` opens on the line's item as a linked edit, its changes kept or dropped with
// the line's, and the form goes back to the line. takeLocation: the line takes the
// item's location before the edit. Without an item: "Item is not in Inventory-Click ADD
// first".
void editLineItem(ui::FlForm& form, data::Cursor& lines, frame::AppContext* app,
                  const std::function<void()>& save, bool takeLocation);

// The Add button of a line form: while editing it saves the line (save) and adds nothing;
// else it selects the line table (lines, when open) and begins an Add.
std::function<void()> lineAdd(ui::FlForm& form, std::function<data::Cursor*()> lines,
                              std::function<void()> save);
// The Exit button of a line form: a line being edited is saved first, and the form stays
// while it is still editing then (the save was refused).
std::function<void()> lineExit(ui::FlForm& form, std::function<void()> save);

}  // namespace tb::purchasing
