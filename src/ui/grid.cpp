/*
 * Shows the records of a cursor as table rows, read in chunks as the view asks for them, and
 * writes edited cells back. The model walks and reads through cursors of its own, so showing rows
 * leaves the bound cursor where it is; that cursor moves when the user changes row or a cell is
 * stored. An edit goes from the delegate, which holds back text it cannot read, to the model's
 * setData, then through the column's valid and left events. Grid moves the cursor with the current
 * cell, using flags so that a refresh or a finished edit does not run column events twice.
 */
#include "ui/grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

#include "data/cursor.h"
#include "data/variables.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/field_controller.h"
#include "ui/prompter.h"
#include "ui/status.h"

namespace tb::ui {

namespace {
// The rows gathered by one fetchMore; both the plain and the paired walk stop at this count and
// carry on from there next time.
constexpr int kChunk = 256;

// The part after the first dot: "rsal.tagnum" gives "tagnum", and a name without a dot is returned
// whole.
QString fieldPart(const QString& source) {
    int dot = int(source.indexOf(u'.'));
    return dot >= 0 ? source.mid(dot + 1) : source;
}

// A negative field, as a computed column has, gives an empty FieldInfo, so callers may pass
// fieldOf's result unchecked.
FieldInfo infoOf(const data::Cursor& c, int field) {
    if (field < 0) return {};
    const data::FieldDef& f = c.fields()[size_t(field)];
    return {f.type, int(f.length), int(f.decimals)};
}

// Editors as the columns ask; a drop-down column gets its list.
class ColumnDelegate : public QStyledItemDelegate {
  public:
    ColumnDelegate(CursorModel* m, QObject* parent) : QStyledItemDelegate(parent), model(m) {}
    // A column's own editor factory wins over the standard one and gets no input mask; the edit
    // colour applies to both kinds.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& idx) const override {
        const GridColumn& col = model->columns()[size_t(idx.column())];
        QWidget* w =
            col.editor ? col.editor(parent) : QStyledItemDelegate::createEditor(parent, o, idx);
        // A date cell fills in its slashes as a date box does.
        if (auto* line = qobject_cast<QLineEdit*>(w); line && !col.editor) {
            const int f = model->fieldOf(idx.column());
            // Its digits permitted, not required: a short date is read (or refused) as the
            // box reads it, not held back by the editor.
            QString mask = col.format.qtInputMask(infoOf(model->cursor(), f));
            // In a Qt mask 9 demands a digit and 0 merely permits one, so "99/99/9999" becomes
            // "00/00/0000". The character after a backslash is skipped, so an escaped 9 stays a
            // literal 9.
            for (qsizetype i = 0; i < mask.size(); ++i) {
                if (mask[i] == u'\\')
                    ++i;  // a literal
                else if (mask[i] == u'9')
                    mask[i] = u'0';
            }
            if (f >= 0 && !mask.isEmpty()) line->setInputMask(mask);
        }
        // Auto-fill makes the editor paint its own background, so the cell's text does not show
        // through from below.
        if (w && col.editBackground.isValid()) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, col.editBackground);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        }
        return w;
    }
    // A value that is not in the list leaves the drop-down with no row selected; an editable one
    // still shows it as text, so opening the cell does not hide what is stored.
    void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
        if (auto* dd = qobject_cast<DropDown*>(editor)) {
            int r = dd->findBound(idx.data(Qt::EditRole).toString());
            dd->setCurrentIndex(r);
            if (r < 0 && dd->isEditable()) dd->setEditText(idx.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, idx);
    }
    // The order matters: unreadable text stops here before anything is stored, then the value is
    // stored, then valid is asked, and the left event runs only if valid agrees.
    void setModelData(QWidget* editor, QAbstractItemModel* m,
                      const QModelIndex& idx) const override {
        // Left otherwise than by a key (an arrow, a click): what it cannot read is said,
        // and the cell is edited again with what was typed.
        if (const QString why = unreadable(editor, idx); !why.isEmpty()) {
            holdRefusedClick();
            prompter().waitKey(why);
            auto* view = qobject_cast<Grid*>(parent());
            // The text is copied now because the view closes this editor once the commit is over.
            // The cast holds since unreadable gives a message for a QLineEdit and nothing else.
            const QString typed = static_cast<QLineEdit*>(editor)->text();
            QPersistentModelIndex keep(idx);
            if (view) {
                // Reopening waits for the event loop, as the view is still in the middle of
                // closing the present editor. The persistent index turns invalid if the model is
                // reset meanwhile, and the cell is then left alone.
                QTimer::singleShot(
                    0, view, guard(view, [view, keep, typed] {
                        if (!keep.isValid()) return;
                        view->setCurrentIndex(keep);
                        // This form of edit passes NoEditTriggers, so the column's when is not
                        // asked a second time.
                        view->edit(keep);
                        if (auto* line = qobject_cast<QLineEdit*>(view->indexWidget(keep)))
                            line->setText(typed);
                    }));
            }
            return;
        }
        // The value stored is the one bound to the chosen row, which may differ from the text the
        // list shows.
        if (auto* dd = qobject_cast<DropDown*>(editor)) {
            m->setData(idx, dd->boundValue(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, m, idx);
        }
        // A refusing Valid puts the cell back into editing.
        const GridColumn& col = model->columns()[size_t(idx.column())];
        // valid runs after the value has gone to the model, so it can look at the cursor's new
        // contents. Refusing does not undo the store; it reopens the cell and, by returning early,
        // keeps the left event from running.
        if (col.valid && !col.valid()) {
            auto* view = qobject_cast<QAbstractItemView*>(parent());
            QPersistentModelIndex keep(idx);
            if (view)
                QTimer::singleShot(0, view, guard(view, [view, keep] {
                                       if (keep.isValid()) {
                                           view->setCurrentIndex(keep);
                                           view->edit(keep);
                                       }
                                   }));
            return;
        }
        if (auto* grid = qobject_cast<Grid*>(parent())) grid->committedCell(idx);
    }

  protected:
    // Tab, Shift+Tab and Return do not leave a cell whose text cannot be read: the boxes'
    // message, and the editor keeps the focus and what was typed.
    bool eventFilter(QObject* o, QEvent* e) override try {
        // Returning true swallows the key, so the base filter never sees it and neither commits
        // nor closes the editor. The cell is taken from the view's current index, as the filter is
        // handed only the editor.
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            auto* editor = qobject_cast<QWidget*>(o);
            auto* view = qobject_cast<QAbstractItemView*>(parent());
            if (editor && view &&
                (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return ||
                 k == Qt::Key_Enter)) {
                if (const QString why = unreadable(editor, view->currentIndex()); !why.isEmpty()) {
                    prompter().waitKey(why);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    } catch (...) {
        return handlerFailed(this);
    }

  public:
    // The message the form's boxes give for what the cell's editor holds, empty when it
    // reads as a value of the cell's field.
    QString unreadable(QWidget* editor, const QModelIndex& idx) const {
        // Only plain text editors on a real field are judged; drop-downs, custom editors and
        // computed columns give an empty message. A failed parse is reported for date types D and
        // T and for the numeric types listed; for other types it passes without a message.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || !idx.isValid()) return {};
        const GridColumn& col = model->columns()[size_t(idx.column())];
        const int f = model->fieldOf(idx.column());
        if (col.editor || f < 0) return {};
        const FieldInfo fi = infoOf(model->cursor(), f);
        if (col.format.parse(line->text(), fi)) return {};
        if (fi.type == 'D' || fi.type == 'T') return kInvalidDate;
        if (QByteArrayView("NFIYB").contains(fi.type)) return kInvalidNumber;
        return {};
    }

  private:
    CursorModel* model;
};

// Two cursors of the grid's own on the cursor's records: one walks the rows in order,
// one reads the cells, so the grid's cursor never moves for the display.
// A walking cursor like main: its order and filter.
void follow(data::Cursor& c, const data::Cursor& main) {
    // Deleted-record display, order and filter are copied as they stand at this moment; a later
    // change on main reaches the walker when reload builds a new one.
    c.setShowDeleted(main.showDeleted());
    if (!main.order().empty()) {
        try {
            c.followOrder(main);
        } catch (const std::exception&) {
            // An order held in memory only; record order then.
        }
    }
    if (main.filter()) c.setFilter(main.filter());
}

// The part before the first dot, trimmed and in lower case: "RSal.tagnum" gives "rsal". Without a
// dot it is empty, which places the column on the grid's own cursor.
QString aliasPart(const QString& source) {
    int dot = int(source.indexOf(u'.'));
    return dot >= 0 ? source.left(dot).trimmed().toLower() : QString();
}

}  // namespace

// The cursors behind one load of the rows. c and o keep their place between fetches, so nothing
// else may move them; reader and oreader jump to whatever record a cell needs. The readers show
// deleted records, so a listed row can still be read after its record is marked deleted. o and
// oreader exist only for a paired grid.
struct CursorModel::Walker {
    data::Cursor c;
    data::Cursor reader;
    std::unique_ptr<data::Cursor> o, oreader;  // paired table
    Walker(data::Cursor& main, data::Cursor* other, bool ranged)
        : c(main.session(), main.alias() + "_view", main.storePtr()),
          reader(main.session(), main.alias() + "_cell", main.storePtr()) {
        reader.setShowDeleted(true);
        follow(c, main);
        if (ranged) c.clearFilter();  // the range stands for it
        if (other) {
            o = std::make_unique<data::Cursor>(other->session(), other->alias() + "_view",
                                               other->storePtr());
            oreader = std::make_unique<data::Cursor>(other->session(), other->alias() + "_cell",
                                                     other->storePtr());
            oreader->setShowDeleted(true);
            follow(*o, *other);
        }
    }
};

CursorModel::CursorModel(data::Cursor& cursor, std::vector<GridColumn> columns, QObject* parent,
                         GridPairing pairing, RowRange r)
    : QAbstractTableModel(parent),
      cur(cursor),
      cols(std::move(columns)),
      pair(std::move(pairing)),
      range(std::move(r)) {
    // Each column is resolved once to a table and a field index, so others and fields run parallel
    // to cols. A negative index marks a column without a field, which data then computes through
    // the column's value function.
    const QString otherAlias = pair.other ? toQ(pair.other->alias()) : QString();
    for (const GridColumn& c : cols) {
        const bool theirs = pair.other && aliasPart(c.controlSource) == otherAlias;
        others.push_back(theirs);
        const data::Cursor& on = theirs ? *pair.other : cur;
        fields.push_back(on.fieldIndex(fromQ(fieldPart(c.controlSource))));
    }
    reload();
}

// Defined here, where Walker is a complete type, because the unique_ptr in the header needs that
// to delete it.
CursorModel::~CursorModel() = default;

// Drops all rows and starts a new walk. A pairing takes precedence over a range, which is then not
// used at all.
void CursorModel::reload() {
    beginResetModel();
    walker = std::make_unique<Walker>(cur, pair.other, bool(range) && !pair.other);
    recnos.clear();
    otherRecnos.clear();
    inGroup = false;
    if (range && !pair.other) {
        // No first row, or one outside the range, finishes the walk at once. A range must supply
        // both functions: its bool test looks at first alone, while within is called without a
        // check.
        done = !range.first(walker->c) || walker->c.eof() || !range.within(walker->c);
    } else {
        done = !walker->c.goTop();
    }
    endResetModel();
    // The first chunk comes after the reset has ended, because rows may not be inserted while a
    // model reset is open.
    if (!done) fetchMore({});
}

bool CursorModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !done;
}

