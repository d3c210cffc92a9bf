/*
 * Lets the user choose a row from a table in a modal grid and writes the choice into the field or
 * variables named by popfield. PickerRegistry::open looks a name up and runs either its program or
 * its descriptor. runPicker follows a descriptor through runOne, which prepares a cursor, shows a
 * Picker dialog and calls storePick while that cursor is still on the chosen row. A sort button
 * can close the dialog to reopen it with another order, or hand over to another registered picker.
 * The cursor is shared by the grid, the buttons and storePick, so its position is the selection;
 * runOne restores or closes it at the end.
 */
#include "ui/picker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "data/paths.h"
#include "ui/error_boundary.h"
#include "ui/grid.h"
#include "ui/keys.h"
#include "ui/prompter.h"

namespace tb::ui {

namespace {

// An empty heading falls back to the field name, so a column is never left without a header on
// that account.
std::vector<GridColumn> gridColumns(const std::vector<PickerColumn>& cols) {
    std::vector<GridColumn> out;
    for (const PickerColumn& c : cols)
        out.push_back({.controlSource = c.field,
                       .header = c.heading.isEmpty() ? c.field : c.heading,
                       .width = c.width,
                       .readOnly = true,
                       .display = c.display});
    return out;
}

// Keeps a cursor the caller already had open under the picker's alias as it was.
struct Saved {
    data::RecNo recno = 0;
    // Kept apart from recno, since a cursor at the end has no record to go back to.
    bool eof = false;
    std::string order;
    data::Filter filter;
};

}  // namespace

// Width is a fixed 20 plus 7 per character: 10 characters give 90. The heading is read as UTF-8
// while the field name is Latin-1.
PickerColumn charColumn(const char* field, int chars, const char* heading) {
    return {QString::fromLatin1(field), 20 + chars * 7, QString::fromUtf8(heading)};
}

// Fills only the start and text of a stem; the rest keeps its defaults. The start counts from 1,
// as storePick expects.
std::vector<PickerStem> stemsOf(std::initializer_list<std::pair<int, const char*>> list) {
    std::vector<PickerStem> out;
    for (const auto& [start, text] : list) out.push_back({start, QString::fromLatin1(text)});
    return out;
}

// Hides digits but keeps separators and letters, so "123-45-6789" becomes "***-**-6789". Trailing
// blanks are dropped first.
QString maskedId(const data::Value& v) {
    QString s = trimRight(toQ(v.asText()));
    int digits = 0;
    for (QChar ch : s) digits += ch.isDigit() ? 1 : 0;
    // With four digits or fewer all of them are hidden, as leaving the last four would show the
    // whole value: "1234" becomes "****".
    const int hidden = digits > 4 ? digits - 4 : digits;
    int seen = 0;
    for (QChar& ch : s)
        if (ch.isDigit() && ++seen <= hidden) ch = u'*';
    return s;
}

Picker::Picker(const PickerDescriptor& d, data::Cursor& cursor, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), desc(d), cur(cursor) {
    installKeyHook();
    setWindowTitle(d.caption);
    setModal(true);
    auto* box = new QVBoxLayout(this);
    if (!d.title.isEmpty()) {
        auto* t = new QLabel(d.title, this);
        t->setAlignment(Qt::AlignCenter);
        box->addWidget(t);
    }
    grid = new Grid(this);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid works on the caller's cursor itself, so the cursor must outlive the dialog.
    grid->bind(cur, gridColumns(d.columns));
    box->addWidget(grid, 1);
    if (!d.note.isEmpty()) {
        auto* note = new QLineEdit(d.note, this);
        note->setObjectName(QStringLiteral("note"));
        note->setReadOnly(true);
        note->setFocusPolicy(Qt::NoFocus);
        box->addWidget(note);
    }
    connect(grid, &QAbstractItemView::activated, this, &QDialog::accept);
    connect(grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    if (!d.sorts.empty()) {
        row->addWidget(new QLabel(d.sortLabel, this));
        for (size_t i = 0; i < d.sorts.size(); ++i) {
            auto* b = new QPushButton(d.sorts[i].caption, this);
            // A dialog's push buttons take Enter by default; switched off so that Enter on a grid
            // row accepts the row and does not press a button as well.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, guard(b, [this, i] { sortBy(int(i)); }));
            row->addWidget(b);
        }
    }
    row->addStretch(1);
    for (const PickerButton& pb : d.buttons) {
        auto* b = new QPushButton(pb.caption, this);
        b->setAutoDefault(false);
        // A run that returns true has finished the job, so the dialog closes as rejected and
        // nothing is stored. Otherwise the table may have changed, and the list is shown again
        // from its first row.
        connect(b, &QPushButton::clicked, this, guard(b, [this, run = pb.run] {
                    if (run && run(cur)) {
                        reject();
                        return;
                    }
                    cur.goTop();
                    grid->refreshGrid();
                }));
        row->addWidget(b);
    }
    box->addLayout(row);
    if (d.rightClick) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                guard(grid, [this](const QPoint& at) {
                    QModelIndex idx = grid->indexAt(at);
                    // Makes the row under the pointer current before the handler runs; a click
                    // below the last row keeps the present one.
                    if (idx.isValid()) grid->setCurrentIndex(idx);
                    // An empty list has no record for the handler to work on.
                    if (cur.eof()) return;
                    desc.rightClick(cur);
                    grid->refreshGrid();
                }));
    }
    if (!d.hint.isEmpty()) box->addWidget(new QLabel(d.hint, this));
    // Column widths plus 40, but at least 300: columns of 90 and 230 open at 360.
    int w = 40;
    for (const PickerColumn& c : d.columns) w += c.width;
    resize(std::max(w, 300), 420);
    grid->setFocus();
}

