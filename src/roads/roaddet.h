// The road history grid `roaddet`: the dated `rdhist` rows of the current section in six
// columns, a shortcut menu (add, remove, duplicate) that runs the form's `gridpop`, and
// the column layout kept in the grid layout file ROADGRID.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "ui/data_context.h"
#include "ui/grid.h"

class QMenu;

namespace tb::roads {

// The layout file, a memory-variable file in the current folder.
inline const QString kRoadGridFile = QStringLiteral("ROADGRID.MEM");
inline const QString kDeleteHistory =
    QStringLiteral("Are you sure you want to delete this record?");

class Roaddet : public ui::Grid {
    Q_OBJECT
  public:
    explicit Roaddet(QWidget* parent = nullptr);

    // Binds Column1 to Column6 to date, adt, accident, inspector, project and comments.
    void bindHistory(data::Cursor& rdhist);
    // Shows the rows of the current section only, in the order of the tag recnum, and
    // seeks them whenever rdmast moves; refreshGrid() after a move redisplays them.
    void followSection(data::Cursor& rdmast, data::Cursor& rdhist);

    // The form's gridpop, given the entry chosen (1 add, 2 remove, 3 duplicate).
    std::function<void(int bar)> gridpop;
    // Asked before the menu opens; no menu while it says false.
    std::function<bool()> menuEnabled;

    // The shortcut menu with its three entries, owned by the caller.
    QMenu* shortcutMenu(QWidget* parent);

  protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
};

// What the grid operations need of the form that holds the grid.
struct RoadGridHost {
    ui::DataContext ctx;
    Roaddet* grid = nullptr;
    int64_t* headrec = nullptr;
    int64_t* detrec = nullptr;
    // Saves every pending change of the form's tables (the button set's UpdateRows).
    std::function<bool()> updateRows;
};

// `gridpop`: runs entry bar (1 add, 2 remove, 3 duplicate) on the current history row,
// saves the form's pending changes and leaves `rdhist` selected.
void gridpop(int bar, RoadGridHost& host);
void gridadditem(RoadGridHost& host);
void gridremoveitem(RoadGridHost& host);
void griddupitem(RoadGridHost& host);

// `gridsave`: writes rdgridO1..6 and rdgridW1..6 to ROADGRID in the current folder.
void gridsave(const Roaddet& grid, const ui::DataContext& ctx);
// `gridorder`: restores the layout when the file exists and refreshes the grid.
bool gridorder(Roaddet& grid, const ui::DataContext& ctx);

}  // namespace tb::roads
