/*
 * Draws garage requisition numbers from a one-record counter table and describes the pick lists
 * over the requisition headers. A number goes either to a new header made from an order or receipt
 * line, or to the header the caller already stands on. Both ways draw through
 * drawRequisitionNumber and put the caller's selection back on leaving. The pick lists come from
 * one table of rows, which supplies their names, sort tags and columns, and addRequisitionPickers
 * registers them together with the numbering programs.
 */
#include "purchasing/requisitions.h"

#include "data/counter.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/value.h"
#include "ui/prompter.h"

namespace tb::purchasing {

namespace {

using ui::CopyPair;
using ui::PickerColumn;
using When = CopyPair::When;

// Drawn numbers are padded to this width, which equals the width of LSTPONO in the counter table.
constexpr size_t kReqWidth = 10;

// Finds a table in the data folder whatever the case of its file name. An empty folder setting
// means the current folder, and a context without paths gives nothing.
std::optional<std::filesystem::path> dataTable(const ui::DataContext& ctx, const char* file) {
    if (!ctx.paths) return std::nullopt;
    std::filesystem::path folder = ctx.paths->dataFolder();
    return data::findNoCase(folder.empty() ? "." : folder, file);
}

// "-5", "  -12": a number below zero (the counter's way of being switched off).
bool negative(const std::string& text) {
    const std::string t = data::trim(text);
    // "-5" passes, while "-" is too short and "-0" has no digit from 1 to 9, so neither counts as
    // below zero.
    return t.size() > 1 && t[0] == '-' && t.find_first_of("123456789") != std::string::npos;
}

// Selects the alias again when it goes out of scope, if it is still open.
struct Reselect {
    // The alias is kept as a string rather than a cursor pointer, so the destructor can ask
    // whether it is still open before selecting it.
    data::Session* session;
    std::string alias;
    ~Reselect() {
        if (session && !alias.empty() && session->isOpen(alias)) session->select(alias);
    }
};

}  // namespace

frame::TableDef nqxjponoTable() {
    frame::TableDef t;
    t.name = "nqxjpono";
    t.folder = frame::FolderVar::CFI;
    t.fields = {xbase::field("LSTPONO", 'C', 10)};
    t.group = "Garage Requisition Number File";
    t.reindexed = false;
    t.shipped = false;
    t.demo = std::vector<frame::DemoRow>{{{"LSTPONO", "0042"}}};
    return t;
}

// Gives the next number padded to the requisition width, or nothing when the table is missing or
// empty, the counter is switched off or the draw fails. Errors thrown on the way end in a message
// box and do not reach the caller.
std::optional<std::string> drawRequisitionNumber(const ui::DataContext& ctx) {
    data::Prompts& say = ui::prompts();
    const auto file = dataTable(ctx, "nqxjpono.dbf");
    if (!file) {
        say.wait(kRequisitionCounterMissing);
        return std::nullopt;
    }
    try {
        auto store = data::TableStore::openPrivate(*file);
        const int f = store->fieldIndex("lstpono");
        if (f < 0) throw xbase::Error(file->string() + ": no field LSTPONO");
        // Checked before the counter is read, because the code below takes record 1 for granted.
        if (store->count() == 0) {
            say.wait("Garage Requisition Number File has no counter record - no number assigned");
            return std::nullopt;
        }
        // A switched-off counter ends here without a message and before anything is drawn.
        if (negative(store->value(store->read(1), f).asText())) return std::nullopt;
        auto drawn = data::drawIncnum(*store, "lstpono", &say, kRequisitionNumberLocked);
        if (!drawn) return std::nullopt;
        // A drawn "0042" comes back as those four characters and six blanks.
        return data::padRight(data::trimRight(*drawn), kReqWidth);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return std::nullopt;
    }
}

// Makes a header for the line's current record and writes the new number into both. The line must
// be open under lineAlias and stand on a record.
std::optional<std::string> newRequisitionFor(const std::string& lineAlias,
                                             const ui::DataContext& ctx) {
    data::Cursor* line = ctx.session ? ctx.session->find(lineAlias) : nullptr;
    if (!line) return std::nullopt;
    // Set up before the first early return that follows, so each later way out leaves the line's
    // table selected.
    Reselect back{ctx.session, line->alias()};
    if (line->eof()) return std::nullopt;
    // The header table is looked for before the draw, so a missing table does not use up a number.
    const auto headers = dataTable(ctx, "rhead.dbf");
    if (!headers) {
        ui::prompts().wait(kRequisitionFileMissing);
        return std::nullopt;
    }
    const std::optional<std::string> number = drawRequisitionNumber(ctx);
    if (!number) return std::nullopt;
    try {
        // A session of its own: the caller's cursors on the table stay as they are.
        data::Session own("getpono");
        data::Cursor& head = own.open("rhead", *headers);
        head.append();
        head.replace("req", data::Value::text(*number));
        head.replace("date", line->get("rcvdate"));
        head.replace("supnum", line->get("supnum"));
        head.replace("supname", line->get("supname"));
        // The header is finished and its session closed before the line takes the number. If
        // writing the header throws, the line's req stays as it was.
        own.closeAll();
        line->replace("req", data::Value::text(*number));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    return number;
}

// Numbers the header the caller already has open as rhead, in place and without appending a
// record. At end of file it stops before a number is drawn.
std::optional<std::string> getgreqh(const ui::DataContext& ctx) {
    data::Cursor* head = ctx.session ? ctx.session->find("rhead") : nullptr;
    if (!head) return std::nullopt;
    Reselect back{ctx.session, head->alias()};
    if (head->eof()) return std::nullopt;
    const std::optional<std::string> number = drawRequisitionNumber(ctx);
    if (!number) return std::nullopt;
    try {
        head->replace("req", data::Value::text(*number));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    return number;
}

namespace {

// One pick list: the name it is registered under, its title, its sort tag and its columns. In each
// row the first column is the field the list is sorted by.
struct Kind {
    RequisitionKey key;
    const char* name;
    const char* title;
    const char* tag;
    std::vector<std::pair<const char*, int>> columns;  // field, width
};

const std::vector<Kind>& kinds() {
    // Static because kindOf hands out references into this table.
    static const std::vector<Kind> rows = {
        {RequisitionKey::Accounting,
         "getjareq",
         "Select Garage Requisition by Accounting Requisition #",
         "accntreq",
         {{"accntreq", 200}, {"pono", 200}, {"req", 200}}},
        {RequisitionKey::PurchaseOrder,
         "getjpono",
         "Select Garage Requisition by Purchase Order #",
         "pono",
         {{"pono", 200}, {"accntreq", 200}, {"req", 200}}},
        {RequisitionKey::Garage,
         "getjreq",
         "Select Garage Requisition by Garage Requisition #",
         "req",
         {{"req", 100}, {"empname", 100}, {"supname", 200}, {"comments", 100}, {"date", 100}}},
        {RequisitionKey::Vendor,
         "getjreqv",
         "Select Garage Requisition by Vendor",
         "supname",
         {{"supname", 200}, {"empname", 100}, {"req", 100}, {"comments", 100}, {"date", 100}}},
        {RequisitionKey::Date,
         "getjreqd",
         "Select Garage Requisition by Date",
         "date",
         {{"date", 100}, {"empname", 100}, {"supname", 200}, {"comments", 100}, {"req", 100}}},
        {RequisitionKey::OrderedBy,
         "getjreqe",
         "Select Garage Requisition by Ordered By",
         "empname",
         {{"empname", 100}, {"req", 100}, {"supname", 200}, {"comments", 100}, {"date", 100}}},
    };
    return rows;
}

const Kind& kindOf(RequisitionKey k) {
    for (const Kind& r : kinds())
        if (r.key == k) return r;
    // A key without a row falls back to the first one, Accounting, so the returned reference is
    // valid.
    return kinds().front();
}

// True for the garage, vendor, date and ordered-by lists, which pick by req and differ in order
// and columns.
bool byGarageNumber(RequisitionKey k) {
    return k != RequisitionKey::Accounting && k != RequisitionKey::PurchaseOrder;
}

QString heading(const char* field) {
    const QString f = QString::fromLatin1(field);
    if (f == u"accntreq") return QStringLiteral("Requisition");
    if (f == u"pono") return QStringLiteral("Purchase Order #");
    if (f == u"req") return QStringLiteral("Garage Requisition");
    if (f == u"empname") return QStringLiteral("Ordered By");
    if (f == u"supname") return QStringLiteral("Vendor");
    // The comments field is shown to the user as the invoice.
    if (f == u"comments") return QStringLiteral("Invoice");
    if (f == u"date") return QStringLiteral("Date");
    return f;
}

CopyPair copy(const char* field, When when = When::Always) {
    return {QString::fromLatin1(field), QString::fromLatin1(field), when};
}

}  // namespace

// Builds the description of one list: the common part from its row in kinds(), then key field,
// copies and sort buttons by case.
ui::PickerDescriptor requisitionPicker(RequisitionKey key) {
    const Kind& k = kindOf(key);
    const bool garage = byGarageNumber(key);
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rhead.dbf");
    // The garage lists open the headers as rhead2, the alias getgreqr tests for before it does
    // anything. The other two use rhead.
    d.alias = garage ? QStringLiteral("rhead2") : QStringLiteral("rhead");
    d.tag = QString::fromLatin1(k.tag);
    d.caption = kRequisitionCaption;
    d.title = QString::fromLatin1(k.title);
    for (const auto& [field, width] : k.columns)
        d.columns.push_back({QString::fromLatin1(field), width, heading(field)});
    d.group = QStringLiteral("Garage Requisition");
    const char* lines[] = {"rquo", "rord", "rrcp"};
    // Repeats the same copies for all three line tables: "req" yields entries for rquo.req,
    // rord.req and rrcp.req.
    auto targets = [&](const char* field, std::vector<CopyPair> pairs) {
        for (const char* l : lines)
            d.copies.push_back({QString::fromLatin1(l) + u'.' + QString::fromLatin1(field), pairs});
    };
    switch (key) {
        case RequisitionKey::Accounting:
            d.keyField = QStringLiteral("accntreq");
            d.stems = {{2, QStringLiteral("accntreq")}, {2, QStringLiteral("acctreq")}};
            // The purchase order is always copied, but a garage requisition number already on the
            // line is kept.
            targets("accntreq", {copy("pono"), copy("req", When::TargetBlank)});
            break;
        case RequisitionKey::PurchaseOrder:
            d.keyField = QStringLiteral("pono");
            d.stems = {{3, QStringLiteral("pono")},
                       {4, QStringLiteral("pono")},
                       {2, QStringLiteral("pono")}};
            targets("pono", {copy("accntreq"), copy("req", When::TargetBlank)});
            break;
        default:
            d.keyField = QStringLiteral("req");
            d.stems = {{3, QStringLiteral("req")}, {2, QStringLiteral("req")}};
            targets("req", {copy("accntreq"), copy("pono")});
            // Headers with stat "Y" are left out of the garage lists; the accounting and purchase
            // order lists have no such filter.
            d.filter = [](const data::Cursor& c) { return data::trimRight(c.text("stat")) != "Y"; };
            // The button of the list's own order sorts again; the others open the twin.
            for (auto [caption, twin] : {std::pair{"Vendor", RequisitionKey::Vendor},
                                         std::pair{"Date", RequisitionKey::Date},
                                         std::pair{"Ordered By", RequisitionKey::OrderedBy},
                                         std::pair{"Garage Req.", RequisitionKey::Garage}}) {
                const Kind& other = kindOf(twin);
                ui::SortButton b{QString::fromLatin1(caption), QString::fromLatin1(other.tag)};
                // In the vendor list, for example, Vendor only sorts by supname, while Date opens
                // getjreqd.
                if (twin != key) b.opens = QString::fromLatin1(other.name);
                d.sorts.push_back(std::move(b));
            }
            break;
    }
    return d;
}

void addRequisitionPickers(ui::PickerRegistry& r) {
    for (const Kind& k : kinds())
        r.add(QString::fromLatin1(k.name),
              [key = k.key](const ui::DataContext&) { return requisitionPicker(key); });
    // Each program name is tied to the line table it numbers, so getponor works on the receipts.
    // The program reports true when a number was drawn.
    for (auto [name, line] : {std::pair{"getponor", "rrcp"}, std::pair{"getponoj", "rord"},
                              std::pair{"getponoq", "rquo"}}) {
        r.addProgram(QString::fromLatin1(name),
                     [alias = std::string(line)](const QString&, const ui::DataContext& ctx) {
                         return newRequisitionFor(alias, ctx).has_value();
                     });
    }
    r.addProgram(QStringLiteral("getgreqh"), [](const QString&, const ui::DataContext& ctx) {
        return getgreqh(ctx).has_value();
    });
}

}  // namespace tb::purchasing
