// The Road Master File Browse screen `brsroad`: filters and orders the road form's
// `rdmast` in place by nine ranges and a sort tag, shows it in a grid window (read-only or
// editable), and records the filter and order in `dfilter` whenever it closes.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "frame/dfilter.h"

#include "data/cursor.h"
#include "data/variables.h"
#include "ui/rptform.h"

namespace tb::data {
class Paths;
}

namespace tb::ui {
class FlForm;
class Grid;
}  // namespace tb::ui

namespace tb::roads {

// One From/To range of the screen.
struct BrowseRange {
    QString label;
    const char* field;  // of rdmast
    QString from, to;   // the bound names
    int width;          // entry width; 0 for a date
    QString fromStatus, toStatus;
};

// In screen order.
const std::vector<BrowseRange>& brsroadRanges();

struct BrowseOrder {
    QString caption;
    const char* tag;
};
const std::vector<BrowseOrder>& brsroadOrders();
// The tag of a "Sort Order" caption; the road-name tag for anything else.
std::string brsroadTag(const QString& caption);

// The default of a bound (blanks, all Z, the empty date or 12/31/2099).
data::Value brsroadDefault(const BrowseRange& r, bool to);

// The new filter from the bounds in vars: length zero or more, then one condition for
// each bound that differs from its default. The bounds are compared as values; the text
// only describes the conditions.
data::Filter brsroadFilter(const data::Variables& vars);


// The grid of every rdmast field in record order; read-only unless editable. Never
// deletes a row.
ui::Grid* rdmastGrid(QWidget* parent, data::Cursor& rdmast, bool editable);
// Its layout name: "rdmast" for the editable grid, "rdmastne" for the read-only one.
QString rdmastGridLayout(bool editable);

class Brsroad : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Brsroad(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);

    void newFilter();
    void previousFilter();
    void clearFilter();

    // Shows rdmast in the grid window and returns when it is closed (tests replace it).
    std::function<void(data::Cursor& rdmast, bool editable)> openGrid;

  protected:
    void done(int r) override;

  private:
    data::Cursor* road() const;
    void browseAndClose();
    bool recorded = false;
};

// The road form's Browse: the screen, modal over the form's tables.
void brsroad(ui::FlForm& form);

// The grid window in the main window, kept in its layout file in the current folder.
void showRdmastGrid(data::Cursor& rdmast, bool editable, const ui::DataContext& ctx);

}  // namespace tb::roads
