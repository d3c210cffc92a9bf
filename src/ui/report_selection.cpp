/*
 * Runs a report-selection form described by a ReportSelection: it builds range boxes and lists,
 * turns their values into row conditions, selects the rows and sends them to a layout. The
 * constructor declares the variables, binds controls to them and opens the tables; cmdoptsClick
 * later leads through dispatch to run. There the rows come from a filter on the source, the
 * screen's own select function, a work table on disk or an in-memory result. The screen's hooks
 * are called at fixed points between these steps, and a local clean-up object undoes the run's
 * changes even when a step throws.
 */
#include "ui/report_selection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "report/cursor_source.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace tb::ui {

// width also sets the defaults made by rangeDefault: a width of 3 gives three blanks for from and
// "ZZZ" for to.
SelectionRange textRange(const QString& label, std::string field, const QString& from,
                         const QString& to, int width, const QString& status) {
    SelectionRange r;
    r.label = label;
    r.field = std::move(field);
    r.from = from;
    r.to = to;
    r.width = width;
    r.status = status;
    return r;
}

SelectionRange dateRange(const QString& label, std::string field, const QString& from,
                         const QString& to, data::Date far) {
    SelectionRange r = textRange(label, std::move(field), from, to, 0);
    r.farDate = far;
    return r;
}

// Decimals and upper bound both come from the mask. "9999.99" has its dot at 4 of 7 characters, so
// decimals is 7 - 4 - 1 = 2; its six nines make units 999999, and highest is 9999.99. Characters
// other than 9 add nothing to units. The lower bound is 0, so negative values fall outside the
// default range.
SelectionRange numberRange(const QString& label, std::string field, const QString& from,
                           const QString& to, const QString& mask, const QString& status) {
    SelectionRange r = textRange(label, std::move(field), from, to, 0, status);
    r.mask = mask;
    const qsizetype dot = mask.indexOf(u'.');
    r.decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
    int64_t units = 0;
    for (QChar c : mask)
        if (c == u'9') units = units * 10 + 9;
    r.highest = data::Decimal{units, r.decimals};
    r.lowest = data::Decimal{0, r.decimals};
    return r;
}

// Supplies the starting value of a range's variables and also stands in for a variable that is not
// declared, so both uses agree on what an untouched range means.
data::Value rangeDefault(const SelectionRange& r, bool to) {
    if (r.isNumber()) return data::Value::number(to ? r.highest : r.lowest);
    if (r.isDate()) return data::Value::date(to ? r.farDate : data::Date{});
    return data::Value::text(std::string(size_t(r.width), to ? 'Z' : ' '));
}

// Case is ignored, because the value and both bounds are uppercased first. Both bounds belong to
// the range.
bool inShorterRange(std::string_view value, std::string_view from, std::string_view to) {
    const std::string v = data::upper(value);
    return data::compareText(v, data::upper(from), data::TextCompare::Shorter) >= 0 &&
           data::compareText(v, data::upper(to), data::TextCompare::Shorter) <= 0;
}

namespace {

// A value that is not numeric counts as 0. Rescaling gives the bound the decimals of its range.
data::Decimal asNumber(const data::Value& v, int decimals) {
    return (v.isNumeric() ? v.asDecimal() : data::Decimal{}).rescaled(decimals);
}

}  // namespace

