/*
 * Describes and runs two modal browse screens, one over the maintenance jobs in maint2 and one
 * over the inspections in insp2, both with sign as partner table. Each description starts from
 * common(), takes the shared sign ranges and orders, and adds its own ranges, columns and a
 * restore step for the relations. The suffix 8 (maintenance) or 9 (inspection) keeps the variables
 * of the two screens apart and also ties each range to its picker rows. brsmaint and brsinsp build
 * the form from the description, check it, let the caller adjust it and then run it.
 */
#include "upkeep/brsjobs.h"

#include "data/session.h"

namespace tb::upkeep {

namespace {

using ui::BrowseOrder;
using ui::SelectionRange;

// from and to are the names of the variables that hold the two bounds, not the bounds themselves.
// A field with no table prefix is one of the browsed table.
SelectionRange text(const char* label, const std::string& field, const std::string& from,
                    const std::string& to, int width, const char* status = "") {
    return ui::textRange(label, field, ui::toQ(from), ui::toQ(to), width, status);
}

// Same as text() but with asTyped set; the three repair ranges of the maintenance screen use it.
SelectionRange typed(const char* label, const std::string& field, const std::string& from,
                     const std::string& to, int width, const char* status) {
    SelectionRange r = text(label, field, from, to, width, status);
    r.asTyped = true;
    return r;
}

// The sign ranges of both screens; their variables end in n.
std::vector<SelectionRange> signRanges(const std::string& n) {
    // With n as 8 the bounds are reflectb8 and reflecte8, and the ranges below are named in the
    // same way. A new suffix also needs its own rows in popsignr, which looks for the full names.
    const SelectionRange reflect =
        ui::numberRange("Reflectivity", "sign.reflect2", ui::toQ("reflectb" + n),
                        ui::toQ("reflecte" + n), "999.99");
    return {
        text("Township I.D.", "sign.unit", "unitb" + n, "unite" + n, 3,
             "Press F10 for a popup of valid Townships"),
        text("Road Name", "sign.road_name", "roadnameb" + n, "roadnamee" + n, 32,
             "Press F10 for a popup of valid Road Names"),
        text("Route", "sign.route_no", "routeb" + n, "routee" + n, 7,
             "Press F10 for a popup of valid Routes"),
        text("Side Of Road", "sign.side", "sideb" + n, "sidee" + n, 1),
        text("Type", "sign.type", "typeb" + n, "typee" + n, 10),
        text("MUTCD Code", "sign.legend", "legendb" + n, "legende" + n, 12,
             "Press F10 for a popup of valid Mutcd Codes"),
        reflect,
    };
}

// The field has no table prefix because maint2 and insp2 both have a date column, so one helper
// serves both screens.
SelectionRange dateRange(const char* label, const std::string& n) {
    return ui::dateRange(label, "date", ui::toQ("dateb" + n), ui::toQ("datee" + n));
}

// These four sort by columns of sign and set the last member to true. The orders each screen adds
// sort by the job table's own columns and leave that member at its default.
std::vector<BrowseOrder> signOrders() {
    return {
        {QStringLiteral("Road Name"), "roadname", "road_name", true},
        {QStringLiteral("Route"), "slog2", "route_no", true},
        {QStringLiteral("Township"), "sunit2", "unit", true},
        {QStringLiteral("Sign Number"), "sign_no", "sign_no", true},
    };
}

// Without a header the part after the dot is used: in sign.route_no the dot is at index 4, so the
// text from index 5, route_no, becomes the header. A source with no dot gives index -1, hence 0
// after the addition, and is used whole. The columns made here are read-only.
ui::GridColumn col(const char* source, const char* header = nullptr, int width = 90) {
    QString s = QString::fromLatin1(source);
    QString field = s.mid(s.indexOf(u'.') + 1);
    return ui::GridColumn{.controlSource = s,
                          .header = header ? QString::fromLatin1(header) : field,
                          .width = width,
                          .readOnly = true};
}

ui::GridColumn notes(const char* source) {
    ui::GridColumn c = col(source, "Notes", 200);
    c.firstChars = 25;
    return c;
}

// The pickers of the ranges by their variables' names.
const ui::Dispatcher& popsignr() {
    // Built once, on the first call, and kept for the life of the program, which matters because
    // the selections store its address. One table serves both screens, since the suffix makes the
    // names distinct. The side, reflectivity and date ranges have no row here.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {ui::PopupCase::Match::Name, 1, "unitb8", "gettwp"},
        {ui::PopupCase::Match::Name, 1, "unite8", "gettwp"},
        {ui::PopupCase::Match::Name, 1, "unitb9", "gettwp"},
        {ui::PopupCase::Match::Name, 1, "unite9", "gettwp"},
        {ui::PopupCase::Match::Name, 1, "roadnameb8", "getroad"},
        {ui::PopupCase::Match::Name, 1, "roadnamee8", "getroad"},
        {ui::PopupCase::Match::Name, 1, "roadnameb9", "getroad"},
        {ui::PopupCase::Match::Name, 1, "roadnamee9", "getroad"},
        {ui::PopupCase::Match::Name, 1, "routeb8", "getroute"},
        {ui::PopupCase::Match::Name, 1, "routee8", "getroute"},
        {ui::PopupCase::Match::Name, 1, "routeb9", "getroute"},
        {ui::PopupCase::Match::Name, 1, "routee9", "getroute"},
        {ui::PopupCase::Match::Name, 1, "legendb8", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "legende8", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "legendb9", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "legende9", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "typeb8", "getstype"},
        {ui::PopupCase::Match::Name, 1, "typee8", "getstype"},
        {ui::PopupCase::Match::Name, 1, "typeb9", "getstype"},
        {ui::PopupCase::Match::Name, 1, "typee9", "getstype"},
        {ui::PopupCase::Match::Name, 1, "rep_causeb8", "getcause"},
        {ui::PopupCase::Match::Name, 1, "rep_causee8", "getcause"},
        {ui::PopupCase::Match::Name, 1, "rep_workb8", "getswork"},
        {ui::PopupCase::Match::Name, 1, "rep_worke8", "getswork"},
        {ui::PopupCase::Match::Name, 1, "rep_work2b8", "getpwork"},
        {ui::PopupCase::Match::Name, 1, "rep_work2e8", "getpwork"},
        {ui::PopupCase::Match::Name, 1, "projectb8", "getwork", "project", "Ostravin Work Order"},
        {ui::PopupCase::Match::Name, 1, "projecte8", "getwork", "project", "Ostravin Work Order"},
        {ui::PopupCase::Match::Name, 1, "inspectb9", "getemp"},
        {ui::PopupCase::Match::Name, 1, "inspecte9", "getemp"},
    });
    return d;
}