namespace {
// Only text can be blank; a numeric zero counts as a key and is looked up.
bool blankKey(const data::Value& v) { return v.isText() && data::trim(v.asText()).empty(); }
}  // namespace

// The next rows of a paired grid; sets done at the end of the cursor.
void CursorModel::fetchPaired(std::vector<int64_t>& more, std::vector<int64_t>& moreOther) {
    data::Cursor& c = walker->c;
    data::Cursor& o = *walker->o;
    // With main keys A, B and other holding A, A, C, an expanded grid gets two rows for A and none
    // for B. Unexpanded, A gives one row, on the record the seek finds. inGroup and groupKey live
    // in the model, so a group cut off at the chunk limit resumes on its next record.
    while (int(more.size()) < kChunk) {
        if (!inGroup) {
            if (c.eof()) {
                done = true;
                return;
            }
            const data::Value key = c.get(pair.mainField);
            // A main record with a blank key or no partner yields no row and does not count toward
            // the chunk.
            if (blankKey(key) || !o.seek(key)) {
                c.skip(1);
                continue;
            }
            if (!pair.expand) {
                more.push_back(c.recno());
                moreOther.push_back(o.recno());
                c.skip(1);
                continue;
            }
            inGroup = true;
            groupKey = key;
        }
        more.push_back(c.recno());
        moreOther.push_back(o.recno());
        // other has already moved on when the group is tested, so the next pass pushes the new
        // record directly. When the key changes or other ends, the main cursor advances and the
        // next key is sought afresh.
        if (!o.skip(1) || data::compare(o.get(pair.otherField), groupKey) != 0) {
            inGroup = false;
            c.skip(1);
        }
    }
}

void CursorModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || done) return;
    std::vector<int64_t> more;
    if (pair.other) {
        std::vector<int64_t> moreOther;
        fetchPaired(more, moreOther);
        if (more.empty()) return;
        beginInsertRows({}, int(recnos.size()), int(recnos.size() + more.size()) - 1);
        recnos.insert(recnos.end(), more.begin(), more.end());
        otherRecnos.insert(otherRecnos.end(), moreOther.begin(), moreOther.end());
        endInsertRows();
        return;
    }
    auto ended = [this] { return walker->c.eof() || (range && !range.within(walker->c)); };
    // Hidden records are skipped without counting, so a chunk ends short only when the walk itself
    // has ended. rowOf relies on this: each fetch either adds rows or sets done.
    while (int(more.size()) < kChunk && !ended()) {
        // A record marked deleted in the buffer is hidden as it will be once saved.
        const data::PendingRow* p = cur.pending(walker->c.recno());
        if (!(p && p->deleted && !cur.showDeleted())) more.push_back(walker->c.recno());
        walker->c.skip(1);
    }
    if (ended()) {
        // Setting done here also ensures the buffered additions are appended once. They are
        // recognised by their negative record numbers, and those already deleted in the buffer are
        // left out.
        done = true;
        // Records added in the buffer come last.
        for (data::RecNo r : cur.changedRecords())
            if (r < 0) {
                const data::PendingRow* p = cur.pending(r);
                if (p && !p->deleted) more.push_back(r);
            }
    }
    if (more.empty()) return;
    // The bounds are inclusive: 10 new rows after 256 are announced as 256 to 265.
    beginInsertRows({}, int(recnos.size()), int(recnos.size() + more.size()) - 1);
    recnos.insert(recnos.end(), more.begin(), more.end());
    // Kept as long as recnos, with 0 for no partner, so both can be indexed by the same row.
    otherRecnos.resize(recnos.size(), 0);
    endInsertRows();
}

int CursorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(recnos.size());
}

int CursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cols.size());
}

int64_t CursorModel::recnoAt(int row) const {
    return row >= 0 && row < int(recnos.size()) ? recnos[size_t(row)] : 0;
}

int64_t CursorModel::otherAt(int row) const {
    return row >= 0 && row < int(otherRecnos.size()) ? otherRecnos[size_t(row)] : 0;
}

// Searches the loaded rows, then fetches and searches only the new ones, until found or done; a
// record that is not listed therefore costs a walk to the end. When the exact pair is missing, the
// first row with the same main record is taken.
int CursorModel::rowOf(int64_t recno, int64_t other) {
    size_t from = 0;
    for (;;) {
        for (size_t i = from; i < recnos.size(); ++i)
            if (recnos[i] == recno && (other == 0 || otherRecnos[i] == other)) return int(i);
        from = recnos.size();
        if (done) break;
        fetchMore({});
    }
    if (other == 0) return -1;
    for (size_t i = 0; i < recnos.size(); ++i)
        if (recnos[i] == recno) return int(i);
    return -1;
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    // An invalid colour is returned as an empty variant, which leaves the view's own background in
    // place.
    if (index.isValid() && role == Qt::BackgroundRole) {
        const QColor& c = cols[size_t(index.column())].background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    int f = fields[size_t(index.column())];
    const GridColumn& col = cols[size_t(index.column())];
    data::RecNo r = recnos[size_t(index.row())];
    // A computed column is worked out from a whole record: the grid's cursor when it stands on
    // this row, otherwise the reader, refreshed first.
    if (f < 0) {
        if (!col.value) return {};
        const data::Cursor* row = nullptr;
        if (r == cur.recno() && !cur.eof())
            row = &cur;
        else if (walker->reader.go(r))
            row = &walker->reader;
        if (!row) return {};
        if (row == &walker->reader) walker->reader.refresh();  // as stored now
        QString s = col.format.display(col.value(*row), {});
        return role == Qt::EditRole ? s.trimmed() : s;
    }
    data::Value v;
    if (onOther(index.column())) {
        data::RecNo o = otherRecnos[size_t(index.row())];
        data::Cursor& rd = *walker->oreader;
        // A missing partner or a null value shows as an empty string, and the column's display
        // function is not called for it.
        v = o != 0 && rd.go(o) ? rd.get(f) : data::Value{};
        if (v.isNull()) return QString();
        if (col.display) return col.display(v);
        QString s = col.format.display(v, infoOf(*pair.other, f));
        if (col.firstChars > 0) s = s.left(col.firstChars);
        return role == Qt::EditRole ? s.trimmed() : s;
    }
    // Buffered changes come first, so unsaved edits show on rows the cursor has left. Next comes
    // the cursor itself if it is on the row, and last the reader's stored record.
    if (const data::PendingRow* p = cur.pending(r)) {
        v = p->current[size_t(f)];
    } else if (r == cur.recno() && !cur.eof()) {
        v = cur.get(f);
    } else if (walker->reader.go(r)) {
        v = walker->reader.get(f);
    }
    // A display function replaces formatting altogether, so neither firstChars nor trimming
    // applies to its text.
    if (col.display) return col.display(v);
    QString s = col.format.display(v, infoOf(cur, f));
    if (col.firstChars > 0) s = s.left(col.firstChars);
    // The editor gets the text without padding, so the user does not type behind trailing blanks.
    return role == Qt::EditRole ? s.trimmed() : s;
}

QVariant CursorModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal && section < int(cols.size())) return cols[size_t(section)].header;
    return {};
}