// Re-sorts in place when it can. A button that opens another picker, or a twin whose tag is not
// the present order, instead ends the dialog and leaves its index for runOne to read. A twin
// already in its own order is simply shown from the top again.
void Picker::sortBy(int i) {
    const SortButton& b = desc.sorts[size_t(i)];
    if (!b.opens.isEmpty() ||
        (b.twin && QString::fromStdString(cur.order()).compare(b.tag, Qt::CaseInsensitive) != 0)) {
        // Set before reject(), because runOne tells a request from a plain cancel only by this
        // index.
        twin = i;
        reject();
        return;
    }
    cur.setOrder(fromQ(b.tag));
    cur.goTop();
    grid->refreshGrid();
}

// Type-ahead: printable keys gather into one upper-case prefix, so "s" then "m" within a second
// looks for "SM". Such keys are used up here even when nothing matches; others, like Escape, go on
// to the dialog. The try block covers the whole function so that no exception passes into Qt's
// event loop.
void Picker::keyPressEvent(QKeyEvent* e) try {
    QString t = e->text();
    if (desc.typeAhead && !t.isEmpty() && t[0].isPrint() && cur.hasOrder()) {
        // A pause of more than 1000 ms starts a new prefix; the clock is invalid until the first
        // key.
        if (!typedClock.isValid() || typedClock.elapsed() > 1000) typed.clear();
        typedClock.restart();
        typed += t.toUpper();
        // A failed search can leave the cursor at the end, where accepting would pick nothing; the
        // old row is put back in that case.
        data::RecNo keep = cur.recno();
        bool found = false;
        if (!desc.typeAheadField.isEmpty()) {
            std::string field = fromQ(desc.typeAheadField);
            QString want = typed;
            // Tests the named field's start on records directly, for lists whose order is not on
            // the text being typed. Without such a field, the current order's key is searched
            // instead.
            found = cur.locate([&field, &want](const data::Cursor& c) {
                return toQ(c.text(field)).toUpper().startsWith(want);
            });
        } else {
            found = cur.seek(data::Value::text(fromQ(typed)), data::TextCompare::Shorter, true);
        }
        if (found && !cur.eof()) {
            grid->refreshGrid();
        } else if (cur.eof()) {
            cur.go(keep);
        }
        return;
    }
    QDialog::keyPressEvent(e);
} catch (...) {
    handlerFailed(this);
}

