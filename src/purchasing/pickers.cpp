/*
 * Describes the pick lists that fill a receipt: their columns, sort buttons and the fields a
 * chosen row copies into it. Two builders, one over open order lines and one over manufacturer
 * parts, each take a flag that makes the two named variants. The order lists read a table through
 * a filter, while the parts lists get their rows from a join built in memory. The computed copies
 * look up the open receipt in the session when they run, so they see what it holds then.
 * Registration gives each list the name by which sort buttons and the receipt form ask for it.
 */
#include "purchasing/pickers.h"

#include <algorithm>

#include "data/paths.h"
#include "data/session.h"
#include "purchasing/requisition.h"
#include "ui/prompter.h"

namespace tb::purchasing {

namespace {

using ui::CopyPair;
using ui::PickerColumn;
using When = CopyPair::When;

PickerColumn col(const char* field, int width, const char* heading) {
    return {QString::fromLatin1(field), width, QString::fromLatin1(heading)};
}

CopyPair same(const char* field) {
    return {QString::fromLatin1(field), QString::fromLatin1(field), When::Always};
}

// A missing cursor or one past its last record counts as zero, so the computed copies also work
// without an open receipt.
data::Decimal number(const data::Cursor* c, const char* field) {
    return c && !c->eof() ? c->number(field) : data::Decimal{};
}

// Both variants share the sorts and copies; the flag changes the starting tag and puts the
// requisition column first.
ui::PickerDescriptor orderPicker(const ui::DataContext& ctx, bool byRequisition) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rord.dbf");
    d.alias = QStringLiteral("rord");  // the receipt form's own order lines
    d.tag = byRequisition ? QStringLiteral("req") : QStringLiteral("rmnum3");
    d.filter = openOrderLine;
    d.caption = d.title = kOrderCaption;
    std::vector<PickerColumn> cols = {
        col("tagnum", 75, "Item"),   col("loc", 50, "Location"),  col("desc", 100, "Description"),
        col("rcvdate", 50, "Date"),  col("supname", 100, "Vendor"), col("rcvqty", 50, "Qty "),
        col("cost", 50, "Cost"),     col("units", 50, "Units"),   col("type", 50, "Type"),
        col("req", 75, "Garage Req.")};
    // The requisition column is last in the list, so it is taken off the back and put in front;
    // the other columns keep their order.
    if (byRequisition) {
        PickerColumn req = cols.back();
        cols.pop_back();
        cols.front().width = 75;
        cols.insert(cols.begin(), req);
    }
    d.columns = std::move(cols);
    d.keyField = QStringLiteral("tagnum");
    d.writeField = false;  // only the item field takes the line
    d.sortLabel = QStringLiteral("Sort List by:");
    d.sorts = {{QStringLiteral("Inventory Item"), QStringLiteral("rmnum3")},
               {QStringLiteral("Vendor Name"), QStringLiteral("supname")},
               {QStringLiteral("Date Of Order"), QStringLiteral("orddat")},
               {QStringLiteral("Garage Requisition"), QStringLiteral("req")}};
    std::vector<CopyPair> pairs;
    for (const char* f : {"tagnum", "loc", "cost", "supnum", "units", "desc", "supname", "phone",
                          "loc2", "catagory", "type", "req", "accntreq", "code"})
        pairs.push_back(same(f));
    // The line's outstanding quantity on top of what the receipt already holds.
    CopyPair qty{QString(), QStringLiteral("rcvqty"), When::Computed};
    // For a line with 10 ordered and 4 received, and a receipt already holding 2, the new quantity
    // is 10 - 4 + 2 = 8. With no receipt open it is the outstanding 6. Only the session pointer is
    // captured, and the receipt is found at call time.
    qty.compute = [session = ctx.session](const data::Cursor& line) {
        const data::Cursor* receipt = session ? session->find("rrcp") : nullptr;
        return data::Value::number(line.number("rcvqty") - line.number("totrcvd") +
                                   number(receipt, "rcvqty"));
    };
    pairs.push_back(std::move(qty));
    d.copies = {{QStringLiteral("rrcp.tagnum"), std::move(pairs)}};
    d.group = QStringLiteral("Inventory Order");
    return d;
}

ui::PickerDescriptor mfgrPicker(const ui::DataContext& ctx, bool bySupplier) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rawparts.dbf");
    d.alias = QStringLiteral("temp");
    d.rows = manufacturerParts;
    d.caption = kMfgrCaption;
    d.title = QStringLiteral("Select Parts-Manufacturer Numbers");
    if (bySupplier)
        d.columns = {col("supname", 150, "Vendor Name"), col("tagnum2", 75, "Mfgr #"),
                     col("supnum", 50, "Vendor #"),      col("desc", 150, "Description"),
                     col("tagnum", 75, "KVT #"),         col("cost", 75, "Cost"),
                     col("rcvdate", 75, "Date")};
    else
        d.columns = {col("tagnum2", 75, "Mfgr #"),  col("supnum", 50, "Vendor #"),
                     col("supname", 150, "Vendor Name"), col("desc", 150, "Description"),
                     col("tagnum", 75, "KVT #"),    col("cost", 75, "Cost"),
                     col("rcvdate", 75, "Date")};
    d.keyField = QStringLiteral("tagnum");
    // A name with "cd" at 2 and 3 is a report variable; any other a field of the record.
    d.stems = {{.start = 2, .text = QStringLiteral("cd")}};
    // Both lists keep the rows in vendor-name order: a button re-shows or swaps them.
    const QString made;  // record order, the order the rows were made in
    // The last member names the list to swap to: the Supplier button of getmfgr1 leads to
    // getmfgr2, and the Material button of getmfgr2 leads to getmfgr1.
    d.sorts = {bySupplier ? ui::SortButton{QStringLiteral("Supplier"), made}
                          : ui::SortButton{QStringLiteral("Supplier"), made, false, {},
                                           QStringLiteral("getmfgr2")},
               bySupplier ? ui::SortButton{QStringLiteral("Material"), made, false, {},
                                           QStringLiteral("getmfgr1")}
                          : ui::SortButton{QStringLiteral("Material"), made}};
    CopyPair cost{QString(), QStringLiteral("cost"), When::Computed};
    // A cost already in the receipt wins: the part's cost is returned only while the receipt's is
    // zero, and otherwise a default-made Value.
    cost.compute = [session = ctx.session](const data::Cursor& part) {
        const data::Cursor* receipt = session ? session->find("rrcp") : nullptr;
        if (number(receipt, "cost") != data::Decimal{}) return data::Value();
        return part.get("cost");
    };
    d.copies = {{QStringLiteral("rrcp.tagnum"), {same("supnum"), same("supname"), cost}}};
    d.group = QStringLiteral("Manufacturer Parts");
    return d;
}

}  // namespace