// A cell is editable only if its column shows a whole field of the grid's own cursor, unmasked and
// not read-only. setData asks for the same flag, so a call from code is held to it too.
Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !cols[size_t(index.column())].readOnly &&
        cols[size_t(index.column())].firstChars == 0 && !onOther(index.column()) &&
        !cols[size_t(index.column())].display && fields[size_t(index.column())] >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    int f = fields[size_t(index.column())];
    if (f < 0 || !(flags(index) & Qt::ItemIsEditable)) return false;
    const GridColumn& col = cols[size_t(index.column())];
    auto v = col.format.parse(value.toString(), infoOf(cur, f));
    if (!v) return false;
    data::RecNo r = recnos[size_t(index.row())];
    // replace works on the cursor's current record, so the cursor must first stand on the edited
    // row; if it cannot get there, nothing is written.
    if (cur.recno() != r && !cur.go(r)) return false;
    // An unchanged value skips both the test and the write but still counts as success.
    if (!(cur.get(f) == *v)) {
        // Only a change is tested; a refused one leaves the stored value.
        if (col.refuse) {
            const QString why = col.refuse(*v);
            if (!why.isEmpty()) {
                prompter().message(why);
                return false;
            }
        }
        try {
            cur.replace(f, *v);
        } catch (const std::exception& e) {
            // The cell keeps the stored value; editing it again tries again.
            reportError(describe(QObject::parent()), e);
            return false;
        }
    }
    // The whole row is announced, since computed columns may depend on the field just changed.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

