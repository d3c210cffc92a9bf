#include "ui/grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

#include "data/cursor.h"
#include "data/variables.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/status.h"

namespace tb::ui {

namespace {
constexpr int kChunk = 256;

QString fieldPart(const QString& source) {
    int dot = int(source.indexOf(u'.'));
    return dot >= 0 ? source.mid(dot + 1) : source;
}

FieldInfo infoOf(const data::Cursor& c, int field) {
    if (field < 0) return {};
    const data::FieldDef& f = c.fields()[size_t(field)];
    return {f.type, int(f.length), int(f.decimals)};
}

// Editors as the columns ask; a drop-down column gets its list.
class ColumnDelegate : public QStyledItemDelegate {
  public:
    ColumnDelegate(CursorModel* m, QObject* parent) : QStyledItemDelegate(parent), model(m) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& idx) const override {
        const GridColumn& col = model->columns()[size_t(idx.column())];
        if (col.editor) return col.editor(parent);
        return QStyledItemDelegate::createEditor(parent, o, idx);
    }
    void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
        if (auto* dd = qobject_cast<DropDown*>(editor)) {
            int r = dd->findBound(idx.data(Qt::EditRole).toString());
            dd->setCurrentIndex(r);
            if (r < 0 && dd->isEditable()) dd->setEditText(idx.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, idx);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m,
                      const QModelIndex& idx) const override {
        if (auto* dd = qobject_cast<DropDown*>(editor)) {
            m->setData(idx, dd->boundValue(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, m, idx);
        }
        // A refusing Valid puts the cell back into editing.
        const GridColumn& col = model->columns()[size_t(idx.column())];
        if (col.valid && !col.valid()) {
            auto* view = qobject_cast<QAbstractItemView*>(parent());
            QPersistentModelIndex keep(idx);
            if (view)
                QTimer::singleShot(0, view, [view, keep] {
                    if (keep.isValid()) {
                        view->setCurrentIndex(keep);
                        view->edit(keep);
                    }
                });
            return;
        }
        if (auto* grid = qobject_cast<Grid*>(parent())) grid->committedCell(idx);
    }

  private:
    CursorModel* model;
};

}  // namespace

// Two cursors of the grid's own on the cursor's records: one walks the rows in order,
// one reads the cells, so the grid's cursor never moves for the display.
struct CursorModel::Walker {
    data::Cursor c;
    data::Cursor reader;
    Walker(data::Cursor& main, bool ranged)
        : c(main.session(), main.alias() + "_view", main.storePtr()),
          reader(main.session(), main.alias() + "_cell", main.storePtr()) {
        reader.setShowDeleted(true);
        c.setShowDeleted(main.showDeleted());
        if (!main.order().empty()) {
            try {
                c.setOrder(main.order());
            } catch (const std::exception&) {
                // An order held in memory only; record order then.
            }
        }
        if (main.filter() && !ranged) c.setFilter(main.filter());
    }
};

CursorModel::CursorModel(data::Cursor& cursor, std::vector<GridColumn> columns, QObject* parent,
                         RowRange r)
    : QAbstractTableModel(parent), cur(cursor), cols(std::move(columns)), range(std::move(r)) {
    for (const GridColumn& c : cols)
        fields.push_back(cur.fieldIndex(fromQ(fieldPart(c.controlSource))));
    reload();
}

CursorModel::~CursorModel() = default;

void CursorModel::reload() {
    beginResetModel();
    walker = std::make_unique<Walker>(cur, bool(range));
    recnos.clear();
    if (range) {
        done = !range.first(walker->c) || walker->c.eof() || !range.within(walker->c);
    } else {
        done = !walker->c.goTop();
    }
    endResetModel();
    if (!done) fetchMore({});
}

bool CursorModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !done;
}

void CursorModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || done) return;
    std::vector<int64_t> more;
    auto ended = [this] {
        return walker->c.eof() || (range && !range.within(walker->c));
    };
    while (int(more.size()) < kChunk && !ended()) {
        more.push_back(walker->c.recno());
        walker->c.skip(1);
    }
    if (ended()) {
        done = true;
        // Records added in the buffer come last.
        for (data::RecNo r : cur.changedRecords())
            if (r < 0) {
                const data::PendingRow* p = cur.pending(r);
                if (p && !p->deleted) more.push_back(r);
            }
    }
    if (more.empty()) return;
    beginInsertRows({}, int(recnos.size()), int(recnos.size() + more.size()) - 1);
    recnos.insert(recnos.end(), more.begin(), more.end());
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