// The bounds are read from vars here and copied into the conditions, so later changes to the
// variables do not alter a selection already made. A range with inQuery off adds no condition.
data::Selection rangeSelection(const std::vector<SelectionRange>& ranges,
                               const data::Variables& vars) {
    data::Selection sel;
    for (const SelectionRange& r : ranges) {
        if (!r.inQuery) continue;
        auto bound = [&](const QString& name, bool to) {
            const std::string n = fromQ(name);
            return vars.exists(n) ? vars.get(n) : rangeDefault(r, to);
        };
        const data::Value from = bound(r.from, false), to = bound(r.to, true);
        const std::string field = r.field;
        // The field's place is found once, on the first row.
        auto index = std::make_shared<int>(-2);
        // Copies of this lambda share index through the shared_ptr, so the lookup is not repeated
        // when a condition is copied. -2 means not looked up yet. The lookup waits for the first
        // row, so a missing field is reported only when a row is tested. The place found belongs
        // to one cursor's field order, so a selection should not be reused on a cursor laid out
        // differently.
        auto at = [field, index](const data::Cursor& c) {
            if (*index == -2) {
                *index = c.fieldIndex(field);
                if (*index < 0) throw xbase::Error("Variable '" + field + "' is not found");
            }
            return *index;
        };
        if (r.isNumber()) {
            const int dec = r.decimals;
            const data::Decimal lo = asNumber(from, dec), hi = asNumber(to, dec);
            sel.where([at, lo, hi](const data::Cursor& c) {
                const data::Value v = c.get(at(c));
                const data::Decimal d = v.isNumeric() ? v.asDecimal() : data::Decimal{};
                // Written with < alone; both bounds are included, and a field that is not numeric
                // is tested as 0.
                return !(d < lo) && !(hi < d);
            });
        } else if (r.isDate()) {
            const data::Date lo = from.asDate(), hi = to.asDate();
            sel.where([at, lo, hi](const data::Cursor& c) {
                const data::Date d = c.get(at(c)).asDate();
                return lo <= d && d <= hi;
            });
        } else if (r.asStored) {
            // Unlike the last branch, this one does not uppercase, so the case of the stored text
            // counts. The bounds are padded to the range's width, as the variable may hold fewer
            // characters.
            const std::string lo = data::padRight(from.asText(), size_t(r.width));
            const std::string hi = data::padRight(to.asText(), size_t(r.width));
            sel.where([at, lo, hi](const data::Cursor& c) {
                const std::string v = c.get(at(c)).asText();
                return data::compareText(v, lo, data::TextCompare::Shorter) >= 0 &&
                       data::compareText(v, hi, data::TextCompare::Shorter) <= 0;
            });
        } else {
            const std::string lo = data::padRight(from.asText(), size_t(r.width));
            const std::string hi = data::padRight(to.asText(), size_t(r.width));
            sel.where([at, lo, hi](const data::Cursor& c) {
                return inShorterRange(c.get(at(c)).asText(), lo, hi);
            });
        }
    }
    return sel;
}

// Each list adds an equality on its field, unless it stands at the entry for all. A list whose
// variable is not declared counts at its initial value.
data::Selection listSelection(const std::vector<SelectionList>& lists,
                              const data::Variables& vars) {
    data::Selection sel;
    for (const SelectionList& l : lists) {
        const std::string n = fromQ(l.name);
        const std::string entry = vars.exists(n) ? vars.text(n) : fromQ(l.initial);
        // Trailing blanks are dropped first, because heldListValue pads the entry to the width of
        // the longest value.
        if (data::trimRight(entry) == fromQ(kAllEntries)) continue;
        sel.equals(l.field, data::Value::text(entry), data::TextCompare::Exact);
    }
    return sel;
}

// Applies the ranges only; conditions from lists or a screen's filter are not part of it. The
// store is returned without being opened in a session.
std::shared_ptr<data::MemoryStore> selectInRanges(data::Cursor& source,
                                                  const std::vector<SelectionRange>& ranges,
                                                  const data::Variables& vars,
                                                  std::vector<data::SortKey> order) {
    data::SelectSpec query;
    query.source = &source;
    query.where = rangeSelection(ranges, vars);
    query.orderBy = std::move(order);
    query.sequential = true;
    return data::selectRows(query, "mycursor");
}

// Pads a value to the longest in its list, so the variable keeps one width whichever entry is
// chosen: "All" beside "Detail" is held as "All" and three blanks. A value longer than the list's
// own is kept whole, as the width starts from its size.
std::string heldListValue(const QString& value, const QStringList& values) {
    qsizetype width = value.size();
    for (const QString& v : values) width = std::max(width, v.size());
    return fromQ(value.leftJustified(width, u' '));
}