// ---- Grid

Grid::Grid(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click only selects; a double click or typing starts an edit.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Runs beside the view's own double-click handling, so on an editable cell the event and the
    // editor can both come from one double click.
    connect(this, &QTableView::doubleClicked, this, guard(this, [this](const QModelIndex& idx) {
                if (!model_ || !idx.isValid()) return;
                const GridColumn& c = model_->columns()[size_t(idx.column())];
                if (c.dblClick) c.dblClick();
            }));
}

// May be called again to show another cursor. The new model is installed before the old one is
// deleted, so the view never holds a dead model, and the cell marks are cleared because they refer
// to the old one.
void Grid::bind(data::Cursor& cursor, std::vector<GridColumn> columns, GridPairing pairing,
                RowRange range) {
    auto* old = model_;
    escaped_ = leftDone_ = QPersistentModelIndex();
    model_ =
        new CursorModel(cursor, std::move(columns), this, std::move(pairing), std::move(range));
    setModel(model_);
    setItemDelegate(new ColumnDelegate(model_, this));
    delete old;
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnWidth(c, model_->columns()[size_t(c)].width);
    // Places the current cell on the cursor's record; the columns are fitted afterwards, when the
    // rows to measure are loaded.
    refreshGrid();
    fitColumns();
}

void Grid::fitColumns() {
    if (!model_) return;
    // A column starts wide enough for its header and for the values of the first rows.
    const QFontMetrics head = horizontalHeader()->fontMetrics();
    const QFontMetrics cell = fontMetrics();
    // With a header margin of 4 this is 2 * 4 + 8 = 16, so a header 70 pixels wide asks for 86 and
    // a column designed at 80 grows to that.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    // Measuring reads every cell it looks at, so the sample stops at 30 rows.
    const int rows = std::min(model_->rowCount(), 30);
    for (int c = 0; c < model_->columnCount(); ++c) {
        int want = head.horizontalAdvance(
                       model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                   margin;
        for (int r = 0; r < rows; ++r)
            want = std::max(
                want, cell.horizontalAdvance(model_->index(r, c).data(Qt::DisplayRole).toString()) +
                          margin);
        if (columnWidth(c) < want) setColumnWidth(c, want);
    }
}

// Lets a form check an open cell before acting on its data. With no editor open there is nothing
// to refuse, so the answer is true.
bool Grid::editorReadable() {
    const QModelIndex at = currentIndex();
    QWidget* editor = at.isValid() ? indexWidget(at) : nullptr;
    // ColumnDelegate has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    auto* cells = dynamic_cast<ColumnDelegate*>(itemDelegate());
    if (!editor || !cells) return true;
    const QString why = cells->unreadable(editor, at);
    if (why.isEmpty()) return true;
    prompter().waitKey(why);
    editor->setFocus(Qt::OtherFocusReason);
    return false;
}

void Grid::abandonEdit() {
    // Closing without a commit is what discards the text. NoHint keeps the current cell where it
    // is and, unlike Esc, does not set escaped_.
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

data::Cursor* Grid::cursor() const { return model_ ? &model_->cursor() : nullptr; }

int Grid::activeColumn() const {
    if (!model_) return -1;
    // The current index names the logical column whatever display order the user gave
    // the columns, so the cell under the cursor is the column's own.
    QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.column() : -1;
}

QString Grid::activeSource() const {
    int c = activeColumn();
    return c >= 0 ? model_->columns()[size_t(c)].controlSource : QString();
}

// The header counts from 0 and the layout files from 1; a column the header does not know gives 0.
int Grid::displayOrder(int column) const { return horizontalHeader()->visualIndex(column) + 1; }

// Moving shifts the columns between: with A B C shown, putting A at position 3 gives B C A.
// Positions outside the header are ignored.
void Grid::setDisplayOrder(int column, int position) {
    int from = horizontalHeader()->visualIndex(column);
    int to = position - 1;
    if (from >= 0 && to >= 0 && to < horizontalHeader()->count() && from != to)
        horizontalHeader()->moveSection(from, to);
}

namespace {

// Without keys, column 0 has key 1. With keys 4, 0, 7, column 0 has key 4, column 1 is not kept,
// and a column past the end of the list also gets 0.
int keyOf(const LayoutKeys& keys, int column) {
    return keys.empty() ? column + 1 : column < int(keys.size()) ? keys[size_t(column)] : 0;
}

}  // namespace

// A column with key 3 is written as the two prefixes each followed by 3. The key belongs to the
// column and not to its place on screen, so a moved column finds its own values again.
void Grid::saveLayout(const QString& file, const QString& orderPrefix, const QString& widthPrefix,
                      const LayoutKeys& keys) const {
    data::Variables vars;
    int n = model_ ? model_->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        int k = keyOf(keys, c);
        if (k <= 0) continue;
        vars.setNumber(fromQ(orderPrefix + QString::number(k)), data::Decimal{displayOrder(c), 0});
        vars.setNumber(fromQ(widthPrefix + QString::number(k)), data::Decimal{columnWidth(c), 0});
    }
    vars.save(fromQ(file));
}

bool Grid::restoreLayout(const QString& file, const QString& orderPrefix,
                         const QString& widthPrefix, data::Variables& vars) {
    // Any failure to restore, not just a missing file, returns false before a column has been
    // touched.
    try {
        vars.restore(fromQ(file), true);
    } catch (const std::exception&) {
        return false;
    }
    applyLayout(vars, orderPrefix, widthPrefix);
    return true;
}

std::vector<std::string> Grid::applyLayout(const data::Variables& from, const QString& orderPrefix,
                                           const QString& widthPrefix, const LayoutKeys& keys) {
    std::vector<std::string> taken;
    int n = model_ ? model_->columnCount() : 0;
    // A whole number in lo..hi, else nothing.
    auto whole = [&](const std::string& name, int lo, int hi) -> std::optional<int> {
        // A name enters taken only once its value has been accepted. The negated range test also
        // turns away a NaN, and a fraction is cut off, so 2.7 is read as 2.
        if (!from.exists(name)) return std::nullopt;
        const data::Value v = from.get(name);
        if (!v.isNumeric()) return std::nullopt;
        double d = v.asDouble();
        if (!(d >= lo && d <= hi)) return std::nullopt;
        taken.push_back(name);
        return int(d);
    };
    // Place columns by ascending position so earlier moves are not undone.
    std::vector<std::pair<int, int>> order;
    for (int c = 0; c < n; ++c) {
        int k = keyOf(keys, c);
        if (k <= 0) continue;
        if (auto pos = whole(fromQ(orderPrefix + QString::number(k)), 1, n))
            order.push_back({*pos, c});
        if (auto w = whole(fromQ(widthPrefix + QString::number(k)), 1, kMaxColumnWidth))
            setColumnWidth(c, *w);
    }
    // Pairs sort by position, then by column. If two columns claim position 1, the lower-numbered
    // one is placed first and then pushed to 2 by the other.
    std::sort(order.begin(), order.end());
    for (auto [pos, c] : order) setDisplayOrder(c, pos);
    refreshGrid();
    return taken;
}

// Reloads and returns to the cursor's record in the same column. While following is set,
// currentChanged neither moves the cursor nor runs column events, so code in those events can
// refresh without setting them off again.
void Grid::refreshGrid() {
    if (!model_) return;
    following = true;
    // The reload makes this index stale; only its column number is used afterwards.
    QModelIndex keep = currentIndex();
    model_->reload();
    data::Cursor& c = model_->cursor();
    if (!c.eof()) {
        const data::Cursor* o = model_->pairing().other;
        // Gives -1 for a record the grid does not list, and the grid then has no current cell.
        int row = model_->rowOf(c.recno(), o && !o->eof() ? o->recno() : 0);
        if (row >= 0) {
            int col = keep.isValid() ? keep.column() : horizontalHeader()->logicalIndex(0);
            setCurrentIndex(model_->index(row, col));
        }
    }
    following = false;
}

void Grid::committedCell(const QModelIndex& index) {
    // Marked before the event runs, so that if left itself moves the current cell, currentChanged
    // does not run it again.
    leftDone_ = index;
    leaveCell(index);
}

void Grid::leaveCell(const QModelIndex& index) {
    if (!model_ || !index.isValid() || index.column() >= model_->columnCount()) return;
    const GridColumn& col = model_->columns()[size_t(index.column())];
    if (col.left) col.left();
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // This hint is what the delegate sends for Esc. The cell is noted before the base call, so the
    // next move off it skips the left event.
    if (hint == QAbstractItemDelegate::RevertModelCache) escaped_ = currentIndex();
    QTableView::closeEditor(editor, hint);
}

// Order of a move: the old cell's left event, then the cursor to the new row, then the new cell's
// status text and gotFocus, so each event finds the cursor on its own row.
void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The cell left, on its own row (the cursor has not moved yet).
    if (!following && previous.isValid() && previous != current) {
        const bool skip = previous == escaped_ || previous == leftDone_;
        // Both marks serve for one departure only; a later visit to the same cell runs its left
        // event as usual.
        escaped_ = leftDone_ = QPersistentModelIndex();
        if (!skip) leaveCell(previous);
    }
    QTableView::currentChanged(current, previous);
    if (!model_ || !current.isValid()) return;
    // Moving along a row leaves the cursor alone. An invalid previous index has row -1, so
    // entering the grid for the first time counts as a change of row.
    if (!following && current.row() != previous.row()) {
        data::RecNo r = model_->recnoAt(current.row());
        if (r != 0 && model_->cursor().recno() != r) model_->cursor().go(r);
        // A paired row puts other on its record too (after any relation the move ran).
        data::RecNo o = model_->otherAt(current.row());
        if (data::Cursor* other = model_->pairing().other; other && o != 0) other->go(o);
    }
    const GridColumn& col = model_->columns()[size_t(current.column())];
    // A refresh puts the cell back; it is not entered again.
    if (!following && (current.column() != previous.column() || current.row() != previous.row())) {
        showStatus(col.statusText);
        if (col.gotFocus) col.gotFocus();
    }
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (model_ && index.isValid()) {
        const GridColumn& col = model_->columns()[size_t(index.column())];
        // when is asked for edits the user starts; the delegate's reopening of a refused cell
        // passes NoEditTriggers and goes through. The base call checks the allowed triggers
        // afterwards, so when can run without an editor opening.
        if (col.when && trigger != NoEditTriggers && !col.when()) return false;
    }
    return QTableView::edit(index, trigger, event);
}

void Grid::keyPressEvent(QKeyEvent* e) try {
    // Pop-up keys belong to the form.
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) {
        // An ignored key event passes on to the parent widget. This takes in F2, which the base
        // class would otherwise use to open the cell editor.
        e->ignore();
        return;
    }
    QTableView::keyPressEvent(e);
} catch (...) {
    handlerFailed(this);
}

}  // namespace tb::ui
