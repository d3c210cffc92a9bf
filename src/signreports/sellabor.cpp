/*
 * Builds the selection screens of two labour reports, one over maintenance jobs and one over
 * inspections, with the callbacks that make their rows. Before the query, the signs that meet the
 * sign ranges are read into a look-up; the row filter, the added sign columns and the road name
 * key all go through it, so it must be filled first. The inspection report then appends rows for
 * second inspectors and orders the table by group key. Cleanup drops the look-up.
 */
#include "signreports/sellabor.h"

#include <cstdio>
#include <memory>

namespace tb::signreports {

namespace {

using ui::textRange;

const data::Date kFar = data::Date::fromYmd(9999, 12, 31);
const QString kValues = QStringLiteral("Press F10 for a popup of valid Values");

// A variable that does not exist reads as empty text, which matches no caption, so the callers
// fall back to their defaults. The trim takes off padding, as the captions are compared exactly.
QString chosen(const data::Variables& v, const char* name) {
    return ui::toQ(v.exists(name) ? v.text(name) : std::string()).trimmed();
}

// Takes a range out of the query on the job or inspection table. The cleared flag is also how
// SignLookup::read picks out the ranges it applies to the sign table.
ui::SelectionRange onSign(ui::SelectionRange r) {
    r.inQuery = false;
    return r;
}

ui::SelectionRange stored(ui::SelectionRange r) {
    r.asStored = true;
    return r;
}

ui::SelectionRange dateRow(const char* label) {
    return ui::dateRange(label, "date", "dateb2", "datee2", kFar);
}

// Township, road name, route, MUTCD code, type and reflectivity: over the sign.
std::vector<ui::SelectionRange> signRows() {
    return {
        onSign(textRange("Township I.D.", "unit", "unitb2", "unite2", 3,
                         "Press F10 for a popup of valid Townships")),
        onSign(textRange("Road Name", "road_name", "roadnameb2", "roadnamee2", 32,
                         "Press F10 for a popup of valid Road Names")),
        onSign(textRange("Route", "route_no", "routeb2", "routee2", 7,
                         "Press F10 for a popup of valid Routes")),
        onSign(textRange("MUTCD Code", "legend", "legendb2", "legende2", 12,
                         "Press F10 for a popup of valid Legends")),
    };
}

// The field differs by report, employee for jobs and inspector for inspections, while both keep
// their limits in empb2 and empe2.
ui::SelectionRange employeeRow(const char* field) {
    return textRange("Employee", field, "empb2", "empe2", 5,
                     "Press F10 for a popup of valid Employees");
}

std::vector<ui::SelectionRange> typeAndReflect() {
    return {onSign(textRange("Type", "type", "typeb2", "typee2", 10)),
            onSign(ui::numberRange("Reflectivity", "reflect2", "reflectb2", "reflecte2",
                                   "999.99"))};
}

// The order counts: signColumns pairs its field definitions with these by position, and signField
// is called with 1 to get road_name.
const char* const kSignColumns[] = {"route_no", "road_name", "sign_no", "legend"};

// The signs in their ranges with a sign ID, read once per run.
struct SignLookup {
    std::shared_ptr<data::Lookup> signs;

