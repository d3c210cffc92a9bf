// The other workstations the picture tests start as child processes.
#include "support/child_process.h"
#include "xbase/table.h"

namespace {

// Another workstation holds one record of a table (the table, the record number) until
// the parent is done.
TB_CHILD(HoldRecord, link) {
    auto t = tb::xbase::Table::open(link.arg(0), tb::xbase::OpenMode::Shared);
    if (!t->lockRecord(static_cast<uint32_t>(link.intArg(1)))) return 1;
    link.send();
    link.receive();
    return 0;
}

}  // namespace
