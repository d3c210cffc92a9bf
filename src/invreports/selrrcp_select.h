// What the receipt reports run, widget-free: the seven ranges, the orders with their
// sort, key and heading, the receipt-type filter, the report types and their layouts, and
// one run from the receipts to the rows a layout reads.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/variables.h"
#include "ui/report_selection.h"

namespace tb::invreports {

namespace receipts {
inline const char* const kStock = "RECEIPT OF STOCK ITEM";
inline const char* const kNonStock = "RECEIPT OF NON STOCK ITEM";
inline const char* const kAdjustment = "ADJUSTMENT";
inline const char* const kTransfer = "TRANSFER";
inline const char* const kAll = "ALL ";
}  // namespace receipts

const std::vector<ui::SelectionRange>& selrrcpRanges();
const QStringList& selrrcpOrders();  // "Inventory Item" ... "Vehicle/Equipment #"
const QStringList& selrrcpTypes();   // "Complete Report", "Condensed Format", "Summary"
const QStringList& selrrcpReceiptTypes();

struct ReceiptOptions {
    std::string order = "Inventory Item";
    std::string type = "Complete Report";
    std::string receiptType = "ALL";
};
// From whichsrt, whatform and rectype.
ReceiptOptions receiptOptions(const data::Variables& v);

// The letter-spaced heading of an order (RNAME).
std::string receiptHeading(const std::string& order);
std::string selrrcpLayout(const ReceiptOptions& o);

// Whether a receipt of this transaction type and item type shows under the receipt type.
bool receiptTypeShows(const std::string& receiptType, std::string_view trantype,
                      std::string_view type);

// One run: the receipts in the seven ranges, every field and the sort key sort1, in the
// order's sort, narrowed by the receipt type.
// progress gets the count of receipts read.
std::shared_ptr<data::MemoryStore> selectReceipts(data::Cursor& rrcp, const data::Variables& v,
                                                  const ReceiptOptions& o,
                                                  std::function<void(int64_t)> progress = {});

}  // namespace tb::invreports
