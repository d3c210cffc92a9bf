/*
 * Shows the child rows whose link equals the parent's current link and runs the shortcut menu's
 * operations on them. follow sets the child's order, filter and relation, and bindColumns gives
 * the grid a matching row range, so cursor and grid agree on which rows belong. A menu choice
 * reaches detailGridpop through the form's gridpop; it puts the child on the grid's row, runs the
 * operation, saves, finds a live row and refreshes. The closures hold a pointer to the parent
 * cursor, which must stay open while the grid is bound to it.
 */
#include "ui/detail_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <stdexcept>

#include "data/commit.h"
#include "data/paths.h"
#include "data/session.h"
#include "ui/error_boundary.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::ui {

// The reference points into cols, so it is good only until the vector is resized.
DetailColumn& detailColumn(std::vector<DetailColumn>& cols, std::string_view field) {
    for (DetailColumn& c : cols)
        if (c.field == field) return c;
    throw std::logic_error("no grid column shows " + std::string(field));
}

namespace {

std::filesystem::path layoutPath(const DetailGridConfig& cfg, const DataContext& ctx) {
    std::filesystem::path folder = ctx.paths ? ctx.paths->startFolder() : data::folderAtStart();
    // An installation may ship the file in any letter case.
    if (auto found = data::findNoCase(folder, fromQ(cfg.layoutFile))) return *found;
    // With no file yet, the configured spelling names the one a save creates.
    return folder / fromQ(cfg.layoutFile);
}

// Link values of child and parent: numbers by value, text as stored without trailing
// blanks.
bool sameLink(const data::Value& a, const data::Value& b) {
    if (a.isNumeric() && b.isNumeric()) return a.asDouble() == b.asDouble();
    if (a.isText() && b.isText()) return data::compareText(a.asText(), b.asText()) == 0;
    // Mixed kinds do not match: the number 5 and the text "5" are different links.
    return false;
}

// A parent on a record whose link is not blank.
bool linkedTo(const data::Cursor& parent, const std::string& field) {
    if (parent.eof()) return false;
    const data::Value v = parent.get(field);
    if (v.isText()) return !data::trim(v.asText()).empty();
    // A numeric zero counts as a link here; only null does not.
    return !v.isNull();
}

// The row the user is on in the grid is the current child row.
void followGrid(const DetailHost& h, data::Cursor& child) {
    if (!h.grid || !h.grid->cursorModel()) return;
    QModelIndex i = h.grid->currentIndex();
    if (!i.isValid()) return;
    data::RecNo r = h.grid->cursorModel()->recnoAt(i.row());
    // Record number 0 names no row to go to, so the child stays where it is.
    if (r != 0 && child.recno() != r) child.go(r);
}

}  // namespace

