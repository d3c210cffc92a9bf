// The FIFO valuation of the inventory ledger: the value of each item's beginning
// quantity, the FIFO value of each usage line of the period and the FIFO unit cost of
// each negative adjustment, drawn first in, first out from the receipts (the layers of
// the ledger run). Values are rounded to 3 decimals part by part and again as sums.
#pragma once

#include "invreports/raw_ledger.h"

namespace tb::invreports {

// q times a unit cost, rounded half away from zero to 3 decimals.
Decimal part(Decimal q, Decimal cost);

// Draws q from the layers, newest first, through the working quantity k: a layer gives
// what it holds up to what is still wanted (a layer holding a negative quantity, a
// negative receipt, gives its negative value and raises what is wanted); the value is
// the sum of the parts. Nothing is drawn for q of 0 or less; what no layer holds gets
// no value. Keeps its place between draws, so the layers are walked once per run.
Decimal draw(Layers& layers, Work k, Decimal q);

using Drawer = Decimal (*)(Layers&, Work, Decimal);

// Over the work table (beginning quantity in qtyhand, ending quantity in lastqty) and
// the ledger run of calcledg: the work table's fifoval, the usage lines' fifoval and the
// negative adjustments' cost.
void calcfifo(data::RecordStore& work, LedgerRun& run, const Say& say = {},
              Drawer drawer = &draw);

}  // namespace tb::invreports
