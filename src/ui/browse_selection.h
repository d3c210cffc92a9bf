// The browse-selection screen: From/To ranges and lists over the entry form's own open
// table (and, on the two-table screens, the sign table beside it), the four browse
// buttons, a filter built from typed values, and the browse window over the result.
// It opens no table: the filter, order and record pointer it leaves on the caller's
// tables, the last key (Escape or not) and the table's `dfilter` row are what it hands
// back. A screen is a BrowseSelection table handed to BrowseSelectionForm. The filter
// logic it builds on is in browse_filter.h.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "data/paths.h"
#include "ui/browse_filter.h"
#include "ui/grid.h"
#include "ui/report_selection.h"
#include "ui/rptform.h"

namespace tb::ui {

class FlForm;

// The second table of a two-table screen (the sign table beside a job table).
struct BrowsePartner {
    QString alias;                // "sign"
    std::string key = "sign_id";  // relates the two; both tables' tag of the same name
    // A record that passes the partner's filter whatever the ranges (the drive-by log).
    std::function<bool(const data::Cursor&)> alwaysPasses{};
    std::string alwaysText{};
    // Puts back the arrangement the entry form works with (run on every close).
    std::function<void(data::Session&)> restore{};
};

// A range box whose value is right-justified within width when it is left (trailing
// blanks to the front; a blank value stays): always, or while the marker file exists.
struct BrowseJustify {
    QString name;
    int width;
    std::optional<data::Marker> marker{};
};

struct BrowseSecondEdit {
    QString name;   // "chgqoh"
    QString label;  // "Allow Editing QTY ON HAND?"
    std::vector<QString> columns;  // control sources read-only unless "Yes"
    QString layout;                // of the window with them editable ("rawVW")
};

struct BrowseSelection {
    QString formName;                    // "brssign"
    QString caption;                     // "Sign Master File Browse"
    QString alias;                       // the browsed table as the caller has it open
    std::string table1;                  // its dfilter row, the alias in proper case
    std::vector<SelectionRange> ranges;  // screen order; "sign.unit" names the partner's field
    // Fields in the order the filter is built (and described); empty: screen order.
    std::vector<std::string> buildOrder{};
    QString orderVar;  // "brs_srts1"
    std::vector<BrowseOrder> orders;
    QString orderDefault;
    std::optional<BrowseOrder> fallback{};  // any other value
    std::vector<BrowseList> lists{};
    std::optional<BrowseCondition> base{};
    bool always = false;  // every range side applied, defaults included
    // Editing: fixed, or by the list "Allow Editing in Browse Window?" bound to editChoice.
    bool editable = false;
    QString editChoice{};
    QString layout;            // of the editable window (or the only one)
    QString readOnlyLayout{};  // of the read-only window when the screen offers both
    // A second editing choice ("Allow Editing QTY ON HAND?", default "No"): in the
    // editable window its "Yes" makes the columns listed editable and takes its own layout.
    std::optional<BrowseSecondEdit> secondEdit{};
    bool append = false;       // rows can be added in the window (Ctrl+N)
    bool deletable = false;    // rows can be marked deleted in the editable window (Ctrl+T)
    // "Browse/Clear Filter" leaves this condition alone in force instead of no filter.
    std::optional<BrowseCondition> clearKeeps{};
    // Held while the browse window is open (keys the screen binds for it).
    std::function<std::shared_ptr<void>(const DataContext&)> whileOpen{};
    QString windowTitle{};
    std::function<std::vector<GridColumn>(data::Cursor& rows)> columns;
    const Dispatcher* popup = nullptr;    // F5
    const Dispatcher* popup6 = nullptr;   // F6
    const Dispatcher* popup11 = nullptr;  // F11
    QString popupName{};                  // F5 by a registered dispatcher's name instead
    bool textBoxCheck = true;
    std::optional<BrowsePartner> partner{};
    QString rangeHeading{};  // above the range captions ("Include")
    std::vector<BrowseJustify> justify{};
};

// The browsed table's filter from the values in vars for the chosen order: the base
// condition, the range sides in build order, then the lists' conditions.
data::Filter selectionFilter(const BrowseSelection& sel, const data::Variables& vars,
                             const BrowseOrder& order);

// What the browse window shows: rows of the driving cursor, paired with the other table
// on the two-table screens.
struct BrowseView {
    data::Cursor* rows = nullptr;
    GridPairing pairing{};
    std::vector<GridColumn> columns;
    bool editable = false;
    bool append = false;
    QString layout;
    QString title;
    bool deletable = false;
};

// The browse window over the main window: the columns, editable or not, rows appended
// with Ctrl+N and marked deleted with Ctrl+T where allowed; Ctrl+W closes it on the
// highlighted row, Escape leaves it (the entry form tells the two apart by the last key).
// Its size, position and column arrangement are kept under the layout name (LAYOUT.MEM in
// the current folder).
void showBrowseWindow(const BrowseView& view, const DataContext& ctx);
// The grid of a view, for the window and for tests.
Grid* browseGrid(QWidget* parent, const BrowseView& view);
// Marks the highlighted row deleted; the grid goes on at the row after it.
void deleteBrowseRow(Grid& grid);

class BrowseSelectionForm : public RptForm {
    Q_OBJECT
  public:
    BrowseSelectionForm(BrowseSelection selection, const DataContext& ctx, QWidget* parent);
    const BrowseSelection& selection() const { return sel; }
    bool ok() const { return table() != nullptr; }

    void newFilter();
    void previousFilter();
    void clearFilter();

    // The filters "Browse/New Filter" builds from the current values: the browsed table's
    // and, on a two-table screen, the partner's.
    data::Filter tableFilter() const;
    data::Filter partnerFilter() const;
    // The order of a "Sort Order" caption (the fallback, else the default, for others).
    BrowseOrder orderOf(const QString& caption) const;

    // Shows the view and returns when the window is closed (tests replace it).
    std::function<void(const BrowseView&)> openWindow;

    data::Cursor* table() const;
    data::Cursor* partner() const;

  protected:
    void done(int r) override;

  private:
    // Two-table screens: relates the tables for the order; returns the view.
    BrowseView arrange(const BrowseOrder& order);
    BrowseView singleView();
    void openView(BrowseView view);
    bool editing() const;
    bool chosen(const QString& name) const;
    BrowseSelection sel;
    bool recorded = false;
};

// Runs a screen modally over the caller's open tables (nothing when they are not open).
void runBrowseSelection(BrowseSelection selection, const DataContext& ctx, QWidget* parent);

// The browse-selection screens by name, so the names check sees what each names (its F5
// dispatcher). Each subsystem adds its screens from its register function; a name
// already added (or twice in rows) throws std::logic_error, and a refused set adds nothing.
struct BrowseScreen {
    std::string name;  // "brssign"
    std::function<BrowseSelection()> make;
};
void addBrowseScreens(std::vector<BrowseScreen> rows);
void removeBrowseScreen(std::string_view name);
const std::vector<BrowseScreen>& browseScreens();

// Runs fn with tables open in ctx's session as an entry form has them: those not open
// yet are opened for the run (after the data path rewrite) and closed after it. False,
// after the message, when one cannot be opened.
bool withTablesOpen(const std::vector<FormTable>& tables, const DataContext& ctx,
                    const std::function<void()>& fn);

}  // namespace tb::ui
