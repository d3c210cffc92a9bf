// The master–detail grid: the rows of a child table that belong to the parent's current
// record (child.link = parent.link), in the child's tag order, following the parent as
// it moves; a shortcut menu whose bar n runs the form's handler, and the column layout
// kept in a memory-variable file in the start folder. detailGridpop is the handler all
// such grids share; the form supplies the add, remove, duplicate (and edit) operations.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/data_context.h"
#include "ui/grid.h"

class QMenu;

namespace tb::ui {

inline const QString kDeleteDetail = QStringLiteral("Are you sure you want to delete this record?");

struct DetailColumn {
    std::string field;  // of the child table
    QString header;
    int width = 80;
    bool readOnly = false;
    bool hidden = false;
    // The number of the column's variables in the layout file: its own number when 0,
    // none when negative. Grids sharing a file give a field the same number.
    int layoutKey = 0;
    InputFormat format{};
    QString statusText{};
    std::function<QWidget*(QWidget* parent)> editor{};  // a drop-down list
    std::function<void()> gotFocus{};
    std::function<void()> left{};  // the cell is left (GridColumn::left)
    std::function<void()> dblClick{};
    QColor background{};      // GridColumn::background
    QColor editBackground{};  // GridColumn::editBackground
};

// The column of cols showing field, as a set-up reaches it: by name, so reordering the
// columns keeps each one's rules. Throws std::logic_error when no column shows field.
DetailColumn& detailColumn(std::vector<DetailColumn>& cols, std::string_view field);

struct DetailGridConfig {
    QString name{};             // the grid's object name ("Roaddet1")
    std::string child{};        // alias of the rows shown ("rdhist")
    std::string parent{};       // alias they belong to ("rdmast")
    std::string childField{};   // link field of the child ("recnum")
    std::string parentField{};  // link field of the parent; the child's name when empty
    std::string childTag{};     // order of the child, the tag on its link field
    std::vector<DetailColumn> columns{};
    QStringList menu = {QStringLiteral("Add Record"), QStringLiteral("Remove Record"),
                        QStringLiteral("Duplicate This Record")};
    QString layoutFile{};   // "ROADGRID.MEM"; found in any letter case
    QString orderPrefix{};  // "rdgridO": display positions, n from 1
    QString widthPrefix{};  // "rdgridW": widths
    // A parent whose link is blank (or at its end) has no rows: the grid shows none,
    // takes no edit and offers no menu.
    bool emptyWhenBlank = false;
    // The down arrow on the last row offers the shortcut menu.
    bool downArrowMenu = false;

    const std::string& parentLink() const { return parentField.empty() ? childField : parentField; }
};

class DetailGrid : public Grid {
    Q_OBJECT
  public:
    explicit DetailGrid(DetailGridConfig config, QWidget* parent = nullptr);
    const DetailGridConfig& config() const { return cfg; }

    // Binds the configured columns over child.
    void bindColumns(data::Cursor& child);
    // Shows the child rows of the parent's current record only, in the child's tag
    // order, seeking them whenever the parent moves; refreshGrid() after a move shows them.
    // The grid reads only the parent's rows (its tag leads with the link).
    void follow(data::Cursor& parent, data::Cursor& child);
    // Whether the parent's current record has rows here (see emptyWhenBlank).
    bool linked() const;
    // The column bound to field, -1 when none.
    int columnOf(std::string_view field) const;

    // The form's handler, given the bar chosen (1 for the first entry).
    std::function<void(int bar)> gridpop;
    // Asked before the menu opens; no menu while it says false.
    std::function<bool()> menuEnabled;
    // The shortcut menu with the configured entries, owned by the caller.
    QMenu* shortcutMenu(QWidget* parent);

    // The layout file: written whole (saveLayoutFile), replacing the old one; applied when
    // it exists (restoreLayoutFile, false without one) and the grid refreshed. Only the
    // configured variables are read from it, and put into ctx's variables; a file that
    // cannot be read, or a value out of range, leaves the designed layout.
    void saveLayoutFile(const DataContext& ctx) const;
    bool restoreLayoutFile(const DataContext& ctx);

    // Offers the shortcut menu, as a right click does, at the current cell.
    void popMenu();
    using Grid::edit;

  protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

  private:
    LayoutKeys layoutKeys() const;
    DetailGridConfig cfg;
    data::Cursor* parent_ = nullptr;
};

// What the handler needs of the form that holds the grid.
class TxtBtns;

struct DetailHost {
    DataContext ctx;
    DetailGrid* grid = nullptr;
    int64_t* headrec = nullptr;  // the parent's record number
    int64_t* detrec = nullptr;   // the child row to return to
    // Saves every pending change of the form's tables (the button set's UpdateRows).
    std::function<bool()> updateRows{};
    // The form's button set: the linked edit notes OldAlias and OldRec there and discards
    // through it.
    TxtBtns* buttons = nullptr;

    void setDetrec(int64_t v) const {
        if (detrec) *detrec = v;
    }
};

// One operation of the menu, on the current child row.
using DetailOp = std::function<void(DetailHost& host, data::Cursor& child, data::Cursor& parent)>;
struct DetailOps {
    DetailOp add{}, remove{}, duplicate{};  // bars 1 to 3, each followed by the form's save
    DetailOp edit{};                        // bar 4, where offered: it saves or discards itself
    // Whether a row bar 1 added holds nothing of the user's as stored. Such a row, saved
    // with the add, is deleted again when the form's edit is reverted.
    std::function<bool(const data::Cursor& row)> unused{};
};

// The handler: notes headrec and the grid's current row in detrec, runs the bar's
// operation, saves the form's pending changes (also after a removal answered No), leaves
// the child selected on a live row and refreshes the grid. A row bar 1 added and saved is
// handed to the button set's take-back when ops.unused is given.
void detailGridpop(int bar, DetailHost& host, const DetailOps& ops);

// Building blocks of the operations.
// Appends a child row carrying the parent's link value; detrec becomes the record count
// before the append plus one.
void appendLinkedRow(DetailHost& host, data::Cursor& child, data::Cursor& parent);
// Asks kDeleteDetail ("Delete Warning", Yes/No, question); on Yes, with a live row,
// detrec becomes the record count less one, `before` runs on the row and it is deleted.
bool removeDetailRow(DetailHost& host, data::Cursor& child,
                     const std::function<void(data::Cursor&)>& before = {});
// "Edit This Record": notes the child and its row in the button set (OldAlias, OldRec),
// sets keepedit false and opens the linked edit form. keepedit true: the form's save;
// false: the button set's discard (the child's pending changes), and the child back on
// the noted row, or on the parent's first row when that row is gone. Returns keepedit.
bool editDetailRow(DetailHost& host, data::Cursor& child, data::Cursor& parent,
                   const std::function<void()>& openEditor);

// Appends a copy of fields of the current row; detrec becomes the new row. False at eof.
bool duplicateDetailRow(DetailHost& host, data::Cursor& child,
                        const std::vector<std::string>& fields);

}  // namespace tb::ui
