/*
 * Lays out the employee entry form and supplies what runs when its fields are left. The
 * constructor binds the boxes to fields of `dwsfmast` and then hooks in the checks; the time
 * checks read the record under the main cursor, while the identifier check reads the box. Free
 * functions decide on clock times and count duplicate identifiers without knowing the form, and
 * the methods add the messages and the writes. Duplicating a record saves the pending edit,
 * appends a copy and reopens it for editing, where leaving the copied identifier unchanged is
 * refused.
 */
#include "employees/employee_form.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "data/paths.h"
#include "employees/brsdwsem.h"
#include "employees/dispatchers.h"
#include "frame/helpers.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::employees {

namespace {

const QString kMain = QStringLiteral("dwsfmast");

// Compares as text, by character code, which is why both bounds are written with two characters. A
// piece of any other length fails, so "7" is not taken for "07".
bool twoDigitsBetween(std::string_view s, std::string_view lo, std::string_view hi) {
    return s.size() == 2 && s >= lo && s <= hi;
}

// `substr` throws when the start lies past the end; this returns an empty piece instead, so a
// short time such as "08" fails the minutes test rather than raising an exception.
std::string_view part(std::string_view s, size_t from, size_t n) {
    return from < s.size() ? s.substr(from, n) : std::string_view();
}

bool blankText(std::string_view s) { return data::trimRight(s).empty(); }

// Hour at positions 0 and 1, minutes at 3 and 4; the separator between them is skipped. "24:30"
// passes, "00:15" does not, since the hours run from 01.
bool clockValid(std::string_view t) {
    return twoDigitsBetween(part(t, 0, 2), "01", "24") &&
           twoDigitsBetween(part(t, 3, 2), "00", "59");
}

}  // namespace

bool timeInValid(std::string_view timein) { return blankText(timein) || clockValid(timein); }

bool timeOutValid(std::string_view timeout, std::string_view timein) {
    if (blankText(timeout)) return true;
    if (!clockValid(timeout)) return false;
    // Hours only, as texts; a blank Time In has the hour "  ", before every hour.
    std::string in = data::padRight(part(timein, 0, 2), 2);
    // With Time In "08:30", a Time Out of "08:00" passes because "08" is not before "08", while
    // "07:45" is refused. A shift past midnight, in at "22:00" and out at "06:00", is refused too.
    return part(timeout, 0, 2) >= std::string_view(in);
}

// Walks the caller's own cursor, so the record, end state, filter and order are saved first and
// put back afterwards. An early return added in between would leave the form on another record
// with its filter gone.
int otherHolders(data::Cursor& c, const std::string& identifier) {
    // Both sides are padded to five characters, so "AB" equals a stored "AB   ". A blank
    // identifier is compared like any other: two records with blank ones count as holders of the
    // same.
    const std::string want = data::padRight(identifier, 5);
    const data::RecNo keep = c.recno();
    const bool atEnd = c.eof();
    const data::Filter filter = c.filter();
    const std::string order = c.order();
    int n = 0;
    // Every record of the file, not only those a browse filter leaves reachable: a hidden
    // holder would be found first by the rate look-ups.
    c.clearFilter();
    c.setOrder("");
    for (bool ok = c.goTop(); ok; ok = c.skip(1))
        if (c.recno() != keep && data::padRight(c.text("initial01"), 5) == want) ++n;
    if (!order.empty()) c.setOrder(order);
    if (filter) c.setFilter(filter);
    // A cursor that stood at the end has no record to return to, and one whose record can no
    // longer be reached is put at the end as well. Order and filter are already back by then, so
    // the position is set under them.
    if (atEnd || !c.go(keep)) c.goEof();
    return n;
}

// Five characters, the width `otherHolders` compares. The lowest base-36 digit of the millisecond
// count comes first: a count of 37 would give "_1100". Four digits repeat after 36^4 = 1,679,616
// ms, about 28 minutes.
std::string placeholderId() {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint64_t t = uint64_t(QDateTime::currentMSecsSinceEpoch());
    std::string s = "_";
    for (int i = 0; i < 4; ++i, t /= 36) s += digits[t % 36];
    return s;
}

