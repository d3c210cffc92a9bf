/*
 * Turns pending usage and receipt lines into changes on item, sign and order records through two
 * commit hooks that work alike. In prepare a hook locks the records a save touches, reads them and
 * works out their new values, or sets a reason and returns false; write stores those values, and
 * release unlocks and forgets them. The item side is left to an inner hook built from a
 * PostingRule, so prepare, write and release each call that inner hook first. Signs wait in
 * stamps_ and order totals in received_ between prepare and write, which is why the three calls
 * must come in that order.
 */
#include "rules/stock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "data/session.h"
#include "rules/numbers.h"
#include "rules/sign_rules.h"

namespace tb::rules {

namespace {

const std::vector<std::string> kItemKey = {"tagnum", "loc"};
const Value kYes = Value::text("Y");

bool isYes(const Value& v) { return data::trim(v.asText()) == "Y"; }

// A value that is not numeric counts as 0, so table fields can go into arithmetic without a check
// at the call.
Decimal num(const Value& v) { return v.isNumeric() ? v.asDecimal() : Decimal{}; }

Decimal atLeastZero(Decimal d) { return d < Decimal{} ? Decimal{} : d; }

// One look-up for the posting rules, the sign stamp and the cost question, so all of them settle
// on the same item record for a key.
uint32_t findItem(data::RecordStore& items, const std::vector<Value>& key) {
    return findRecord(items, "rtag", kItemKey, key);
}

// The fields whose change (against the line as stored) makes a usage line stamp its sign
// again.
bool stampsAgain(const data::Cursor& lines, const data::LinePosting& lp) {
    // A line with nothing stored, or one moved to another item, has no earlier stamp of this item
    // to compare with, so it stamps whatever its fields say.
    if (!lp.hadPosting || !lp.sameItem) return true;
    for (const char* f : {"rcvqty", "rcvdate", "cost"}) {
        int i = lines.fieldIndex(f);
        auto k = static_cast<size_t>(i);
        // The test of i comes first: for a field the lines lack, i is -1 and k wraps to a huge
        // index that must never reach the vectors.
        if (i >= 0 && data::compare(lp.stored[k], lp.line->current[k]) != 0) return true;
    }
    return false;
}

}  // namespace

// Looks through the tag when the store has one of that name in any letter case, else scans the
// records. key[i] belongs to fields[i], so fields must be at least as long as key. An empty tag
// goes straight to the scan.
uint32_t findRecord(data::RecordStore& store, std::string_view tag,
                    const std::vector<std::string>& fields, const std::vector<Value>& key) {
    if (!tag.empty()) {
        const auto tags = store.tags();
        bool has = std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
            return data::lower(t) == data::lower(tag);
        });
        if (has) {
            // The tag holds the fields at their widths; seek them padded.
            std::vector<Value> padded;
            for (size_t i = 0; i < key.size(); ++i) {
                int f = store.fieldIndex(fields[i]);
                padded.push_back(f >= 0 ? data::normalizeValue(store.fields()[f], key[i]) : key[i]);
            }
            return data::findItemByTag(store, tag, padded);
        }
    }
    return data::findItemByScan(store, fields, key);
}

// ---- usage -------------------------------------------------------------------------------

UsagePosting::UsagePosting(StockTables t) : t_(std::move(t)) {
    data::PostingRule rule;
    rule.lineKey = kItemKey;
    rule.quantity = "rcvqty";
    rule.items = t_.items;
    // The rule takes the store as a parameter and captures nothing, unlike the receipt rule, which
    // needs its own hook's state.
    rule.find = [](data::RecordStore& items, const std::vector<Value>& key) {
        return findItem(items, key);
    };
    items_ = data::makePostingHook(std::move(rule));
}