const ui::Dispatcher& nqxbpop2() {
    // The rows for the second popup, F11 in the project range's hint. Both screens receive this
    // table, but only the maintenance screen has the project variables it lists.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {ui::PopupCase::Match::Name, 1, "projectb8", "getzlogm", "zlog", "Response Log"},
        {ui::PopupCase::Match::Name, 1, "projecte8", "getzlogm", "zlog", "Response Log"},
    });
    return d;
}

// Sets what the two screens share. The caller must still fill in the ranges, orders, columns and
// titles.
ui::BrowseSelection common(const char* caption, const char* alias, const char* table1) {
    ui::BrowseSelection s;
    // Chosen by the alias's first letter: maint2 gives brsmaint and insp2 gives brsinsp. Any other
    // alias not starting with m would also get brsinsp, so a third screen needs a change here.
    s.formName = QString::fromLatin1(alias[0] == 'm' ? "brsmaint" : "brsinsp");
    s.caption = QString::fromLatin1(caption);
    s.alias = QString::fromLatin1(alias);
    s.table1 = table1;
    s.always = true;
    s.editable = false;
    s.popup = &popsignr();
    s.popup11 = &nqxbpop2();
    s.textBoxCheck = true;
    // The partner must be set before the callers write to its restore and alwaysPasses members
    // through the arrow.
    s.partner = ui::BrowsePartner{QStringLiteral("sign")};
    return s;
}

}  // namespace

