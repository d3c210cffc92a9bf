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

#include "data/paths.h"
#include "data/session.h"
#include "ui/error_boundary.h"
#include "ui/flform.h"
#include "ui/main_window.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::ui {

namespace {

std::string mdy(data::Date d) {
    if (d.empty()) return "  /  /    ";
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, day, y);
    return buf;
}

// Quoted for the description only; it is never read back.
std::string quoted(const std::string& v) {
    if (v.find('"') == std::string::npos) return '"' + v + '"';
    if (v.find('\'') == std::string::npos) return '\'' + v + '\'';
    return '[' + v + ']';
}

bool isDate(const SelectionRange& r) { return r.width == 0 && r.mask.isEmpty(); }
bool isNumber(const SelectionRange& r) { return !r.mask.isEmpty(); }

// "sign.unit" -> {"sign", "unit"}; "unit" -> {"", "unit"}.
std::pair<QString, std::string> splitField(const std::string& f) {
    const size_t dot = f.find('.');
    if (dot == std::string::npos) return {QString(), f};
    return {toQ(f.substr(0, dot)).toLower(), f.substr(dot + 1)};
}

const QString kAll = QStringLiteral("All");

unsigned char upperByte(unsigned char b) { return b >= 'a' && b <= 'z' ? b - 32 : b; }

}  // namespace

// The key stretch of a text To side, over a key that holds the field as stored while the
// side compares its capitals. Small letters sort after every capital, so the records
// whose capitals pass lie in runs, one per spelling in small and capital letters. At a
// record whose capitals lie above To, at the first place they disagree: the next record
// that can pass has the same part before it and there a greater byte whose capital is
// not above To's (a small letter); without one, it lies at the next spelling of that
// part (its last capital letter made small); with no capital left, none can pass.
std::optional<data::Value> nextCaseVariant(std::string_view stored, std::string_view to) {
    const size_t n = std::max(stored.size(), to.size());
    size_t i = 0;
    auto at = [](std::string_view s, size_t k) {
        return static_cast<unsigned char>(k < s.size() ? s[k] : ' ');
    };
    while (i < n && upperByte(at(stored, i)) == at(to, i)) ++i;
    if (i == n || upperByte(at(stored, i)) < at(to, i)) return std::nullopt;  // not above To
    std::string part(stored.substr(0, std::min(i, stored.size())));
    part.resize(i, ' ');
    for (unsigned b = at(stored, i) + 1u; b <= 0xFF; ++b)
        if (upperByte(static_cast<unsigned char>(b)) <= at(to, i))
            return data::Value::text(part + static_cast<char>(b));
    for (size_t j = part.size(); j-- > 0;) {
        const auto ch = static_cast<unsigned char>(part[j]);
        if (ch >= 'A' && ch <= 'Z') {
            part.resize(j + 1);
            part[j] = static_cast<char>(ch + 32);
            return data::Value::text(part);
        }
    }
    return data::Value{};
}

int compareBlankFilled(std::string_view a, std::string_view b) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool BrowseCondition::test(const data::Cursor& c) const {
    int cmp = 0;
    if (value.isText()) {
        const std::string f = c.text(field);
        cmp = compareBlankFilled(exact ? f : data::upper(f), value.asText());
    } else if (value.isNumeric()) {
        data::Decimal a = c.number(field), b = value.asDecimal();
        if (decimals >= 0) {
            a = a.rescaled(decimals);
            b = b.rescaled(decimals);
        }
        const auto o = a <=> b;
        cmp = o < 0 ? -1 : o > 0 ? 1 : 0;
    } else {
        const data::Date a = c.date(field), b = value.asDate();
        cmp = a < b ? -1 : a > b ? 1 : 0;
    }
    switch (op) {
        case Op::AtLeast:
            return cmp >= 0;
        case Op::AtMost:
            return cmp <= 0;
        case Op::Equal:
            return cmp == 0;
        case Op::NotEqual:
            return cmp != 0;
    }
    return false;
}

std::string BrowseCondition::describe() const {
    const std::string f = data::upper(field);
    const char* ops[] = {">=", "<=", "=", "<>"};
    std::string lhs = value.isText() && !exact ? "UPPER(" + f + ")" : f;
    std::string rhs = value.isText()      ? quoted(value.asText())
                      : value.isNumeric() ? value.asDecimal().toString()
                                          : mdy(value.asDate());
    return lhs + ops[int(op)] + rhs;
}

