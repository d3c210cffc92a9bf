// The entry forms `rdclass` and `rdtype` of the two road code tables.
#pragma once

#include "ui/flform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::roads {

struct RoadCodeSpec {
    QString table;    // "rdclass"
    QString caption;  // window caption
    QString title;    // Label1
    QString field;    // the code field
    QString label;
    int width;
    QString order;  // navigation tag, empty for stored order
};

const RoadCodeSpec& rdclassSpec();
const RoadCodeSpec& rdtypeSpec();

class RoadCodeForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit RoadCodeForm(const RoadCodeSpec& def,
                          const ui::DataContext& ctx = ui::programContext(),
                          QWidget* parent = nullptr);
    ui::TextBox* code;
    ui::TextBox* desc;
};

// Open in the main window; nullptr when the table cannot be opened.
RoadCodeForm* openRdclass(const ui::DataContext& ctx = ui::programContext());
RoadCodeForm* openRdtype(const ui::DataContext& ctx = ui::programContext());

}  // namespace tb::roads