// The test is strict: 10 ordered and 10 received gives 0, so the line is no longer open. A line
// received over its order gives a negative number and is not open either.
bool openOrderLine(const data::Cursor& rord) {
    return rord.number("rcvqty") - rord.number("totrcvd") > data::Decimal{};
}

// Joins the two tables by hand: it indexes the undeleted item records by number, collects a row
// for each match of an undeleted part, then sorts the rows and copies them into a memory table.
std::shared_ptr<data::MemoryStore> manufacturerParts(const ui::DataContext& ctx) {
    struct Source {
        const char* table;
        const char* group;
        std::shared_ptr<data::TableStore> store;
    };
    Source parts{"rawparts", "Manufacturer Parts", nullptr};
    Source items{"raw", "Inventory Master", nullptr};
    for (Source* s : {&parts, &items}) {
        // Without configured paths the bare file name is used. Its parent path is empty, so the
        // search runs in the current directory.
        std::filesystem::path p = ctx.paths ? ctx.paths->tablePath(std::string(s->table) + ".dbf")
                                            : std::filesystem::path(std::string(s->table) + ".dbf");
        auto found = data::findNoCase(p.parent_path().empty() ? "." : p.parent_path(),
                                      p.filename().string());
        if (!found) {
            ui::prompter().waitKey(QString::fromLatin1(s->group) + QStringLiteral(" File not found"));
            return nullptr;
        }
        s->store = data::TableStore::open(*found);
    }
    auto field = [](data::RecordStore& st, const char* name) {
        int i = st.fieldIndex(name);
        if (i < 0) throw xbase::Error(st.name() + ": no field " + name);
        return i;
    };
    data::RecordStore& P = *parts.store;
    data::RecordStore& I = *items.store;
    const int pTag = field(P, "tagnum"), pTag2 = field(P, "tagnum2"), pNum = field(P, "supnum"),
              pName = field(P, "supname"), pCost = field(P, "cost"), pDate = field(P, "rcvdate");
    const int iTag = field(I, "tagnum"), iDesc = field(I, "desc");
    // This is the column order of the result. The values collected for each row below must follow
    // it exactly, because they are appended as a plain list without names.
    std::vector<data::FieldDef> defs = {P.fields()[pTag2], P.fields()[pNum],
                                        P.fields()[pName], I.fields()[iDesc],
                                        I.fields()[iTag],  P.fields()[pCost],
                                        P.fields()[pDate]};
    // The join's own names: tagnum is the item's.
    auto out = std::make_shared<data::MemoryStore>("temp", defs);

    // A multimap, because one item number can stand in several records. Trailing blanks are cut
    // from the key here and in the look-up, so fields of different widths still match.
    std::multimap<std::string, uint32_t> itemsByNumber;
    for (uint32_t r = 1, n = I.count(); r <= n; ++r) {
        data::StoredRow row = I.read(r);
        if (row.deleted) continue;
        itemsByNumber.emplace(data::trimRight(I.value(row, iTag).asText()), r);
    }
    struct Joined {
        std::string supname;
        std::vector<data::Value> values;
    };
    std::vector<Joined> rows;
    for (uint32_t r = 1, n = P.count(); r <= n; ++r) {
        data::StoredRow part = P.read(r);
        if (part.deleted) continue;
        auto [from, to] = itemsByNumber.equal_range(data::trimRight(P.value(part, pTag).asText()));
        for (auto it = from; it != to; ++it) {
            data::StoredRow item = I.read(it->second);
            rows.push_back({P.value(part, pName).asText(),
                            {P.value(part, pTag2), P.value(part, pNum), P.value(part, pName),
                             I.value(item, iDesc), I.value(item, iTag), P.value(part, pCost),
                             P.value(part, pDate)}});
        }
    }
    // The stable sort keeps rows of one vendor name in part record order, and within a part in
    // item record order, as the multimap returns equal keys in the order they were inserted.
    std::stable_sort(rows.begin(), rows.end(), [](const Joined& a, const Joined& b) {
        return data::compareText(a.supname, b.supname) < 0;
    });
    for (const Joined& j : rows) out->append(j.values);
    return out;
}

ui::PickerDescriptor getorder(const ui::DataContext& ctx) { return orderPicker(ctx, false); }
ui::PickerDescriptor getord2(const ui::DataContext& ctx) { return orderPicker(ctx, true); }
ui::PickerDescriptor getmfgr1(const ui::DataContext& ctx) { return mfgrPicker(ctx, false); }
ui::PickerDescriptor getmfgr2(const ui::DataContext& ctx) { return mfgrPicker(ctx, true); }

void addPurchasingPickers(ui::PickerRegistry& r) {
    r.add(QStringLiteral("getorder"), getorder);
    r.add(QStringLiteral("getord2"), getord2);
    r.add(QStringLiteral("getmfgr1"), getmfgr1);
    r.add(QStringLiteral("getmfgr2"), getmfgr2);
    // Registered as a program: it runs the requisition fill directly and builds no descriptor.
    r.addProgram(QStringLiteral("getgreqr"), [](const QString&, const ui::DataContext& ctx) {
        getgreqr(ctx);
        return false;
    });
}

}  // namespace tb::purchasing
