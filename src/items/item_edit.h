// The modal one-record editors of the item table: `rawa` (the receipt, usage and sign
// replacement forms' linked edit, over their own `raw`), `raw3` (over the materials
// pickers' view `rawpop`) and `raw2` (over the item pickers' view `raw2`). The last two
// buffer their view while open and store or discard its changes themselves.
#pragma once

#include "items/item_boxes.h"
#include "ui/rptform.h"

namespace tb::items {

enum class EditForm { Rawa, Raw3, Raw2 };

// The view each form edits: "raw", "rawpop", "raw2".
QString editAlias(EditForm f);

class ItemEdit : public ui::RptForm {
    Q_OBJECT
  public:
    // popup: F5's dispatcher for rawa (the opener's); raw3 and raw2 have their own.
    explicit ItemEdit(EditForm form, const ui::DataContext& ctx,
                      QWidget* parent = nullptr, const ui::Dispatcher* popup = nullptr);

    EditForm kind() const { return form; }
    ItemBoxes& boxes() { return *boxes_; }
    ui::TextBox* box(const QString& field) const { return boxes_->box(field); }

    // "End Edit/SAVE" of raw3 and raw2: every pending change of the view through the
    // conflict-checked commit. When it fails the form stays open with the edits.
    bool save();
    // "End Edit/REVERT" of raw3 and raw2: every pending change of the view discarded.
    void revert();
    // Table buffering of the view, put on whenever the form becomes active.
    void bufferView();

  protected:
    bool event(QEvent* e) override;

  private:
    data::Cursor* view() const;

    EditForm form;
    std::unique_ptr<ItemBoxes> boxes_;
    ItemSteps steps;
};

// Opens raw3 or raw2 modally on the view's current record.
void editItem(EditForm form, const ui::DataContext& ctx);
// "Add NEW Inventory Item" of a picker: a new record in the view (active, at the default
// location) edited in raw3 or raw2; it reaches the item table only when the form saves.
void addNewItem(EditForm form, data::Cursor& view, const ui::DataContext& ctx);

}  // namespace tb::items
