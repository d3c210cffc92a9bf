/*
 * Describes the vendor look-ups as data and decides which one a box gets. vendorPicker() turns a
 * key into a descriptor: the columns to list, the field that is returned, the name patterns that
 * receive it and the further fields copied with it. addVendorPickers() registers those descriptors
 * under the names that namepop() answers with, so the names in the two functions must agree. The
 * small helpers at the top only shorten the tables.
 */
#include "purchasing/vendors.h"

#include "data/value.h"
#include "ui/prompter.h"

namespace tb::purchasing {

namespace {

using ui::CopyPair;
using ui::CopyTarget;
using ui::PickerColumn;
using ui::PickerStem;
using When = CopyPair::When;

// Headings and widths are kept in one place, so a field looks the same in each list that shows it.
// A field not in the table still gets a column, with just its name set.
PickerColumn column(const char* field) {
    struct Shown {
        const char* field;
        const char* heading;
        int width;
    };
    static const Shown shown[] = {
        {"vendorno", "Vendor #", 70}, {"supnam", "Vendor Name", 250},
        {"contact", "Contact", 200},  {"compdate", "Compliance Date", 100},
        {"hphone", "Phone", 100},     {"fax", "Fax", 100},
        {"emp", "Emp #", 60},         {"fedid", "Fed ID/SS#", 100},
    };
    for (const Shown& s : shown)
        if (std::string_view(s.field) == field) {
            PickerColumn c{QString::fromLatin1(s.field), s.width, QString::fromLatin1(s.heading)};
            // A list never shows the number in the clear.
            if (c.field == u"fedid") c.display = &ui::maskedId;
            return c;
        }
    return {QString::fromLatin1(field)};
}

// The source is the vendor's field and the target is the field in the caller's line:
// from("supnam", "supname") carries the company name across.
CopyPair from(const char* source, const char* target, When when = When::Always) {
    return {QString::fromLatin1(source), QString::fromLatin1(target), when};
}

// Each target is the box the picker was called from, as table.field, and all of them share the
// same pairs.
void addCopies(std::vector<CopyTarget>& out, std::initializer_list<const char*> targets,
               const std::vector<CopyPair>& pairs) {
    for (const char* t : targets) out.push_back({QString::fromLatin1(t), pairs});
}

// Lines of this program's tables that follow the vendor chosen by number.
std::vector<CopyTarget> numberCopies() {
    std::vector<CopyTarget> out;
    // The account goes into code only where code is blank, so choosing another vendor keeps an
    // account already entered. The name and phone are replaced each time, since they belong to the
    // vendor.
    const std::vector<CopyPair> item = {from("supnam", "supname"), from("hphone", "phone"),
                                        from("account", "code", When::TargetBlank)};
    addCopies(out, {"raw.supnum", "raw2.supnum"}, item);
    addCopies(out, {"rawpop.supnum", "rrcp.supnum", "rord.supnum", "rquo.supnum"},
              {from("supnam", "supname"), from("hphone", "phone")});
    addCopies(out, {"rhead.supnum", "rawparts.supnum"}, {from("supnam", "supname")});
    return out;
}

// ... and by company name.
std::vector<CopyTarget> nameCopies() {
    std::vector<CopyTarget> out;
    // The mirror of the number list: here the name is what was picked, so the number is copied
    // beside it and the two stay a pair.
    const std::vector<CopyPair> item = {from("vendorno", "supnum"), from("hphone", "phone"),
                                        from("account", "code", When::TargetBlank)};
    addCopies(out, {"raw.supname", "raw2.supname"}, item);
    addCopies(out, {"rawpop.supname", "rrcp.supname", "rord.supname", "rquo.supname"},
              {from("vendorno", "supnum"), from("hphone", "phone")});
    addCopies(out, {"rhead.supname", "rawparts.supname"}, {from("vendorno", "supnum")});
    return out;
}

// start counts characters from 1, so 2 passes over one leading character: range(2, "vend") fits a
// name such as mvendor.
PickerStem range(int start, const char* text) { return {start, QString::fromLatin1(text)}; }

// A name beginning with prefix: nothing into the name itself, the fixed variables from
// the vendor instead.
PickerStem fixedOnly(const char* prefix, std::vector<std::pair<QString, QString>> also) {
    return {.start = 1,
            .text = QString::fromLatin1(prefix),
            .assignsOwn = false,
            .also = std::move(also)};
}

// Each pair names the variable to fill and then the vendor field it comes from: cnum takes
// vendorno and ccode takes vend14c.
const std::vector<std::pair<QString, QString>> kCnum = {{"cnum", "vendorno"}, {"ccode", "vend14c"}};
const std::vector<std::pair<QString, QString>> kNnum = {{"nnum", "vendorno"}, {"ncode", "vend14c"}};

}  // namespace

// The switch sets only what differs between the lists. Contact, Employee and Phone set no filter,
// so inactive vendors appear in them, and they set no copies either, so no other field of the line
// follows the choice.
ui::PickerDescriptor vendorPicker(VendorKey key) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("name.dbf");
    // A cursor of its own: the caller's `name` keeps its record, order and filter.
    d.alias = QStringLiteral("namepick");
    d.caption = kVendorCaption;
    d.group = QStringLiteral("Vendor Master");
    // d is captured by reference, so the columns land in the descriptor being built, in the order
    // given.
    auto columns = [&d](std::initializer_list<const char*> fields) {
        for (const char* f : fields) d.columns.push_back(column(f));
    };
    // Only a trimmed Y counts as active; a blank is treated like N.
    auto active = [](const data::Cursor& c) { return data::trimRight(c.text("acode")) == "Y"; };
    switch (key) {
        case VendorKey::Number:
            d.title = QStringLiteral("Select Vendor By Vendor Number");
            d.tag = QStringLiteral("supnum");
            d.filter = active;
            columns({"vendorno", "supnam", "contact", "compdate", "hphone", "fax"});
            d.keyField = QStringLiteral("vendorno");
            // cnum and nnum names get their values through the fixed pairs alone, while dsup also
            // takes the picked number itself and brings the name and phone along.
            d.stems = {fixedOnly("cnum", kCnum),
                       fixedOnly("nnum", kNnum),
                       {.start = 1,
                        .text = QStringLiteral("dsup"),
                        .also = {{"dsupname", "supnam"}, {"dphone", "hphone"}}},
                       range(1, "bv"),
                       range(1, "ev"),
                       range(2, "num"),
                       range(2, "sup"),
                       range(2, "vend")};
            d.copies = numberCopies();
            break;
        case VendorKey::Name: {
            d.title = QStringLiteral("Select Vendor By Company Name");
            d.tag = QStringLiteral("name8");
            d.filter = active;
            columns({"supnam", "contact", "compdate", "vendorno", "hphone", "fax"});
            d.keyField = QStringLiteral("supnam");
            const std::vector<std::pair<QString, QString>> dsup = {{"dsupnum", "vendorno"},
                                                                   {"dphone", "hphone"}};
            // dsupnam and dsupnm also begin with dsup, so they stand ahead of it. They receive the
            // picked name; any other dsup name does not, and gets only the number and phone
            // through the fixed pair list.
            d.stems = {{.start = 1, .text = QStringLiteral("dsupnam"), .also = dsup},
                       {.start = 1, .text = QStringLiteral("dsupnm"), .also = dsup},
                       fixedOnly("dsup", dsup),
                       range(2, "supnam"),
                       range(2, "supnm"),
                       range(2, "vendn"),
                       fixedOnly("cnum", kCnum),
                       fixedOnly("nnum", kNnum)};
            d.copies = nameCopies();
            break;
        }
        case VendorKey::Contact:
            d.title = QStringLiteral("Select Vendor By Contact Name");
            columns({"contact", "supnam", "vendorno", "hphone", "fax"});
            d.keyField = QStringLiteral("contact");
            d.stems = {range(2, "conta")};
            break;
        case VendorKey::Employee:
            d.title = QStringLiteral("Select Vendor By Employee Number");
            columns({"emp", "contact", "supnam", "hphone", "fax"});
            d.keyField = QStringLiteral("emp");
            d.stems = {range(2, "emp")};
            break;
        case VendorKey::Phone:
            d.title = QStringLiteral("Select Vendor By Phone");
            d.tag = QStringLiteral("hphone");
            columns({"hphone", "supnam", "contact", "vendorno", "fax"});
            d.keyField = QStringLiteral("hphone");
            d.stems = {range(2, "phone")};
            break;
    }
    return d;
}

