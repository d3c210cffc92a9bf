// `getgreqr`: the garage requisition header named by the current receipt's `req` fills the
// receipt's vendor, accounting requisition, purchase order and budget account where they
// are still empty.
#pragma once

#include "ui/data_context.h"

namespace tb::purchasing {

// Nothing while a garage-requisition picker is open (alias rhead2), for a requisition
// without a header or when the table is missing; a filled field keeps its value. The
// receipts are selected afterwards.
void getgreqr(const ui::DataContext& ctx);

}  // namespace tb::purchasing