// Works only in a run that made a work table; otherwise it throws. Whatever was open under alias
// is closed first, so use the returned cursor afterwards and not an earlier reference.
data::Cursor& SelectionRun::reopenExclusive(const QString& alias) {
    if (!work) throw xbase::Error("No work table to open");
    if (session.isOpen(fromQ(alias))) session.close(fromQ(alias));
    data::Cursor& c = session.open(fromQ(alias), work->path(), xbase::OpenMode::Exclusive);
    session.select(fromQ(alias));
    return c;
}

namespace {

// The output rows after every control of the body in the tab order, as they stand below
// it: controls a form builds once its tables are open would follow the buttons in the
// chain otherwise. Each part keeps its own order.
void outputAfterBody(QWidget* form, QWidget* body, const std::vector<QWidget*>& rows) {
    std::vector<QWidget*> own, output;
    auto inRows = [&rows](QWidget* w) {
        return std::any_of(rows.begin(), rows.end(),
                           [w](QWidget* r) { return r && r->isAncestorOf(w); });
    };
    // The focus chain is a ring, so the walk ends when it is back at the form. The widgets are
    // collected first and linked later, because setTabOrder changes the very chain being walked.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (body->isAncestorOf(w))
            own.push_back(w);
        else if (inRows(w))
            output.push_back(w);
    }
    if (own.empty()) return;
    // The first output control is hooked behind the last body control, and each further one behind
    // its predecessor, which keeps their order among themselves.
    QWidget* prev = own.back();
    for (QWidget* w : output) {
        QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

}  // namespace

// The form works in a session of its own, while callerVars keeps the caller's variables for the
// release hook in done. Those variables must therefore outlive the form.
ReportSelectionForm::ReportSelectionForm(ReportSelection selection, const DataContext& ctx,
                                         QWidget* parent)
    : RptForm(ctx, parent, SessionUse::Own),
      callerVars(ctx.vars),
      session(*context().session),
      sel(std::move(selection)) {
    session.setName(fromQ(sel.formName.toLower()));
    const DataContext& own = context();
    setObjectName(sel.objectName.isEmpty() ? sel.formName : sel.objectName);
    setWindowTitle(sel.caption);
    if (sel.titleLabel) Label1->setText(sel.caption);
    if (sel.declare && ctx.vars) sel.declare(*ctx.vars);
    // Declared before any control is built, because rangeBox and choiceList bind to these
    // variables by name.
    for (const SelectionRange& r : sel.ranges) {
        declareRange(r.from, rangeDefault(r, false));
        declareRange(r.to, rangeDefault(r, true));
    }
    for (const SelectionList& l : sel.lists)
        declareRange(l.name, data::Value::text(heldListValue(l.initial, l.values)));
    for (const SelectionChoice& c : sel.choices)
        declareRange(c.name, data::Value::text(heldListValue(c.initial, c.values)));

    auto* grid = new QGridLayout(body);
    int row = 0;
    if (!sel.ranges.empty()) {
        grid->addWidget(new QLabel(QStringLiteral("From"), body), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("To"), body), 0, 2);
        // Row 0 holds the headings, so the ranges start at 1 and the lists at the row returned:
        // two ranges fill rows 1 and 2, and the first list goes to row 3. Without ranges the lists
        // start at row 0.
        row = addRangeRows(grid, body, own, sel.ranges, 1);
    }
    auto addList = [&](const QString& label, const QString& name, const QStringList& values) {
        // The label and list are remembered as a pair so that fitScreen can move them together
        // later.
        listRows.emplace_back(new QLabel(label, body), choiceList(body, own, name, values));
        grid->addWidget(listRows.back().first, row, 0);
        grid->addWidget(listRows.back().second, row++, 1, 1, 2);
    };
    for (const SelectionList& l : sel.lists) addList(l.label, l.name, l.values);
    for (const SelectionChoice& c : sel.choices) addList(c.label, c.name, c.values);

