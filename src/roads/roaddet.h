// The road history grid `roaddet`: the dated `rdhist` rows of the current section in six
// columns, a shortcut menu (add, remove, duplicate) that runs the form's `gridpop`, and
// the column layout kept in the grid layout file ROADGRID.
#pragma once

#include <QString>

#include "ui/detail_grid.h"

namespace tb::roads {

// The layout file, a memory-variable file in the current folder.
inline const QString kRoadGridFile = QStringLiteral("ROADGRID.MEM");
inline const QString kDeleteHistory = ui::kDeleteDetail;

// Roaddet1 over rdhist linked to rdmast by recnum, in the order of the tag recnum.
ui::DetailGridConfig roaddetConfig();

class Roaddet : public ui::DetailGrid {
    Q_OBJECT
  public:
    explicit Roaddet(QWidget* parent = nullptr) : ui::DetailGrid(roaddetConfig(), parent) {}

    // Binds Column1 to Column6 to date, adt, accident, inspector, project and comments.
    void bindHistory(data::Cursor& rdhist) { bindColumns(rdhist); }
    // Shows the rows of the current section only, in the order of the tag recnum, and
    // seeks them whenever rdmast moves; refreshGrid() after a move redisplays them.
    void followSection(data::Cursor& rdmast, data::Cursor& rdhist) { follow(rdmast, rdhist); }
};

// What the grid operations need of the form that holds the grid.
using RoadGridHost = ui::DetailHost;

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
