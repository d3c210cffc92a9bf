// The report-selection screen: From/To range boxes bound to named values, drop-down
// lists for order and type, the output buttons, and the dispatcher that selects the rows
// in the ranges into the result set `mycursor`, sorted, and runs the chosen layout to the
// target in prtwhere. A form is a ReportSelection table handed to ReportSelectionForm.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QGridLayout;

#include "data/query.h"
#include "data/session.h"
#include "data/variables.h"
#include "ui/bound_widgets.h"
#include "ui/rptform.h"

namespace tb::ui {

// One range row: a field of the selected table between two bound values.
struct SelectionRange {
    QString label;
    std::string field;  // of the table selected from
    QString from, to;   // the bound names
    int width = 0;      // entry width; 0 for a date
    QString status{};   // status-bar text of both boxes, empty for none
    data::Date farDate = data::Date::fromYmd(9999, 12, 31);  // To default of a date
    // A number range: its mask ("999.9999"), the decimals compared, and the lowest and
    // highest values the mask allows (the From and To defaults).
    QString mask{};
    int decimals = 0;
    data::Decimal lowest{}, highest{};
    QString toStatus{};    // of the To box, when it differs from status
    bool asTyped = false;  // text keeps the case typed (compared upper-cased all the same)
    // A browse bound rounded to these decimals, the field compared as stored (-1: both
    // rounded to decimals).
    int boundDecimals = -1;
};

// Blanks or a run of "Z" of the entry width; the empty date or the far date; a number
// range's lowest or highest value.
data::Value rangeDefault(const SelectionRange& r, bool to);

// The text bound test: both sides in capitals, each comparison over the shorter length,
// both bounds included.
bool inShorterRange(std::string_view value, std::string_view from, std::string_view to);

// Every range as a condition over vars (a value not declared takes its default). A text
// bound keeps the blanks of its entry field: "A " is not "AS".
data::Selection rangeSelection(const std::vector<SelectionRange>& ranges,
                               const data::Variables& vars);

// A drop-down list (no typing) of values bound to `name`.
struct SelectionChoice {
    QString label;  // "Report Order"
    QString name;   // "rpt_srt2"
    QStringList values;
    QString initial;
};

struct ReportSelection {
    QString formName;  // the form object, also the preset PDF name ("RDMAST")
    QString caption;   // window title and title label
    std::vector<SelectionRange> ranges;
    std::vector<SelectionChoice> choices;
    std::vector<FormTable> tables;      // opened unbuffered; the first is selected from
    const Dispatcher* popup = nullptr;  // F5, after the text-box check
    bool xls = true;                    // offers "Create XLS File"
    // Over the current values: the sort of the result set and the layout to run.
    std::function<std::vector<data::SortKey>(const data::Variables&)> order;
    std::function<QString(const data::Variables&)> layout;
    // Relations of the result set once selected (the township of each road).
    std::function<void(data::Session&, data::Cursor& result)> link{};
};

// Not deleted rows of source in the ranges, every field, sorted.
std::shared_ptr<data::MemoryStore> selectInRanges(data::Cursor& source,
                                                  const std::vector<SelectionRange>& ranges,
                                                  const data::Variables& vars,
                                                  std::vector<data::SortKey> order);

class ReportSelectionForm : public RptForm {
    Q_OBJECT
  public:
    ReportSelectionForm(ReportSelection selection, const DataContext& ctx, QWidget* parent);
    ~ReportSelectionForm() override;
    bool ok() const { return opened; }
    const ReportSelection& selection() const { return sel; }
    std::filesystem::path layoutFolder = "reports";

    // The report dispatcher, entered with the target in prtwhere.
    void dispatch();
    // The result set of the last run, nullptr before the first.
    data::Cursor* mycursor() const { return session.find("mycursor"); }

  private:
    data::Session session;
    ReportSelection sel;
    bool opened = false;
};

// A text box bound to the value `name`; letters as capitals unless a date. A status text
// also makes a right click act as F10.
TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const QString& name, bool date,
                  const QString& status);

// The From or To box of a range: capitals for text, the mask for a number.
TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const SelectionRange& r, bool to);

// Each range in its own row of grid from row on: its label, then its From and To boxes in
// the next two columns. Returns the row after the last.
int addRangeRows(QGridLayout* grid, QWidget* parent, const DataContext& ctx,
                 const std::vector<SelectionRange>& ranges, int row);

// A drop-down list (no typing) of values bound to the value `name`.
DropDown* choiceList(QWidget* parent, const DataContext& ctx, const QString& name,
                     const QStringList& values);

}  // namespace tb::ui