// The two guarded fields are matched by full name and come first, followed by the patterns on
// parts of a name.
ui::Dispatcher namepop() {
    using Match = ui::PopupCase::Match;
    // A guarded case whose message is its own: the table tested as the case runs.
    auto guarded = [](const char* field, const char* table, const char* picker,
                      const QString& missing) {
        // The lambda outlives this call, so it holds copies. table and picker are pointers to
        // string literals and stay valid, and the message is copied as a string.
        return ui::PopupCase::chosen(
            Match::Name, 1, QString::fromLatin1(field),
            [table, picker, missing](const ui::DataContext& ctx) -> ui::PopupChoice {
                if (ui::tableExists(QString::fromLatin1(table), ctx))
                    return {QString::fromLatin1(picker)};
                ui::prompter().waitKey(missing);
                // An empty choice names no picker, so after the message no list opens.
                return {};
            });
    };
    std::vector<ui::PopupCase> cases = {
        guarded("name.account", "buexp", "getbuexp", kNoAccountsFile),
        guarded("name.twp", "town", "gettwp", kNoTownshipFile),
    };
    // The order matters for overlapping patterns: a name like msupnum fits both supnu and supn,
    // and supnu comes first so that it gets the list by number, while msupname fits only supn and
    // gets the list by company name.
    const ui::Dispatcher stems = ui::Dispatcher::rows({
        {Match::Chars, 2, "contact", "getcntct"},
        {Match::Chars, 2, "supnu", "getvend"},
        {Match::Chars, 2, "supn", "getname"},
        {Match::Chars, 2, "emp", "getvemp"},
        {Match::Chars, 2, "phon", "getphone"},
        {Match::Chars, 2, "vend", "getvend"},
        {Match::Chars, 1, "cnum", "getvend"},
        {Match::Chars, 1, "nnum", "getvend"},
    });
    cases.insert(cases.end(), stems.cases().begin(), stems.cases().end());
    return ui::Dispatcher(std::move(cases));
}

void addVendorPickers(ui::PickerRegistry& r) {
    const std::pair<const char*, VendorKey> lists[] = {{"getvend", VendorKey::Number},
                                                       {"getname", VendorKey::Name},
                                                       {"getcntct", VendorKey::Contact},
                                                       {"getvemp", VendorKey::Employee},
                                                       {"getphone", VendorKey::Phone}};
    // Each factory keeps its own copy of the key, because the array is gone once registration
    // ends, and builds a new descriptor whenever it is called.
    for (const auto& [name, key] : lists)
        r.add(QString::fromLatin1(name),
              [k = key](const ui::DataContext&) { return vendorPicker(k); });
}

}  // namespace tb::purchasing
