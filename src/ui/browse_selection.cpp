/*
 * Runs a selection screen that filters and orders one table, or two paired ones, and opens a grid
 * window on the result. The form keeps typed ranges and choices in variables; newFilter,
 * previousFilter and clearFilter prepare the cursors, then openView shows the window and ends in
 * done(), which puts the partner table back, records the filter and selects the main table. With a
 * partner, each of the three puts the main table in key order before arrange() decides which table
 * drives the rows. At the end stands the registry of browse screens, kept under unique names.
 */
#include "ui/browse_selection.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "data/paths.h"
#include "data/session.h"
#include "ui/error_boundary.h"
#include "ui/flform.h"
#include "ui/main_window.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::ui {

// ---- the browse window

Grid* browseGrid(QWidget* parent, const BrowseView& view) {
    auto* grid = new Grid(parent);
    std::vector<GridColumn> cols = view.columns;
    for (GridColumn& c : cols) c.readOnly = c.readOnly || !view.editable;
    grid->bind(*view.rows, std::move(cols), view.pairing);
    if (!view.editable) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void deleteBrowseRow(Grid& grid) {
    CursorModel* m = grid.cursorModel();
    const QModelIndex at = grid.currentIndex();
    if (!m || !at.isValid()) return;
    const data::RecNo r = m->recnoAt(at.row());
    data::Cursor& rows = m->cursor();
    // The cursor may stand elsewhere than the grid's current row, so it is moved there first; if
    // that fails, nothing is deleted.
    if (r == 0 || (rows.recno() != r && !rows.go(r))) return;
    try {
        rows.markDeleted();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Browse"), e);
        return;
    }
    // Deleted rows are hidden: the window shows the next one.
    const int row = at.row(), column = at.column();
    // row and column were copied beforehand, since a model index must not be used once the model
    // has been reloaded. Rows load in parts, so the loop below fetches until the old place is
    // filled or the rows run out.
    m->reload();
    while (m->canFetchMore({}) && m->rowCount() <= row) m->fetchMore({});
    if (m->rowCount() == 0) {
        rows.goEof();
        return;
    }
    // When the last of ten rows (row 9) is deleted, nine remain and the selection goes to row 8;
    // elsewhere the following row has moved up into the same place.
    const int next = std::min(row, m->rowCount() - 1);
    rows.go(m->recnoAt(next));
    grid.setCurrentIndex(m->index(next, column));
}

void showBrowseWindow(const BrowseView& view, const DataContext& ctx) {
    QDialog window(MainWindow::instance());
    window.setObjectName(view.layout);
    window.setWindowTitle(view.title.isEmpty() ? view.layout : view.title);
    auto* box = new QVBoxLayout(&window);
    Grid* grid = browseGrid(&window, view);
    box->addWidget(grid);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
    QObject::connect(close, &QShortcut::activated, &window, &QDialog::accept);
    if (view.append && view.editable) {
        auto* add = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &window);
        data::Cursor* rows = view.rows;
        QObject::connect(add, &QShortcut::activated, grid, guard(add, [grid, rows] {
                             rows->append();
                             grid->cursorModel()->reload();
                             grid->refreshGrid();
                         }));
    }
    if (view.deletable && view.editable) {
        auto* del = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &window);
        QObject::connect(del, &QShortcut::activated, grid,
                         guard(del, [grid] { deleteBrowseRow(*grid); }));
    }
    // A memory-variable file per layout name: SIGN.MEM, RDMASTNE.MEM.
    const std::string mem = fromQ(view.layout.toUpper()) + ".MEM";
    const std::string file = ctx.paths ? ctx.paths->currentFile(mem).string() : mem;
    // Variable names in the file hold ten characters at most.
    const std::string stem = fromQ(view.layout.toLower().left(4));
    const QString oPrefix = toQ(stem + "o"), wPrefix = toQ(stem + "w");
    // For RDMASTNE the stem is rdma and the longest name here is rdmasizew, nine characters.
    // Layouts that share their first four letters do not clash, as each has its own file.
    const std::string sizeW = stem + "sizew", sizeH = stem + "sizeh", ro = stem + "ro";
    const std::string posX = stem + "posx", posY = stem + "posy";
    data::Variables layout;
    window.resize(900, 500);
    auto whole = [&](const std::string& n) { return int(layout.number(n).rescaled(0).units); };
    if (grid->restoreLayout(toQ(file), oPrefix, wPrefix, layout)) {
        if (layout.exists(sizeW) && layout.exists(sizeH))
            window.resize(whole(sizeW), whole(sizeH));
        if (layout.exists(posX) && layout.exists(posY)) window.move(whole(posX), whole(posY));
    }
    grid->refreshGrid();
    window.exec();
    // The grid writes its columns first; the file is then read back and the window's size and
    // place are added before it is saved again, so the second save keeps what the first one wrote.
    grid->saveLayout(toQ(file), oPrefix, wPrefix);
    try {
        data::Variables saved;
        saved.restore(file, false);
        saved.setNumber(sizeW, data::Decimal{window.width(), 0});
        saved.setNumber(sizeH, data::Decimal{window.height(), 0});
        saved.setNumber(posX, data::Decimal{window.x(), 0});
        saved.setNumber(posY, data::Decimal{window.y(), 0});
        saved.set(ro, data::Value::logical(!view.editable));
        saved.save(file);
    } catch (const std::exception&) {
        // An unwritable current folder keeps the designed layout next time.
    }
}