    addReportButtons(sel.formName, sel.xls);
    // Renamed before the tab order is arranged below, where the button is looked up as cmdGetDir.
    if (QPushButton* b = button(QStringLiteral("cmdpdfname")))
        b->setObjectName(QStringLiteral("cmdGetDir"));
    if (QPushButton* b = button(QStringLiteral("XLSCOM"))) b->setObjectName(sel.xlsButton);
    cmdoptsClick = [this] { dispatch(); };
    popup1 = sel.popupRows;
    if (!sel.popupRows) popupName1 = sel.popup;
    popupName2 = sel.popup2;
    popupName11 = sel.popup11;
    textBoxCheck = sel.textBoxOnly;
    unboundCheck = !sel.popupUnbound;
    // A refusal shows its reason and leaves the constructor early: no table is opened, build is
    // not called and the form is not refreshed.
    if (sel.refuse) {
        const QString why = sel.refuse(own);
        if (!why.isEmpty()) {
            prompter().waitKey(why);
            return;
        }
    }
    tables = sel.tables;
    for (FormTable& t : tables) t.buffering = data::Buffering::None;
    // A screen without tables also ends up with opened false, and dispatch then does nothing.
    opened = !tables.empty() && openTables();
    if (opened && sel.records == Records::Filter) {
        data::Cursor& src =
            session.cursor(fromQ(sel.source.isEmpty() ? tables.front().alias : sel.source));
        // The source gets its order already on opening; run sets it again, since the values that
        // tag reads may have changed by then.
        if (sel.tag && own.vars) src.setOrder(sel.tag(*own.vars));
        src.goTop();
    }
    if (sel.build) {
        sel.build(*this);
        std::vector<QWidget*> rows;
        // Each button stands for the row widget that holds it, so its neighbours in that row move
        // along in the tab order.
        for (const char* b : {"cmdprint", "cmdGetDir"})
            if (QPushButton* p = button(QString::fromLatin1(b))) rows.push_back(p->parentWidget());
        outputAfterBody(this, body, rows);
    }
    refreshForm();
}

// The whole body is guarded because an exception must not travel out through Qt's event delivery.
void ReportSelectionForm::showEvent(QShowEvent* e) try {
    if (!fitted) fitScreen();
    RptForm::showEvent(e);
} catch (...) {
    handlerFailed(this);
}

// Rearranges the lists when range rows and list rows together are higher than kFormHeight. If
// there is room they move beside the ranges; otherwise they are paired two to a row.
void ReportSelectionForm::fitScreen() {
    // Set before any check, so the form is examined on its first show only, even when nothing has
    // to move.
    fitted = true;
    auto* grid = qobject_cast<QGridLayout*>(body->layout());
    if (!grid || sel.ranges.empty() || listRows.empty() || body->sizeHint().height() <= kFormHeight)
        return;
    int wide = 0;
    for (auto [label, list] : listRows)
        wide = std::max(wide, label->sizeHint().width() + list->sizeHint().width() + 30);
    // Columns 4 and 5 take the lists from row 1 down, level with the first range, and column 3
    // becomes the gap. removeWidget only takes a widget out of the layout; it remains a child of
    // body.
    if (body->sizeHint().width() + wide <= kFormWidth) {
        grid->setColumnMinimumWidth(3, 12);
        int at = 1;
        for (auto [label, list] : listRows) {
            grid->removeWidget(label);
            grid->removeWidget(list);
            grid->addWidget(label, at, 4);
            grid->addWidget(list, at++, 5);
        }
        return;
    }
    // Too wide for that: two lists to a row, the second with its label in the To column.
    for (size_t i = 1; i < listRows.size(); i += 2) {
        // Each odd list joins the one before it: with five lists, i is 1 and then 3, pairing the
        // first with the second and the third with the fourth, while the fifth keeps its row.
        auto [label, list] = listRows[i];
        auto [firstLabel, first] = listRows[i - 1];
        int at = 0, column = 0, rows = 0, columns = 0;
        // The position must be read before first is removed, as the layout forgets it then. Adding
        // it again without a column span frees column 2 for the second list.
        grid->getItemPosition(grid->indexOf(first), &at, &column, &rows, &columns);
        grid->removeWidget(first);
        grid->addWidget(first, at, 1);
        grid->removeWidget(label);
        grid->removeWidget(list);
        auto* pair = new QHBoxLayout;
        pair->setContentsMargins(0, 0, 0, 0);
        pair->addWidget(label);
        pair->addWidget(list, 1);
        grid->addLayout(pair, at, 2);
    }
}

