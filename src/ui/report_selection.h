// The report-selection screen, the one way a report form is written: From/To range boxes
// bound to named values, condition lists, option lists (order, type, memo), the output
// buttons and the report dispatcher. The dispatcher chooses the rows (a query into a
// result set in memory, a query into a work table in the data folder, or a filter on the
// form's own table in one of its orders, or rows the form selects itself), lets the form
// compute and prepare, runs the chosen layout to the target in prtwhere and cleans up, also
// when the run fails. A run reads the tables without locks and writes no shared table. A
// form is a ReportSelection table handed to ReportSelectionForm.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QGridLayout;

namespace tb::report {
class CursorSource;
}

#include "data/paths.h"
#include "data/query.h"
#include "data/session.h"
#include "data/variables.h"
#include "report/cursor_source.h"
#include "ui/bound_widgets.h"
#include "ui/rptform.h"

namespace tb::ui {

// One range row: a field of the selected table between two bound values. Write them
// with textRange, dateRange and numberRange.
struct SelectionRange {
    QString label;
    std::string field;  // of the table selected from
    QString from, to;   // the bound names
    int width = 0;      // entry width; 0 for a date or a number
    QString status{};   // status-bar text of both boxes, empty for none
    data::Date farDate = data::Date::fromYmd(9999, 12, 31);  // To default of a date
    // A number range: its mask ("999.9999"), the decimals compared, and the lowest and
    // highest values the mask allows (the From and To defaults).
    QString mask{};
    int decimals = 0;
    data::Decimal lowest{}, highest{};
    QString toStatus{};     // of the To box, when it differs from status
    bool asTyped = false;   // text keeps the case typed (compared upper-cased all the same)
    bool asStored = false;  // text typed as is and compared as stored, case and all
    // Right-justified when a box is left: always, or while the marker exists.
    std::function<std::string(const std::string&)> justify{};
    std::optional<data::Marker> justifyMarker{};
    bool inQuery = true;  // false: shown and declared, applied by the form after the query

    // A browse bound rounded to these decimals, the field compared as stored (-1: both
    // rounded to decimals).
    int boundDecimals = -1;

