/*
 * Lets the user narrow and sort the employee rates table, then edit it in a grid window. The range
 * table drives both the input boxes and the filter, with form variables carrying the entered
 * values between them. Each of the three choices (new, previous or cleared filter) prepares the
 * shared cursor, opens the grid and closes the screen. Closing goes through done, which records
 * the browse filter once. The cursor belongs to the session, so its filter and order stay in force
 * after the screen has gone.
 */
#include "employees/brsdwsem.h"

#include <QDialog>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "data/paths.h"
#include "data/session.h"
#include "employees/dispatchers.h"
#include "frame/dfilter.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/flform.h"
#include "ui/grid.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/report_selection.h"

namespace tb::employees {

namespace {

const QString kAlias = QStringLiteral("dwsfmast");
const QString kActive = QStringLiteral("incactr6");
const QString kSort = QStringLiteral("rptsrtr6");

// Quoted for the description only; it is never read back.
std::string quoted(const std::string& v) {
    // Picks a delimiter that the value does not contain, falling back to brackets when both kinds
    // of quote occur in it.
    if (v.find('"') == std::string::npos) return '"' + v + '"';
    if (v.find('\'') == std::string::npos) return '\'' + v + '\'';
    return '[' + v + ']';
}

// One side of a range, applied to a row by test and put into words by describe. The two must
// change together, or the recorded description no longer tells which rows are shown. Only value is
// used for a number, and only text and width otherwise.
struct Condition {
    std::string field;
    bool number = false;
    bool atLeast = true;
    size_t width = 0;
    std::string text;  // in capitals, blank-padded to the width
    data::Decimal value;