// closeAll also closes what a run leaves open on purpose, such as the in-memory result under
// "mycursor".
ReportSelectionForm::~ReportSelectionForm() {
    closeTables();
    session.closeAll();
}

void ReportSelectionForm::done(int r) try {
    if (sel.release && callerVars) sel.release(*callerVars);
    RptForm::done(r);
} catch (...) {
    handlerFailed(this);
}

// The exception is caught outside run, so by the time the message appears the clean-up there has
// already closed and removed what the run made.
void ReportSelectionForm::dispatch() {
    if (!opened || out.prtwhere == "Exit" || !context().vars) return;
    try {
        run();
    } catch (const std::exception& e) {
        prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
    }
}

namespace {

// Progress shown while a run reads and writes, about ten times a second.
class RunProgress {
  public:
    explicit RunProgress(bool on) {
        if (on) bar = prompter().progress(QStringLiteral("Selecting Records"), 0);
    }
    std::function<void(int64_t)> counter() {
        // With progress off the result is an empty function, so callers can pass it on without
        // asking whether there is a window.
        if (!bar) return {};
        // The returned function refers to this object and must not be called after it is
        // destroyed.
        return [this](int64_t n) { throttle(n); };
    }
    void done(int64_t n) {
        if (bar) throttle.finish(n);
    }

  private:
    // Declared before throttle, whose callback uses it: members are destroyed in reverse order, so
    // bar outlives throttle.
    std::unique_ptr<Progress> bar;
    data::Throttle throttle{[this](int64_t n) {
        if (!bar) return;
        bar->setValue(int(n));
        bar->setText(QStringLiteral("%1 records").arg(n));
    }};
};

}  // namespace