DetailGrid::DetailGrid(DetailGridConfig config, QWidget* parent)
    : Grid(parent), cfg(std::move(config)) {
    setObjectName(cfg.name);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void DetailGrid::bindColumns(data::Cursor& child) {
    std::vector<GridColumn> cols;
    for (const DetailColumn& c : cfg.columns)
        cols.push_back({.controlSource = toQ(cfg.child + "." + c.field),
                        .header = c.header,
                        .width = c.width,
                        .format = c.format,
                        .readOnly = c.readOnly,
                        .statusText = c.statusText,
                        .gotFocus = c.gotFocus,
                        .dblClick = c.dblClick,
                        .background = c.background,
                        .editBackground = c.editBackground,
                        .left = c.left,
                        .editor = c.editor});
    // first seeks the parent's first row in the child's tag and within tells where the run of rows
    // ends, which relies on the tag keeping equal links together. Without a tag, or before follow
    // has set parent_, the range stays empty and does not limit the grid.
    RowRange range;
    if (parent_ && !cfg.childTag.empty()) {
        // The closures read the parent through this pointer at each call, so they follow its moves
        // without a new bind.
        data::Cursor* head = parent_;
        const std::string own = cfg.childField, theirs = cfg.parentLink();
        const bool emptyWhenBlank = cfg.emptyWhenBlank;
        range.first = [head, theirs, emptyWhenBlank](data::Cursor& w) {
            if (emptyWhenBlank && !linkedTo(*head, theirs)) return false;
            return w.seek(head->get(theirs));
        };
        range.within = [head, own, theirs](const data::Cursor& w) {
            return sameLink(w.get(own), head->get(theirs));
        };
    }
    bind(child, std::move(cols), {}, std::move(range));
    // Hiding needs the columns to exist, so it comes after bind.
    for (size_t i = 0; i < cfg.columns.size(); ++i) setColumnHidden(int(i), cfg.columns[i].hidden);
}

void DetailGrid::follow(data::Cursor& parent, data::Cursor& child) {
    // The seek in the row range works in the child's current order, so the tag must be in force
    // before the grid is bound.
    if (!cfg.childTag.empty()) child.setOrder(cfg.childTag);
    data::Cursor* head = &parent;
    // Set before bindColumns, which builds the row range only when the parent is known.
    parent_ = &parent;
    const std::string own = cfg.childField, theirs = cfg.parentLink();
    const bool emptyWhenBlank = cfg.emptyWhenBlank;
    // The text describes the condition: childField "recnum" under parent "rdmast" with no
    // parentField gives "recnum = rdmast.recnum".
    child.setFilter({[head, own, theirs, emptyWhenBlank](const data::Cursor& c) {
                         if (emptyWhenBlank && !linkedTo(*head, theirs)) return false;
                         return sameLink(c.get(own), head->get(theirs));
                     },
                     own + " = " + cfg.parent + "." + theirs});
    // Any earlier relation to this child goes first, so calling follow again leaves just one.
    parent.removeRelation(&child);
    parent.setRelation(child, [theirs](const data::Cursor& p) { return p.get(theirs); });
    bindColumns(child);
}

// Without emptyWhenBlank the answer is true even before follow; with it, a parent not yet set
// counts as unlinked.
bool DetailGrid::linked() const {
    if (!cfg.emptyWhenBlank) return true;
    return parent_ && linkedTo(*parent_, cfg.parentLink());
}

// Ignores letter case, unlike detailColumn, which needs the exact spelling.
int DetailGrid::columnOf(std::string_view field) const {
    for (size_t i = 0; i < cfg.columns.size(); ++i)
        if (data::lower(cfg.columns[i].field) == data::lower(field)) return int(i);
    return -1;
}

bool DetailGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // NoEditTriggers does not ask for an editor, so such calls pass through; other triggers are
    // stopped while the parent has no link.
    if (trigger != NoEditTriggers && !linked()) return false;
    return Grid::edit(index, trigger, event);
}

QMenu* DetailGrid::shortcutMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Bars count from 1 and the entries from 0: with the default menu, "Remove Record" is entry 1
    // and reports bar 2.
    for (int bar = 1; bar <= int(cfg.menu.size()); ++bar)
        connect(menu->addAction(cfg.menu[bar - 1]), &QAction::triggered, this,
                guard(this, [this, bar] {
                    if (gridpop) gridpop(bar);
                }));
    return menu;
}

void DetailGrid::contextMenuEvent(QContextMenuEvent* e) try {
    e->accept();
    if (!linked() || (menuEnabled && !menuEnabled())) return;
    // The menu closes before gridpop runs: its action is queued behind exec.
    QMenu* menu = shortcutMenu(this);
    // The grid is the menu's parent, so without this each menu opened would stay in memory until
    // the grid goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(e->globalPos());
} catch (...) {
    handlerFailed(this);
}