bool UsagePosting::prepare(data::Cursor& lines, std::string& reason) {
    // The items come first because this step locks them; the item rows read below for the stamp
    // rely on that lock.
    if (!items_->prepare(lines, reason)) return false;
    if (!t_.signs || lines.fieldIndex("signnum") < 0) return true;
    const auto& lf = lines.fields();
    for (const data::LinePosting& lp : data::linePostings(lines, kItemKey, "rcvqty")) {
        // Only lines that still post can stamp. A deleted usage line gives its quantity back to
        // the item, but the sign keeps what the line stamped.
        if (!lp.hasPosting || !stampsAgain(lines, lp)) continue;
        uint32_t item = findItem(*t_.items, lp.newKey);
        if (item == 0) continue;
        data::StoredRow itemRow = t_.items->read(item);  // locked by the posting above
        int anotheri = t_.items->fieldIndex("anotheri");
        // Only an item with anotheri "Y" stamps a sign. applyReceipt and newItem set that flag
        // when the legend is filled.
        if (anotheri < 0 || !isYes(t_.items->value(itemRow, anotheri))) continue;
        LineRecord line(*lp.line, lf);
        Value signnum = line.get("signnum");
        if (data::trim(signnum.asText()).empty()) continue;
        uint32_t sign = findRecord(*t_.signs, "sign_id", {"sign_id"}, {signnum});
        if (sign == 0) continue;
        // Keyed by sign record, so two lines for one sign share a lock and an edit: the second
        // line is judged against the sign as the first one left it, and the sign is written once.
        auto it = stamps_.find(sign);
        if (it == stamps_.end()) {
            if (!t_.signs->lock(sign)) {
                reason = data::kRecordInUse;
                return false;
            }
            // Entered only after the lock succeeded, since release unlocks every sign in stamps_.
            // The row is read after the lock, so another station cannot change it between the read
            // and the write. Row and edit sit in one map node, which does not move when more signs
            // are added.
            it = stamps_.emplace(sign, Stamp{}).first;
            it->second.row = t_.signs->read(sign);
            it->second.edit = std::make_unique<data::ItemEdit>(*t_.signs, it->second.row);
        }
        EditRecord signRec(*it->second.edit);
        Outcome o = stampSign(signRec, line, t_.faces);
        if (!o.refused.empty()) {
            reason = o.refused;
            return false;
        }
    }
    return true;
}

void UsagePosting::write(data::Cursor& lines) {
    items_->write(lines);
    // A sign whose stamp changed nothing was locked but has no edited fields, and is not written.
    for (auto& [rec, s] : stamps_)
        if (!s.edit->fields().empty()) t_.signs->write(rec, s.edit->fields(), s.edit->values());
    // A view with pending changes is left alone, as is one at end of file, which has no row to
    // refresh.
    if (t_.signView && !stamps_.empty() && !t_.signView->hasChanges() && !t_.signView->eof())
        t_.signView->refresh();
}

void UsagePosting::release() {
    items_->release();
    for (auto& [rec, s] : stamps_) t_.signs->unlock(rec);
    // Emptied so that the next save locks and reads its signs afresh instead of going on with an
    // old row and edit.
    stamps_.clear();
}

std::shared_ptr<UsagePosting> postUsage(data::Cursor& lines, StockTables t) {
    auto hook = std::make_shared<UsagePosting>(std::move(t));
    data::addCommitHook(lines, hook);
    return hook;
}

// ---- receipts ----------------------------------------------------------------------------