    bool test(const data::Cursor& c) const {
        if (number) {
            const data::Decimal v = c.number(field);
            return atLeast ? v >= value : v <= value;
        }
        // The field gets the same capitals and width as the bound, so neither letter case nor
        // missing trailing blanks can affect the comparison.
        const std::string f = data::padRight(data::upper(c.text(field)), width);
        return atLeast ? f >= text : f <= text;
    }
    std::string describe() const {
        const std::string f = data::upper(field);
        if (number) return f + (atLeast ? ">=" : "<=") + value.toString();
        return "UPPER(" + f + ")" + (atLeast ? ">=" : "<=") + quoted(data::trimRight(text));
    }
};

}  // namespace

const std::vector<EmployeeRange>& brsdwsemRanges() {
    // The order of the rows is the order on the screen. A new row gets its variables, its two
    // boxes and its filter conditions without further code, since the constructor and the filter
    // both loop over this table.
    static const std::vector<EmployeeRange> rows = {
        {QStringLiteral("Employee #"), "emp01", "bempnor6", "eempnor6", 5, true},
        {QStringLiteral("Employee Name"), "name01", "bnamer6", "enamer6", 25},
        {QStringLiteral("Employee (DWS ID):"), "initial01", "bempr6", "eempr6", 5},
        {QStringLiteral("Crew:"), "crew", "bcrew6", "ecrew6", 10},
    };
    return rows;
}

data::Value brsdwsemDefault(const EmployeeRange& r, bool to) {
    if (r.number) return data::Value::number(data::Decimal{to ? 99999 : 0, 0});
    // The run of Z fills the whole width because the filter compares a padded bound with it to
    // tell whether the user changed anything.
    return data::Value::text(std::string(size_t(r.width), to ? 'Z' : ' '));
}

std::string brsdwsemTag(const QString& caption) {
    const QString c = caption.trimmed();
    if (c == u"Employee Name") return "name";
    if (c == u"Employee Number") return "paytype";  // number, then pay type
    return "initial";
}

data::Filter brsdwsemFilter(const data::Variables& vars) {
    std::vector<Condition> list;
    for (const EmployeeRange& r : brsdwsemRanges())
        for (bool to : {false, true}) {
            const std::string name = ui::fromQ(to ? r.to : r.from);
            const data::Value def = brsdwsemDefault(r, to);
            // A variable that does not exist takes the default and therefore adds no condition.
            const data::Value bound = vars.exists(name) ? vars.get(name) : def;
            Condition c{r.field, r.number, !to, size_t(r.width), {}, {}};
            if (r.number) {
                c.value = bound.isNumeric() ? bound.asDecimal() : data::Decimal{};
                // A bound left at its default is dropped rather than tested, so employee numbers
                // above 99999 are not cut off by an untouched To box.
                if (c.value == def.asDecimal()) continue;
            } else {
                c.text = data::padRight(
                    data::upper(bound.isNumeric() ? std::string() : bound.asText()), c.width);
                // Only the full default counts as untouched. At width 5, a typed "Z" becomes Z and
                // four blanks, which differs from "ZZZZZ", so the condition stays and shuts out
                // "ZA".
                if (c.text == def.asText()) continue;
            }
            list.push_back(std::move(c));
        }
    const QString active = vars.exists(ui::fromQ(kActive))
                               ? ui::toQ(vars.text(ui::fromQ(kActive))).trimmed()
                               : QStringLiteral("Active");
    // 1 keeps active employees and 2 inactive ones; any other caption, such as "All", gives 0 and
    // no test.
    const int activeTest = active == u"Active" ? 1 : active == u"Inactive" ? 2 : 0;
    // From employee number 100 with everything else at its default, the text reads RATE01>=0 AND
    // EMP01>=100 AND UPPER(INACTIVE)<>"Y".
    std::string text = "RATE01>=0";
    for (const Condition& c : list) text += " AND " + c.describe();
    if (activeTest == 1) text += " AND UPPER(INACTIVE)<>\"Y\"";
    if (activeTest == 2) text += " AND UPPER(INACTIVE)=\"Y\"";
    // Captures copies, so the filter keeps working after this function returns and does not follow
    // later changes to the variables.
    auto test = [list, activeTest](const data::Cursor& c) {
        if (c.number("rate01") < data::Decimal{0, 0}) return false;
        for (const Condition& k : list)
            if (!k.test(c)) return false;
        if (activeTest == 0) return true;
        // Only Y in either case marks an employee inactive; a blank or any other letter counts as
        // active.
        const bool inactive = data::upper(data::trimRight(c.text("inactive"))) == "Y";
        return activeTest == 1 ? !inactive : inactive;
    };
    return {test, text};
}

ui::Grid* dwsfmastGrid(QWidget* parent, data::Cursor& c) {
    auto* grid = new ui::Grid(parent);
    struct Column {
        const char* field;
        const char* heading;
    };
    static const Column columns[] = {
        {"initial01", "Employee"},
        {"name01", "Employee Name"},
        {"rate01", "Rate"},
        {"otrate", "O.T. Rate"},
        {"class01", "Class"},
        {"emp01", "Emp #"},
        {"paytype", "Pay Type"},
        {"regact", "Regular Account"},
        {"otact", "O.T. Account"},
        {"payreg", "Regular Pay Rate"},
        {"payot", "O.T. Pay Rate"},
        {"benreg", "FEMA Regular Benefit %"},
        {"benot", "FEMA O.T. Benefit %"},
        {"comment01", "comment01"},
        {"inactive", "Inactive?"},
        {"crew", "crew"},
        {"vehicle", "vehicle"},
    };
    std::vector<ui::GridColumn> cols;
    for (const Column& col : columns) {
        const int f = c.fieldIndex(col.field);
        const int len = f >= 0 ? int(c.fields()[size_t(f)].length) : 10;
        // Eight pixels a character, kept within limits: length 5 gives 40 and is raised to 60,
        // length 25 gives 200. A field the cursor lacks is treated as 10 characters, so 80.
        ui::GridColumn g{.controlSource = QString::fromLatin1(col.field),
                         .header = QString::fromLatin1(col.heading),
                         .width = std::clamp(len * 8, 60, 240)};
        if (std::string_view(col.field) == "inactive") {
            // Accepts a blank, Y or N in either case. The cursor is captured by reference and must
            // therefore outlive the grid.
            g.valid = [&c, f] {
                const std::string v = data::upper(data::trimRight(c.text("inactive")));
                if (v.empty() || v == "Y" || v == "N") return true;
                ui::prompter().waitKey(kYesOrNo);
                c.replace(f, c.oldValue(f));  // the refused value is not kept
                return false;
            };
        }
        cols.push_back(std::move(g));
    }
    grid->bind(c, std::move(cols));
    return grid;
}

void showDwsfmastGrid(data::Cursor& c, const ui::DataContext& ctx) {
    QDialog window(ui::MainWindow::instance());
    window.setObjectName(QStringLiteral("Dwsfmast"));
    window.setWindowTitle(QStringLiteral("Dwsfmast"));
    auto* box = new QVBoxLayout(&window);
    ui::Grid* grid = dwsfmastGrid(&window, c);
    box->addWidget(grid);
    auto* append = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &window);
    // The model is reloaded after the append so that the grid can show the new row.
    QObject::connect(append, &QShortcut::activated, grid, ui::guard(append, [grid, &c] {
                         c.append();
                         grid->cursorModel()->reload();
                         grid->refreshGrid();
                     }));
    const std::string file =
        ctx.paths ? ctx.paths->currentFile("DWSFMAST.MEM").string() : std::string("DWSFMAST.MEM");
    const QString oPrefix = QStringLiteral("dwso"), wPrefix = QStringLiteral("dwsw");
    data::Variables layout;
    window.resize(900, 500);
    // The stored size is used only when both width and height are present; otherwise the window
    // keeps 900 by 500.
    if (grid->restoreLayout(ui::toQ(file), oPrefix, wPrefix, layout) && layout.exists("dwssizew") &&
        layout.exists("dwssizeh"))
        window.resize(int(layout.number("dwssizew").rescaled(0).units),
                      int(layout.number("dwssizeh").rescaled(0).units));
    grid->refreshGrid();
    window.exec();
    grid->saveLayout(ui::toQ(file), oPrefix, wPrefix);
    try {
        // The layout file is read back, given the window size and written again. This has to
        // follow saveLayout, so that the size joins the column values just stored there instead of
        // replacing them.
        data::Variables saved;
        saved.restore(file, false);
        saved.setNumber("dwssizew", data::Decimal{window.width(), 0});
        saved.setNumber("dwssizeh", data::Decimal{window.height(), 0});
        saved.save(file);
    } catch (const std::exception&) {
        // An unwritable current folder keeps the designed layout next time.
    }
}

