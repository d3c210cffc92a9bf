/*
 * Turns the usage lines picked on the selection form into the sorted rows a report layout reads.
 * The form's variables become a UsageOptions and range conditions; selectUsage queries the lines,
 * joins them to the item master, applies the include choice, writes sort keys into sort1 and
 * copies the kept rows in order to a new memory table. These passes share one work table addressed
 * by record number, and later passes rely on what earlier ones wrote there. Orders, types and
 * include choices are matched by their exact text, so the option lists and the code that tests
 * them must agree.
 */
#include "invreports/selrsal_select.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "frame/helpers.h"
#include "xbase/table.h"

namespace tb::invreports {

namespace {

using ui::SelectionRange;

using ui::textRange;

// Moves the trailing blanks of a value that is not blank to its front.
std::function<std::string(const std::string&)> rightAligned(size_t width) {
    return [width](const std::string& v) { return frame::rightJustified(v, width); };
}

// The usage line's fields the work table holds, in order.
const char* const kLineFields[] = {
    "tagnum",   "supnum",   "cost",      "rcvqty",     "rcvdate", "comments", "price",
    "vnum",     "bridge",   "project",   "desc1",      "desc2",   "route_no", "roadname",
    "loc",      "units",    "sort1",     "supname",    "bridgenum", "culvertnum",
    "signnum",  "guardnum", "empid",     "maint_id",   "code"};
// The order matters: selectUsage stores a master row's values in this order and copies them by
// position behind the line's own fields.
const char* const kItemFields[] = {"desc", "catagory", "type", "anotheri"};

// A field the table lacks reads as an empty string, so sort keys and range tests may name a field
// that is not there.
std::string field(const data::Cursor& c, const char* name) {
    return c.fieldIndex(name) >= 0 ? c.text(name) : std::string();
}

std::string cut(std::string s, size_t width) {
    if (s.size() > width) s.resize(width);
    return s;
}

bool blank(std::string_view s) { return data::trim(s).empty(); }

// The rows of store, in order, as values.
std::vector<std::vector<data::Value>> rowsOf(data::RecordStore& store) {
    std::vector<std::vector<data::Value>> out;
    const size_t n = store.fields().size();
    // Record numbers start at 1. Deleted records are left out, so a position in the result need
    // not match a record number.
    for (uint32_t r = 1; r <= store.count(); ++r) {
        data::StoredRow row = store.read(r);
        if (row.deleted) continue;
        std::vector<data::Value> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = store.value(row, int(i));
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. The order is a
// contract: selectUsage treats everything from index 12 on as the include ranges and reads them as
// budget account, category and type. A new range over the usage line has to go before those three,
// and the 12 there has to grow with it.
const std::vector<SelectionRange>& selrsalRanges() {
    static const std::vector<SelectionRange> r = [] {
        const char* items = "Press F10 for Popup of Inventory Items";
        SelectionRange item = textRange("Inv. Item", "tagnum", "btagnum", "etagnum", 18, items);
        item.justify = rightAligned(18);
        item.justifyMarker = data::Marker::rightj;
        SelectionRange vehicle = textRange("Vehicle/Equipment #", "vnum", "bvnum", "evnum", 10,
                                           "Press F10 for a popup of valid Vehicles");
        vehicle.justify = rightAligned(10);
        vehicle.justifyMarker = data::Marker::rightk;
        SelectionRange sign = textRange("Sign ID", "signnum", "bsignnum", "esignnum", 20,
                                        "Press F10 for a popup of valid Signs");
        sign.justify = rightAligned(20);  // always
        std::vector<SelectionRange> after = {
            textRange("Budget Account", "code", "bcodeo2", "ecodeo2", 18),
            textRange("Item Category", "catagory", "bcat", "ecat", 3),
            textRange("Type Item", "type", "btype", "etype", 10),
        };
        // Category and type come from the item master, so they can be tested only after the join;
        // leaving all three out of the query lets the include choice decide whether they count.
        for (SelectionRange& a : after) a.inQuery = false;  // applied by the include choice
        std::vector<SelectionRange> all = {
            item,
            ui::dateRange(QStringLiteral("Date Of Usage"), "rcvdate", QStringLiteral("btdate"),
                          QStringLiteral("etdate")),
            textRange("Location", "loc", "bloc", "eloc", 10),
            textRange("Route", "route_no", "broute", "eroute", 7,
                      "Press F10 for a popup of valid Routes"),
            vehicle,
            textRange(
                "Project/W.O.", "project", "bproject", "eproject", 20,
                "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries"),
            ui::numberRange(QStringLiteral("Bridge/Structure"), "bridge", QStringLiteral("bbridge"),
                            QStringLiteral("ebridge"), QStringLiteral("9999999")),
            sign,
            textRange("Culvert Number", "culvertnum", "bculvnum", "eculvnum", 20,
                      "Press F10 for a popup of valid Culverts"),
            textRange("Guardrail Number", "guardnum", "bguardnum", "eguardnum", 20,
                      "Press F10 for a popup of valid Guardrails"),
            textRange("Bridge Number", "bridgenum", "bbridgenum", "ebridgenum", 20,
                      "Press F10 for a popup of valid Bridges"),
            textRange("Charged Directly?", "chg_dir", "bcd", "ecd", 1),
        };
        all.insert(all.end(), after.begin(), after.end());
        return all;
    }();
    return r;
}

// Each text but "MUTCD Code" has its own branch in usageSortKey. A text added here without a
// branch there would sort by the line's existing sort1.
const QStringList& selrsalOrders() {
    static const QStringList l = {
        "Inventory Item", "Date Of Usage",  "Route",        "Vehicle",   "Project",
        "Bridge",         "Item Category",  "Item Type",    "Sign",      "Culvert",
        "Guardrail",      "Bridge Number",  "Budget Account", "MUTCD Code"};
    return l;
}

const QStringList& selrsalTypes() {
    static const QStringList l = {usage::kComplete, usage::kOneLine, usage::kSummary,
                                  usage::kSignUsage};
    return l;
}

const QStringList& selrsalIncludes() {
    static const QStringList l = {usage::kInMaster, usage::kNotInMaster, usage::kAllParts};
    return l;
}

// A choice that is declared but blank does replace the default with an empty string. Later code
// then takes its last branch: an empty order keeps sort1, an empty type gives the complete layout
// and an empty include acts as "All Parts".
void readChoices(const data::Variables& v,
                 std::initializer_list<std::pair<const char*, std::string*>> choices) {
    for (const auto& [name, into] : choices)
        if (v.exists(name)) *into = data::trim(v.text(name));
}

UsageOptions usageOptions(const data::Variables& v) {
    UsageOptions o;
    readChoices(v, {{"whichsrt", &o.order}, {"whatforms", &o.type}, {"incpart", &o.include}});
    return o;
}

// The leading yyyymmdd makes the text sort by date, while the rest is for reading. The month index
// wraps: June gives (6 + 11) % 12 = 5, and a month of 0 would give 11, still inside the array. The
// empty date returns nine blanks, as wide as the digits and their separator.
std::string writtenDate(data::Date d) {
    if (d.empty()) return std::string(8, ' ') + " ";
    static const char* const months[] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %s %d, %04d", d.dtos().c_str(), months[(m + 11) % 12], day,
                  y);
    return buf;
}

// The report type is tested first, so the spreadsheet flag matters only for the complete report
// and for a type text that matches none of the others.
std::string selrsalLayout(const UsageOptions& o, bool spreadsheet) {
    if (o.type == usage::kOneLine) return "rsalone";
    if (o.type == usage::kSummary) return "rsalsum";
    if (o.type == usage::kSignUsage) return o.order == usage::kMutcd ? "rsalone3" : "rsalone2";
    return spreadsheet ? "rsalxls" : "rsal";
}

// Follows the two name lists, not the tables' own field order, and skips a name its table lacks.
// The names in the lists are lower case because the table's names are lowered before comparing.
// Line fields must come first, since selectUsage looks for the point where they end.
std::vector<data::FieldDef> usageWorkFields(const std::vector<data::FieldDef>& rsal,
                                            const std::vector<data::FieldDef>& raw) {
    std::vector<data::FieldDef> out;
    auto take = [&out](const std::vector<data::FieldDef>& from, const char* name) {
        for (const data::FieldDef& f : from)
            if (data::lower(f.name) == name) {
                out.push_back(f);
                return;
            }
    };
    for (const char* f : kLineFields) take(rsal, f);
    for (const char* f : kItemFields) take(raw, f);
    return out;
}

// Builds the text stored in sort1. Item "ABC" at "YARD" described as "Bolt" gives "ABC YARDBolt".
// For the Vehicle order the caller must already have placed the vehicle cursor on the matching
// record or at end of file; a null or ended cursor leaves make, model and year empty, and the key
// is then the vehicle number and three blanks.
std::string usageSortKey(const std::string& order, const data::Cursor& row,
                         const data::Cursor* vehicle, size_t width) {
    auto f = [&](const char* name) { return field(row, name); };
    auto trimmed = [&](const char* name) { return data::trim(f(name)); };
    std::string key;
    if (order == "Inventory Item") {
        key = trimmed("tagnum") + " " + trimmed("loc") + trimmed("desc");
    } else if (order == "Date Of Usage") {
        key = writtenDate(row.date("rcvdate"));
    } else if (order == "Route") {
        key = f("route_no") + " " + f("roadname") + row.date("rcvdate").dtos();
    } else if (order == "Vehicle") {
        std::string make, model, year;
        if (vehicle && !vehicle->eof()) {
            make = data::trim(field(*vehicle, "make"));
            model = data::trim(field(*vehicle, "model"));
            year = data::trim(field(*vehicle, "year"));
        }
        key = f("vnum") + " " + make + " " + model + " " + year;
    } else if (order == "Project") {
        key = f("project");
    } else if (order == "Bridge") {
        key = row.number("bridge").format(7, 0);
    } else if (order == "Item Category") {
        key = f("catagory");
    } else if (order == "Item Type") {
        key = f("type");
    } else if (order == "Sign") {
        key = f("signnum");
    } else if (order == "Culvert") {
        key = f("culvertnum");
    } else if (order == "Guardrail") {
        key = f("guardnum");
    } else if (order == "Bridge Number") {
        key = f("bridgenum");
    } else if (order == "Budget Account") {
        key = f("code");
    } else {
        key = f("sort1");  // the MUTCD order keeps the line's own
    }
    // Cutting to the width of sort1 means that two long keys differing only past that width count
    // as equal and keep their earlier order.
    return cut(std::move(key), width);
}

// Returns null when the usage lines or the item master are not given; vehicles and signs may be
// missing. The vehicle cursor passed in is left with a different order, and possibly on a
// different record, whenever sort keys are written.
std::shared_ptr<data::MemoryStore> selectUsage(const UsageTables& t, const data::Variables& v,
                                               const UsageOptions& o,
                                               std::function<void(int64_t)> progress) {
    if (!t.rsal || !t.raw) return nullptr;
    const std::vector<SelectionRange>& all = selrsalRanges();
    // The twelve ranges over the line (the last three wait for the include choice).
    data::SelectSpec q;
    q.source = t.rsal;
    q.where = ui::rangeSelection(all, v);
    q.sequential = true;
    q.progress = std::move(progress);
    // This order is the tie-breaker for the whole run: work rows are appended in it and the later
    // sorts are stable, so rows with equal keys stay by item number and then date.
    q.orderBy = {{"tagnum"}, {"rcvdate"}};
    std::shared_ptr<data::MemoryStore> lines = data::selectRows(q, "lines");

    // The item master by item number and location, read once.
    data::RecordStore& rawStore = t.raw->store();
    const int rtag = rawStore.fieldIndex("tagnum"), rloc = rawStore.fieldIndex("loc");
    std::vector<int> itemCols;
    for (const char* f : kItemFields) itemCols.push_back(rawStore.fieldIndex(f));
    std::map<std::string, std::vector<data::Value>> items;
    for (uint32_t r = 1; r <= rawStore.count(); ++r) {
        data::StoredRow row = rawStore.read(r);
        if (row.deleted) continue;
        // Trailing blanks are dropped so that different field widths in the two tables still
        // match. The \x01 keeps the parts apart: without it, item "AB" at "C" and item "A" at "BC"
        // would both give "ABC".
        const std::string key = data::trimRight(rawStore.value(row, rtag).asText()) + '\x01' +
                                data::trimRight(rawStore.value(row, rloc).asText());
        // When several undeleted master rows share an item number and location, the first one in
        // record order supplies the values.
        if (items.count(key)) continue;
        std::vector<data::Value> vals;
        for (int c : itemCols) vals.push_back(c >= 0 ? rawStore.value(row, c) : data::Value());
        items.emplace(key, std::move(vals));
    }

    const std::vector<data::FieldDef> fields = usageWorkFields(lines->fields(), rawStore.fields());
    auto work = std::make_shared<data::MemoryStore>("workfile", fields);
    std::vector<int> fromLine;
    for (const data::FieldDef& f : fields) fromLine.push_back(lines->fieldIndex(f.name));
    // Counts the leading work fields that come from the usage line; the rest are item fields. The
    // name test is needed besides the index test, because a usage table with a field of its own
    // called desc would otherwise push the boundary too far.
    size_t nLine = 0;
    while (nLine < fields.size() && fromLine[nLine] >= 0 &&
           std::find_if(std::begin(kLineFields), std::end(kLineFields), [&](const char* f) {
               return data::lower(fields[nLine].name) == f;
           }) != std::end(kLineFields))
        ++nLine;
    std::vector<bool> found;
    for (const std::vector<data::Value>& line : rowsOf(*lines)) {
        std::vector<data::Value> row(fields.size());
        for (size_t i = 0; i < nLine; ++i) row[i] = line[size_t(fromLine[i])];
        const int ft = lines->fieldIndex("tagnum"), fl = lines->fieldIndex("loc");
        const std::string key = data::trimRight(line[size_t(ft)].asText()) + '\x01' +
                                data::trimRight(line[size_t(fl)].asText());
        auto it = items.find(key);
        for (size_t i = nLine; i < fields.size(); ++i)
            row[i] = it != items.end() ? it->second[i - nLine] : data::Value();
        // Kept in step with the appends, so found[r - 1] belongs to work record r in the passes
        // below.
        found.push_back(it != items.end());
        work->append(row);
    }

    // The include choice: what the rows not in the master say, and which rows show.
    const std::vector<SelectionRange> itemRanges(all.begin() + 12, all.end());
    const std::string include = o.include;
    const int fdesc = work->fieldIndex("desc"), fcat = work->fieldIndex("catagory"),
              ftype = work->fieldIndex("type");
    std::vector<bool> shown(found.size());
    data::Cursor c(t.rsal->session(), "workfile", work);
    // Tests the row the cursor c stands on. A bound comes from its form variable, or from the
    // range's default when that variable is not declared, and is padded to the range's width: for
    // the three-character category, "A" becomes "A" and two blanks. A bound that is not text
    // counts as all blanks.
    auto inRange = [&](const SelectionRange& r, bool orBlank) {
        const std::string value = field(c, r.field.c_str());
        if (orBlank && blank(value)) return true;
        auto bound = [&](const QString& name, bool to) {
            const std::string n = ui::fromQ(name);
            const data::Value b = v.exists(n) ? v.get(n) : ui::rangeDefault(r, to);
            return data::padRight(b.isText() ? b.asText() : std::string(), size_t(r.width));
        };
        return ui::inShorterRange(value, bound(r.from, false), bound(r.to, true));
    };
    for (uint32_t r = 1; r <= work->count(); ++r) {
        const bool inMaster = found[r - 1];
        // With the choice of parts in the master these rows cannot be shown, so their null item
        // fields are left alone. The write comes before c.go(r) because the tests below read the
        // new description through the cursor.
        if (!inMaster && include != usage::kInMaster) {
            const char* desc = include == usage::kNotInMaster ? usage::kNotInInventory : "";
            work->write(r, {fdesc, fcat, ftype},
                        {data::Value::text(desc), data::Value::text(""), data::Value::text("")});
        }
        c.go(r);
        // Parts in the master must pass all three ranges. Parts not in the master are recognised
        // by the description written above, and no item range is applied to them. Otherwise the
        // budget account must be in range, but a blank category or type passes, since rows without
        // a master item have both blank.
        if (include == usage::kInMaster)
            shown[r - 1] = inMaster && inRange(itemRanges[0], false) &&
                           inRange(itemRanges[1], false) && inRange(itemRanges[2], false);
        else if (include == usage::kNotInMaster)
            shown[r - 1] = data::trimRight(c.text("desc")) == usage::kNotInInventory;
        else
            shown[r - 1] = inRange(itemRanges[0], false) && inRange(itemRanges[1], true) &&
                           inRange(itemRanges[2], true);
    }

    // Sort keys of the rows shown; the others keep the line's own.
    const int fsort = work->fieldIndex("sort1");
    const size_t width = fsort >= 0 ? fields[size_t(fsort)].length : 0;
    if (fsort >= 0 && o.order != usage::kMutcd) {
        data::Cursor* vehicle = t.vehicle;
        if (vehicle) vehicle->setOrder("inv_no");
        for (uint32_t r = 1; r <= work->count(); ++r) {
            if (!shown[r - 1]) continue;
            c.go(r);
            // A failed seek is turned into end of file so that usageSortKey leaves make, model and
            // year empty and does not take them from some other vehicle.
            if (vehicle && o.order == "Vehicle" && !vehicle->seek(c.get("vnum"))) vehicle->goEof();
            work->write(r, {fsort},
                        {data::Value::text(usageSortKey(o.order, c, vehicle, width))});
        }
    }

    const bool signUsage = o.type == usage::kSignUsage;
    std::vector<uint32_t> take;
    for (uint32_t r = 1; r <= work->count(); ++r) {
        c.go(r);
        if (signUsage ? !blank(c.text("signnum")) : bool(shown[r - 1])) take.push_back(r);
    }
    // Without a sort1 field every key is empty, so the rows compare equal and stay in item and
    // date order.
    auto key = [&](uint32_t r) {
        return fsort >= 0 ? work->value(work->read(r), fsort).asText() : std::string();
    };

    std::vector<data::FieldDef> outFields = fields;
    std::map<std::string, std::vector<data::Value>> signs;
    if (signUsage) {
        // Each line's sign by its sign ID, read once; a sign not found leaves them empty.
        auto def = [&](const char* name, const char* as, data::FieldDef d) {
            if (t.sign)
                if (int i = t.sign->store().fieldIndex(name); i >= 0)
                    d = t.sign->store().fields()[size_t(i)];
            // The sign's description is renamed because the work table already uses desc for the
            // item's. The width and type come from the sign table when it has the field, otherwise
            // from the default passed in.
            d.name = as;
            outFields.push_back(d);
        };
        def("desc", "SDESC", xbase::field("SDESC", 'C', 30));
        def("log_point", "LOG_POINT", xbase::field("LOG_POINT", 'N', 8, 4));
        def("legend", "LEGEND", xbase::field("LEGEND", 'C', 12));
        if (t.sign) {
            data::RecordStore& s = t.sign->store();
            const int id = s.fieldIndex("sign_id");
            // Same order as the three def calls above. Index 2, the legend, is also what the MUTCD
            // sort reads as the code.
            const int cols[] = {s.fieldIndex("desc"), s.fieldIndex("log_point"),
                                s.fieldIndex("legend")};
            for (uint32_t r = 1; r <= s.count(); ++r) {
                data::StoredRow row = s.read(r);
                if (row.deleted || id < 0) continue;
                const std::string k = data::trimRight(s.value(row, id).asText());
                // Blank sign IDs are never stored, and of several signs with one ID the first
                // undeleted one is used.
                if (k.empty() || signs.count(k)) continue;
                std::vector<data::Value> vals;
                for (int col : cols) vals.push_back(col >= 0 ? s.value(row, col) : data::Value());
                signs.emplace(k, std::move(vals));
            }
        }
    }
    // Moves the shared cursor c to row r. The pointer leads into signs, which must therefore not
    // change while the result is in use.
    auto signOf = [&](uint32_t r) -> const std::vector<data::Value>* {
        c.go(r);
        auto it = signs.find(data::trimRight(c.text("signnum")));
        return it != signs.end() ? &it->second : nullptr;
    };
    if (signUsage && o.order == usage::kMutcd) {
        // The codes are looked up once before sorting, so the comparison needs no sign search. A
        // line whose sign is not found gets an empty code and still prints.
        std::vector<std::pair<std::string, uint32_t>> keyed;
        for (uint32_t r : take) {
            const auto* s = signOf(r);
            keyed.emplace_back(s && (*s)[2].isText() ? (*s)[2].asText() : std::string(), r);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const int cmp = data::compareText(a.first, b.first, data::TextCompare::Full);
            if (cmp != 0) return cmp < 0;
            // The cursor holds one row at a time, so the first date is copied before moving to the
            // second row.
            c.go(a.second);
            const data::Date da = c.date("rcvdate");
            c.go(b.second);
            return da < c.date("rcvdate");
        });
        take.clear();
        for (const auto& k : keyed) take.push_back(k.second);
    } else {
        // The summary prints one line per key, item and location: its lines together.
        const bool summary = o.type == usage::kSummary;
        const int ftag = work->fieldIndex("tagnum"), floc = work->fieldIndex("loc");
        auto item = [&](uint32_t r) {
            const data::StoredRow row = work->read(r);
            return work->value(row, ftag).asText() + '\x01' + work->value(row, floc).asText();
        };
        // Only the summary compares item and location after the key. Under "Budget Account", for
        // example, lines of items A, B, A with the same code become A, A, B, so that each item's
        // lines are adjacent; other types leave such ties as they were.
        std::stable_sort(take.begin(), take.end(), [&](uint32_t a, uint32_t b) {
            const int cmp = data::compareText(key(a), key(b), data::TextCompare::Full);
            if (cmp != 0 || !summary) return cmp < 0;
            return data::compareText(item(a), item(b), data::TextCompare::Full) < 0;
        });
    }

    // The name workfile2 is used under the same condition that makes selrsalLayout choose
    // rsalone3.
    auto out = std::make_shared<data::MemoryStore>(signUsage && o.order == usage::kMutcd
                                                       ? "workfile2"
                                                       : "workfile",
                                                   outFields);
    // Rows are appended in their final order, so reading the result by record number gives the
    // report order. A line without a sign gets three nulls to fill the added fields.
    for (uint32_t r : take) {
        data::StoredRow row = work->read(r);
        std::vector<data::Value> vals;
        for (size_t i = 0; i < fields.size(); ++i) vals.push_back(work->value(row, int(i)));
        if (signUsage) {
            const auto* s = signOf(r);
            for (size_t i = 0; i < 3; ++i) vals.push_back(s ? (*s)[i] : data::Value());
        }
        out->append(vals);
    }
    return out;
}

}  // namespace tb::invreports