// ---- the screen

BrowseSelectionForm::BrowseSelectionForm(BrowseSelection selection, const DataContext& ctx,
                                         QWidget* parent)
    : RptForm(ctx, parent), sel(std::move(selection)) {
    setObjectName(sel.formName);
    setWindowTitle(sel.caption);
    setModal(true);
    Label1->setText(QStringLiteral("Browse Form Selection Screen"));
    for (const SelectionRange& r : sel.ranges) {
        declareRange(r.from, rangeDefault(r, false));
        declareRange(r.to, rangeDefault(r, true));
    }
    declareRange(sel.orderVar, data::Value::text(fromQ(sel.orderDefault)));
    for (const BrowseList& l : sel.lists)
        declareRange(l.choice.name, data::Value::text(fromQ(l.choice.initial)));
    if (!sel.editChoice.isEmpty()) declareRange(sel.editChoice, data::Value::text("No"));
    if (sel.secondEdit) declareRange(sel.secondEdit->name, data::Value::text("No"));

    auto* grid = new QGridLayout(body);
    if (!sel.rangeHeading.isEmpty()) grid->addWidget(new QLabel(sel.rangeHeading, body), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("FROM"), body), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("TO"), body), 0, 2);
    // Row 0 holds the headings, so the ranges begin at 1. list() captures row by reference and
    // moves it on, which puts the lists under the ranges in the order of the calls.
    int row = addRangeRows(grid, body, ctx, sel.ranges, 1);
    auto list = [&](const QString& name, const QString& label, const QStringList& values) {
        grid->addWidget(new QLabel(label, body), row, 0);
        grid->addWidget(choiceList(body, ctx, name, values), row, 1, 1, 2);
        ++row;
    };
    QStringList orders;
    for (const BrowseOrder& o : sel.orders) orders << o.caption;
    list(sel.orderVar, QStringLiteral("Sort Order"), orders);
    for (const BrowseList& l : sel.lists) list(l.choice.name, l.choice.label, l.choice.values);
    if (!sel.editChoice.isEmpty())
        list(sel.editChoice, QStringLiteral("Allow Editing in Browse Window?"),
             {QStringLiteral("Yes"), QStringLiteral("No")});
    if (sel.secondEdit)
        list(sel.secondEdit->name, sel.secondEdit->label,
             {QStringLiteral("Yes"), QStringLiteral("No")});

    addBrowseButtons([this] { previousFilter(); }, [this] { clearFilter(); });
    if (QPushButton* b = button(QStringLiteral("cmdexit"))) b->setText(QStringLiteral("&Exit"));
    if (QPushButton* b = button(QStringLiteral("cmdprev")))
        b->setObjectName(QStringLiteral("Command1"));
    if (QPushButton* b = button(QStringLiteral("cmdclear")))
        b->setObjectName(QStringLiteral("Command2"));
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") newFilter();
    };
    for (const BrowseJustify& j : sel.justify) {
        auto* box = findChild<TextBox*>(j.name);
        if (!box) continue;
        // ctx and j are copied, because the handler runs after the constructor's argument and the
        // loop variable are gone.
        box->ctl->lostFocus = [box, ctx, j] {
            if (!ctx.vars || (j.marker && !(ctx.paths && ctx.paths->hasMarker(*j.marker)))) return;
            const std::string n = fromQ(j.name);
            const std::string v = ctx.vars->text(n);
            const std::string t = data::trimRight(v);
            // Text compares byte by byte from the left, so digits must stand flush right to sort
            // by size: at width 6, 123 gets three blanks in front and lies below 1000 with two,
            // while unpadded it would lie above. Blank or full-width entries stay as typed.
            if (t.empty() || t.size() >= size_t(j.width)) return;
            ctx.vars->setText(n, std::string(size_t(j.width) - t.size(), ' ') + t);
            box->ctl->refresh();
        };
    }
    popup1 = sel.popup;
    popup2 = sel.popup6;
    popup11 = sel.popup11;
    popupName1 = sel.popupName;
    textBoxCheck = sel.textBoxCheck;
    openWindow = [ctx](const BrowseView& v) { showBrowseWindow(v, ctx); };
    refreshForm();
}