// Returns a fresh description on each call, so a caller may change its copy without touching later
// screens.
ui::BrowseSelection brsmaintSelection() {
    ui::BrowseSelection s = common("Sign Maintenance File Browse", "maint2", "Maint2");
    s.ranges = signRanges("8");
    s.ranges.push_back(dateRange("Maintenance Date", "8"));
    // The variable names do not follow the field numbers: rep_work1 below uses rep_workb8 and
    // rep_worke8, while rep_work2 uses rep_work2b8 and rep_work2e8. popsignr must carry the same
    // spellings.
    s.ranges.push_back(typed("Repair Cause:", "rep_cause1", "rep_causeb8", "rep_causee8", 40,
                             "Press F10 for a popup of valid Values"));
    s.ranges.push_back(typed("Sign Work:", "rep_work1", "rep_workb8", "rep_worke8", 40,
                             "Press F10 for a popup of valid Values"));
    s.ranges.push_back(typed("Post Work:", "rep_work2", "rep_work2b8", "rep_work2e8", 40,
                             "Press F10 for a popup of valid Values"));
    s.ranges.push_back(text("Project/W.O.", "project", "projectb8", "projecte8", 16,
                            "Press F10 for Popup of Work Orders, Press F11 for popup of "
                            "Response Log entries"));
    // Lists the ranges on maint2's own columns by field name. The order differs from the screen,
    // where the date comes before the three repair ranges.
    s.buildOrder = {"rep_cause1", "rep_work1", "rep_work2", "date", "project"};
    s.orderVar = QStringLiteral("rpt_srt8");
    s.orders = signOrders();
    s.orders.push_back({QStringLiteral("Sign ID"), "sign_id", "sign_id"});
    s.orders.push_back({QStringLiteral("Maintenance Date"), "mntdate", "date"});
    s.orders.push_back({QStringLiteral("Employee"), "emp2", "employee"});
    // This is the label of an order, not its index name, so it must match the text in the list
    // above exactly.
    s.orderDefault = QStringLiteral("Maintenance Date");
    // The last member of each list repeats one of its choices, All, so a renamed choice has to be
    // changed in both places. The blank entry is a separate choice from All.
    s.lists = {
        ui::equalityList({QStringLiteral("Priority"),
                          QStringLiteral("priorityb8"),
                          {QStringLiteral(" "), QStringLiteral("High"), QStringLiteral("Medium"),
                           QStringLiteral("Low"), QStringLiteral("None"),
                           QStringLiteral("Next Year"), QStringLiteral("All")},
                          QStringLiteral("All")},
                         "priority", false),
        ui::equalityList(
            {QStringLiteral("Complete?:"),
             QStringLiteral("completeb8"),
             {QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("All")},
             QStringLiteral("All")},
            "complete", true),
    };
    s.layout = QStringLiteral("maint2ne");
    s.windowTitle = QStringLiteral("Maint2");
    // The cursor passed in is not used: the columns are the same for any table state. The sign
    // columns come first, then those of the job.
    s.columns = [](const data::Cursor&) {
        return std::vector<ui::GridColumn>{
            col("sign.sign_no", nullptr, 140),
            col("sign.sign_id", nullptr, 150),
            col("sign.road_name", nullptr, 200),
            col("sign.route_no"),
            col("sign.legend"),
            col("sign.desc", nullptr, 200),
            col("sign.reflect2"),
            col("maint2.date"),
            col("maint2.rep_cause1", "Repair Cause", 200),
            col("maint2.rep_work1", "Sign Work", 200),
            col("maint2.rep_work2", "Post Work", 200),
            col("maint2.priority"),
            col("maint2.employee"),
            col("maint2.hours"),
            col("maint2.labor"),
            notes("maint2.notes"),
        };
    };
    // The maintenance form relates its jobs into the sign and the material lines.
    s.partner->restore = [](data::Session& session) {
        // Old relations are cleared first so that none set for the browse remain beside the new
        // ones. The job then leads to sign by sign_id and to rsal by maint_id. A table that is not
        // open is skipped, and without maint2 nothing is done.
        data::Cursor* job = session.find("maint2");
        if (!job) return;
        job->clearRelations();
        if (data::Cursor* sign = session.find("sign"))
            job->setRelation(*sign, [](const data::Cursor& c) { return c.get("sign_id"); });
        if (data::Cursor* rsal = session.find("rsal"))
            job->setRelation(*rsal, [](const data::Cursor& c) { return c.get("maint_id"); });
    };
    return s;
}