int CursorModel::rowOf(int64_t recno) {
    for (;;) {
        for (size_t i = 0; i < recnos.size(); ++i)
            if (recnos[i] == recno) return int(i);
        if (done) return -1;
        fetchMore({});
    }
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    int f = fields[size_t(index.column())];
    if (f < 0) return {};
    data::RecNo r = recnos[size_t(index.row())];
    data::Value v;
    if (const data::PendingRow* p = cur.pending(r)) {
        v = p->current[size_t(f)];
    } else if (r == cur.recno() && !cur.eof()) {
        v = cur.get(f);
    } else if (walker->reader.go(r)) {
        v = walker->reader.get(f);
    }
    const GridColumn& col = cols[size_t(index.column())];
    if (col.display) return col.display(v);
    QString s = col.format.display(v, infoOf(cur, f));
    return role == Qt::EditRole ? s.trimmed() : s;
}

QVariant CursorModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal && section < int(cols.size())) return cols[size_t(section)].header;
    return {};
}

Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !cols[size_t(index.column())].readOnly &&
        !cols[size_t(index.column())].display &&
        fields[size_t(index.column())] >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    int f = fields[size_t(index.column())];
    if (f < 0) return false;
    auto v = cols[size_t(index.column())].format.parse(value.toString(), infoOf(cur, f));
    if (!v) return false;
    data::RecNo r = recnos[size_t(index.row())];
    if (cur.recno() != r && !cur.go(r)) return false;
    if (!(cur.get(f) == *v)) {
        try {
            cur.replace(f, *v);
        } catch (const std::exception& e) {
            // The cell keeps the stored value; editing it again tries again.
            reportError(describe(QObject::parent()), e);
            return false;
        }
    }
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

// ---- Grid

Grid::Grid(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& idx) {
        if (!model_ || !idx.isValid()) return;
        const GridColumn& c = model_->columns()[size_t(idx.column())];
        if (c.dblClick) c.dblClick();
    });
}

void Grid::bind(data::Cursor& cursor, std::vector<GridColumn> columns, RowRange range) {
    auto* old = model_;
    escaped_ = leftDone_ = QPersistentModelIndex();
    model_ = new CursorModel(cursor, std::move(columns), this, std::move(range));
    setModel(model_);
    setItemDelegate(new ColumnDelegate(model_, this));
    delete old;
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnWidth(c, model_->columns()[size_t(c)].width);
    refreshGrid();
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

int Grid::displayOrder(int column) const { return horizontalHeader()->visualIndex(column) + 1; }

void Grid::setDisplayOrder(int column, int position) {
    int from = horizontalHeader()->visualIndex(column);
    int to = position - 1;
    if (from >= 0 && to >= 0 && to < horizontalHeader()->count() && from != to)
        horizontalHeader()->moveSection(from, to);
}

namespace {

int keyOf(const LayoutKeys& keys, int column) {
    return keys.empty() ? column + 1 : column < int(keys.size()) ? keys[size_t(column)] : 0;
}

}  // namespace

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
    std::sort(order.begin(), order.end());
    for (auto [pos, c] : order) setDisplayOrder(c, pos);
    refreshGrid();
    return taken;
}

void Grid::refreshGrid() {
    if (!model_) return;
    following = true;
    QModelIndex keep = currentIndex();
    model_->reload();
    data::Cursor& c = model_->cursor();
    if (!c.eof()) {
        int row = model_->rowOf(c.recno());
        if (row >= 0) {
            int col = keep.isValid() ? keep.column() : horizontalHeader()->logicalIndex(0);
            setCurrentIndex(model_->index(row, col));
        }
    }
    following = false;
}

void Grid::committedCell(const QModelIndex& index) {
    leftDone_ = index;
    leaveCell(index);
}

void Grid::leaveCell(const QModelIndex& index) {
    if (!model_ || !index.isValid() || index.column() >= model_->columnCount()) return;
    const GridColumn& col = model_->columns()[size_t(index.column())];
    if (col.left) col.left();
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::RevertModelCache) escaped_ = currentIndex();
    QTableView::closeEditor(editor, hint);
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The cell left, on its own row (the cursor has not moved yet).
    if (!following && previous.isValid() && previous != current) {
        const bool skip = previous == escaped_ || previous == leftDone_;
        escaped_ = leftDone_ = QPersistentModelIndex();
        if (!skip) leaveCell(previous);
    }
    QTableView::currentChanged(current, previous);
    if (!model_ || !current.isValid()) return;
    if (!following && current.row() != previous.row()) {
        data::RecNo r = model_->recnoAt(current.row());
        if (r != 0 && model_->cursor().recno() != r) model_->cursor().go(r);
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
        if (col.when && trigger != NoEditTriggers && !col.when()) return false;
    }
    return QTableView::edit(index, trigger, event);
}

void Grid::keyPressEvent(QKeyEvent* e) {
    // Pop-up keys belong to the form.
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) {
        e->ignore();
        return;
    }
    QTableView::keyPressEvent(e);
}

}  // namespace tb::ui