data::Cursor* BrowseSelectionForm::table() const {
    return context().session ? context().session->find(fromQ(sel.alias)) : nullptr;
}

data::Cursor* BrowseSelectionForm::partner() const {
    if (!sel.partner || !context().session) return nullptr;
    return context().session->find(fromQ(sel.partner->alias));
}

BrowseOrder BrowseSelectionForm::orderOf(const QString& caption) const {
    // A caption that matches no order falls back in turn to sel.fallback, the order with the
    // default caption, the first order and, with none listed, an empty one.
    for (const BrowseOrder& o : sel.orders)
        if (o.caption == caption.trimmed()) return o;
    if (sel.fallback) return *sel.fallback;
    for (const BrowseOrder& o : sel.orders)
        if (o.caption == sel.orderDefault) return o;
    return sel.orders.empty() ? BrowseOrder{} : sel.orders.front();
}

namespace {

BrowseOrder chosenOrder(const BrowseSelectionForm& f) {
    const DataContext& ctx = f.context();
    return f.orderOf(ctx.vars ? toQ(ctx.vars->text(fromQ(f.selection().orderVar))) : QString());
}

}  // namespace

data::Filter selectionFilter(const BrowseSelection& sel, const data::Variables& v,
                             const BrowseOrder& order) {
    std::vector<BrowseCondition> all;
    if (sel.base) all.push_back(*sel.base);
    std::vector<BrowseCondition> sides = rangeConditions(sel.ranges, v, sel.always);
    // A field absent from buildOrder gets the index past its end and so comes last. The sort is
    // stable, which keeps a range's From before its To.
    if (!sel.buildOrder.empty()) {
        auto at = [&](const std::string& f) {
            return std::find(sel.buildOrder.begin(), sel.buildOrder.end(), f) -
                   sel.buildOrder.begin();
        };
        std::stable_sort(sides.begin(), sides.end(),
                         [&](const auto& a, const auto& b) { return at(a.field) < at(b.field); });
    }
    all.insert(all.end(), sides.begin(), sides.end());
    for (const BrowseList& l : sel.lists) {
        const std::string name = fromQ(l.choice.name);
        const QString item = v.exists(name) ? toQ(v.text(name)) : l.choice.initial;
        if (auto c = l.condition ? l.condition(item) : std::nullopt) all.push_back(*c);
    }
    // When the partner drives, this table is not walked by order.tag, so no tag is passed and no
    // key stretch is made; partnerFilter does the reverse.
    return browseFilter(std::move(all), order.partnerDrives ? std::string() : order.tag,
                        order.lead);
}

data::Filter BrowseSelectionForm::tableFilter() const {
    const data::Variables empty;
    return selectionFilter(sel, context().vars ? *context().vars : empty, chosenOrder(*this));
}

// Takes only the ranges whose field is named with the partner's alias, while selectionFilter takes
// those without an alias, so each range filters a single table.
data::Filter BrowseSelectionForm::partnerFilter() const {
    if (!sel.partner) return {};
    const data::Variables empty;
    const data::Variables& v = context().vars ? *context().vars : empty;
    const BrowseOrder o = chosenOrder(*this);
    const BrowsePartner& p = *sel.partner;
    if (!p.alwaysPasses)
        return browseFilter(rangeConditions(sel.ranges, v, sel.always, p.alias),
                            o.partnerDrives ? o.tag : std::string(), o.lead);
    return orAlways(browseFilter(rangeConditions(sel.ranges, v, sel.always, p.alias)),
                    p.alwaysPasses, p.alwaysText);
}

bool BrowseSelectionForm::editing() const {
    // Where the screen asks about editing, the answer decides and sel.editable is not looked at.
    if (sel.editChoice.isEmpty()) return sel.editable;
    return chosen(sel.editChoice);
}

