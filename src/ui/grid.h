// A grid over a cursor: a model that reads rows on demand, bound columns that the user
// may move and resize (display order apart from the column index), cell events, and the
// layout saved to and restored from a memory-variable file.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "data/value.h"
#include "ui/input_format.h"

namespace tb::data {
class Cursor;
class Variables;
}  // namespace tb::data

namespace tb::ui {

struct GridColumn {
    QString controlSource;  // "rsal.tagnum"; the field of the grid's cursor
    QString header;
    int width = 80;
    InputFormat format{};
    bool readOnly = false;
    QString statusText{};
    // Cell events of the column.
    std::function<bool()> when{};
    std::function<bool()> valid{};
    std::function<void()> gotFocus{};
    std::function<void()> dblClick{};
    // The cell's colour (invalid: the grid's), and its editor's while the cell is edited.
    QColor background{};
    QColor editBackground{};
    // Run when the cell is left: once its edit is committed, or when the current cell moves
    // off it; not after an edit cancelled with Esc.
    std::function<void()> left{};
    // An editor in place of the text box (a drop-down list); it receives the cell text.
    std::function<QWidget*(QWidget* parent)> editor{};
    // Shows only the first characters of the field (a memo's start); read-only then.
    int firstChars = 0;
    // Tests a changed value: a message refuses it and the cell keeps the stored value.
    std::function<QString(const data::Value&)> refuse{};
    // What the cell shows in place of the value (a masked number); the column is then
    // never edited.
    std::function<QString(const data::Value&)> display{};
    // A computed column (no control source): its value for a row, never edited.
    std::function<data::Value(const data::Cursor& row)> value{};
};

// A second table beside the grid's cursor, each grid row pairing a record of the cursor
// with one of other's whose otherField equals the row's mainField (never a blank one).
// Expand: one row per such record of other, walked in other's order from the key (other
// is ordered by that field); otherwise one row per record of the cursor that has one,
// found by a seek in other's order. other's filter applies either way; columns named
// "alias.field" after other's alias show its fields, read-only.
struct GridPairing {
    data::Cursor* other = nullptr;
    std::string mainField, otherField;
    bool expand = false;
};

// The rows a grid walks, for a grid over a part of its cursor's order (a parent's rows in
// a tag that leads with the link): first positions a walker on the first row, within
// says whether the row it stands on still belongs. The cursor's filter is then not used
// for the walk, so no row outside the range is read.
struct RowRange {
    std::function<bool(data::Cursor& walker)> first{};
    std::function<bool(const data::Cursor& walker)> within{};
    explicit operator bool() const { return static_cast<bool>(first); }
};

// Layout keys: the number a column's variables carry in a layout file (prefixO<n>,
// prefixW<n>), 0 for a column the file does not hold. Empty: column i has i + 1.
using LayoutKeys = std::vector<int>;

class CursorModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    CursorModel(data::Cursor& cursor, std::vector<GridColumn> columns, QObject* parent = nullptr,
                GridPairing pairing = {}, RowRange range = {});
    ~CursorModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    data::Cursor& cursor() const { return cur; }
    const std::vector<GridColumn>& columns() const { return cols; }
    int fieldOf(int column) const { return fields[size_t(column)]; }
    // Record number of a row; 0 when out of range.
    int64_t recnoAt(int row) const;
    // The paired record of other on a row; 0 when none.
    int64_t otherAt(int row) const;
    const GridPairing& pairing() const { return pair; }
    // Row of a record (and, paired, of other's record when it is among its rows), loading
    // rows as needed; -1 when not visible.
    int rowOf(int64_t recno, int64_t other = 0);
    // Reads the rows again from the top (after a filter, order or data change).
    void reload();

  private:
    struct Walker;
    std::unique_ptr<Walker> walker;
    bool onOther(int column) const { return others[size_t(column)]; }
    void fetchPaired(std::vector<int64_t>& more, std::vector<int64_t>& moreOther);

    data::Cursor& cur;
    std::vector<GridColumn> cols;
    GridPairing pair;
    std::vector<int> fields;
    std::vector<bool> others;  // per column: a field of pair.other
    std::vector<int64_t> recnos, otherRecnos;
    bool inGroup = false;  // expand: other stands on a record of the current key
    data::Value groupKey;
    bool done = false;
    RowRange range;
};

class Grid : public QTableView {
    Q_OBJECT
  public:
    explicit Grid(QWidget* parent = nullptr);

    // Widens each column (never narrows it) to its header and the first rows' values.
    void fitColumns();
    void bind(data::Cursor& cursor, std::vector<GridColumn> columns, GridPairing pairing = {},
              RowRange range = {});
    CursorModel* cursorModel() const { return model_; }
    data::Cursor* cursor() const;
    // Closes a cell editor that is open without storing it: its cursor is about to go.
    void abandonEdit();
    // False, after the form's boxes' message, when the open cell editor holds what its
    // field cannot take (the focus stays there); true otherwise.
    bool editorReadable();

    // The column whose display order equals the active position (the user may have
    // moved columns); -1 when none.
    int activeColumn() const;
    // The bound name of the active column, empty when none.
    QString activeSource() const;
    // Display position (1-based) and width of a column, as the layout files keep them.
    int displayOrder(int column) const;
    void setDisplayOrder(int column, int position);

    // Layout file: variables prefixO<n> (display position) and prefixW<n> (width), n from 1.
    void saveLayout(const QString& file, const QString& orderPrefix, const QString& widthPrefix,
                    const LayoutKeys& keys = {}) const;
    // Restores into vars (added to what is there) and applies; false when the file is
    // missing, the designed layout stays.
    bool restoreLayout(const QString& file, const QString& orderPrefix, const QString& widthPrefix,
                       data::Variables& vars);
    // Applies the keyed variables of from: a position outside 1..columns or a width
    // outside 1..kMaxColumnWidth (a damaged file) leaves that column as designed. Returns
    // the names of the variables taken.
    std::vector<std::string> applyLayout(const data::Variables& from, const QString& orderPrefix,
                                         const QString& widthPrefix, const LayoutKeys& keys = {});
    static constexpr int kMaxColumnWidth = 4000;

    // Redisplays and follows the cursor's record.
    void refreshGrid();
    using QTableView::edit;

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  public:
    // The cell's edit was committed: its column's left event runs now, not again when the
    // cell is then moved off.
    void committedCell(const QModelIndex& index);

  private:
    void leaveCell(const QModelIndex& index);
    CursorModel* model_ = nullptr;
    bool following = false;
    QPersistentModelIndex escaped_, leftDone_;
};

}  // namespace tb::ui
