// The entry form of a code table, built from its definition row: the value field, and
// the `newsign` list of `tabswork` or the `lifeyears` box of `tabmanuf`.
#pragma once

#include "codes/tables.h"
#include "ui/flform.h"

namespace tb::codes {

class CodeForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit CodeForm(const CodeTable& def, const ui::DataContext& ctx = ui::programContext(),
                      QWidget* parent = nullptr);
    const CodeTable& definition() const { return def; }
    QWidget* valueBox() const { return value; }

  private:
    const CodeTable& def;
    QWidget* value;
};

// Opens the form in the main window; nullptr when the table cannot be opened.
CodeForm* openCodeForm(const CodeTable& def, const ui::DataContext& ctx = ui::programContext());

}  // namespace tb::codes