// Has no choice lists and sets no buildOrder, unlike the maintenance screen.
ui::BrowseSelection brsinspSelection() {
    ui::BrowseSelection s = common("Sign Inspection File Browse", "insp2", "Insp2");
    s.ranges = signRanges("9");
    s.ranges.push_back(dateRange("Inspection Date", "9"));
    s.ranges.push_back(text("Inspector", "inspector", "inspectb9", "inspecte9", 5));
    s.orderVar = QStringLiteral("rpt_srt9");
    s.orders = signOrders();
    // The index name differs from the maintenance screen's sign_id, although the field is the same
    // in both tables.
    s.orders.push_back({QStringLiteral("Sign ID"), "sign_id2", "sign_id"});
    s.orders.push_back({QStringLiteral("Inspection Date"), "insdate", "date"});
    s.orders.push_back({QStringLiteral("Inspector"), "inspector", "inspector"});
    s.orderDefault = QStringLiteral("Inspection Date");
    s.layout = QStringLiteral("Insp2ne");
    s.windowTitle = QStringLiteral("Insp2");
    s.columns = [](const data::Cursor&) {
        return std::vector<ui::GridColumn>{
            col("sign.road_name", nullptr, 200),
            col("sign.route_no"),
            col("sign.legend"),
            col("sign.desc", nullptr, 200),
            col("sign.reflect2", "Reflectivity"),
            col("insp2.date"),
            col("insp2.day_night", "Day or Night"),
            col("insp2.cond_1", "Sign Cond."),
            col("insp2.cond_2", "Post Cond."),
            col("insp2.priority"),
            col("insp2.inspector"),
            col("insp2.hours"),
            col("insp2.insp2", "Inspector 2"),
            col("insp2.hours2", "Hours-Inspector 2"),
            col("insp2.cond_3", "Visibility"),
            col("insp2.cond_4", "Reflectiveness"),
            notes("insp2.notes"),
        };
    };
    // Lets through inspections stored under the drive-by ID. The ID is trimmed because the field
    // may be padded with blanks. alwaysText below states the same condition as an expression, so a
    // change to one must be made in the other.
    s.partner->alwaysPasses = [](const data::Cursor& c) {
        return data::trim(c.text("sign_id")) == kDriveBySignId;
    };
    s.partner->alwaysText = std::string("SIGN_ID=\"") + kDriveBySignId + "\"";
    // The inspection form keeps no relations.
    s.partner->restore = [](data::Session& session) {
        // Nothing is set up again after the clearing, and a closed insp2 is left alone.
        if (data::Cursor* job = session.find("insp2")) job->clearRelations();
    };
    return s;
}

void brsmaint(const ui::DataContext& ctx, QWidget* parent,
              const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    // The screen lives only for this call, so configure must not keep the reference it gets. It
    // runs after the checks, on a usable screen, and before exec(), which returns only once the
    // screen is closed. If a check fails the function returns without a word to the caller.
    ui::BrowseSelectionForm screen(brsmaintSelection(), ctx, parent);
    if (!screen.ok() || !screen.partner()) return;
    if (configure) configure(screen);
    screen.exec();
}

void brsinsp(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    // The steps and their order are those of brsmaint, with the inspection description.
    ui::BrowseSelectionForm screen(brsinspSelection(), ctx, parent);
    if (!screen.ok() || !screen.partner()) return;
    if (configure) configure(screen);
    screen.exec();
}

}  // namespace tb::upkeep