// The base is constructed before the members, so `context()` can already be used to build `popup`,
// whose cases keep copies of that context.
EmployeeForm::EmployeeForm(const ui::DataContext& caller, QWidget* parent)
    : FlForm(caller, parent), popup(poppaytp(context())) {
    const ui::DataContext& ctx = context();
    setObjectName(QStringLiteral("dwsfmast"));
    setWindowTitle(QStringLiteral("DWSFMAST"));
    Label1->setText(QStringLiteral("Employee Rates File"));
    tables = {{kMain, QStringLiteral("dwsfmast.dbf")}};

    using R = ui::FieldRow;
    auto* grid = new QGridLayout(body);
    // Returns an inner widget, not the group box: the box already has a layout holding the note,
    // and a Qt widget takes only one, so the rows need a widget of their own.
    auto group = [&](const QString& caption, int row, int column, const QString& note = {},
                     int rows = 1) {
        auto* g = new QGroupBox(caption, body);
        auto* box = new QVBoxLayout(g);
        if (!note.isEmpty()) box->addWidget(new QLabel(note, g));
        auto* inner = new QWidget(g);
        box->addWidget(inner);
        grid->addWidget(g, row, column, rows, 1);
        return inner;
    };
    // The layout is handed back so that a caller can put a widget beside a row, as the second
    // work-code box does.
    auto addRows = [&](QWidget* in, const std::vector<R>& rows) {
        ui::FormBuilder fb(in, ctx);
        for (const R& r : rows) fb.add(r);
        return fb.layout();
    };

    QWidget* who = group(QString(), 0, 0);
    addRows(who, {{.label = "Employee Number:", .source = "dwsfmast.emp01", .mask = "99999"},
                  {.label = "Name:", .source = "dwsfmast.name01", .width = 25},
                  {.label = "Class:", .source = "dwsfmast.class01", .width = 30},
                  {.label = "Employee Identifier:",
                   .source = "dwsfmast.initial01",
                   .mask = "!!!!!",
                   .format = "!"}});
    addRows(group(QStringLiteral("All modules EXCEPT Payroll"), 1, 0,
                  QStringLiteral("These rates are used for costing in all modules.")),
            {{.label = "Regular Rate:", .source = "dwsfmast.rate01", .mask = "99.9999"},
             {.label = "O.T. Rate", .source = "dwsfmast.otrate", .mask = "99.9999"}});
    addRows(group(QString(), 2, 0),
            {{.label = "Pay Type:", .source = "dwsfmast.paytype", .width = 10},
             {.label = "Regular Account:", .source = "dwsfmast.regact", .width = 18},
             {.label = "O.T. Account:", .source = "dwsfmast.otact", .width = 18}});
    // The payroll and benefit groups and Inactive? in a second column, the time sheet's in a
    // third: the form fits the screen, and Tab goes down each column in the fields' order.
    addRows(group(QStringLiteral("Payroll Information:"), 0, 1, QStringLiteral("(Dornwell)")),
            {{.label = "Regular Rate:", .source = "dwsfmast.payreg", .mask = "999.9999"},
             {.label = "O.T. Rate:", .source = "dwsfmast.payot", .mask = "999.9999"},
             {.label = "Pay Cycle:", .source = "dwsfmast.paycycle", .mask = "99"}});
    {
        QWidget* ben = group(QStringLiteral("Benefit Percentages"), 1, 1,
                             QStringLiteral("10 percent entered as .10"));
        auto* g = new QGridLayout(ben);
        g->addWidget(new QLabel(QStringLiteral("Regular %:"), ben), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("O.T. %:"), ben), 0, 2);
        // Caption, regular field, O.T. field. The column index is also the grid column, and row 0
        // holds the headings, so `rows[0][2]`, "dwsfmast.benot", lands in grid row 1, column 2,
        // under "O.T. %:".
        const char* rows[2][3] = {{"FEMA", "dwsfmast.benreg", "dwsfmast.benot"},
                                  {"IN HOUSE", "dwsfmast.engben", "dwsfmast.engbenot"}};
        for (int r = 0; r < 2; ++r) {
            g->addWidget(new QLabel(QString::fromLatin1(rows[r][0]), ben), r + 1, 0);
            for (int c = 1; c <= 2; ++c) {
                auto* b = new ui::TextBox(ben);
                const QString source = QString::fromLatin1(rows[r][c]);
                b->setObjectName(source);
                b->ctl->setContext(ctx);
                b->ctl->setControlSource(source);
                b->ctl->setFormat(ui::InputFormat(QStringLiteral("9.9999")));
                g->addWidget(b, r + 1, c);
            }
        }
    }
    {
        QWidget* state = group(QString(), 2, 1);
        ui::FormBuilder fb(state, ctx);
        inactive = new ui::DropDown(state);
        inactive->setObjectName(QStringLiteral("dwsfmast.inactive"));
        inactive->setValues({QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral(" ")});
        inactive->ctl->setContext(ctx);
        inactive->ctl->setControlSource(QStringLiteral("dwsfmast.inactive"));
        fb.addWidget(QStringLiteral("Inactive?"), inactive);
    }
    const QString snow =
        QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Existing Snow Routes");
    const QString material = QStringLiteral("Press F10 (or RIGHT MOUSE CLICK) or F11 to SELECT ");
    const QString work = QStringLiteral("Press F10 for popup of valid Work Codes");
    // Beside the other groups.
    QWidget* sheet =
        group(QStringLiteral("Time Sheet and Schedule Entry Defaults:"), 0, 2, QString(), 3);
    QGridLayout* sheetGrid = addRows(
        sheet,
        {{.label = "Vehicle Number:", .source = "dwsfmast.vehicle", .width = 10},
         {.label = "Spreader Number:", .source = "dwsfmast.spreader", .width = 10},
         {.label = "Snow Route:", .source = "dwsfmast.snroute", .width = 7, .status = snow},
         {.label = "Material:", .source = "dwsfmast.material", .width = 18, .status = material},
         {.label = "Location:", .source = "dwsfmast.location", .width = 10, .format = "!"},
         {.label = "Work Code:", .source = "dwsfmast.opno", .width = 3, .status = work}});
    {
        // The second work-code box beside the first.
        auto* b = new ui::TextBox(sheet);
        b->setObjectName(QStringLiteral("dwsfmast.workcode"));
        b->ctl->setContext(ctx);
        b->ctl->setControlSource(QStringLiteral("dwsfmast.workcode"));
        b->ctl->setFormat(ui::InputFormat(QStringLiteral("9999.999")));
        b->ctl->statusText = work;
        // The last row at this moment is the "Work Code:" one. The box has to be placed before the
        // Crew and time rows are added, or it would end up beside one of those.
        sheetGrid->addWidget(b, sheetGrid->rowCount() - 1, 2);
    }
    addRows(sheet, {{.label = "Crew:", .source = "dwsfmast.crew", .width = 10},
                    {.label = "Time In:", .source = "dwsfmast.timein", .mask = "99:99"},
                    {.label = "Time Out:", .source = "dwsfmast.timeout", .mask = "99:99"}});
    // Row 5 lies below the rows in use and takes the spare height, which keeps the groups together
    // at the top.
    grid->setRowStretch(5, 1);

    box(QStringLiteral("dwsfmast.initial01"))->ctl->valid = [this] { return identifierValid(); };
    box(QStringLiteral("dwsfmast.timein"))->ctl->valid = [this] { return timeInCheck(); };
    ui::FieldController* out = box(QStringLiteral("dwsfmast.timeout"))->ctl;
    out->valid = [this] { return timeOutCheck(); };
    out->lostFocus = [this] { timeWorked(); };
    for (const char* f : {"dwsfmast.vehicle", "dwsfmast.spreader"}) {
        const QString source = QString::fromLatin1(f);
        // Returns true in every case, so leaving the box is never refused; the hook only serves to
        // justify the number. `source` is captured by value because it ends with the loop pass.
        box(source)->ctl->valid = [this, source] {
            rightk1(source);
            return true;
        };
    }

    // Points at the form's own member, which lives exactly as long as the form.
    popup1 = &popup;
    guard = ui::PopupGuard::F5;
    textBoxCheck = true;
    positioncursor = [this] { box(QStringLiteral("dwsfmast.initial01"))->setFocus(); };
    browseScreen = [this] { brsdwsem(*this); };
}

