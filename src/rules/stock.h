// Stock postings of usage and receipt lines, derived at save from each line's stored values
// to its pending ones and applied, in the same commit as the lines, to the freshly read and
// locked item records (data/posting.h), the open order lines and, for a sign item used on a
// sign, the sign record.
//
//   auto usage = rules::postUsage(rsal, {.items = raw, .signs = sign});   // once, at open
//   auto receipts = rules::postReceipts(rrcp, {.items = raw, .orders = rord});
//   if (auto q = receipts->costQuestion(rrcp.recno()))    // before the save
//       receipts->answerCost(rrcp.recno(), askTheUser(*q));
//   data::UpdateRows(session, prompts);                   // posts what changed
//
// Nothing is remembered between lines or forms: a line posts what it says now less what it
// has stored; a deleted line gives back what it had stored.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/commit.h"
#include "data/cursor.h"
#include "data/posting.h"
#include "rules/record.h"
#include "rules/sign_rules.h"

namespace tb::rules {


struct StockTables {
    std::shared_ptr<data::RecordStore> items = {};   // raw, by tagnum + loc (tag rtag)
    std::shared_ptr<data::RecordStore> orders = {};  // rord, receipts only (tag rmnum3)
    // sign, usage lines only: a line of a sign item stamps the sign its signnum names
    // (tag sign_id). Open the sign cursor before the lines, so that the save stores the
    // sign's own changes before the stamp.
    std::shared_ptr<data::RecordStore> signs = {};
    data::Cursor* signView = nullptr;  // re-read after a stamp when it has nothing pending
    FaceFields faces = FaceFields::WhereBlank;  // what the stamp does with the face fields
};

// A record of store whose fields equal key (exact), through tag when the store has it;
// 0 when none. Deleted records are passed over.
uint32_t findRecord(data::RecordStore& store, std::string_view tag,
                    const std::vector<std::string>& fields, const std::vector<Value>& key);

// Receipt on the item: on hand up, on order down (never below 0), last receipt on a first
// posting, vendor, costs, descriptive and sign fields filled where empty, made active.
// choice answers the cost question (nullptr: not asked, costs stay). The usage rule is
// data::applyUsage.
struct CostChoice;
void applyReceipt(Record& item, const data::PostingDelta& d, const Record& line,
                  const CostChoice* choice);

class UsagePosting : public data::CommitHook {
  public:
    explicit UsagePosting(StockTables t);
    bool prepare(data::Cursor& lines, std::string& reason) override;
    bool postsLines() const override { return true; }
    void write(data::Cursor& lines) override;
    void release() override;

  private:
    StockTables t_;
    std::shared_ptr<data::CommitHook> items_;
    struct Stamp {
        data::StoredRow row;
        std::unique_ptr<data::ItemEdit> edit;
    };
    std::map<uint32_t, Stamp> stamps_;
};

std::shared_ptr<UsagePosting> postUsage(data::Cursor& lines, StockTables t);

// The inventory cost question (`wchcost`).
enum class CostAnswer { Average, New };
struct CostChoice {
    CostAnswer answer = CostAnswer::Average;
    int decimals = 2;  // 1, 2 or 3; any other value counts as 3
};
// What the question is about: the item's posted and retail cost, its quantity on hand with
// the receipt, the received quantity and its cost.
struct CostQuestion {
    Decimal acost, rtcost, onHand, received, cost;
};
struct NewCosts {
    Decimal acost;
    std::optional<Decimal> rtcost;  // Average leaves the retail cost
};
// Average: (S × a + r × c) / (S + r) with S the stock before the receipt, c when S is not
// above 0; New: c, the retail cost to at most 2 decimals. Nothing when S + r is not above 0.
std::optional<NewCosts> chooseCost(const CostChoice& choice, const CostQuestion& q);

class ReceiptPosting : public data::CommitHook {
  public:
    explicit ReceiptPosting(StockTables t);
    // The question to ask before saving the receipt line: a first posting to its item, of
    // a cost other than the item's posted one (not 0), on hand above 0 with the receipt.
    std::optional<CostQuestion> costQuestion(const data::Cursor& receipts, RecNo line) const;
    // The answer, applied by the next save to the item as stored then.
    void answerCost(RecNo line, CostChoice choice) { answers_[line] = choice; }

    // A receipt without an item number that would post to the inventory is refused
    // (kReceiptNeedsItem). An item record is added only under the item table's lock,
    // after looking it up by the values the line writes.
    bool prepare(data::Cursor& lines, std::string& reason) override;
    void write(data::Cursor& lines) override;
    void release() override;
    bool postsLines() const override { return true; }

  private:
    bool fillOrders(const std::vector<data::LinePosting>& postings, std::string& reason);
    bool lockOrders(const Value& tagnum, std::vector<uint32_t>& recs, std::string& reason);

    StockTables t_;
    std::shared_ptr<data::CommitHook> items_;
    std::map<RecNo, CostChoice> answers_;
    // Each staying line of the save as it writes it; an item is made only from these.
    std::map<const data::PendingRow*, std::unique_ptr<Record>> written_;
    bool tableLocked_ = false;  // the item table's lock is held for an item to add
    bool wantsTable_ = false;   // a missing item was met without that lock
    std::map<uint32_t, Decimal> received_;  // order line → its new totrcvd
    std::vector<uint32_t> locked_;
};

std::shared_ptr<ReceiptPosting> postReceipts(data::Cursor& receipts, StockTables t);

inline constexpr const char* kItemAdded = "Item was added to Inventory";
inline constexpr const char* kNoStock = "NO STOCK";
inline constexpr const char* kReceiptNeedsItem =
    "Inventory Item is blank: enter the item number of the receipt";

// A receipt that would post to the inventory without an item number: refused. A
// "NO STOCK" receipt posts nothing there and needs none.
bool receiptNeedsItem(const Record& line);

}  // namespace tb::rules