Brsdwsem::Brsdwsem(const ui::DataContext& ctx, QWidget* parent) : RptForm(ctx, parent) {
    setObjectName(QStringLiteral("brsdwsem"));
    setWindowTitle(QStringLiteral("Employee Rates File Browse"));
    setModal(true);
    Label1->setText(QStringLiteral("Browse Form Selection Screen"));
    for (const EmployeeRange& r : brsdwsemRanges()) {
        // Both bounds of a range are declared with the defaults that the filter later compares
        // against, so an untouched screen yields no range conditions.
        declareRange(r.from, brsdwsemDefault(r, false));
        declareRange(r.to, brsdwsemDefault(r, true));
    }
    declareRange(kActive, data::Value::text("Active"));
    declareRange(kSort, data::Value::text("Employee Name"));

    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 0, 2);
    int row = 1;
    for (const EmployeeRange& r : brsdwsemRanges()) {
        grid->addWidget(new QLabel(r.label, body), row, 0);
        for (int side = 0; side < 2; ++side) {
            ui::TextBox* b = ui::rangeBox(body, ctx, side ? r.to : r.from, false, {});
            // Five digits, in line with the upper default of 99999.
            if (r.number) b->ctl->setFormat(ui::InputFormat(QStringLiteral("99999")));
            grid->addWidget(b, row, 1 + side);
        }
        ++row;
    }
    // Adds a labelled choice on the next grid row. It captures the constructor's locals by
    // reference and so must not be kept beyond it, unlike the button handlers below.
    auto list = [&](const QString& name, const QString& label, const QStringList& values) {
        grid->addWidget(new QLabel(label, body), row, 0);
        grid->addWidget(ui::choiceList(body, ctx, name, values), row, 1, 1, 2);
        ++row;
    };
    list(kActive, QStringLiteral("Active?"),
         {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    list(kSort, QStringLiteral("Sort Order"),
         {QStringLiteral("Employee ID"), QStringLiteral("Employee Number"),
          QStringLiteral("Employee Name")});

    addBrowseButtons([this] { previousFilter(); }, [this] { clearFilter(); });
    if (QPushButton* b = button(QStringLiteral("cmdexit"))) b->setText(QStringLiteral("Exit"));
    // The filter is built only if the user picked Continue; with another choice the click does
    // nothing.
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") newFilter();
    };
    popup1 = &popempm();
    textBoxCheck = true;
    // The context is captured by value because this function is called long after the
    // constructor's argument may have gone.
    openGrid = [ctx](data::Cursor& c) { showDwsfmastGrid(c, ctx); };
    refreshForm();
}