// Compares what was typed, in capitals and padded ("ab" becomes "AB   "), with the other records
// before anything is written. Without a record or a box there is nothing to check and the exit is
// allowed.
bool EmployeeForm::identifierValid() {
    data::Cursor* c = mainCursor();
    ui::TextBox* b = box(QStringLiteral("dwsfmast.initial01"));
    if (!c || c->eof() || !b) return true;
    // What the box holds counts, also after a refusal left the placeholder in the record.
    const std::string typed = data::padRight(data::upper(ui::fromQ(b->text())), 5);
    if (otherHolders(*c, typed) > 0) {
        ui::prompter().waitKey(kDuplicateId);
        // The duplicate must not stay in the record while the user corrects the box, so the record
        // gets a placeholder until an accepted identifier is written below.
        c->replace("initial01", data::Value::text(placeholderId()));
        return false;
    }
    // Writing only on a difference keeps a mere pass through the box from changing the record.
    if (data::padRight(c->text("initial01"), 5) != typed)
        c->replace("initial01", data::Value::text(typed));
    return true;
}

bool EmployeeForm::timeInCheck() {
    data::Cursor* c = mainCursor();
    if (!c || c->eof() || timeInValid(c->text("timein"))) return true;
    frame::timeerr1();
    return false;
}

bool EmployeeForm::timeOutCheck() {
    data::Cursor* c = mainCursor();
    if (!c || c->eof() || timeOutValid(c->text("timeout"), c->text("timein"))) return true;
    frame::timeerr1();
    return false;
}