void ReportSelectionForm::run() {
    // Text typed into a box that still has the focus has to reach the variables before the
    // conditions are built from them.
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    // front() is valid here because dispatch calls run only when opened is true, which requires at
    // least one table.
    const QString sourceAlias = sel.source.isEmpty() ? tables.front().alias : sel.source;
    data::Cursor& source = session.cursor(fromQ(sourceAlias));
    const QString workAlias = sel.workAlias;

    // Whatever happens below, what the run made goes again.
    std::unique_ptr<data::WorkTable> work;
    bool filtered = false;
    // work and filtered are held by reference, so the destructor acts on what they are when the
    // run ends, not on their values here. Being declared after them, the object is destroyed
    // before them.
    struct CleanUp {
        ReportSelectionForm& form;
        data::Cursor& source;
        std::unique_ptr<data::WorkTable>& work;
        bool& filtered;
        QString workAlias;
        QString totals;
        ~CleanUp() {
            try {
                // The screen's own clean-up comes first, while the totals and the work table are
                // still open for it.
                if (form.sel.cleanup) form.sel.cleanup(form.session);
                if (!totals.isEmpty() && form.session.isOpen(fromQ(totals)))
                    form.session.close(fromQ(totals));
                if (work) {
                    // The cursor has the file open exclusively, so it is closed before the file is
                    // removed.
                    if (form.session.isOpen(fromQ(workAlias))) form.session.close(fromQ(workAlias));
                    form.lastWorkTable = work->path();
                    work->remove();
                }
                if (form.sel.records == Records::Own) {
                    if (form.session.isOpen(fromQ(workAlias))) form.session.close(fromQ(workAlias));
                    form.session.select(source.alias());
                }
                if (filtered) {
                    source.clearFilter();
                    source.clearRelations();
                    source.goTop();
                }
                // Runs for every way of selecting, and also when a kept filter has skipped the
                // block above.
                for (data::Cursor* c : form.session.cursors()) c->clearRelations();
            } catch (...) {
                // The clean-up never throws from a destructor; the files go with delwork.
            }
        }
    } cleanUp{*this, source, work, filtered, workAlias, sel.totalsAlias};

    // A false result cancels the run quietly. The clean-up object already exists, so the screen's
    // cleanup hook is called in this case too.
    if (sel.start && !sel.start(context(), out.prtwhere)) return;
    // Rows of the form's own selection show their progress while it selects.
    RunProgress progress(sel.progress && sel.records != Records::Own);
    if (sel.beforeQuery) sel.beforeQuery(session, v);
    data::Selection where = rangeSelection(sel.ranges, v);
    data::Selection lists = listSelection(sel.lists, v);
    data::Filter extra = sel.filter ? sel.filter(v) : data::Filter{};
    // Everything is captured by value, because a filter kept by keepFilter goes on testing rows
    // after this function's locals are gone.
    data::Predicate passes = [where, lists, extra](const data::Cursor& c) {
        return where.test(c) && lists.test(c) && (!extra || extra.test(c));
    };

    data::Cursor* result = nullptr;
    if (sel.records == Records::Filter) {
        if (sel.tag) source.setOrder(sel.tag(v));
        source.setFilter(data::Filter{passes, extra ? extra.text : std::string()});
        // From here on there is a filter for the clean-up to take off again.
        filtered = true;
        source.goTop();
        result = &source;
    } else if (sel.records == Records::Own) {
        std::shared_ptr<data::MemoryStore> rows;
        {
            // The inner scope closes this progress window as soon as the rows are selected, before
            // the result is opened and printed.
            RunProgress selecting(sel.progress);
            rows = sel.select ? sel.select(session, v, selecting.counter()) : nullptr;
        }
        // A null store, from the hook or for want of one, stops the run with an error; a store
        // without rows goes on.
        if (!rows) throw xbase::Error("No rows selected");
        if (session.isOpen(fromQ(workAlias))) session.close(fromQ(workAlias));
        result = &session.open(fromQ(workAlias), rows);
    } else {
        data::SelectSpec query;
        query.source = &source;
        query.where.where(passes);
        query.orderBy = sel.order ? sel.order(v) : std::vector<data::SortKey>{};
        query.sequential = true;
        query.progress = progress.counter();
        query.computed = sel.computed;
        // Columns worked out for this run follow the fixed ones of the table.
        if (sel.runColumns)
            for (data::ComputedColumn& c : sel.runColumns(session, v))
                query.computed.push_back(std::move(c));
        for (const SelectionJoin& j : sel.joins) {
            data::Cursor& other = session.cursor(fromQ(j.alias));
            data::Join join;
            join.lookup = std::make_shared<data::Lookup>(other, j.otherKey, j.columns);
            join.columns = j.columns;
            join.inner = j.inner;
            // Copied into a local so that the key function owns its text and does not depend on
            // the loop's reference.
            const std::string key = j.sourceKey;
            join.key = [key](const data::Cursor& c) { return c.get(key); };
            query.joins.push_back(std::move(join));
        }
        if (sel.records == Records::WorkTable) {
            const std::filesystem::path folder =
                context().paths ? context().paths->dataFolder() : std::filesystem::current_path();
            // work is set before the table is opened, so if opening throws the clean-up still
            // removes the file.
            work = data::selectIntoWorkTable(query, folder);
            result = &session.open(fromQ(workAlias), work->path(), xbase::OpenMode::Exclusive);
        } else {
            // Each run replaces the previous result set.
            if (session.isOpen("mycursor")) session.close("mycursor");
            result = &session.open("mycursor", data::selectRows(query, "mycursor"));
        }
    }
    progress.done(int64_t(result->recordCount()));
    if (sel.link) sel.link(session, *result);
    SelectionRun r{session, *result, v, context().paths, work.get(), nullptr, {}};
    if (sel.prepare) sel.prepare(r);
    // prepare may name another cursor to print. Totals, layout and output all use this choice, so
    // the totals cover the rows actually printed.
    data::Cursor& rows = r.layoutRows ? *r.layoutRows : r.result;
    if (!sel.totalsAlias.isEmpty())
        session.open(fromQ(sel.totalsAlias),
                     data::groupTotals(rows, sel.totalKeys, sel.totalSums, fromQ(sel.totalsAlias)));
    session.select(rows.alias());
    // prepare and the totals may have moved the cursor, so it goes back to the first row before
    // output.
    rows.goTop();
    // The name is passed on with only its first letter in upper case: "mycursor" becomes
    // "Mycursor".
    QString a = toQ(rows.alias()).toLower();
    if (!a.isEmpty()) a[0] = a[0].toUpper();
    frx2xls1().rdata = fromQ(a);
    // v refers to the live variables, so the layout function sees what the earlier hooks have
    // changed.
    const QString layout = sel.layout ? sel.layout(v) : QString();
    out.ReportFileName = fromQ(layout);
    report::CursorSource src(rows);
    if (sel.rows) sel.rows(r, src);
    // Called before r.childRows is read, so it can still set or replace that function.
    if (beforeOutput) beforeOutput(r);
    if (r.childRows) r.childRows(src);
    if (beforeOutputRows) beforeOutputRows(src);
    output(layout, src, layoutFolder, sel.summary && sel.summary(v));
    // The result and any work table are still open here; the clean-up runs only when the function
    // returns.
    if (sel.after) sel.after(r);
    // Clearing the flag makes the clean-up leave the filter and the row position on the source,
    // for the outputs keepFilter accepts.
    if (filtered && sel.keepFilter && sel.keepFilter(out.prtwhere)) filtered = false;
}

