/*
 * Defines the `filestat` table for the shared reindex code and runs that reindex. The definition
 * is found by name, so it must be registered as "filestat".
 */
#include "frame/filestat.h"

#include "frame/reindex.h"

namespace tb::frame {

TableDef filestatTable() {
    using xbase::field;
    TableDef t;
    t.name = "filestat";
    t.indexStep = 250;
    t.update = UpdateSpec{420, "cfi", UpdateRule::Replace};
    t.fields = {field("TABLENAME", 'C', 20)};
    // Each name becomes a one-character field; with TABLENAME the table has 19 fields.
    for (const char* m :
         {"SIGN", "CULVERT", "GUARD", "LOG", "ADDRESS", "ACCSTAT", "FLEET", "KVT", "ROADWORK",
          "DAILY", "INV", "ACCOUNT", "PAYROLL", "INVOICE", "DITCH", "TIME", "CLOCK", "SKIPIT"}) {
        t.fields.push_back(field(m, 'C', 1));
    }
    t.tags = {{"tablename", "tablename"}};
    t.group = "File Listing File";
    t.inUseText = "File listing File in Use-Can Not Index";
    return t;
}

ReindexResult filestat(const ReindexEnv& env) { return reindexTable(*findTable("filestat"), env); }

}  // namespace tb::frame