    bool isNumber() const { return !mask.isEmpty(); }
    bool isDate() const { return width == 0 && mask.isEmpty(); }
};

// The range builders.
SelectionRange textRange(const QString& label, std::string field, const QString& from,
                         const QString& to, int width, const QString& status = {});
// To defaults to far (12/31/9999 on the report forms).
SelectionRange dateRange(const QString& label, std::string field, const QString& from,
                         const QString& to, data::Date far = data::Date::fromYmd(9999, 12, 31));
// From 0 to the mask's highest ("999.99": 999.99, 2 decimals compared).
SelectionRange numberRange(const QString& label, std::string field, const QString& from,
                           const QString& to, const QString& mask, const QString& status = {});

// Blanks or a run of "Z" of the entry width; the empty date or the far date; a number
// range's lowest or highest value.
data::Value rangeDefault(const SelectionRange& r, bool to);

// The text bound test: both sides in capitals, each comparison over the shorter length,
// both bounds included.
bool inShorterRange(std::string_view value, std::string_view from, std::string_view to);

// Every range as a condition over vars (a value not declared takes its default), from
// typed values. A text bound keeps the blanks of its entry field: "A " is not "AS".
data::Selection rangeSelection(const std::vector<SelectionRange>& ranges,
                               const data::Variables& vars);

// A condition list: a drop-down (no typing) of "All" and the field's values; any entry
// but "All" keeps the rows whose field equals it (the blank entry: blank fields).
inline const QString kAllEntries = QStringLiteral("All");
struct SelectionList {
    QString label;  // "Sign Condition"
    QString name;   // "condb2"
    std::string field;
    QStringList values;  // in list order, "All" among them
    QString initial = kAllEntries;
};
data::Selection listSelection(const std::vector<SelectionList>& lists, const data::Variables& vars);
// A list's value as the form holds it: at the width of its longest entry, so each entry
// fits ("No" then "Yes").
std::string heldListValue(const QString& value, const QStringList& values);

// An option list (no typing) of values bound to `name`: the order, the type, the memo.
struct SelectionChoice {
    QString label;  // "Report Order"
    QString name;   // "rpt_srt2"
    QStringList values;
    QString initial;
};

// Columns of a related table joined by a key, read once per run into a look-up.
struct SelectionJoin {
    QString alias;          // an open table of the form
    std::string sourceKey;  // field of the selected table
    std::string otherKey;   // field of the related table
    std::vector<std::string> columns;
    bool inner = false;
};

// How the rows are chosen.
enum class Records {
    Query,      // a result set "mycursor" in memory
    WorkTable,  // a table in the data folder under workAlias, removed after the run
    Filter,     // the source table itself, in `tag`'s order, filtered
    Own,        // the rows `select` makes, in memory under workAlias, closed after the run
};

struct ReportSelection;
class ReportSelectionForm;

// What a form's preparation sees of one run.
struct SelectionRun {
    data::Session& session;
    data::Cursor& result;  // the rows the layout runs over
    const data::Variables& vars;
    const data::Paths* paths;
    data::WorkTable* work;  // the work table (Records::WorkTable), else nullptr
    // Set by the preparation: other rows for the layout than result (an open cursor of
    // the session), and the child rows the layout's child bands print under each row.
    data::Cursor* layoutRows = nullptr;
    std::function<void(report::CursorSource&)> childRows{};
    // Opens the work table again for this run alone under alias (exclusive), selected.
    data::Cursor& reopenExclusive(const QString& alias);
};

struct ReportSelection {
    QString formName;        // the form object, also the preset PDF name ("RDMAST")
    QString objectName{};    // the form object when it is not formName
    QString caption;         // window title and title label
    bool titleLabel = true;  // the caption also in Label1
    std::vector<SelectionRange> ranges;
    std::vector<SelectionList> lists;
    std::vector<SelectionChoice> choices;
    std::vector<FormTable> tables;  // opened unbuffered; the first is selected at open
    QString source{};               // alias selected from; the first table when empty
    // The F5, F6 and F11 dispatchers by their registered names (empty: the key does
    // nothing); a name nobody registered answers "Feature not available.".
    QString popup{}, popup2{}, popup11{};
    const Dispatcher* popupRows = nullptr;  // F5 cases of the form's own, instead of popup
    bool textBoxOnly = false;               // F5 only from a text box, else from any bound control
    bool xls = true;                        // offers "Create XLS File"
    // F5 also from a control bound to nothing (a button), which passes an empty name.
    bool popupUnbound = false;
    QString xlsButton = QStringLiteral("XLSCOM");  // the object name of "Create XLS File"
    Records records = Records::Query;
    QString workAlias = QStringLiteral("workfile");  // Records::WorkTable, Own
    std::vector<SelectionJoin> joins;
    std::vector<data::ComputedColumn> computed;
    // The columns a run makes beyond the selected table's, the joins' and computed: those
    // of Records::Own's select, runColumns and prepare, which the names check binds the
    // layouts' expressions to.
    std::vector<data::FieldDef> madeColumns{};
    // The values the form declares as it builds or starts a run (text), for the same check.
    std::vector<std::string> madeValues{};
    // Computed columns of one run, over the form's open tables and values (a look-up made
    // once for the run); one named like a column is written in its place.
    std::function<std::vector<data::ComputedColumn>(data::Session&, const data::Variables&)>
        runColumns{};
    bool progress = false;  // shows the rows read and written, about ten times a second
    // Records::Own: the rows of a run, selected by the form from its tables and values, the
    // rows read counted (the progress shown while it selects).
    std::function<std::shared_ptr<data::MemoryStore>(data::Session&, const data::Variables&,
                                                     const std::function<void(int64_t)>& progress)>
        select{};
    // Over the current values: the sort of the rows (Query, WorkTable), the tag
    // (Filter), a further condition (all), and the layout to run.
    std::function<std::vector<data::SortKey>(const data::Variables&)> order{};
    std::function<std::string(const data::Variables&)> tag{};
    std::function<data::Filter(const data::Variables&)> filter{};
    std::function<QString(const data::Variables&)> layout{};
    // Relations of the result once selected (the township of each road).
    std::function<void(data::Session&, data::Cursor& result)> link{};
    // Computed columns and preparations once the rows are chosen.
    std::function<void(SelectionRun&)> prepare{};
    // After the output, before the clean-up (what a form keeps of a run).
    std::function<void(SelectionRun&)> after{};
    // First of a run, the boxes' values taken, with the form's own tables and values and the
    // target: false runs nothing (the hook has said why). The clean-up runs all the same.
    std::function<bool(const DataContext&, const std::string& prtwhere)> start{};
    // Before the rows are chosen: what the query's joins read (a filter on a joined table).
    std::function<void(data::Session&, const data::Variables&)> beforeQuery{};
    // The rows as the layout reads them: child rows, stepping through a child table.
    std::function<void(SelectionRun&, report::CursorSource&)> rows{};
    // Whether the run prints only the summary: every band but the detail bands, on every
    // target.
    std::function<bool(const data::Variables&)> summary{};
    // What the form set on its tables for a run, undone after it, also when it failed.
    std::function<void(data::Session&)> cleanup{};
    // Records::Filter: whether the filter stays on the table after a run to this target.
    std::function<bool(const std::string& prtwhere)> keepFilter{};
    // Group totals over the result (keys, summed columns) opened as this alias for the
    // layout's child bands; empty alias for none.
    QString totalsAlias{};
    std::vector<std::string> totalKeys{}, totalSums{};
    // The form's values declared before the boxes (prtwhere of some listings).
    std::function<void(data::Variables&)> declare{};
    std::function<void(data::Variables&)> release{};
    // Says why the form cannot open (a table missing), or nothing.
    std::function<QString(const DataContext&)> refuse{};
    // Controls of the form's own, made once its tables are open, below the lists (and after
    // the buttons in the tab order): more rows in the body's grid, when a control takes
    // input, what leaving a list does.
    std::function<void(ReportSelectionForm&)> build{};
};

// Not deleted rows of source in the ranges, every field, sorted.
std::shared_ptr<data::MemoryStore> selectInRanges(data::Cursor& source,
                                                  const std::vector<SelectionRange>& ranges,
                                                  const data::Variables& vars,
                                                  std::vector<data::SortKey> order);

// A report-selection form: modeless, in a data session and a set of variables of its own.
class ReportSelectionForm : public RptForm {
    Q_OBJECT
  public:
    ReportSelectionForm(ReportSelection selection, const DataContext& ctx, QWidget* parent);
    ~ReportSelectionForm() override;
    bool ok() const { return opened; }
    const ReportSelection& selection() const { return sel; }
    std::filesystem::path layoutFolder = "reports";