// Sends a made-up keyboard event through contextMenuEvent, so the same checks apply as for a right
// click. With no current cell the menu opens at the viewport's top left corner.
void DetailGrid::popMenu() {
    QRect cell = visualRect(currentIndex());
    QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    QContextMenuEvent e(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    contextMenuEvent(&e);
}

void DetailGrid::keyPressEvent(QKeyEvent* e) try {
    if (cfg.downArrowMenu && e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier &&
        cursorModel()) {
        CursorModel* m = cursorModel();
        // More rows are fetched first; otherwise the last row loaded so far would pass for the
        // last row there is.
        if (m->canFetchMore({})) m->fetchMore({});
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        // On row 4 of 5 (counted from 0) this is 5 >= 5 and the menu opens. With no current row,
        // row is -1 and only an empty grid qualifies.
        if (row + 1 >= m->rowCount()) {
            e->accept();
            popMenu();
            return;
        }
    }
    Grid::keyPressEvent(e);
} catch (...) {
    handlerFailed(this);
}

LayoutKeys DetailGrid::layoutKeys() const {
    LayoutKeys keys;
    for (size_t i = 0; i < cfg.columns.size(); ++i) {
        int k = cfg.columns[i].layoutKey;
        // Layout keys 0, -1 and 7 on the first three columns give 1, 0 and 7.
        keys.push_back(k == 0 ? int(i) + 1 : k < 0 ? 0 : k);
    }
    return keys;
}

void DetailGrid::saveLayoutFile(const DataContext& ctx) const {
    saveLayout(toQ(layoutPath(cfg, ctx).string()), cfg.orderPrefix, cfg.widthPrefix, layoutKeys());
}

// The result says that the file was read, not that any of its values was used.
bool DetailGrid::restoreLayoutFile(const DataContext& ctx) {
    bool done = false;
    std::filesystem::path f = layoutPath(cfg, ctx);
    if (std::filesystem::exists(f)) {
        // The file is read into a set of its own, so only the names applyLayout returns reach
        // ctx's variables.
        data::Variables file;
        try {
            file.restore(f.string(), false);
            done = true;
        } catch (const std::exception&) {
            done = false;  // unreadable: the designed layout stays
        }
        if (done)
            for (const std::string& name :
                 applyLayout(file, cfg.orderPrefix, cfg.widthPrefix, layoutKeys()))
                if (ctx.vars) ctx.vars->set(name, file.get(name));
    }
    refreshGrid();
    return done;
}

void appendLinkedRow(DetailHost& h, data::Cursor& child, data::Cursor& parent) {
    const DetailGridConfig& cfg = h.grid->config();
    h.setDetrec(int64_t(child.recordCount()) + 1);
    const data::Value link = parent.get(cfg.parentLink());
    child.append();
    // Until it carries the parent's link, the new row fails the filter that follow sets.
    child.replace(cfg.childField, link);
}

bool removeDetailRow(DetailHost& h, data::Cursor& child,
                     const std::function<void(data::Cursor&)>& before) {
    // The question comes before the row is checked, so it is asked even when there is nothing to
    // remove.
    Answer a = prompter().message(kDeleteDetail, Buttons::YesNo, Icon::Question,
                                  QStringLiteral("Delete Warning"));
    // Nothing to remove when the parent has no child row.
    if (a != Answer::Yes || child.eof() || child.deleted()) return false;
    uint32_t count = child.recordCount();
    if (count > 0) h.setDetrec(int64_t(count) - 1);
    // Runs while the row is still unmarked, so it can read and change it as a live row.
    if (before) before(child);
    child.markDeleted();
    return true;
}

namespace {

// The parent's first row, sought in the child's tag; the end when it has none.
void goFirstRow(const DetailGridConfig& cfg, data::Cursor& child, data::Cursor& parent) {
    // With no tag there is nothing to seek in, so the child's top is taken.
    bool on = cfg.childTag.empty() ? child.goTop() : child.seek(parent.get(cfg.parentLink()));
    if (!on) child.goEof();
}

}  // namespace

bool editDetailRow(DetailHost& h, data::Cursor& child, data::Cursor& parent,
                   const std::function<void()>& openEditor) {
    const QString alias = toQ(child.alias());
    // Noted before the editor opens, since the editor may move the child.
    const data::RecNo row = child.recno();
    if (h.buttons) h.buttons->rememberRecord(alias, row);
    // Cleared first, so a true left by an earlier edit cannot count: an editor that sets nothing
    // means discard.
    if (h.ctx.vars) h.ctx.vars->setLogical("keepedit", false);
    if (openEditor) openEditor();
    const bool keep = h.ctx.vars && h.ctx.vars->logical("keepedit");
    data::Session* s = h.ctx.session;
    if (!s || !s->isOpen(child.alias())) return keep;
    if (keep) {
        if (h.updateRows) h.updateRows();
        return keep;
    }
    // Without a button set, only the child's own pending changes are reverted.
    if (h.buttons) {
        h.buttons->discardPending();
    } else if (child.hasChanges()) {
        child.revert();
    }
    s->select(child.alias());
    // Comes after the discard, in case the noted row went with it. Row 0, a missing row or a
    // failed move all lead to the parent's first row.
    if (row == 0 || !child.exists(row) || !child.go(row))
        goFirstRow(h.grid->config(), child, parent);
    return keep;
}

bool duplicateDetailRow(DetailHost& h, data::Cursor& child,
                        const std::vector<std::string>& fields) {
    if (child.eof() || child.deleted()) return false;
    std::vector<data::Value> row;
    // The values are copied out before the append; read after it, they would be the new row's.
    for (const std::string& f : fields) row.push_back(child.get(f));
    data::RecNo r = child.append();
    for (size_t i = 0; i < fields.size(); ++i) child.replace(fields[i], row[i]);
    h.setDetrec(r);
    return true;
}

namespace {

// The row r of alias deleted and saved when it is still stored unused; the pointer goes
// back to where it stood, or to the first row after a row deleted.
void deleteUnusedRow(data::Session& s, const std::string& alias, data::RecNo r,
                     const std::function<bool(const data::Cursor&)>& unused) {
    data::Cursor* c = s.find(alias);
    // A child with pending changes is left alone, because the commit below would save those too.
    if (!c || c->hasChanges() || !c->exists(r)) return;
    const data::RecNo keep = c->eof() ? 0 : c->recno();
    if (!c->go(r)) return;
    // The row is judged as it stands now, so one filled in since it was added is kept.
    if (!c->deleted() && unused(*c)) {
        c->markDeleted();
        data::commitCursor(*c, &prompts());
    }
    // If the pointer stood at the end, on r itself or on a row now gone, the child goes to its top
    // instead.
    if (keep != 0 && keep != r && c->exists(keep))
        c->go(keep);
    else if (!c->goTop())
        c->goEof();
}

}  // namespace

void detailGridpop(int bar, DetailHost& h, const DetailOps& ops) {
    data::Session* s = h.ctx.session;
    if (!h.grid || !s) return;
    const DetailGridConfig& cfg = h.grid->config();
    if (!s->isOpen(cfg.child) || !s->isOpen(cfg.parent)) return;
    data::Cursor& parent = s->cursor(cfg.parent);
    if (h.headrec) *h.headrec = parent.recno();
    s->select(cfg.child);
    data::Cursor& child = s->cursor(cfg.child);
    // The operations act on the child's current row, which need not be the one highlighted in the
    // grid until this is done.
    followGrid(h, child);
    h.setDetrec(child.eof() ? 0 : child.recno());
    const DetailOp* op = bar == 1   ? &ops.add
                         : bar == 2 ? &ops.remove
                         : bar == 3 ? &ops.duplicate
                         : bar == 4 ? &ops.edit
                                    : nullptr;
    // An unknown bar or an operation the form did not supply ends here, with headrec and detrec
    // already noted.
    if (!op || !*op) return;
    (*op)(h, child, parent);
    if (bar != 4 && h.updateRows) h.updateRows();
    // Asked again because the operation and the save run the form's code, which may have closed
    // the child.
    if (!s->isOpen(cfg.child)) return;
    s->select(cfg.child);
    // A removed row is no longer current: the parent's first row is (sought in the tag,
    // so that no other parent's rows are read), or its last one in record order.
    if (!child.eof() && child.deleted()) {
        if (cfg.childTag.empty()) {
            if (!child.goBottom()) child.goEof();
        } else {
            goFirstRow(cfg, child, parent);
        }
    }
    // The save keeps the pointer on a new row under its stored number.
    if ((bar == 1 || bar == 3) && !child.eof() && child.recno() > 0) h.setDetrec(child.recno());
    // Registered after the save, so r is the stored number. The child is kept by alias and looked
    // up again when the edit is reverted, as its cursor may be closed by then.
    if (bar == 1 && ops.unused && h.buttons && !child.eof() && child.recno() > 0)
        h.buttons->takeBack.push_back([s, alias = cfg.child, r = child.recno(), unused = ops.unused] {
            deleteUnusedRow(*s, alias, r, unused);
        });
    // Comes last, so the grid shows the rows as saved and the child's final position.
    h.grid->refreshGrid();
}

}  // namespace tb::ui