bool BrowseSelectionForm::chosen(const QString& name) const {
    return context().vars && toQ(context().vars->text(fromQ(name))).trimmed() == u"Yes";
}

BrowseView BrowseSelectionForm::singleView() {
    BrowseView v;
    v.rows = table();
    v.editable = editing();
    v.append = sel.append;
    v.deletable = sel.deletable;
    v.layout = v.editable || sel.readOnlyLayout.isEmpty() ? sel.layout : sel.readOnlyLayout;
    v.title = sel.windowTitle;
    // Reads through the cursor from table(), so callers check that it is not null first.
    if (sel.columns) v.columns = sel.columns(*v.rows);
    if (sel.secondEdit) {
        // The second answer counts only when editing is allowed at all. Unless it is Yes, the
        // columns it covers, matched by control source, are locked; with Yes they keep their own
        // setting and the window takes the second layout.
        const bool second = v.editable && chosen(sel.secondEdit->name);
        if (second) v.layout = sel.secondEdit->layout;
        const auto& only = sel.secondEdit->columns;
        for (GridColumn& c : v.columns)
            if (!second && std::find(only.begin(), only.end(), c.controlSource) != only.end())
                c.readOnly = true;
    }
    return v;
}

BrowseView BrowseSelectionForm::arrange(const BrowseOrder& order) {
    data::Cursor& job = *table();
    data::Cursor& sign = *partner();
    const std::string key = sel.partner->key;
    BrowseView v = singleView();
    // Goes first, so that a relation from an earlier arrangement does not remain when the partner
    // drives.
    job.clearRelations();
    if (order.partnerDrives) {
        // job gets no order in this branch: it is paired by key, and each caller has already put
        // it in key order.
        sign.setOrder(order.tag);
        v.rows = &sign;
        v.pairing = GridPairing{&job, key, key, true};
    } else {
        // The relation looks sign up by key, so sign takes that order first. key is captured by
        // value because the relation outlives this call.
        sign.setOrder(key);
        job.setRelation(sign, [key](const data::Cursor& c) { return c.get(key); });
        job.setOrder(order.tag);
        v.rows = &job;
        v.pairing = GridPairing{&sign, key, key, false};
    }
    // A paired window is read-only whatever the form's answers were. Deleting is off with it,
    // since showBrowseWindow wants both flags.
    v.editable = false;
    v.append = false;
    return v;
}

void BrowseSelectionForm::openView(BrowseView view) {
    if (view.rows && view.pairing.other) {
        // Both tables stand on the first row, or past their ends when there is none.
        CursorModel first(*view.rows, {}, nullptr, view.pairing);
        if (first.rowCount() > 0) {
            view.rows->go(first.recnoAt(0));
            view.pairing.other->go(first.otherAt(0));
        } else {
            view.rows->goEof();
            view.pairing.other->goEof();
        }
    }
    if (view.rows && openWindow) {
        // Held until openWindow returns, so what whileOpen sets up lasts as long as the window
        // does.
        std::shared_ptr<void> held = sel.whileOpen ? sel.whileOpen(context()) : nullptr;
        openWindow(view);
    }
    if (context().session && table()) context().session->select(fromQ(sel.alias));
    done(QDialog::Accepted);
}

void BrowseSelectionForm::newFilter() {
    data::Cursor* c = table();
    if (!c || !context().vars || (sel.partner && !partner())) return;
    // A box may hold text that has not reached its variable yet, so all are committed before the
    // order and the filters are read.
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
    const BrowseOrder order = chosenOrder(*this);
    if (!sel.partner) {
        // The old filter comes off before the order and the position change. The first goTop runs
        // unfiltered, so a second one is needed to reach the first record that passes the new
        // filter.
        c->clearFilter();
        c->setOrder(order.tag);
        c->goTop();
        c->setFilter(tableFilter());
        c->goTop();
        openView(singleView());
        return;
    }
    data::Cursor& sign = *partner();
    c->clearFilter();
    c->setOrder(sel.partner->key);
    sign.clearFilter();
    sign.setFilter(partnerFilter());
    c->setFilter(tableFilter());
    BrowseView v = arrange(order);
    v.rows->goTop();
    // No window opens here, but the screen still closes through done(), so the partner is put back
    // as usual.
    if (v.rows->recordCount() == 0) {
        prompter().waitKey(QStringLiteral("No records found"));
        if (context().session) context().session->select(fromQ(sel.alias));
        done(QDialog::Accepted);
        return;
    }
    openView(v);
}