data::Cursor* Brsdwsem::employees() const {
    return context().session ? context().session->find(ui::fromQ(kAlias)) : nullptr;
}

// Without an employee table there is nothing to show, but the screen still closes. The alias is
// selected again after the grid, so that work done there cannot leave another table current.
void Brsdwsem::browseAndClose() {
    if (data::Cursor* c = employees()) {
        if (openGrid) openGrid(*c);
        if (context().session) context().session->select(ui::fromQ(kAlias));
    }
    done(QDialog::Accepted);
}

void Brsdwsem::newFilter() {
    data::Cursor* c = employees();
    // Returns with the screen still open, since no filter can be built without both the table and
    // the variables.
    if (!c || !context().vars) return;
    // Text still being edited has to reach the variables before the filter reads them.
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    c->clearFilter();
    try {
        // A failure to set the order, such as a missing tag, is reported but does not stop the
        // browse: the new filter is applied all the same.
        c->setOrder(brsdwsemTag(ui::toQ(v.text(ui::fromQ(kSort)))));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    c->setFilter(brsdwsemFilter(v));
    // The current record may fail the new filter, so the cursor moves to the first one that
    // passes.
    c->goTop();
    browseAndClose();
}

// Leaves the cursor's filter and order exactly as they stand.
void Brsdwsem::previousFilter() { browseAndClose(); }

void Brsdwsem::clearFilter() {
    if (data::Cursor* c = employees()) {
        // Removes the filter only; the sort order stays.
        c->clearFilter();
        c->goTop();
    }
    browseAndClose();
}

// The try covers the whole body, so an exception is handed to handlerFailed and does not travel on
// into Qt's event handling.
void Brsdwsem::done(int r) try {
    if (!recorded) {
        // Set before the recording is tried. If that throws, this attempt never reaches
        // RptForm::done, but the next one skips the recording and can close the screen.
        recorded = true;
        data::Cursor* c = employees();
        if (c && context().paths) frame::recordBrowseFilter(*c, "Dwsfmast", *context().paths);
        if (c && context().session) context().session->select(ui::fromQ(kAlias));
    }
    RptForm::done(r);
} catch (...) {
    ui::handlerFailed(this);
}

void brsdwsem(ui::FlForm& form) {
    // The screen works on the form's own context, so the form sees the new filter on return. It
    // lives on the stack, and exec blocks until it is closed.
    Brsdwsem screen(form.context(), &form);
    screen.exec();
}

}  // namespace tb::employees