// name serves both as the object name and as the variable the box is bound to. Boxes other than
// dates get the "!" format here, which the overload below may replace.
TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const QString& name, bool date,
                  const QString& status) {
    auto* box = new TextBox(parent);
    box->setObjectName(name);
    box->ctl->setContext(ctx);
    box->ctl->setControlSource(name);
    if (!date) box->ctl->setFormat(InputFormat({}, QStringLiteral("!")));
    box->ctl->statusText = status;
    // The right-click behaviour is on only where there is a status text.
    box->ctl->rightClickF10 = !status.isEmpty();
    return box;
}

TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const SelectionRange& r, bool to) {
    const QString& status = to && !r.toStatus.isEmpty() ? r.toStatus : r.status;
    TextBox* box = rangeBox(parent, ctx, to ? r.to : r.from, r.isDate(), status);
    // The order decides: the mask replaces the format set by the other overload, and asTyped or
    // asStored then replaces either with a plain one.
    if (r.isNumber()) box->ctl->setFormat(InputFormat(r.mask));
    if (r.asTyped || r.asStored) box->ctl->setFormat(InputFormat());
    if (r.justify) {
        const std::string name = fromQ(to ? r.to : r.from);
        // Runs long after this function has returned, so it captures copies and not r, which is
        // only a reference. The copied context still points at the variables and paths, which must
        // live as long as the box.
        box->ctl->lostFocus = [box, ctx, name, justify = r.justify, marker = r.justifyMarker] {
            if (!ctx.vars) return;
            // With a marker given, the value is moved only where the paths have that marker;
            // without one it is moved in every case.
            if (marker && (!ctx.paths || !ctx.paths->hasMarker(*marker))) return;
            const std::string typed = ctx.vars->text(name);
            const std::string moved = justify(typed);
            if (moved != typed) ctx.vars->setText(name, moved);
            // The form's controls show the moved value.
            if (QWidget* form = box->window())
                for (FieldController* c : form->findChildren<FieldController*>()) c->refresh();
        };
    }
    return box;
}

// Uses columns 0 to 2 for label, from and to, and returns the first free row so the caller can go
// on below.
int addRangeRows(QGridLayout* grid, QWidget* parent, const DataContext& ctx,
                 const std::vector<SelectionRange>& ranges, int row) {
    for (const SelectionRange& r : ranges) {
        grid->addWidget(new QLabel(r.label, parent), row, 0);
        grid->addWidget(rangeBox(parent, ctx, r, false), row, 1);
        grid->addWidget(rangeBox(parent, ctx, r, true), row, 2);
        ++row;
    }
    return row;
}

// The list is not editable, so the user can pick only from values. The variable called name should
// be declared first, as the form's constructor does.
DropDown* choiceList(QWidget* parent, const DataContext& ctx, const QString& name,
                     const QStringList& values) {
    auto* d = new DropDown(parent);
    d->setObjectName(name);
    d->setEditable(false);
    d->setValues(values);
    d->ctl->setContext(ctx);
    d->ctl->setControlSource(name);
    return d;
}

}  // namespace tb::ui
