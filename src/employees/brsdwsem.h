// The Employee Rates File Browse screen `brsdwsem`: filters and orders the employee form's
// `dwsfmast` in place by four ranges, the active flag and a sort tag, shows it in an
// editable grid window, and records the filter and order in `dfilter` whenever it closes.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "data/variables.h"
#include "ui/rptform.h"

namespace tb::ui {
class FlForm;
}

namespace tb::employees {

// One From/To range of the screen.
struct EmployeeRange {
    QString label;
    const char* field;  // of dwsfmast
    QString from, to;   // the bound names
    int width;          // characters; the number range has 5 digits
    bool number = false;
};
const std::vector<EmployeeRange>& brsdwsemRanges();

// The default of a bound: 0 and 99999, blanks and a run of "Z".
data::Value brsdwsemDefault(const EmployeeRange& r, bool to);
// The tag of a "Sort Order" caption.
std::string brsdwsemTag(const QString& caption);

// The new filter from the values in vars: a regular rate of zero or more, then one
// condition for each bound that differs from its default and the active choice. Bounds
// are compared as values, text in capitals at the field's width; the text only describes.
data::Filter brsdwsemFilter(const data::Variables& vars);

class Brsdwsem : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Brsdwsem(const ui::DataContext& ctx, QWidget* parent = nullptr);

    void newFilter();
    void previousFilter();
    void clearFilter();

    // Shows dwsfmast in the grid window and returns when it is closed (tests replace it).
    std::function<void(data::Cursor& dwsfmast)> openGrid;

  protected:
    void done(int r) override;

  private:
    data::Cursor* employees() const;
    void browseAndClose();
    bool recorded = false;
};

// The employee form's Browse: the screen, modal over the form's tables.
void brsdwsem(ui::FlForm& form);

// The editable grid of the browse columns; rows may be added (Ctrl+N), never removed.
ui::Grid* dwsfmastGrid(QWidget* parent, data::Cursor& dwsfmast);
inline const QString kYesOrNo = QStringLiteral("Must be Y or N");
// The grid window in the main window, its layout kept as "Dwsfmast" in the current folder.
void showDwsfmastGrid(data::Cursor& dwsfmast, const ui::DataContext& ctx);

}  // namespace tb::employees
