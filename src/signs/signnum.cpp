#include "signs/signnum.h"

namespace tb::signs {

frame::TableDef signnumTable() {
    using xbase::field;
    frame::TableDef t;
    t.name = "signnum";
    t.folder = frame::FolderVar::CFS;
    t.fields = {field("NEXTNUM", 'C', kSignNumberWidth), field("LASTSIGN", 'C', kSignNumberWidth)};
    t.rows = {{"", ""}};  // the one counter record
    t.reindexed = false;  // no tags; not part of the index run
    return t;
}

std::vector<frame::TableDef> signnumTableDefs() { return {signnumTable()}; }

}  // namespace tb::signs
