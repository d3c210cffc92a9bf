/*
 * Describes the sign selection screen as data and supplies the callbacks that turn its answers
 * into a report run. The order and layout callbacks read the choices back and match them against
 * the same captions the screen offers. selsignColumns computes values for the work table, and
 * prepareSelsign then filters and orders that table by them, so the columns have to be filled
 * first. Both ask dueRangeNarrowed, and the due-date filter is right only while they get the same
 * answer from it.
 */
#include "signreports/selsign.h"

#include <memory>
#include <optional>

#include "frame/helpers.h"
#include "rules/sign_rules.h"

namespace tb::signreports {

namespace {

using ui::textRange;

// The open upper end of the date ranges. The due range takes it as its default and
// dueRangeNarrowed compares with it, so an untouched To date is recognised only while both use
// this same value.
const data::Date kFar = data::Date::fromYmd(9999, 12, 31);

// Shared by the four condition lists. The single blank is an entry of its own beside "All".
const QStringList kRatings = {QStringLiteral("All"),       QStringLiteral(" "),
                              QStringLiteral("Excellent"), QStringLiteral("Good"),
                              QStringLiteral("Fair"),      QStringLiteral("Poor"),
                              QStringLiteral("Unknown")};

// The keys are field names in the order in which selsignSort hands them on, the leading one first.
struct OrderRow {
    const char* caption;
    std::vector<const char*> keys;
};

// The row order is the order of the screen's list, and selsignSort takes the row at index 2 as its
// fallback, so a row inserted above "Township" would silently change that default.
const std::vector<OrderRow>& orderRows() {
    static const std::vector<OrderRow> rows = {
        {"Road Name", {"road_name", "log_point"}},
        {"Route", {"route_no", "log_point"}},
        {"Township", {"unit", "route_no", "road_name", "log_point"}},
        {"Reflectivity", {"reflect2", "route_no", "road_name", "log_point"}},
        {"MUTCD Code", {"legend", "route_no", "road_name", "log_point"}},
        {"Sign Number", {"sign_no", "route_no", "road_name", "log_point"}},
        {"Road Name/Offset", {"road_name", "roaddir", "inter_rout", "offset"}},
        {"Subdivision", {"subdiv", "road_name", "roaddir", "inter_rout", "offset"}},
        {"Sign ID", {"sign_id", "road_name", "roaddir", "inter_rout", "offset"}},
        {"Road Direction", {"roaddir", "road_name", "loccode", "sign_no", "legend"}},
        {"Sign Type", {"type", "roaddir", "road_name", "loccode", "sign_no", "legend"}},
    };
    return rows;
}

struct LayoutRow {
    const char* type;
    const char* plain;
    const char* memo;
};

// selsignLayout falls back to index 6, so "Summary" has to keep its place. Each row pairs the
// layout without memo texts with the one that has them: "Landscape 4" gives signp2 or signp2m.
constexpr LayoutRow kLayouts[] = {
    {"Complete", "sign", "signm"},      {"One Line Format", "signb", "signbm"},
    {"Landscape 1", "signw", "signwm"}, {"Landscape 2", "signs", "signsm"},
    {"Landscape 3", "signp", "signpm"}, {"Landscape 4", "signp2", "signp2m"},
    {"Summary", "signc", "signcm"},     {"Inspection", "signd", "signdm"},
    {"Maintenance", "signe", "signem"},
};

// Trimmed, so that a value padded with blanks still equals the caption it is compared with.
QString chosen(const data::Variables& v, const char* name) {
    return ui::toQ(v.text(name)).trimmed();
}

std::string rightAligned(const std::string& typed) {
    return frame::rightJustified(typed, size_t(kSignNoWidth));
}

// The sheeting life of every sheeting type, read once.
std::optional<int> lifeOf(const data::Lookup& life, const std::string& manuf) {
    // A sign with no sheeting type has no life at all, which is kept apart from a life of zero
    // years.
    if (data::trim(manuf).empty()) return std::nullopt;
    const std::vector<data::Value>* row = life.find(data::Value::text(manuf));
    if (!row) return std::nullopt;
    const data::Value& v = (*row)[0];
    // Once the sheeting type is found the answer is a number: the life in whole years, or 0 when
    // lifeyears holds something not numeric. Only a blank or unlisted type gives no value.
    return v.isNumeric() ? std::optional<int>(int(v.asDecimal().rescaled(0).units)) : 0;
}

}  // namespace

const std::vector<ui::SelectionRange>& selsignRanges() {
    static const std::vector<ui::SelectionRange> rows = [] {
        ui::SelectionRange signNo = textRange("Sign Number:", "sign_no", "signb2", "signe2",
                                              kSignNoWidth, "Press F10 for a popup of valid Signs");
        // Sign numbers are stored to a fixed width of kSignNoWidth, so the bounds get a justifying
        // function of their own, unlike the other text ranges.
        signNo.asTyped = true;
        signNo.justify = rightAligned;
        signNo.justifyMarker = data::Marker::rightb;
        ui::SelectionRange due =
            ui::dateRange("Date Replacement Due", "date", "datedb2", "datede2", kFar);
        // The query runs over `sign`, whose `date` is not the computed due date. The range is
        // therefore held back and applied by prepareSelsign to the work table, where
        // selsignColumns has put the due date into `date`.
        due.inQuery = false;
        return std::vector<ui::SelectionRange>{
            textRange("Township I.D.", "unit", "unitb2", "unite2", 3,
                      "Press F10 for a popup of valid Townships"),
            ui::dateRange("Last Inspection Date", "rdate", "dateb2", "datee2", kFar),
            ui::dateRange("Last Maintenance Date", "mantdate", "datemb2", "dateme2", kFar),
            ui::dateRange("Last Replacement Date", "replace", "daterb2", "datere2", kFar),
            textRange("Road Name", "road_name", "roadnameb2", "roadnamee2", 32,
                      "Press F10 for a popup of valid Roads"),
            textRange("Route", "route_no", "routeb2", "routee2", 7,
                      "Press F10 for a popup of valid Routes"),
            textRange("Side Of Road", "side", "sideb2", "sidee2", 1),
            ui::numberRange("Reflectivity Value", "reflect2", "reflectb2", "reflecte2", "999.99"),
            textRange("Type", "type", "typeb2", "typee2", 30),
            ui::numberRange("Log Point", "log_point", "logb2", "loge2", "999.9999"),
            textRange("Subdivision", "subdiv", "subdivb2", "subdive2", 40,
                      "Press F10 for a popup of valid Subdivisions"),
            textRange("MUTCD Code", "legend", "legendb2", "legende2", 12,
                      "Press F10 for a popup of valid Legends"),
            textRange("Road Direction", "roaddir", "roaddirb2", "roaddire2", 2),
            textRange("Sheeting ", "manuf", "manufb2", "manufe2", 40,
                      "Press F10 for a popup of valid Sheeting Types"),
            signNo,
            due,
        };
    }();
    return rows;
}

const std::vector<ui::SelectionList>& selsignLists() {
    static const std::vector<ui::SelectionList> rows = {
        {QStringLiteral("History?:"),
         QStringLiteral("activityb2"),
         "activity",
         {QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("All")}},
        {QStringLiteral("Sign Condition"), QStringLiteral("condb2"), "cond", kRatings},
        {QStringLiteral("Pole Condition"), QStringLiteral("condp2"), "cond_pole", kRatings},
        {QStringLiteral("Visibility"), QStringLiteral("condv2"), "visi", kRatings},
        {QStringLiteral("Reflectivity"), QStringLiteral("reflectv2"), "reflect", kRatings},
    };
    return rows;
}

// Built from orderRows, so a caption picked on the screen is one that selsignSort can find.
const QStringList& selsignOrders() {
    static const QStringList v = [] {
        QStringList l;
        for (const OrderRow& o : orderRows()) l << QString::fromLatin1(o.caption);
        return l;
    }();
    return v;
}

const QStringList& selsignTypes() {
    static const QStringList v = [] {
        QStringList l;
        for (const LayoutRow& r : kLayouts) l << QString::fromLatin1(r.type);
        return l;
    }();
    return v;
}

// Starts from the fallback row and replaces it when a caption matches, so the result is never
// empty. "Route" gives route_no, then log_point; an unknown text gives unit, route_no, road_name,
// log_point.
std::vector<data::SortKey> selsignSort(const QString& order) {
    const OrderRow* row = &orderRows()[2];  // "Township"
    for (const OrderRow& o : orderRows())
        if (order.trimmed() == QLatin1String(o.caption)) row = &o;
    std::vector<data::SortKey> keys;
    for (const char* k : row->keys) keys.push_back({k});
    return keys;
}

QString selsignLayout(const QString& type, bool memo) {
    const LayoutRow* row = &kLayouts[6];  // "Summary"
    for (const LayoutRow& r : kLayouts)
        if (type.trimmed() == QLatin1String(r.type)) row = &r;
    return QString::fromLatin1(memo ? row->memo : row->plain);
}

// A variable that does not exist counts as its default, so a run without the two due dates is not
// narrowed. An empty From date with a To date of 12/31/2030 is narrowed by the second test alone.
bool dueRangeNarrowed(const data::Variables& vars) {
    const data::Date from = vars.exists("datedb2") ? vars.date("datedb2") : data::Date{};
    const data::Date to = vars.exists("datede2") ? vars.date("datede2") : kFar;
    return !from.empty() || to < kFar;
}

// Works on the blanks in the third and fourth places of the road name; a name with letters in both
// keeps the sign's own route. MAPLE ST with route 12 stays 12, and with a blank route becomes
// "MAPLE S".
std::string landscape4Route(const std::string& roadName, const std::string& route) {
    // Padding guarantees that the two character tests and the seven-character cuts below stay
    // inside the string, even for an empty name.
    const std::string name = data::padRight(roadName, 32);
    std::string r = route;
    if (name[2] == ' ') r = ("00" + name).substr(0, 7);
    // Comes second on purpose: a one- or two-letter name has blanks in both places, and this
    // result replaces the one before. For 5 the first test gives 005 and this one 05; for CR 5 the
    // fourth place is the digit, so 00CR 5 stands.
    if (name[3] == ' ') r = ("0" + name).substr(0, 7);
    // Reached with a blank route only when neither test applied, since both put a zero in front.
    if (data::trim(r).empty()) r = name.substr(0, 7);
    return data::padRight(r, 7);
}

// Returns an empty list for a run that needs no computed values. The functions in the columns run
// after this method has returned, so they hold their lookups through shared pointers captured by
// value.
std::vector<data::ComputedColumn> selsignColumns(data::Session& session, const data::Variables& v) {
    std::vector<data::ComputedColumn> cols;
    auto column = [](const char* name, char type, int length) {
        return xbase::field(data::upper(name), type, uint16_t(length));
    };
    const bool narrowed = dueRangeNarrowed(v);
    const bool dueColumn = chosen(v, "rpt_type2") == u"Maintenance";
    if (narrowed || dueColumn) {
        // Loaded only when a due date is wanted, and shared by both due columns when the range is
        // narrowed and the type is "Maintenance" as well.
        auto life = std::make_shared<const data::Lookup>(session.cursor("tabmanufr"), "manuf",
                                                         std::vector<std::string>{"lifeyears"});
        auto due = [life](const data::Cursor& c) {
            return data::Value::date(rules::replacementDue(lifeOf(*life, c.text("manuf")),
                                                           c.date("dateer"), c.date("replace")));
        };
        if (narrowed) cols.push_back({column("date", 'D', 8), due});
        // The "Maintenance" type prints the due date whatever the range: a column of its own,
        // `date` keeping the sign's own at the defaults.
        if (dueColumn) cols.push_back({column(kDueColumn, 'D', 8), due});
    }
    if (chosen(v, "rpt_type2") != u"Landscape 4") return cols;
    auto sections = std::make_shared<const data::Lookup>(
        session.cursor("rdmast"), "loccode", std::vector<std::string>{"sec", "fromloc", "toloc"});
    // The index follows the field list of the lookup above: 0 is sec, 1 fromloc, 2 toloc. The
    // fallback is passed in because a sign without a matching section still needs a value of the
    // column's own type, a number for `times` and text for the other two.
    auto section = [sections](const data::Cursor& c, size_t i, data::Value none) {
        const std::vector<data::Value>* s = sections->find(c.get("loccode"));
        return s ? (*s)[i] : none;
    };
    cols.push_back({column("times", 'N', 3), [section](const data::Cursor& c) {
                        return section(c, 0, data::Value::number(data::Decimal{0, 0}));
                    }});
    cols.push_back({column("fromloc", 'C', 30), [section](const data::Cursor& c) {
                        return section(c, 1, data::Value::text(""));
                    }});
    // This column carries the section's toloc, so during a "Landscape 4" run the work table's
    // inter_road is not the sign's own.
    cols.push_back({column("inter_road", 'C', 32), [section](const data::Cursor& c) {
                        return section(c, 2, data::Value::text(""));
                    }});
    cols.push_back({column("route_no", 'C', 7), [](const data::Cursor& c) {
                        return data::Value::text(
                            landscape4Route(c.text("road_name"), c.text("route_no")));
                    }});
    return cols;
}

// Relies on the work table as selsignColumns filled it: `date` is the due date here because both
// methods narrow on the same test, and `times` and the rewritten route are there for "Landscape
// 4". Both bounds of the due range are included.
void prepareSelsign(ui::SelectionRun& run) {
    data::Cursor& work = run.result;
    const data::Variables& v = run.vars;
    if (dueRangeNarrowed(v)) {
        const data::Date from = v.date("datedb2");
        const data::Date to = v.exists("datede2") ? v.date("datede2") : kFar;
        work.setFilter(data::Filter{[from, to](const data::Cursor& c) {
                                        const data::Date d = c.date("date");
                                        return from <= d && d <= to;
                                    },
                                    {}});
    }
    if (chosen(v, "rpt_type2") != u"Landscape 4") return;
    data::Cursor& rdmast = run.session.cursor("rdmast");
    // The relation looks up rdmast by the sign's loccode, so rdmast has to be in loccode order
    // first.
    rdmast.setOrder("loccode");
    work.setRelation(rdmast, [](const data::Cursor& c) { return c.get("loccode"); });
    // roaddir, the section number as three right-aligned digits, route, section, number,
    // MUTCD code: the tag signwrk, in place of the chosen order.
    work.setOrder("signwrk", [](data::RecordStore& store, const data::StoredRow& row) {
        auto text = [&](const char* f) { return store.value(row, store.fieldIndex(f)).asText(); };
        const data::Value times = store.value(row, store.fieldIndex("times"));
        // A section number that is not numeric sorts as 0.
        std::string sec =
            std::to_string(times.isNumeric() ? times.asDecimal().rescaled(0).units : 0);
        // Blanks in front make the text sort like the number: 7 becomes "  7" and comes before "
        // 12", where plain "7" would follow "12". The fixed widths of the other parts keep each
        // one at the same place in the key, so one field cannot run into the next.
        if (sec.size() < 3) sec.insert(0, 3 - sec.size(), ' ');
        return data::Value::text(
            data::padRight(text("roaddir"), 2) + sec.substr(sec.size() - 3) +
            data::padRight(text("route_no"), 7) + data::padRight(text("loccode"), 15) +
            data::padRight(text("sign_no"), 20) + data::padRight(text("legend"), 12));
    });
    // The filter and the new order are set after the table was filled, so the position is moved to
    // the first record under both.
    work.goTop();
}

ui::ReportSelection selsignScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("SIGNMAST");
    s.caption = QStringLiteral("Sign Master File Report Selection");
    s.ranges = selsignRanges();
    s.lists = selsignLists();
    s.choices = {
        {QStringLiteral("Report Order"), QStringLiteral("rpt_srt2"), selsignOrders(),
         QStringLiteral("Road Name")},
        {QStringLiteral("Report Type"), QStringLiteral("rpt_type2"), selsignTypes(),
         QStringLiteral("One Line Format")},
        {QStringLiteral("Print Memo/Pictures?"),
         QStringLiteral("prtmemo"),
         {QStringLiteral("No"), QStringLiteral("Yes")},
         QStringLiteral("No")},
    };
    // selsignColumns and prepareSelsign fetch rdmast and tabmanufr from the session by these
    // aliases, so both have to be opened here. The alias tabmanufr differs from its file name.
    s.tables = {
        {QStringLiteral("rdmast"), QStringLiteral("rdmast.dbf"), QStringLiteral("loccode")},
        {QStringLiteral("town"), QStringLiteral("town.dbf")},
        {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
        {QStringLiteral("tabmanufr"), QStringLiteral("tabmanuf.dbf"), QStringLiteral("manuf")}};
    s.source = QStringLiteral("sign");
    s.popup = QStringLiteral("popsignr");
    s.xls = false;
    // The run needs a table of its own because computed values overwrite columns such as `date`
    // and route_no, which must not reach the sign table.
    s.records = ui::Records::WorkTable;
    s.workAlias = QStringLiteral("signwrk");
    // The replacement-due date the "Maintenance" type adds to the work table.
    s.madeColumns = {xbase::field(data::upper(kDueColumn), 'D', 8)};
    s.progress = true;
    s.order = [](const data::Variables& v) { return selsignSort(chosen(v, "rpt_srt2")); };
    // Only "Yes" selects the memo layout; any other text in prtmemo gives the plain one.
    s.layout = [](const data::Variables& v) {
        return selsignLayout(chosen(v, "rpt_type2"), chosen(v, "prtmemo") == u"Yes");
    };
    s.runColumns = selsignColumns;
    s.prepare = prepareSelsign;
    return s;
}

}  // namespace tb::signreports