    // The report dispatcher, entered with the target in prtwhere. Nothing it throws
    // leaves it: a failure is a message, and the clean-up runs all the same.
    void dispatch();
    // The rows of the last run while it runs; the result set of the last Query run.
    data::Cursor* mycursor() const { return session.find("mycursor"); }
    // The last run's work table (removed by now).
    std::filesystem::path lastWorkTable;
    // Tests look at the run just before its output (and the rows as the layout reads them).
    std::function<void(SelectionRun&)> beforeOutput;
    std::function<void(report::ReportSource&)> beforeOutputRows;

  protected:
    void done(int r) override;
    // Before it first shows, a form too tall for the screen puts its lists beside its
    // ranges (with the rows a form added itself), where that is not too wide.
    void showEvent(QShowEvent* e) override;

  private:
    void run();
    void fitScreen();
    std::vector<std::pair<QWidget*, QWidget*>> listRows;  // the lists' labels and lists
    bool fitted = false;
    data::Variables* callerVars;  // where a listing declares and releases a global
    data::Session& session;       // the form's own
    ReportSelection sel;
    bool opened = false;
};

// A text box bound to the value `name`; letters as capitals unless a date. A status text
// also makes a right click act as F10.
TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const QString& name, bool date,
                  const QString& status);

// The From or To box of a range: capitals for text, the mask for a number, the
// right-justify when it is left.
TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const SelectionRange& r, bool to);

// Each range in its own row of grid from row on: its label, then its From and To boxes in
// the next two columns. Returns the row after the last.
int addRangeRows(QGridLayout* grid, QWidget* parent, const DataContext& ctx,
                 const std::vector<SelectionRange>& ranges, int row);

// A drop-down list (no typing) of values bound to the value `name`.
DropDown* choiceList(QWidget* parent, const DataContext& ctx, const QString& name,
                     const QStringList& values);

}  // namespace tb::ui
