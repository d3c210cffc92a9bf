// The inventory ledger of the inventory master report: `calcledg` puts the beginning and
// the ending quantity of each selected item and location into the work table with the
// period's totals, makes one ledger line per receipt, usage line and adjustment of the
// period plus one placeholder line per item, and prepares the receipts as FIFO layers
// with their first working quantity. The working quantities live in the run; the shared
// receipts are only read.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/record_store.h"
#include "invreports/raw_period.h"

namespace tb::invreports {

// A line of the ledger: "R" receipt or placeholder, "S" usage, "A" adjustment.
struct LedgerLine {
    std::string tagnum, loc;
    Date date;
    Decimal qty, cost, fifoval;
    char type = 'R';
    bool placeholder = false;  // the item's own line, which no transaction made
    std::string usedFor;       // a usage line's sign or road
    std::string project, comments, units, code, desc, supname, catagory, loc2, pono, chgDir,
        sort1;
};

// A receipt as a FIFO layer, with the run's two working quantities.
struct Layer {
    Date date;
    uint32_t recno = 0;
    Decimal qty, cost;
    Decimal left;   // not yet assigned to the beginning quantity
    Decimal left2;  // not yet assigned to the ending quantity or a consumption
};

enum class Work { Left, Left2 };

// One item and location's receipts dated up to the To date (and 12/31/2099), newest
// first (of one day, the one entered last first), with where each draw stands.
struct Layers {
    std::vector<Layer> list;
    size_t next[2] = {0, 0};        // layers before it hold 0 of that working quantity
    bool settled[2] = {false, false};  // no negative working quantity left
    Decimal& w(size_t i, Work k) { return k == Work::Left ? list[i].left : list[i].left2; }
};

// Key of an item and location (both without trailing blanks).
std::string layerKey(std::string_view tagnum, std::string_view loc);

struct LedgerRun {
    std::vector<LedgerLine> lines;  // in the order added
    std::map<std::string, Layers> layers;
};

// Over the work table in its physical order; the period must be usable. Writes rcvqty,
// sellqty, adjqty (the period's sums), qtyord (on order at the end), lastqty (the ending
// quantity E) and qtyhand (the beginning quantity B = E - R + U - A).
LedgerRun calcledg(data::RecordStore& work, const Book& book, const Period& p,
                   const Say& say = {});

// The ledger lines as a table of the given structure (the ledger-line table's fields)
// in date order: item number, location, date ascending, lines of one day as added (or,
// not dateOrder, in the order given). A field "usedfor" gets a usage line's sign or road.
std::shared_ptr<data::MemoryStore> ledgerTable(const std::vector<LedgerLine>& lines,
                                               const std::vector<data::FieldDef>& fields,
                                               std::string name = "rtranst",
                                               bool dateOrder = true);

// A line's key text in the ledger's orders: item number (18) and location (10), or the
// location first.
std::string lineKey(std::string_view tagnum, std::string_view loc, bool locationFirst);

}  // namespace tb::invreports
