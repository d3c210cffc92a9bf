// The Inventory Master File form `raw` over the item table, and its road-inventory variant
// `rawroad` over the sign items only, with the sign-face fields and their MUTCD defaults.
#pragma once

#include "items/item_boxes.h"
#include "ui/flform.h"

namespace tb::items {

class RawForm : public ui::FlForm {
    Q_OBJECT
  public:
    // road: the road-inventory variant.
    explicit RawForm(bool road, const ui::DataContext& ctx,
                     QWidget* parent = nullptr);
    ~RawForm() override;

    bool isRoad() const { return road; }
    // The road variant opens on its sign-item view.
    bool open() override;
    ItemBoxes& boxes() { return *boxes_; }
    ui::TextBox* box(const QString& field) const { return boxes_->box(field); }
    data::Cursor& items() const;

    // The road variant's view: sign items only, put on again whenever the form becomes
    // active.
    void applySignItemView();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void positionCursor();
    void forceEdit();
    void wireLegend();

    bool road;
    std::unique_ptr<ItemBoxes> boxes_;
    ItemSteps steps;
};

RawForm* openRaw(bool road, const ui::DataContext& ctx);

}  // namespace tb::items