void applyReceipt(Record& item, const data::PostingDelta& d, const Record& line,
                  const CostChoice* choice) {
    Decimal hand = item.number("qtyhand");
    Decimal ordered = item.number("qtyord");
    // A posting taken back reverses the quantities only; dates, vendor, costs and descriptions
    // stay. With 5 posted, 12 on hand and 0 on order, the item goes to 7 and 5. On hand may fall
    // below 0 here, on order may not.
    if (d.giveBack) {
        item.set("qtyhand", Value::number(hand - d.posted));
        item.set("qtyord", Value::number(atLeastZero(ordered + d.posted)));
        return;
    }
    // Only the change since the last save is posted. A line stored with 10 and now saying 12 gives
    // 2: on hand 10 becomes 12 and on order 5 becomes 3. A lowered quantity makes it negative and
    // moves both the other way.
    Decimal diff = d.quantity - d.posted;
    hand = hand + diff;
    item.set("qtyhand", Value::number(hand));
    // Correcting a receipt already posted leaves the item's last receipt date and quantity as they
    // are.
    if (d.firstPosting) {
        item.set("rcvdate", line.get("rcvdate"));
        item.set("rcvqty", Value::number(d.quantity));
    }
    item.set("qtyord", Value::number(atLeastZero(ordered - diff)));
    // The blank supnum decides for all three vendor fields, so one vendor's name or phone is not
    // mixed with another's number.
    if (item.blank("supnum"))
        for (const char* f : {"supnum", "supname", "phone"}) item.set(f, line.get(f));
    Decimal cost = line.number("cost");
    Decimal acost = item.number("acost");
    // An item without a posted cost takes the receipt's cost for both costs, whatever answer was
    // given, as there is nothing to average.
    if (acost == Decimal{}) {
        item.set("acost", Value::number(cost));
        item.set("rtcost", Value::number(cost));
    } else if (d.firstPosting && cost != acost && hand > Decimal{} && choice) {
        // hand already includes this receipt, as onHand requires; chooseCost subtracts the
        // received quantity to get the stock before it.
        CostQuestion q{acost, item.number("rtcost"), hand, d.quantity, cost};
        // No result leaves both costs unchanged, and an average leaves the retail cost.
        if (auto c = chooseCost(*choice, q)) {
            item.set("acost", Value::number(c->acost));
            if (c->rtcost) item.set("rtcost", Value::number(*c->rtcost));
        }
    }
    if (item.blank("cost")) item.set("cost", Value::number(cost));
    for (const char* f : {"desc", "units", "catagory", "size", "legend", "manuf", "signtype",
                          "back_color", "leg_color", "mattype"})
        if (item.blank(f)) item.set(f, line.get(f));
    item.set("acode", kYes);
    // The legend is tested after the fill above, so one brought by this very receipt also marks
    // the item for stamping signs.
    if (!item.blank("legend")) item.set("anotheri", kYes);
}

std::optional<NewCosts> chooseCost(const CostChoice& choice, const CostQuestion& q) {
    int n = choice.decimals == 1 || choice.decimals == 2 ? choice.decimals : 3;
    if (!(q.onHand > Decimal{})) return std::nullopt;
    // The retail cost gets no more decimals than the posted one: 3 decimals give 3 and 2, while 1
    // gives 1 and 1.
    if (choice.answer == CostAnswer::New)
        return NewCosts{q.cost.rescaled(n), q.cost.rescaled(std::min(n, 2))};
    // With 8 on hand after receiving 10, the stock before was -2, so the receipt's cost is taken
    // as it is.
    Decimal before = q.onHand - q.received;  // S
    // No stock before (or less than none): nothing to average with.
    if (!(before > Decimal{})) return NewCosts{q.cost.rescaled(n), std::nullopt};
    // Weighted by quantity: 10 on hand of which 4 received, old cost 2.00 and new cost 3.00, gives
    // (6 × 2 + 4 × 3) / 10 = 2.40.
    auto avg = divide(before * q.acost + q.received * q.cost, q.onHand, n);
    if (!avg) return std::nullopt;
    return NewCosts{*avg, std::nullopt};
}

namespace {

// A line as its save writes it: the stored record with the form's changes over it (all of
// an added line's values).
class WrittenLine : public Record {
  public:
    // Copies the fields and values, so the record no longer depends on the pending row. An added
    // line has an empty stored row, which must be tested before stored[i] is read.
    WrittenLine(const data::LinePosting& lp, const std::vector<FieldDef>& fields)
        : fields_(fields) {
        const data::PendingRow& p = *lp.line;
        for (size_t i = 0; i < fields.size(); ++i)
            values_.push_back(lp.stored.empty() || p.changed[i] ? p.current[i] : lp.stored[i]);
    }
    const FieldDef* field(std::string_view name) const override {
        int i = index(name);
        return i < 0 ? nullptr : &fields_[static_cast<size_t>(i)];
    }
    Value get(std::string_view name) const override {
        int i = index(name);
        return i < 0 ? Value() : values_[static_cast<size_t>(i)];
    }
    // Read-only: a value set on the line is dropped, so a posting cannot alter what the line
    // saves.
    void set(std::string_view, Value) override {}