void EmployeeForm::timeWorked() {
    data::Cursor* c = mainCursor();
    // Tells the time only during an edit; moving through a record that is just being viewed stays
    // silent.
    if (!c || c->eof() || !txtbtns1->EditMode()) return;
    const std::string in = c->text("timein"), out = c->text("timeout");
    // Without both times there is nothing to tell.
    if (blankText(in) || blankText(out)) return;
    // An empty result from `TimeDiff` gives no message.
    if (auto d = frame::TimeDiff(in, out))
        ui::prompter().waitNoWait(QStringLiteral("Time Worked ") + ui::toQ(*d));
}

// Does nothing without the marker, for a name that is not a field, at the end of the table or for
// a blank value. In a field of width 10, "123" followed by seven blanks becomes seven blanks
// followed by "123".
void EmployeeForm::rightk1(const QString& source) {
    if (!context().paths || !context().paths->hasMarker(data::Marker::rightk)) return;
    auto t = ui::Target::resolve(source, context());
    if (!t || !t->isField() || t->fieldCursor()->eof()) return;
    const std::string v = t->read().asText();
    if (blankText(v)) return;
    const std::string r = rightJustified(v, size_t(t->info().width));
    // Written only when the text differs, so a number already justified leaves the record
    // unchanged.
    if (r != v) t->write(data::Value::text(r));
    refreshForm();
}

// The order matters: save the pending edit, read the values, append, fill, save the copy, then
// reopen it for editing. Bars other than 1 are ignored.
void EmployeeForm::gridpop1(int bar) {
    if (bar != 1) return;
    data::Cursor* c = mainCursor();
    if (!c || c->eof() || !context().session) return;
    context().session->select(c->alias());
    if (txtbtns1->EditMode()) txtbtns1->clickAdd();  // the edit in progress is saved first
    // Checked again because saving can leave the cursor without a current record.
    if (c->eof()) return;
    std::vector<data::Value> copy;
    // All values are read before the append, since afterwards the cursor stands on the new record.
    // The identifier is copied as well, so until it is changed `otherHolders` counts the original
    // and `identifierValid` refuses it.
    for (size_t i = 0; i < c->fields().size(); ++i) copy.push_back(c->get(int(i)));
    try {
        c->append();
        for (size_t i = 0; i < copy.size(); ++i) c->replace(int(i), copy[i]);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        // Drops the appended record, which may be filled only in part, before the form is redrawn.
        c->revert();
        refreshForm();
        return;
    }
    // When the copy is not saved, it is not opened for editing either.
    if (!txtbtns1->UpdateRows()) {
        refreshForm();
        return;
    }
    txtbtns1->clickEdit();  // the copy, to be given an identifier of its own
    refreshForm();
    context().session->select(c->alias());
}

// The handler covers the whole body so that no exception passes into Qt's event loop, which is not
// made to carry one. Dismissing the menu yields a null action, which does not equal `dup`, so
// nothing is copied.
void EmployeeForm::contextMenuEvent(QContextMenuEvent* e) try {
    QMenu menu(this);
    QAction* dup = menu.addAction(kDuplicateBar);
    if (menu.exec(e->globalPos()) == dup) gridpop1(1);
    refreshForm();
    e->accept();
} catch (...) {
    ui::handlerFailed(this);
}

EmployeeForm* openEmployeeForm(const ui::DataContext& ctx) {
    return ui::openEntryForm<EmployeeForm>(ctx);
}

}  // namespace tb::employees
