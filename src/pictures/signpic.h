// The sign picture file `signpic`: photographs read in but not yet matched to a sign, in
// the sign record layout. Its tags, its reindex program and `delsignp`, which empties it.
#pragma once

#include <string>
#include <vector>

#include "frame/reindex.h"

namespace tb::data {
class Paths;
}

namespace tb::pictures {

frame::TableDef signpicTable();
// Rows for the table registry.
std::vector<frame::TableDef> pictureTableDefs();

// The picture reindex's step after the compaction: `desc` becomes the photo date as
// MM/DD/YYYY (blanks and slashes for the empty date), a blank and `gpstime`; `desc2`
// the photo path `gpspic`, cut to its width.
void describePictures(xbase::Table& table);

// Empties the picture file, held exclusively. False (and nothing removed) when the file
// is missing or another user has it open; the error is reported through the prompter.
bool delsignp(const data::Paths& paths);

}  // namespace tb::pictures