  private:
    int index(std::string_view name) const {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (data::lower(fields_[i].name) == data::lower(name)) return static_cast<int>(i);
        return -1;
    }
    std::vector<FieldDef> fields_;
    std::vector<Value> values_;
};

bool noStock(const Record& line) { return data::compareText(line.text("type"), kNoStock) == 0; }

// The item table's own lock, taken for a save that may add an item record: other stations
// append and post to the items only around it, so the look-up and the append that follows
// see one table. Tried for a short while, as the engine's appenders wait for the header.
bool lockItemTable(data::RecordStore& items) {
    auto* table = dynamic_cast<data::TableStore*>(&items);
    if (!table) return true;  // rows in memory: no other station
    // Up to 2000 tries with a millisecond's sleep after each, so about two seconds or more before
    // the save is refused as in use.
    for (int i = 0; i < 2000; ++i) {
        if (table->table().lockFile()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void unlockItemTable(data::RecordStore& items) {
    if (auto* table = dynamic_cast<data::TableStore*>(&items)) table->table().unlockFile();
}

// A new item record for a receipt of an item that has none, unless it is not stocked.
std::optional<std::vector<Value>> newItem(data::RecordStore& items, const data::PostingDelta& d,
                                          const Record& line) {
    if (noStock(line)) return std::nullopt;
    std::vector<Value> v;
    // One blank value per field first, so the vector lines up with the table's fields and whatever
    // put skips stays blank rather than null.
    for (const auto& f : items.fields()) v.push_back(data::blankValue(f));
    auto put = [&](const char* name, Value value) {
        int f = items.fieldIndex(name);
        if (f >= 0 && !value.isNull())
            v[static_cast<size_t>(f)] = data::normalizeValue(items.fields()[f], std::move(value));
    };
    for (const char* f : {"tagnum", "loc", "loc2", "desc", "units", "catagory", "supnum",
                          "supname", "phone", "rcvdate", "legend", "back_color", "leg_color",
                          "size", "mattype", "manuf", "signtype"})
        put(f, line.get(f));
    // There is no earlier stock, so the whole quantity is both the last receipt and the quantity
    // on hand.
    put("rcvqty", Value::number(d.quantity));
    put("qtyhand", Value::number(d.quantity));
    for (const char* f : {"acost", "rtcost", "cost"}) put(f, line.get("cost"));
    put("acode", kYes);
    if (!line.blank("legend")) put("anotheri", kYes);
    return v;
}

}  // namespace

ReceiptPosting::ReceiptPosting(StockTables t) : t_(std::move(t)) {
    data::PostingRule rule;
    rule.lineKey = kItemKey;
    rule.quantity = "rcvqty";
    rule.items = t_.items;
    rule.find = [](data::RecordStore& items, const std::vector<Value>& key) {
        return findItem(items, key);
    };
    // This function and create below capture this, so the hook must stay at one address for as
    // long as items_ may call them. postReceipts builds it in place behind a shared pointer.
    rule.apply = [this](data::ItemEdit& item, const data::PostingDelta& d,
                        const data::PendingRow& line, const std::vector<FieldDef>& lf) {
        // A receipt whose question was not answered passes no choice, and applyReceipt then keeps
        // a posted cost that is not 0.
        auto it = answers_.find(line.recno);
        EditRecord rec(item);
        applyReceipt(rec, d, LineRecord(line, lf), it == answers_.end() ? nullptr : &it->second);
    };
    // Made from the values the line writes, the ones its item was looked up by, and only
    // under the item table's lock: a save that finds it missing without the lock takes the
    // lock and looks again.
    rule.create = [this](const data::PostingDelta& d, const data::PendingRow& line,
                         const std::vector<FieldDef>&) -> std::optional<std::vector<Value>> {
        // Matched by the pending row's address, so prepare must have filled written_ from the same
        // row objects before the inner hook runs.
        auto it = written_.find(&line);
        if (it == written_.end() || noStock(*it->second)) return std::nullopt;
        // First pass, without the lock: only note that an item is missing. prepare sees the flag,
        // takes the lock and runs the inner hook again, and that pass creates the item.
        if (!tableLocked_) {
            wantsTable_ = true;
            return std::nullopt;
        }
        return newItem(*t_.items, d, *it->second);
    };
    rule.written = [](data::Cursor& lines, size_t added) {
        // The message needs a session with prompts; without either, the item is added silently.
        if (added && lines.session() && lines.session()->prompts())
            lines.session()->prompts()->wait(kItemAdded);
    };
    items_ = data::makePostingHook(std::move(rule));
}

// Foretells from the current item record whether applyReceipt will need an answer, using the same
// tests. It takes no lock, and the save works out its own figures again, so stock posted in
// between still counts in the average.
std::optional<CostQuestion> ReceiptPosting::costQuestion(const data::Cursor& receipts,
                                                         RecNo line) const {
    for (const data::LinePosting& lp : data::linePostings(receipts, kItemKey, "rcvqty")) {
        if (lp.line->recno != line) continue;
        // A line already posted to this item is no first posting and asks nothing; one moved to
        // another item is asked about again.
        if (!lp.hasPosting || (lp.sameItem && lp.posted != Decimal{})) return std::nullopt;
        uint32_t rec = findItem(*t_.items, lp.newKey);
        if (rec == 0) return std::nullopt;
        data::StoredRow row = t_.items->read(rec);
        auto get = [&](const char* f) {
            int i = t_.items->fieldIndex(f);
            return i < 0 ? Decimal{} : num(t_.items->value(row, i));
        };
        // The receipt is not posted yet, so its quantity is added here: 6 in stock and 4 received
        // make 10 on hand.
        CostQuestion q{get("acost"), get("rtcost"), get("qtyhand") + lp.quantity, lp.quantity,
                       num(LineRecord(*lp.line, receipts.fields()).get("cost"))};
        if (q.acost == Decimal{} || q.cost == q.acost || !(q.onHand > Decimal{}))
            return std::nullopt;
        return q;
    }
    return std::nullopt;
}

bool receiptNeedsItem(const Record& line) {
    return data::trim(line.text("tagnum")).empty() && !noStock(line);
}

bool ReceiptPosting::prepare(data::Cursor& lines, std::string& reason) {
    const std::vector<data::LinePosting> postings = data::linePostings(lines, kItemKey, "rcvqty");
    // Rebuilt before the inner hook runs, because the create rule makes items only from lines
    // found here.
    written_.clear();
    for (const data::LinePosting& lp : postings) {
        if (!lp.hasPosting) continue;
        const Record& line =
            *(written_[lp.line] = std::make_unique<WrittenLine>(lp, lines.fields()));
        // A blank item is refused where the receipt would post to the inventory.
        if (receiptNeedsItem(line) ||
            (data::trim(lp.newKey[0].asText()).empty() && findItem(*t_.items, lp.newKey) != 0)) {
            // A "NO STOCK" receipt with a blank item number gets past receiptNeedsItem, and is
            // stopped only if an item record with a blank number exists at its location.
            reason = kReceiptNeedsItem;
            return false;
        }
    }
    wantsTable_ = false;
    if (!items_->prepare(lines, reason)) return false;
    // The first pass is released before waiting for the table lock, and the second starts over,
    // because another station may have added the item meanwhile. In that case the receipt posts to
    // the record found.
    if (wantsTable_) {
        // An item to add: looked up again, and added, under the item table's lock.
        items_->release();
        if (!lockItemTable(*t_.items)) {
            reason = data::kRecordInUse;
            return false;
        }
        // Set only once the lock is held: it lets create build the item and tells release to
        // unlock. The lock stays through write, so the new record is appended under it.
        tableLocked_ = true;
        if (!items_->prepare(lines, reason)) return false;
    }
    return !t_.orders || fillOrders(postings, reason);
}

// The order lines of an item (any location), oldest order first, locked and read fresh.
bool ReceiptPosting::lockOrders(const Value& tagnum, std::vector<uint32_t>& recs,
                                std::string& reason) {
    data::RecordStore& orders = *t_.orders;
    int tagF = orders.fieldIndex("tagnum"), dateF = orders.fieldIndex("rcvdate");
    // Brought to the field's form so that it compares equal with stored item numbers, both through
    // the tag and in the scan.
    Value want = data::normalizeValue(orders.fields()[tagF], tagnum);
    std::vector<std::pair<data::Date, uint32_t>> found;
    auto tags = orders.tags();
    auto order = std::find(tags.begin(), tags.end(), "rmnum3") != tags.end()
                     ? orders.openOrder("rmnum3")
                     : nullptr;
    if (order) {
        // The tag's own order is relied on here, so the dates stay empty and no sort follows.
        for (uint32_t r = order->seek(want, data::TextCompare::Shorter, false);
             r != 0 && order->matches(r, want, data::TextCompare::Shorter); r = order->next(r))
            found.push_back({{}, r});
    } else {
        for (uint32_t r = 1, n = orders.count(); r <= n; ++r) {
            data::StoredRow row = orders.read(r);
            if (data::compare(orders.value(row, tagF), want) == 0)
                found.push_back({orders.value(row, dateF).asDate(), r});
        }
        // Stable, so order lines of the same date keep their record order.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (const auto& [date, r] : found) {
        // Two receipts of one item in the same save meet the same order lines; each is locked once
        // and so unlocked once.
        if (std::find(locked_.begin(), locked_.end(), r) == locked_.end()) {
            if (!orders.lock(r)) {
                reason = data::kRecordInUse;
                return false;
            }
            locked_.push_back(r);
        }
        // Read after the lock, so a line another station has just deleted is left out. It stays
        // locked until release.
        if (!orders.read(r).deleted) recs.push_back(r);
    }
    return true;
}

bool ReceiptPosting::fillOrders(const std::vector<data::LinePosting>& postings,
                                std::string& reason) {
    data::RecordStore& orders = *t_.orders;
    int qtyF = orders.fieldIndex("rcvqty"), totF = orders.fieldIndex("totrcvd");
    if (qtyF < 0 || totF < 0) return true;
    // Totals already worked out in this save come before the stored ones, so a second receipt
    // fills on from where the first stopped.
    auto received = [&](uint32_t r) {
        auto it = received_.find(r);
        return it != received_.end() ? it->second : num(orders.value(orders.read(r), totF));
    };
    for (const data::LinePosting& lp : postings) {
        bool fill = lp.hasPosting;
        // A staying line brings what it adds, a deleted one all it had posted. If the result is 0
        // or less, the order lines stay as they are.
        Decimal rest = fill ? lp.difference() : lp.posted;
        if (!fill && !lp.hadPosting) continue;
        if (!(rest > Decimal{})) continue;
        std::vector<uint32_t> recs;
        if (!lockOrders(fill ? lp.newKey[0] : lp.oldKey[0], recs, reason)) return false;
        if (fill) {
            // Open lines, oldest order first, each up to what it still needs.
            for (uint32_t r : recs) {
                if (!(rest > Decimal{})) break;
                Decimal tot = received(r);
                Decimal open = num(orders.value(orders.read(r), qtyF)) - tot;
                if (!(open > Decimal{})) continue;
                // A receipt of 8 against lines still needing 3 and 10 gives 3 to the older and 5
                // to the next. Whatever is left when no line is open goes to no order.
                Decimal take = rest < open ? rest : open;
                received_[r] = tot + take;
                rest = rest - take;
            }
        } else {
            // A deleted receipt takes back from the newest received lines.
            for (auto it = recs.rbegin(); it != recs.rend() && rest > Decimal{}; ++it) {
                Decimal tot = received(*it);
                // Taking back 8 from lines with 3 and 5 received empties the newer one first, then
                // the older. The total never drops below 0.
                Decimal take = rest > tot ? tot : rest;
                received_[*it] = tot - take;
                rest = rest - take;
            }
        }
    }
    // Checked while still preparing, so a total too large for its field refuses the save before
    // this hook writes anything.
    for (const auto& [r, tot] : received_)
        if (!data::fitsField(orders.fields()[totF], Value::number(tot))) {
            reason = data::tooLarge(orders.fields()[totF], Value::number(tot), orders.name());
            return false;
        }
    return true;
}

void ReceiptPosting::write(data::Cursor& lines) {
    items_->write(lines);
    answers_.clear();  // answered for this save only; kept for a retry when it failed
    if (!t_.orders) return;
    int totF = t_.orders->fieldIndex("totrcvd");
    // Only order lines with a new total are written, each locked since prepare.
    for (const auto& [r, tot] : received_) t_.orders->write(r, {totF}, {Value::number(tot)});
}

void ReceiptPosting::release() {
    items_->release();
    if (tableLocked_) unlockItemTable(*t_.items);
    tableLocked_ = wantsTable_ = false;
    // The keys are addresses of pending rows, which must not be matched against the rows of a
    // later save.
    written_.clear();
    for (uint32_t r : locked_) t_.orders->unlock(r);
    locked_.clear();
    received_.clear();
}

// The caller keeps the returned hook to ask costQuestion and pass on answerCost before each save.
std::shared_ptr<ReceiptPosting> postReceipts(data::Cursor& receipts, StockTables t) {
    auto hook = std::make_shared<ReceiptPosting>(std::move(t));
    data::addCommitHook(receipts, hook);
    return hook;
}

}  // namespace tb::rules