    // Fills the look-up from the signs that pass the sign ranges. It borrows the session's sign
    // cursor under a temporary filter, which is taken off again on success and on an exception
    // alike.
    void read(data::Session& session, const std::vector<ui::SelectionRange>& ranges,
              const data::Variables& v) {
        std::vector<ui::SelectionRange> onSign;
        for (ui::SelectionRange r : ranges)
            if (!r.inQuery) {
                // The loop variable is a copy, so turning the flag back on for this pass leaves
                // the caller's ranges as they were.
                r.inQuery = true;
                onSign.push_back(std::move(r));
            }
        const data::Selection pass = ui::rangeSelection(onSign, v);
        data::Cursor& sign = session.cursor("sign");
        sign.setFilter(data::Filter{[pass](const data::Cursor& c) {
                                        return !data::trim(c.text("sign_id")).empty() &&
                                               pass.test(c);
                                    },
                                    {}});
        try {
            signs = std::make_shared<data::Lookup>(
                sign, "sign_id",
                std::vector<std::string>(std::begin(kSignColumns), std::end(kSignColumns)));
        } catch (...) {
            // The cursor outlives this call, so a filter left on it would go on hiding signs from
            // whoever uses the cursor next.
            sign.clearFilter();
            throw;
        }
        sign.clearFilter();
    }
    // Null means that the row's sign did not pass the ranges, or that no look-up is loaded;
    // callers test for it before they index the columns.
    const std::vector<data::Value>* of(const data::Cursor& row) const {
        return signs ? signs->find(row.get("sign_id")) : nullptr;
    }
};

// The job or inspection with a sign ID that a sign in the ranges holds.
data::Filter joined(const std::shared_ptr<SignLookup>& state) {
    // The filter holds the shared state, not its contents, so it can be made before read has run
    // and still sees what read stored by the time a row is tested.
    return data::Filter{[state](const data::Cursor& c) {
                            return !data::trim(c.text("sign_id")).empty() &&
                                   state->of(c) != nullptr;
                        },
                        {}};
}

// The sign's four columns after the row's own.
std::vector<data::ComputedColumn> signColumns(const std::shared_ptr<SignLookup>& state) {
    const std::vector<data::FieldDef> defs = {xbase::field("ROUTE_NO", 'C', 7), xbase::field("ROAD_NAME", 'C', 32),
                            xbase::field("SIGN_NO", 'C', 20), xbase::field("LEGEND", 'C', 12)};
    std::vector<data::ComputedColumn> cols;
    for (size_t i = 0; i < defs.size(); ++i)
        cols.push_back({defs[i], [state, i](const data::Cursor& c) {
                            const std::vector<data::Value>* s = state->of(c);
                            return s ? (*s)[i] : data::Value::text("");
                        }});
    return cols;
}

// Links each row to the employee whose initials equal the named field. The order on initial is set
// first because the relation looks its value up through the employee table's current order.
void relateEmployee(data::Session& session, data::Cursor& rows, const char* initials) {
    data::Cursor& emp = session.cursor("dwsfmast");
    emp.setOrder("initial");
    const std::string field = initials;
    rows.setRelation(emp, [field](const data::Cursor& c) { return c.get(field); });
}

std::string signField(const data::Cursor& row, const SignLookup& state, int column) {
    const std::vector<data::Value>* s = state.of(row);
    return s ? (*s)[size_t(column)].asText() : std::string();
}

// Ties an order's caption to the field that sorts and groups the rows. The captions are listed
// again in sellaborOrders, and the two must agree, or a choice would fall back to Employee.
struct LabOrder {
    const char* caption;
    const char* field;  // of the row; road_name is the sign's
};

constexpr LabOrder kLabOrders[] = {{"Employee", "employee"},
                                   {"Date", "date"},
                                   {"Repair Cause", "rep_cause1"},
                                   {"Sign Work", "rep_work1"},
                                   {"Road Name", "road_name"}};

// The match is exact apart from outer blanks: " Date " finds the date entry, while "date" in small
// letters does not and gets the first entry, Employee.
const LabOrder& labOrder(const QString& order) {
    for (const LabOrder& o : kLabOrders)
        if (order.trimmed() == QLatin1String(o.caption)) return o;
    return kLabOrders[0];
}

std::string keyOf(const data::Cursor& row, const char* field) {
    const data::Value v = row.get(field);
    return v.kind() == data::Value::Kind::Date ? v.asDate().mdy() : v.asText();
}

// Fits a key to the column that takes it: at width 40 a key of 45 characters loses its last 5, and
// a shorter one comes back without padding.
std::string cut(std::string key, size_t width) {
    if (key.size() > width) key.resize(width);
    return key;
}

}  // namespace

// Built on the first call and shared from then on. The push order is the screen order, with the
// employee row between the two groups of sign rows.
const std::vector<ui::SelectionRange>& sellaborRanges() {
    static const std::vector<ui::SelectionRange> rows = [] {
        std::vector<ui::SelectionRange> r{dateRow("Maintenance Date")};
        for (auto& s : signRows()) r.push_back(s);
        r.push_back(employeeRow("employee"));
        for (auto& s : typeAndReflect()) r.push_back(s);
        r.push_back(textRange("Project", "project", "projectb2", "projecte2", 16));
        r.push_back(stored(
            textRange("Repair Cause:", "rep_cause1", "rep_causeb2", "rep_causee2", 40, kValues)));
        r.push_back(
            stored(textRange("Sign Work:", "rep_work1", "rep_workb2", "rep_worke2", 40, kValues)));
        r.push_back(stored(
            textRange("Post Work:", "rep_work2", "rep_work2b2", "rep_work2e2", 40, kValues)));
        return r;
    }();
    return rows;
}

const std::vector<ui::SelectionRange>& sellab2Ranges() {
    static const std::vector<ui::SelectionRange> rows = [] {
        std::vector<ui::SelectionRange> r{dateRow("Inspection Date")};
        for (auto& s : signRows()) r.push_back(s);
        r.push_back(employeeRow("inspector"));
        for (auto& s : typeAndReflect()) r.push_back(s);
        return r;
    }();
    return rows;
}

const QStringList& sellaborOrders() {
    static const QStringList v = {QStringLiteral("Employee"), QStringLiteral("Date"),
                                  QStringLiteral("Repair Cause"), QStringLiteral("Sign Work"),
                                  QStringLiteral("Road Name")};
    return v;
}

const QStringList& sellab2Orders() {
    static const QStringList v = {QStringLiteral("Employee"), QStringLiteral("Date"),
                                  QStringLiteral("Road Name")};
    return v;
}

std::vector<data::SortKey> sellaborSort(const QString& order) {
    return {{labOrder(order).field}};
}

// Limited to 40 characters, the width of the REP_M2 column that receives it. For Road Name,
// sellaborScreen does not come here but takes the name from the sign look-up.
std::string sellaborKey(const QString& order, const data::Cursor& row) {
    return cut(keyOf(row, labOrder(order).field), 40);
}

// Compares the captions itself instead of using labOrder, because an inspection's employee is in
// inspector, not employee. An order other than Date or Road Name groups by inspector.
std::string sellab2Key(const QString& order, const data::Cursor& row) {
    const QString o = order.trimmed();
    const char* field = o == u"Date" ? "date" : o == u"Road Name" ? "road_name" : "inspector";
    return cut(keyOf(row, field), size_t(kSortbyWidth));
}

namespace {

// Sets what both labour screens share; the caller still has to add ranges, tables, source, filter,
// columns, link, cleanup and layout. The callbacks read the variables rpt_srt2 and rpt_type2,
// named here, back through chosen.
ui::ReportSelection labourScreen(const QString& caption, const QStringList& orders) {
    ui::ReportSelection s;
    s.formName = QStringLiteral("signlab");
    s.caption = caption;
    s.choices = {{QStringLiteral("Report Order"), QStringLiteral("rpt_srt2"), orders,
                  QStringLiteral("Employee")},
                 {QStringLiteral("Report Type"),
                  QStringLiteral("rpt_type2"),
                  {QStringLiteral("Detail"), QStringLiteral("Summary")},
                  QStringLiteral("Detail")}};
    s.popup = QStringLiteral("popsignr");
    s.popup11 = QStringLiteral("nqxbpop2");
    s.xls = false;
    s.records = ui::Records::WorkTable;
    s.workAlias = QStringLiteral("signlab");
    s.progress = true;
    s.summary = [](const data::Variables& v) { return chosen(v, "rpt_type2") == u"Summary"; };
    return s;
}

}  // namespace

ui::ReportSelection sellaborScreen() {
    ui::ReportSelection s =
        labourScreen(QStringLiteral("Labor Report Selection"), sellaborOrders());
    s.ranges = sellaborRanges();
    s.tables = {{QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
                {QStringLiteral("town"), QStringLiteral("town.dbf"), QStringLiteral("tunit")},
                {QStringLiteral("tabpwork"), QStringLiteral("tabpwork.dbf"),
                 QStringLiteral("postwork")},
                {QStringLiteral("tabswork"), QStringLiteral("tabswork.dbf"),
                 QStringLiteral("signwork")},
                {QStringLiteral("tabcause"), QStringLiteral("tabcause.dbf"),
                 QStringLiteral("cause")},
                {QStringLiteral("maint2"), QStringLiteral("maint2.dbf"), QStringLiteral("sign_id")},
                {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"),
                 QStringLiteral("initial")},
                {QStringLiteral("rsal"), QStringLiteral("rsal.dbf"), QStringLiteral("maint_id")}};
    s.source = QStringLiteral("maint2");
    // Shared by the callbacks below: beforeQuery fills it, the filter and columns read it, cleanup
    // empties it. The shared pointer keeps it alive in the returned screen after this function has
    // ended.
    auto state = std::make_shared<SignLookup>();
    const std::vector<ui::SelectionRange> ranges = s.ranges;
    s.beforeQuery = [state, ranges](data::Session& session, const data::Variables& v) {
        state->read(session, ranges, v);
    };
    s.filter = [state](const data::Variables&) { return joined(state); };
    s.computed = signColumns(state);
    // The group key in the job's own spare column.
    s.runColumns = [state](data::Session&, const data::Variables& v) {
        const QString order = chosen(v, "rpt_srt2");
        // The std::string makes this a comparison of characters; two bare pointers would be
        // compared by address.
        const bool road = labOrder(order).field == std::string("road_name");
        return std::vector<data::ComputedColumn>{
            {xbase::field("REP_M2", 'C', 40), [state, order, road](const data::Cursor& c) {
                 return data::Value::text(road ? cut(signField(c, *state, 1), 40)
                                               : sellaborKey(order, c));
             }}};
    };
    s.order = [](const data::Variables& v) { return sellaborSort(chosen(v, "rpt_srt2")); };
    s.link = [](data::Session& session, data::Cursor& work) {
        relateEmployee(session, work, "employee");
    };
    s.cleanup = [state](data::Session&) { state->signs.reset(); };
    s.layout = [](const data::Variables&) { return QStringLiteral("signlaba"); };
    return s;
}

ui::ReportSelection sellab2Screen() {
    ui::ReportSelection s =
        labourScreen(QStringLiteral("Inspection Labor Report Selection"), sellab2Orders());
    s.ranges = sellab2Ranges();
    s.tables = {{QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
                {QStringLiteral("town"), QStringLiteral("town.dbf"), QStringLiteral("tunit")},
                {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"),
                 QStringLiteral("initial")},
                {QStringLiteral("insp2"), QStringLiteral("insp2.dbf"), QStringLiteral("sign_id")}};
    s.source = QStringLiteral("insp2");
    auto state = std::make_shared<SignLookup>();
    const std::vector<ui::SelectionRange> ranges = s.ranges;
    s.filter = [state](const data::Variables&) { return joined(state); };
    // The first inspector's rows, each with its group key.
    auto order = std::make_shared<QString>();
    // The columns are set up before an order is chosen, so SORTBY looks at the shared order text
    // when a row is computed, not now.
    s.computed = signColumns(state);
    s.computed.push_back(
        {xbase::field("SORTBY", 'C', kSortbyWidth), [state, order](const data::Cursor& c) {
             if (*order == u"Road Name") return data::Value::text(signField(c, *state, 1));
             return data::Value::text(sellab2Key(*order, c));
         }});
    // The order has to be stored before a row is computed; SORTBY would otherwise follow the
    // previous run's choice, or Employee on the first run.
    s.beforeQuery = [state, ranges, order](data::Session& session, const data::Variables& v) {
        *order = chosen(v, "rpt_srt2");
        state->read(session, ranges, v);
    };
    // Adds a row for the second inspector of an inspection. With AB in inspector and CD in insp2,
    // the main query gives the row for AB and this step the row for CD; an employee range that
    // covers AB alone keeps the first and drops the second.
    s.prepare = [state, order](ui::SelectionRun& run) {
        // The second inspector's rows after them, that inspector in the row's inspector
        // columns.
        std::vector<ui::SelectionRange> second;
        for (ui::SelectionRange r : sellab2Ranges()) {
            // The sign ranges are skipped because withSign already applies them through the
            // look-up.
            if (!r.inQuery) continue;
            // Only the field changes; the variables stay empb2 and empe2, so the limits entered
            // for the first inspector hold for the second too.
            if (r.field == "inspector") r.field = "insp2";
            second.push_back(std::move(r));
        }
        const data::Selection pass = ui::rangeSelection(second, run.vars);
        data::Cursor& insp = run.session.cursor("insp2");
        data::SelectSpec q;
        q.source = &insp;
        q.sequential = true;
        const data::Filter withSign = joined(state);
        q.where.where([pass, withSign](const data::Cursor& c) {
            return !data::trim(c.text("insp2")).empty() && withSign.test(c) && pass.test(c);
        });
        q.computed = signColumns(state);
        q.computed.push_back({xbase::field("SORTBY", 'C', kSortbyWidth),
                              [state, order](const data::Cursor& c) {
                                  // Same key as for the first inspector, except that the Employee
                                  // order takes insp2; sellab2Key would read inspector and put the
                                  // row in the first inspector's group.
                                  if (*order == u"Road Name")
                                      return data::Value::text(signField(c, *state, 1));
                                  if (*order == u"Date")
                                      return data::Value::text(sellab2Key(*order, c));
                                  return data::Value::text(
                                      cut(c.text("insp2"), size_t(kSortbyWidth)));
                              }});
        std::shared_ptr<data::MemoryStore> rows = data::selectRows(q, "second");
        data::Cursor& work = run.result;
        const std::vector<data::FieldDef>& fields = rows->fields();
        std::vector<int> to;
        for (const data::FieldDef& f : fields) to.push_back(work.fieldIndex(f.name));
        // Gives the column to read for a target column. INSPECTOR is filled from INSP2 and HOURS
        // from HOURS2, while other names, INSP2 itself included, are read from the column of the
        // same name.
        const auto moved = [&](const std::string& name) -> std::string {
            static const std::pair<const char*, const char*> swaps[] = {
                {"INSPECTOR", "INSP2"}, {"RATE", "RATE2"}, {"HOURS", "HOURS2"},
                {"LABOR", "LABOR2"}};
            for (const auto& [own, second] : swaps)
                if (data::upper(name) == own) return second;
            return name;
        };
        std::vector<int> from;
        for (const data::FieldDef& f : fields) from.push_back(rows->fieldIndex(moved(f.name)));
        const uint32_t n = rows->count();
        for (uint32_t r = 1; r <= n; ++r) {
            const data::StoredRow row = rows->read(r);
            work.append();
            // A negative position means that one side lacks the column; the new row then keeps
            // what append put there.
            for (size_t i = 0; i < fields.size(); ++i)
                if (to[i] >= 0 && from[i] >= 0) work.replace(to[i], rows->value(row, from[i]));
        }
        // The group key's order; equal keys keep the order they came in.
        work.setOrder("sortby", data::fieldKey({"sortby"}));
        // Leaves the cursor on the first row in key order instead of on the row appended last.
        work.goTop();
    };
    // Since prepare has put the second inspector into inspector, this one relation finds the
    // employee for both kinds of row.
    s.link = [](data::Session& session, data::Cursor& work) {
        relateEmployee(session, work, "inspector");
    };
    s.cleanup = [state](data::Session&) { state->signs.reset(); };
    s.layout = [](const data::Variables&) { return QStringLiteral("signlabb"); };
    return s;
}

}  // namespace tb::signreports