// Stores the picked row in one of two ways. If popfield matches a stem, variables are set and the
// function ends there, so the first matching stem wins. Otherwise popfield must resolve to a
// field, and the key and the matching copy list go into that field's current record. The pick
// cursor must be on a row.
void storePick(const PickerDescriptor& d, data::Cursor& pick, const QString& popfield,
               const DataContext& ctx) {
    QString keyField =
        d.keyField.isEmpty() && !d.columns.empty() ? d.columns.front().field : d.keyField;
    data::Value key = pick.get(fromQ(keyField));
    for (const PickerStem& s : d.stems) {
        // Start is 1-based and the comparison is case-sensitive: a stem with start 3 and text
        // "cust" matches "m.custno".
        if (popfield.mid(s.start - 1, s.text.size()) != s.text) continue;
        if (s.assignsOwn)
            if (auto t = Target::resolve(popfield, ctx); t && !t->isField())
                t->write(s.valueField.isEmpty() ? key : pick.get(fromQ(s.valueField)));
        // The fixed companions, when the caller has them; names are never created here.
        auto fixed = [&](const QString& var, const QString& field) {
            if (var.isEmpty() || !ctx.vars || !ctx.vars->exists(fromQ(var))) return;
            ctx.vars->set(fromQ(var), pick.get(fromQ(field)));
        };
        fixed(s.secondVariable, s.secondField);
        for (const auto& [var, field] : s.also) fixed(var, field);
        return;
    }
    auto target = Target::resolve(popfield, ctx);
    if (!target || !target->isField()) return;
    data::Cursor& caller = *target->fieldCursor();
    // With no current record in the caller's table there is nothing to write into.
    if (caller.eof()) return;
    // Written before the copies, so a TargetBlank test below already sees the new key.
    if (d.writeField) target->write(key);
    QString trimmed = trimRight(popfield);
    for (const CopyTarget& c : d.copies) {
        if (trimRight(c.name) != trimmed) continue;
        for (const CopyPair& p : c.pairs) {
            const std::string field = fromQ(p.target);
            data::Value v;
            // A continue inside this switch skips to the next pair and leaves the target field as
            // it was; a break goes on to the replace below. Pairs run in order, so a later test
            // sees what earlier pairs wrote.
            switch (p.when) {
                case CopyPair::When::Computed:
                    v = p.compute ? p.compute(pick) : data::Value();
                    if (v.isNull()) continue;
                    break;
                case CopyPair::When::TargetBlank:
                    if (!caller.get(field).empty()) continue;
                    v = pick.get(fromQ(p.source));
                    break;
                case CopyPair::When::NotBlank:
                    v = pick.get(fromQ(p.source));
                    if (v.empty()) continue;
                    break;
                case CopyPair::When::Positive:
                    v = pick.get(fromQ(p.source));
                    if (!(v.isNumeric() && v.asDouble() > 0)) continue;
                    break;
                case CopyPair::When::Always:
                    v = pick.get(fromQ(p.source));
                    break;
            }
            caller.replace(field, v);
        }
        // Only the first copy list with this name is applied.
        break;
    }
}

namespace {

// One picker form over its cursor, with the twins that only re-sort or change columns;
// set in `next` when a button asked for another registered picker.
bool runOne(const PickerDescriptor& first, const QString& popfield, const DataContext& ctx,
            QString& next) {
    // A working copy, because a twin changes the tag and columns between rounds.
    PickerDescriptor d = first;
    // A twin's columns begin with its sort field; it still stores the first picker's key.
    if (d.keyField.isEmpty() && !d.columns.empty()) d.keyField = d.columns.front().field;
    std::string alias = fromQ(d.alias.isEmpty() ? d.table : d.alias);
    // A cursor already open under the alias is used as it is, even when the descriptor supplies
    // its own rows.
    data::Cursor* existing = ctx.session->find(alias);
    Saved saved;
    data::Cursor* cur = existing;
    if (existing) {
        saved = {existing->recno(), existing->eof(), existing->order(), existing->filter()};
    } else if (d.rows) {
        try {
            std::shared_ptr<data::RecordStore> rows = d.rows(ctx);
            if (!rows) return false;
            cur = &ctx.session->open(alias, std::move(rows));
        } catch (const std::exception& e) {
            prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
            return false;
        }
    } else {
        std::filesystem::path p =
            ctx.paths ? ctx.paths->tablePath(fromQ(d.table)) : data::nativePath(fromQ(d.table));
        // With an error code the existence test does not throw. The second lookup accepts a file
        // whose name differs only in case, and a bare file name is looked for in the current
        // directory.
        std::error_code ec;
        if (!std::filesystem::exists(p, ec) &&
            !data::findNoCase(p.parent_path().empty() ? "." : p.parent_path(),
                              p.filename().string())) {
            QString group = d.group;
            // Without a group the message names the file without its extension, such as "color"
            // for color.dbf.
            if (group.isEmpty()) group = toQ(p.stem().string());
            prompter().waitKey(group + QStringLiteral(" File not found"));
            return false;
        }
        try {
            cur = &ctx.session->open(alias, p);
        } catch (const std::exception& e) {
            prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
            return false;
        }
    }
    ctx.session->select(alias);
    bool picked = false;
    // Errors are caught here so that the restoring or closing after the loop still takes place.
    try {
        for (;;) {
            // No tag: the table's record order.
            cur->setOrder(fromQ(d.tag));
            cur->clearFilter();
            if (d.filter) cur->setFilter({d.filter, "picker"});
            cur->goTop();
            Picker dialog(d, *cur);
            // Accepting an empty list leaves the cursor at the end and does not count as a pick.
            if (dialog.exec() == QDialog::Accepted && !cur->eof()) {
                // A failed store is reported but still ends the picker as picked.
                try {
                    storePick(d, *cur, popfield, ctx);
                    if (d.afterPick) d.afterPick(*cur, popfield);
                } catch (const std::exception& e) {
                    prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
                }
                picked = true;
                break;
            }
            int t = dialog.twinRequested();
            if (t < 0) break;
            const SortButton b = d.sorts[size_t(t)];
            if (!b.opens.isEmpty()) {
                next = b.opens;
                break;
            }
            // The twin: same table, filter, stems and copies; its own order and columns.
            d.tag = b.tag;
            if (!b.columns.empty()) d.columns = b.columns;
        }
    } catch (const std::exception& e) {
        // A tag the table does not have.
        prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
    }
    // The position comes last, after filter and order are back. A record that can no longer be
    // reached leaves the cursor at the end.
    if (existing) {
        existing->clearFilter();
        if (saved.filter) existing->setFilter(saved.filter);
        existing->setOrder(saved.order);
        if (saved.eof || !existing->go(saved.recno)) existing->goEof();
    } else {
        ctx.session->close(alias);
    }
    return picked;
}

}  // namespace