data::Filter browseFilter(std::vector<BrowseCondition> all, const std::string& tag,
                          const std::string& lead) {
    std::string text;
    for (const BrowseCondition& c : all) text += (text.empty() ? "" : " AND ") + c.describe();
    data::Filter f;
    f.text = text;
    std::shared_ptr<data::KeyStretch> stretch;
    if (!tag.empty() && !lead.empty()) {
        data::Value from;
        std::function<std::optional<data::Value>(const data::Cursor&)> next;
        for (const BrowseCondition& c : all) {
            if (data::lower(c.field) != data::lower(lead) || c.exact) continue;
            if (c.value.isText()) {
                const std::string v = data::trimRight(c.value.asText());
                if (c.op == BrowseCondition::Op::AtLeast && !v.empty()) from = data::Value::text(v);
                if (c.op == BrowseCondition::Op::AtMost) {
                    const std::string field = c.field;
                    next = [field, v](const data::Cursor& r) {
                        return nextCaseVariant(r.text(field), v);
                    };
                }
            } else if (!c.value.isNumeric()) {
                const data::Date d = c.value.asDate();
                if (c.op == BrowseCondition::Op::AtLeast && !d.empty())
                    from = data::Value::text(d.dtos());
                if (c.op == BrowseCondition::Op::AtMost) {
                    const std::string field = c.field;
                    next = [field, d](const data::Cursor& r) -> std::optional<data::Value> {
                        if (r.date(field) > d) return data::Value{};  // dates sort as keys
                        return std::nullopt;
                    };
                }
            }
        }
        if (!from.isNull() || next)
            stretch = std::make_shared<data::KeyStretch>(data::KeyStretch{tag, from, next});
    }
    f.stretch = stretch;
    f.test = [all = std::move(all)](const data::Cursor& c) {
        for (const BrowseCondition& k : all)
            if (!k.test(c)) return false;
        return true;
    };
    return f;
}

data::Filter orAlways(const data::Filter& f, std::function<bool(const data::Cursor&)> always,
                      const std::string& alwaysText) {
    data::Filter out;
    out.text = "(" + f.text + ") OR " + alwaysText;
    out.test = [ranges = f.test, always = std::move(always)](const data::Cursor& c) {
        return always(c) || !ranges || ranges(c);
    };
    return out;
}

SelectionRange browseRange(const QString& label, std::string field, const QString& from,
                           const QString& to, int width, const QString& status) {
    SelectionRange r = textRange(label, std::move(field), from, to, width, status);
    r.farDate = data::Date::fromYmd(2099, 12, 31);
    return r;
}

bool boundDiffers(const SelectionRange& r, bool to, const data::Value& bound) {
    if (isDate(r)) return to ? bound.asDate() != r.farDate : !bound.asDate().empty();
    if (isNumber(r)) {
        const data::Decimal v = bound.isNumeric() ? bound.asDecimal() : data::Decimal{};
        const data::Decimal d = to ? r.highest : r.lowest;
        return !(v.rescaled(r.decimals) == d.rescaled(r.decimals));
    }
    const std::string u = data::upper(bound.isText() ? bound.asText() : std::string());
    if (!to) return !data::trim(u).empty();
    return data::trimRight(u) != std::string(size_t(r.width), 'Z');
}

