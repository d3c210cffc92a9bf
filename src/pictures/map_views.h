// The map window's four programs: the current sign (`viewmaps`), every sign in `drive`
// order (`viewmap2`), the current picture record (`viewpics`) and the quick sign form's
// sign (`viewgoo2`). Each opens the one map window and returns at once.
#pragma once

#include <vector>

#include "maps/map_page.h"
#include "ui/data_context.h"

namespace tb::data {
class Cursor;
}

namespace tb::pictures {

// One point from the current record of a cursor in the sign layout.
maps::MapPoint signPoint(const data::Cursor& sign);
// Every visible record of the cursor, from its first to its last in its order.
std::vector<maps::MapPoint> signPoints(data::Cursor& sign);
// The current picture record: its date (MM/DD/YYYY) and GPS time.
maps::MapPoint picturePoint(const data::Cursor& signpic);

// The programs; those on the caller's record do nothing when its table is not open.
void viewmaps(const ui::DataContext& ctx);
void viewmap2(const ui::DataContext& ctx);
void viewpics(const ui::DataContext& ctx);
void viewgoo2(const ui::DataContext& ctx);

// Every record of the sign table, read once in the order of its tag `drive`.
std::vector<maps::MapPoint> driveOrderPoints(data::Cursor& sign);
// The points of every sign of the data folder in `drive` order, read in a session of
// their own; nothing (after saying why) when the table cannot be opened.
std::vector<maps::MapPoint> allSignPoints(const ui::DataContext& ctx);

}  // namespace tb::pictures