// Runs pickers in a chain while sort buttons ask for another one, and returns the result of the
// last one shown. Only descriptors can be chained to: the name of a program gets the not-available
// message.
bool runPicker(const PickerDescriptor& first, const QString& popfield, const DataContext& ctx) {
    if (!ctx.session) return false;
    std::string caller = ctx.session->selectedAlias();
    std::optional<PickerDescriptor> d = first;
    bool picked = false;
    while (d) {
        QString next;
        picked = runOne(*d, popfield, ctx, next);
        if (next.isEmpty()) break;
        d = pickers().descriptor(next, ctx);
        if (!d) prompter().message(kFeatureNotAvailable);
    }
    // runOne selects its own alias, so the caller's is selected again, unless it was closed
    // meanwhile.
    if (caller.empty() || ctx.session->isOpen(caller)) ctx.session->select(caller);
    return picked;
}

// A name may stand for a descriptor or a program but not both, so both maps are checked. An entry
// with an empty function also blocks the name, although has() and names() pass over it.
void PickerRegistry::add(const QString& name, Factory make) {
    if (factories.count(name) || programs.count(name))
        throw std::logic_error("picker registered twice: " + name.toStdString());
    factories[name] = std::move(make);
}

void PickerRegistry::addProgram(const QString& name, Program run) {
    if (factories.count(name) || programs.count(name))
        throw std::logic_error("picker registered twice: " + name.toStdString());
    programs[name] = std::move(run);
}

// Erasing from the other map keeps the name unique; otherwise open(), which looks for programs
// first, would go on running the old program.
void PickerRegistry::replace(const QString& name, Factory make) {
    programs.erase(name);
    factories[name] = std::move(make);
}

void PickerRegistry::replaceProgram(const QString& name, Program run) {
    factories.erase(name);
    programs[name] = std::move(run);
}

QStringList PickerRegistry::names() const {
    QStringList out;
    for (const auto& [name, make] : factories)
        if (make) out << name;
    for (const auto& [name, run] : programs)
        if (run) out << name;
    // The two maps are appended one after the other, so the joined list needs its own sort.
    out.sort();
    return out;
}

void PickerRegistry::remove(const QString& name) {
    factories.erase(name);
    programs.erase(name);
}

bool PickerRegistry::has(const QString& name) const {
    auto it = factories.find(name);
    if (it != factories.end() && it->second) return true;
    auto p = programs.find(name);
    return p != programs.end() && p->second;
}

PickerRegistry::Program PickerRegistry::program(const QString& name) const {
    auto it = programs.find(name);
    return it == programs.end() ? Program() : it->second;
}

// The factory runs on every call, so the descriptor reflects the context given now.
std::optional<PickerDescriptor> PickerRegistry::descriptor(const QString& name,
                                                           const DataContext& ctx) const {
    auto it = factories.find(name);
    if (it == factories.end() || !it->second) return std::nullopt;
    return it->second(ctx);
}

// Programs come before descriptors. A runner, when set, takes the place of both and gets an empty
// descriptor for a program; an unknown name never reaches it.
bool PickerRegistry::open(const QString& name, const QString& popfield,
                          const DataContext& ctx) const {
    // Copies: the registry may change while the picker or program runs.
    Runner run = runner;
    if (Program p = program(name)) return run ? run(name, {}, popfield, ctx) : p(popfield, ctx);
    std::optional<PickerDescriptor> d = descriptor(name, ctx);
    if (!d) {
        prompter().message(kFeatureNotAvailable);
        return false;
    }
    if (run) return run(name, *d, popfield, ctx);
    return runPicker(*d, popfield, ctx);
}

void PickerRegistry::setRunner(Runner r) { runner = std::move(r); }

// Built on the first call, so registrations made during static initialisation find it ready.
PickerRegistry& pickers() {
    static PickerRegistry registry;
    return registry;
}

bool openPicker(const QString& name, const QString& popfield, const DataContext& ctx) {
    return pickers().open(name, popfield, ctx);
}

// A null source means both tables use the same field name: copyTo("city", nullptr, when) copies
// city to city.
CopyPair copyTo(const char* target, const char* source, CopyPair::When when) {
    const QString t = QString::fromLatin1(target);
    return {source ? QString::fromLatin1(source) : t, t, when};
}

}  // namespace tb::ui