void BrowseSelectionForm::previousFilter() {
    data::Cursor* c = table();
    if (!c || (sel.partner && !partner())) {
        done(QDialog::Accepted);
        return;
    }
    // A single table keeps its filter, order and position, so the window opens on what was last
    // set.
    if (!sel.partner) {
        openView(singleView());
        return;
    }
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
    // done() left the partner in key order without relations, so the pairing is built again each
    // time; the filters are not touched.
    c->setOrder(sel.partner->key);
    BrowseView v = arrange(chosenOrder(*this));
    v.rows->goTop();
    openView(v);
}

void BrowseSelectionForm::clearFilter() {
    data::Cursor* c = table();
    if (!c || (sel.partner && !partner())) {
        done(QDialog::Accepted);
        return;
    }
    if (!sel.partner) {
        c->clearFilter();
        if (sel.clearKeeps) c->setFilter(browseFilter({*sel.clearKeeps}));
        c->goTop();
        openView(singleView());
        return;
    }
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
    data::Cursor& sign = *partner();
    // Brings both tables to the state arrange() starts from: key order, no relations and no
    // filter.
    for (data::Cursor* t : {&sign, c}) {
        t->setOrder(sel.partner->key);
        t->clearRelations();
        t->clearFilter();
    }
    BrowseView v = arrange(chosenOrder(*this));
    v.rows->goTop();
    openView(v);
}

void BrowseSelectionForm::done(int r) try {
    // Set first, so that the clean-up is tried only once: if a step throws, this call does not
    // reach RptForm::done, and the next one skips the block and goes straight there.
    if (!recorded) {
        recorded = true;
        data::Session* s = context().session;
        if (sel.partner && s) {
            if (data::Cursor* sign = partner()) {
                sign->setOrder(sel.partner->key);
                sign->clearRelations();
            }
            if (sel.partner->restore) sel.partner->restore(*s);
        }
        data::Cursor* c = table();
        if (c && context().paths) recordBrowseFilter(*c, sel.table1, *context().paths);
        // Comes after restore, so that the main table ends up selected whatever restore did with
        // the session.
        if (c && s) s->select(fromQ(sel.alias));
    }
    RptForm::done(r);
} catch (...) {
    handlerFailed(this);
}

void runBrowseSelection(BrowseSelection selection, const DataContext& ctx, QWidget* parent) {
    BrowseSelectionForm screen(std::move(selection), ctx, parent);
    if (!screen.ok()) return;
    screen.exec();
}

bool withTablesOpen(const std::vector<FormTable>& tables, const DataContext& ctx,
                    const std::function<void()>& fn) {
    // Only tables not yet open are opened, and only those are closed again, so a table the caller
    // had open stays open. Without a session each one counts as missing. False means that fn was
    // not run.
    std::vector<FormTable> missing;
    for (const FormTable& t : tables)
        if (!ctx.session || !ctx.session->find(fromQ(t.alias))) missing.push_back(t);
    std::vector<QString> opened;
    if (!missing.empty() && !openFormTables(missing, ctx, opened)) return false;
    fn();
    closeFormTables(ctx, opened);
    return true;
}

namespace {

std::vector<BrowseScreen>& registeredBrowseScreens() {
    // Built on the first call, so registration works however early in start-up it comes.
    static std::vector<BrowseScreen> rows;
    return rows;
}

}  // namespace

void addBrowseScreens(std::vector<BrowseScreen> rows) {
    // Names are checked against the list and against each other before anything is added, so a
    // duplicate throws with the list unchanged.
    std::set<std::string> seen;
    for (const BrowseScreen& s : registeredBrowseScreens()) seen.insert(s.name);
    for (const BrowseScreen& s : rows)
        if (!seen.insert(s.name).second)
            throw std::logic_error("browse screen registered twice: " + s.name);
    for (BrowseScreen& s : rows) registeredBrowseScreens().push_back(std::move(s));
}

void removeBrowseScreen(std::string_view name) {
    std::erase_if(registeredBrowseScreens(),
                  [name](const BrowseScreen& s) { return s.name == name; });
}

// Refers to the live list, so references to its rows may not survive a later add or remove.
const std::vector<BrowseScreen>& browseScreens() { return registeredBrowseScreens(); }

}  // namespace tb::ui