std::vector<BrowseCondition> rangeConditions(const std::vector<SelectionRange>& ranges,
                                             const data::Variables& vars, bool always,
                                             const QString& alias) {
    std::vector<BrowseCondition> out;
    for (const SelectionRange& r : ranges) {
        auto [owner, field] = splitField(r.field);
        if (owner != alias.toLower()) continue;
        for (bool to : {false, true}) {
            const std::string name = fromQ(to ? r.to : r.from);
            const data::Value bound = vars.exists(name) ? vars.get(name) : rangeDefault(r, to);
            if (!always && !boundDiffers(r, to, bound)) continue;
            BrowseCondition c;
            c.field = field;
            c.op = to ? BrowseCondition::Op::AtMost : BrowseCondition::Op::AtLeast;
            if (isDate(r)) {
                c.value = data::Value::date(bound.asDate());
            } else if (isNumber(r)) {
                const data::Decimal b = bound.isNumeric() ? bound.asDecimal() : data::Decimal{};
                const bool roundBound = r.boundDecimals >= 0;
                c.value = data::Value::number(b.rescaled(roundBound ? r.boundDecimals : r.decimals));
                c.decimals = roundBound ? -1 : r.decimals;
            } else {
                c.value = data::Value::text(
                    data::trimRight(data::upper(bound.isText() ? bound.asText() : "")));
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

BrowseList equalityList(SelectionChoice choice, std::string field, bool exact) {
    BrowseList l{std::move(choice), {}};
    l.condition = [field, exact](const QString& item) -> std::optional<BrowseCondition> {
        if (item.trimmed() == kAll) return std::nullopt;
        const std::string v = fromQ(item);
        return BrowseCondition{field, BrowseCondition::Op::Equal,
                               data::Value::text(exact ? v : data::upper(v)), exact};
    };
    return l;
}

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
    if (r == 0 || (rows.recno() != r && !rows.go(r))) return;
    try {
        rows.markDeleted();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Browse"), e);
        return;
    }
    // Deleted rows are hidden: the window shows the next one.
    const int row = at.row(), column = at.column();
    m->reload();
    while (m->canFetchMore({}) && m->rowCount() <= row) m->fetchMore({});
    if (m->rowCount() == 0) {
        rows.goEof();
        return;
    }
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
        QObject::connect(add, &QShortcut::activated, grid, [grid, rows] {
            rows->append();
            grid->cursorModel()->reload();
            grid->refreshGrid();
        });
    }
    if (view.deletable && view.editable) {
        auto* del = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &window);
        QObject::connect(del, &QShortcut::activated, grid, [grid] { deleteBrowseRow(*grid); });
    }
    // A memory-variable file per layout name: SIGN.MEM, RDMASTNE.MEM.
    const std::string mem = fromQ(view.layout.toUpper()) + ".MEM";
    const std::string file = ctx.paths ? ctx.paths->currentFile(mem).string() : mem;
    // Variable names in the file hold ten characters at most.
    const std::string stem = fromQ(view.layout.toLower().left(4));
    const QString oPrefix = toQ(stem + "o"), wPrefix = toQ(stem + "w");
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
        box->ctl->lostFocus = [box, ctx, j] {
            if (!ctx.vars || (j.marker && !(ctx.paths && ctx.paths->hasMarker(*j.marker)))) return;
            const std::string n = fromQ(j.name);
            const std::string v = ctx.vars->text(n);
            const std::string t = data::trimRight(v);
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
    return browseFilter(std::move(all), order.partnerDrives ? std::string() : order.tag,
                        order.lead);
}

data::Filter BrowseSelectionForm::tableFilter() const {
    const data::Variables empty;
    return selectionFilter(sel, context().vars ? *context().vars : empty, chosenOrder(*this));
}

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
    if (sel.columns) v.columns = sel.columns(*v.rows);
    if (sel.secondEdit) {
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
    job.clearRelations();
    if (order.partnerDrives) {
        sign.setOrder(order.tag);
        v.rows = &sign;
        v.pairing = GridPairing{&job, key, key, true};
    } else {
        sign.setOrder(key);
        job.setRelation(sign, [key](const data::Cursor& c) { return c.get(key); });
        job.setOrder(order.tag);
        v.rows = &job;
        v.pairing = GridPairing{&sign, key, key, false};
    }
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
        std::shared_ptr<void> held = sel.whileOpen ? sel.whileOpen(context()) : nullptr;
        openWindow(view);
    }
    if (context().session && table()) context().session->select(fromQ(sel.alias));
    done(QDialog::Accepted);
}

void BrowseSelectionForm::newFilter() {
    data::Cursor* c = table();
    if (!c || !context().vars || (sel.partner && !partner())) return;
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
    const BrowseOrder order = chosenOrder(*this);
    if (!sel.partner) {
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
    if (!sel.partner) {
        openView(singleView());
        return;
    }
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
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
    for (data::Cursor* t : {&sign, c}) {
        t->setOrder(sel.partner->key);
        t->clearRelations();
        t->clearFilter();
    }
    BrowseView v = arrange(chosenOrder(*this));
    v.rows->goTop();
    openView(v);
}

void BrowseSelectionForm::done(int r) {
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
        if (c && s) s->select(fromQ(sel.alias));
    }
    RptForm::done(r);
}

void runBrowseSelection(BrowseSelection selection, const DataContext& ctx, QWidget* parent) {
    BrowseSelectionForm screen(std::move(selection), ctx, parent);
    if (!screen.ok()) return;
    screen.exec();
}

// ---- dfilter

void recordBrowseFilter(const data::Cursor& c, const std::string& table1,
                        const data::Paths& paths) {
    auto file = data::findNoCase(paths.startFolder(), "dfilter.dbf");
    if (!file) return;
    // A session of its own: the caller's aliases and selection stay as they are.
    data::Session own("dfilter");
    try {
        data::Cursor& d = own.open("dfilter", *file);
        d.setOrder("table1");
        if (!d.seek(data::Value::text(table1))) {
            d.append();
            d.replace("table1", data::Value::text(table1));
        }
        std::string text = c.filter() ? c.filter().text : "";
        const int width = int(d.fields()[size_t(d.fieldIndex("filter1"))].length);
        if (int(text.size()) > width) text.resize(size_t(width));
        d.replace("filter1", data::Value::text(text));
        d.replace("order1", data::Value::text(c.order()));
    } catch (const xbase::Error&) {
        // A row held by another workstation keeps what it had.
    }
    own.closeAll();
}

bool withTablesOpen(const std::vector<FormTable>& tables, const DataContext& ctx,
                    const std::function<void()>& fn) {
    std::vector<FormTable> missing;
    for (const FormTable& t : tables)
        if (!ctx.session || !ctx.session->find(fromQ(t.alias))) missing.push_back(t);
    std::vector<QString> opened;
    if (!missing.empty() && !openFormTables(missing, ctx, opened)) return false;
    fn();
    closeFormTables(ctx, opened);
    return true;
}

}  // namespace tb::ui
