// The boxes of the item forms, laid out from one table of fields: the Inventory Master File
// form, its road-inventory variant and the modal edit forms, each bound to its view of the
// item table, and the steps every one of them runs when a box is entered or left.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "data/cursor.h"
#include "ui/data_context.h"

class QWidget;

namespace tb::ui {
class TextBox;
class FieldController;
}  // namespace tb::ui

namespace tb::items {

enum class ItemLayout {
    Full,  // the Inventory Master File form
    Road,  // the road-inventory form: sign-face fields, no budget or fleet fields
    Edit,  // the modal edit forms
};

inline const QString kVendorStatus = QStringLiteral("Press F10 for Popup of Vendors");
inline const QString kVcodeStatus =
    QStringLiteral("Press F10 for Popup of Valid Maintenance Codes");
inline const QString kOnHandStatus = QStringLiteral(
    "Please enter quantity on hand in QTY ON HAND-PHYSICAL QUANTITY field.  Also, enter "
    "DATE-PHYSICAL INVENTORY.");
inline const QString kLegendStatus = QStringLiteral("Press F10 for Popup of Valid MUTCD Codes");

class ItemBoxes {
  public:
    // Lays the boxes of layout out in body, bound to alias; stagChars is what "Vendor
    // Item #:" accepts.
    ItemBoxes(QWidget* body, const ui::DataContext& ctx, const QString& alias, ItemLayout layout,
              int stagChars = 18);

    // The control bound to alias.field, nullptr when the layout has none.
    QWidget* widget(const QString& field) const;
    ui::TextBox* box(const QString& field) const;
    ui::FieldController* controller(const QString& field) const;
    const QString& alias() const { return alias_; }

  private:
    QString alias_;
    std::map<QString, QWidget*> widgets;
};

// What a form hands the item steps.
struct ItemSteps {
    ui::DataContext ctx;
    QString alias;
    QString duplicate;                            // the key check's message
    std::function<void()> onDuplicate{};          // after the message (the button set's switch)
    std::function<data::RecordStore*()> vendors;  // the vendor table; nullptr: no fill
    bool physicalCount = true;
    std::function<void()> refresh;  // redisplays the form's boxes
};

// Wires the steps into the boxes: justification and key check on the item number, key
// check on the location, vendor fill, physical count, and the maintenance-code pop-up
// on entering a blank "Maint. Code:" box.
void wireItemSteps(ItemBoxes& boxes, const ItemSteps& steps);

// The key check of the current record of alias: false (after the message) when another
// record holds the same item and location.
bool itemKeyCheck(const ItemSteps& steps);

// Entering a blank maintenance code: the maintenance-code pop-up, when it is registered.
void maintenanceCodePopup(const ui::DataContext& ctx, const QString& alias);

}  // namespace tb::items
