/*
 * Builds the maintenance and inspection report screens from two sets of settings through one
 * shared function. A run goes over the signs, but the jobs are read first: beforeQuery filters the
 * job table and collects the passing jobs by sign ID, the sign filter then lets through signs that
 * have such a job, and the row source steps through those jobs. Cleanup empties the collection and
 * takes the filter off the job table. The layout name is put together from the order, the report
 * type and the print choices.
 */
#include "signreports/selmaint.h"

namespace tb::signreports {

namespace {

using ui::textRange;

const data::Date kFar = data::Date::fromYmd(9999, 12, 31);

const QString kTwp = QStringLiteral("Press F10 for a popup of valid Townships");
const QString kRoads = QStringLiteral("Press F10 for a popup of valid Road Names");
const QString kRoutes = QStringLiteral("Press F10 for a popup of valid Routes");
const QString kLegends = QStringLiteral("Press F10 for a popup of valid Legends");
const QString kValues = QStringLiteral("Press F10 for a popup of valid Values");
const QString kProjects = QStringLiteral(
    "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries");

const QStringList kPriorities = {QStringLiteral(" "),         QStringLiteral("High"),
                                 QStringLiteral("Medium"),    QStringLiteral("Low"),
                                 QStringLiteral("None"),      QStringLiteral("Next Year"),
                                 QStringLiteral("All")};
const QStringList kFlags = {QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N"),
                            QStringLiteral("All")};

ui::SelectionRange stored(ui::SelectionRange r) {
    r.asStored = true;
    return r;
}

QString chosen(const data::Variables& v, const char* name) {
    return ui::toQ(v.exists(name) ? v.text(name) : std::string()).trimmed();
}

struct OrderRow {
    const char* caption;
    const char* tag;
    char family;
};

// Each entry gives an order's caption, the index tag used for it and the character that goes into
// the layout name. Orders can share a family: Road Name and Route both use 2. jobReportOrders
// takes its captions from here, so a new entry appears on the screen by itself, but its tag and
// its layouts must exist.
constexpr OrderRow kOrders[] = {
    {"Road Name", "roadname", '2'}, {"Route", "slog2", '2'},     {"Township", "sunit2", '3'},
    {"Sign Number", "sign_no", '4'}, {"Sign ID", "sign_id", '4'},
};

// An unknown order gives 4, the family of Sign ID, which agrees with jobReportTag falling back to
// sign_id.
char familyOf(const QString& order) {
    for (const OrderRow& o : kOrders)
        if (order.trimmed() == QLatin1String(o.caption)) return o.family;
    return '4';
}

// Joins stem and family, and adds a b for every type but Complete. Stem maint with Road Name gives
// maint2b in One Line Format and maint2 in Complete.
QString familyName(const char* stem, const QString& type, const QString& order) {
    QString n = QString::fromLatin1(stem) + QChar::fromLatin1(familyOf(order));
    if (type.trimmed() != u"Complete") n += u'b';
    return n;
}

// The sign and job ranges, each applied to its own table.
std::vector<ui::SelectionRange> applied(std::vector<ui::SelectionRange> ranges) {
    for (ui::SelectionRange& r : ranges) r.inQuery = true;
    return ranges;
}

// A limit whose variable does not exist keeps the default of DateSpan. The span goes to collect
// together with the date tag, besides the date range that is already in the job filter.
DateSpan datesOf(const data::Variables& v) {
    DateSpan d;
    if (v.exists("dateb2")) d.from = v.date("dateb2");
    if (v.exists("datee2")) d.to = v.date("datee2");
    return d;
}

// What one run of either twin holds: the passing jobs by sign.
struct RunState {
    // Filled by beforeQuery and emptied by cleanup; in between, the sign filter and the row source
    // both look signs up in it.
    JobsBySign jobs;
};

}  // namespace

// Built on the first call and shared. Sign ranges are tested on the sign table, job ranges and job
// lists on the table in jobAlias, so a new range belongs in the list whose table holds its field.
const JobReport& selmaintReport() {
    static const JobReport r = [] {
        JobReport j;
        j.formName = QStringLiteral("SIGNMNT");
        j.caption = QStringLiteral("Maintenance Report Selection");
        j.jobAlias = "maint2";
        j.dateTag = "mntdate";
        // This flag also tells jobReportScreen that it is building the maintenance report: it
        // brings in the extra tables, the materials question, the material lines and
        // selmaintLayout.
        j.materials = true;
        j.signRanges = {
            textRange("Township I.D.", "unit", "unitb2", "unite2", 3, kTwp),
            textRange("Road Name", "road_name", "roadnameb2", "roadnamee2", 32, kRoads),
            textRange("Route", "route_no", "routeb2", "routee2", 7, kRoutes),
            textRange("Side Of Road", "side", "sideb2", "sidee2", 1),
            textRange("Type", "type", "typeb2", "typee2", 10),
            ui::numberRange("Reflectivity", "reflect2", "reflectb2", "reflecte2", "999.99"),
            textRange("MUTCD Code", "legend", "legendb2", "legende2", 12, kLegends),
            stored(textRange("Sign ID:", "sign_id", "bsignid", "esignid", 20,
                             QStringLiteral("Press F10 for popup of valid Signs"))),
        };
        j.jobRanges = {
            ui::dateRange("Maintenance Date", "date", "dateb2", "datee2", kFar),
            stored(textRange("Repair Cause:", "rep_cause1", "rep_causeb2", "rep_causee2", 40,
                             kValues)),
            stored(textRange("Sign Work:", "rep_work1", "rep_workb2", "rep_worke2", 40, kValues)),
            stored(
                textRange("Post Work:", "rep_work2", "rep_work2b2", "rep_work2e2", 40, kValues)),
            textRange("Project/W.O.", "project", "projectb2", "projecte2", 16, kProjects),
        };
        j.jobLists = {
            {QStringLiteral("Complete?:"), QStringLiteral("completeb2"), "complete", kFlags},
            {QStringLiteral("Priority"), QStringLiteral("priorityb2"), "priority", kPriorities},
        };
        return j;
    }();
    return r;
}

const JobReport& selinsp2Report() {
    static const JobReport r = [] {
        JobReport j;
        j.formName = QStringLiteral("SIGNINSP");
        j.caption = QStringLiteral("Inspection Report Selection");
        j.jobAlias = "insp2";
        j.dateTag = "insdate";
        j.signRanges = {
            textRange("Township I.D.", "unit", "unitb2", "unite2", 3, kTwp),
            textRange("Road Name", "road_name", "roadnameb2", "roadnamee2", 32, kRoads),
            textRange("Route", "route_no", "routeb2", "routee2", 7, kRoutes),
            textRange("Side Of Road", "side", "sideb2", "sidee2", 1),
            textRange("Type", "type", "typeb2", "typee2", 10),
            textRange("MUTCD Code", "legend", "legendb2", "legende2", 12),
        };
        // Reflectivity is a job range here, while the maintenance report has it among the sign
        // ranges: the value tested is that of the inspection, not that of the sign.
        j.jobRanges = {
            ui::numberRange("Reflectivity", "reflect2", "reflectb2", "reflecte2", "999.99"),
            ui::dateRange("Date Of Inspection", "date", "dateb2", "datee2", kFar),
            textRange("Inspector", "inspector", "inspectb2", "inspecte2", 5,
                      QStringLiteral("Press F10 for a popup of valid Employees")),
            textRange("Project/Work Order", "project", "projectb2", "projecte2", 16, kProjects),
        };
        j.jobLists = {
            {QStringLiteral("Sign Condition"),
             QStringLiteral("condb2"),
             "cond_1",
             {QStringLiteral("All"), QStringLiteral(" "), QStringLiteral("Excellent"),
              QStringLiteral("Good"), QStringLiteral("Fair"), QStringLiteral("Poor"),
              QStringLiteral("Unknown")}},
            {QStringLiteral("Repair Required?"), QStringLiteral("repairsb2"), "repairs", kFlags},
            {QStringLiteral("Priority"), QStringLiteral("priorityb2"), "priority", kPriorities},
        };
        return j;
    }();
    return r;
}

const QStringList& jobReportOrders() {
    static const QStringList v = [] {
        QStringList l;
        for (const OrderRow& o : kOrders) l << QString::fromLatin1(o.caption);
        return l;
    }();
    return v;
}

std::string jobReportTag(const QString& order) {
    for (const OrderRow& o : kOrders)
        if (order.trimmed() == QLatin1String(o.caption)) return o.tag;
    return "sign_id";
}

// The ending tells what is printed: none for memo and materials, np for the memo alone, nm for
// materials alone, nn for neither. The screen's starting choices, Road Name, One Line Format and
// No to both, give maint2bnn.
QString selmaintLayout(const QString& type, const QString& order, bool memo, bool materials) {
    const char* ending = memo ? (materials ? "" : "np") : (materials ? "nm" : "nn");
    return familyName("maint", type, order) + QString::fromLatin1(ending);
}

// There is only the memo to tell apart, so nm here means just that it is left out: Township in
// Complete form without the memo gives insp3nm.
QString selinsp2Layout(const QString& type, const QString& order, bool memo) {
    return familyName("insp", type, order) + (memo ? QString() : QStringLiteral("nm"));
}

ui::ReportSelection jobReportScreen(const JobReport& report) {
    const bool maint = report.materials;
    ui::ReportSelection s;
    s.formName = report.formName;
    s.caption = report.caption;
    // On screen the job ranges follow the sign ranges (the inspection form's reflectivity
    // among the job ranges); the form applies each to its own table.
    s.ranges = report.signRanges;
    // Each range is copied before its flag is cleared, so the report's shared settings stay as
    // they are. The query on sign has to leave these ranges alone, as they are meant for fields of
    // the job table.
    for (ui::SelectionRange r : report.jobRanges) {
        r.inQuery = false;
        s.ranges.push_back(std::move(r));
    }
    for (const ui::SelectionList& l : report.jobLists)
        s.choices.push_back({l.label, l.name, l.values, l.initial});
    s.choices.push_back({QStringLiteral("Report Order"), QStringLiteral("rpt_srt2"),
                         jobReportOrders(), QStringLiteral("Road Name")});
    s.choices.push_back({QStringLiteral("Report Type"),
                         QStringLiteral("rpt_type2"),
                         {QStringLiteral("Complete"), QStringLiteral("One Line Format")},
                         QStringLiteral("One Line Format")});
    // Both reports keep the memo answer in prtmemo but start from different values: No for
    // maintenance, Yes for inspections.
    if (maint) {
        s.choices.push_back({QStringLiteral("Print Memo?"),
                             QStringLiteral("prtmemo"),
                             {QStringLiteral("Yes"), QStringLiteral("No")},
                             QStringLiteral("No")});
        s.choices.push_back({QStringLiteral("Print Materials?"),
                             QStringLiteral("prtmat"),
                             {QStringLiteral("Yes"), QStringLiteral("No")},
                             QStringLiteral("No")});
    } else {
        s.choices.push_back({QStringLiteral("Print Memo?"),
                             QStringLiteral("prtmemo"),
                             {QStringLiteral("No"), QStringLiteral("Yes")},
                             QStringLiteral("Yes")});
    }
    const QString job = ui::toQ(report.jobAlias);
    s.tables = {{QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
                {QStringLiteral("town"), QStringLiteral("town.dbf"), QStringLiteral("tunit")},
                {job, job + QStringLiteral(".dbf"), QStringLiteral("sign_id")}};
    if (maint)
        s.tables.insert(
            s.tables.end(),
            {{QStringLiteral("rsal"), QStringLiteral("rsal.dbf"), QStringLiteral("maint_id")},
             {QStringLiteral("tabpwork"), QStringLiteral("tabpwork.dbf"),
              QStringLiteral("postwork")},
             {QStringLiteral("tabswork"), QStringLiteral("tabswork.dbf"),
              QStringLiteral("signwork")},
             {QStringLiteral("tabcause"), QStringLiteral("tabcause.dbf"),
              QStringLiteral("cause")}});
    s.source = QStringLiteral("sign");
    s.popup = QStringLiteral("popsignr");
    s.popup11 = QStringLiteral("nqxbpop2");
    s.textBoxOnly = maint;
    s.xls = false;
    s.records = ui::Records::Filter;
    // The signs are read along an index tag instead of being sorted into a work table, so the
    // chosen order takes effect through the tag alone.
    s.tag = [](const data::Variables& v) { return jobReportTag(chosen(v, "rpt_srt2")); };

    auto state = std::make_shared<RunState>();
    // Copies for the callbacks, which run after this function has returned. The job ranges get
    // their flag turned on, since in beforeQuery they are tested on the job table itself.
    const std::vector<ui::SelectionRange> jobRanges = applied(report.jobRanges);
    const std::vector<ui::SelectionList> jobLists = report.jobLists;
    const std::string jobAlias = report.jobAlias, dateTag = report.dateTag;
    // The job filter on the job table, then every passing job of it, read once.
    s.beforeQuery = [=](data::Session& session, const data::Variables& v) {
        data::Cursor& jobs = session.cursor(jobAlias);
        const data::Selection ranges = ui::rangeSelection(jobRanges, v);
        const data::Selection lists = ui::listSelection(jobLists, v);
        // The filter goes on before collect so that only passing jobs are gathered, and it stays
        // on until cleanup. It holds the two selections by value because it outlives this
        // callback.
        jobs.setFilter(data::Filter{
            [ranges, lists](const data::Cursor& c) { return ranges.test(c) && lists.test(c); },
            {}});
        state->jobs.collect(jobs, {}, datesOf(v), dateTag);
    };
    // A sign passes only with a job that passed.
    s.filter = [state](const data::Variables&) {
        // The collection is asked when a sign is tested, so beforeQuery must have run by then. If
        // no job passed, no sign passes either.
        return data::Filter{
            [state](const data::Cursor& c) { return state->jobs.of(c.text("sign_id")) != nullptr; },
            {}};
    };
    s.rows = [state, jobAlias, maint](ui::SelectionRun& run, report::CursorSource& src) {
        data::Cursor& sign = run.session.cursor("sign");
        data::Cursor& town = run.session.cursor("town");
        data::Cursor& jobs = run.session.cursor(jobAlias);
        sign.setRelation(town, [](const data::Cursor& c) { return c.get("unit"); });
        // Looks the sign up in the same collection as the filter, so a sign that got through the
        // filter finds its jobs here too.
        src.stepThrough(jobs, [state](const data::Cursor& c) {
            return state->jobs.of(c.text("sign_id"));
        });
        if (!maint) return;
        // Only material lines of a job, for as long as the form is open.
        data::Cursor& rsal = run.session.cursor("rsal");
        // A filter that is already there is kept. Without one, a job with a blank maint_id would
        // pick up the material lines whose maint_id is blank as well.
        if (!rsal.filter())
            rsal.setFilter(data::Filter{
                [](const data::Cursor& c) { return !data::trim(c.text("maint_id")).empty(); },
                {}});
        // The key comes from the job cursor and not from the row passed in, because material lines
        // belong to the current job. That cursor is captured by reference, so it must stay open as
        // long as the source is in use.
        src.addChildren(
            "rsal", rsal, [&jobs](const data::Cursor&) { return jobs.get("maint_id"); },
            [](const data::Cursor& c) { return c.get("maint_id"); });
    };
    s.cleanup = [state, jobAlias](data::Session& session) {
        state->jobs.clear();
        // Uses find and tests for null, so cleanup also works when the session does not have the
        // job table.
        if (data::Cursor* jobs = session.find(jobAlias)) jobs->clearFilter();
    };
    s.layout = [maint](const data::Variables& v) {
        const QString type = chosen(v, "rpt_type2"), order = chosen(v, "rpt_srt2");
        const bool memo = chosen(v, "prtmemo") == u"Yes";
        return maint ? selmaintLayout(type, order, memo, chosen(v, "prtmat") == u"Yes")
                     : selinsp2Layout(type, order, memo);
    };
    return s;
}

ui::ReportSelection selmaintScreen() { return jobReportScreen(selmaintReport()); }
ui::ReportSelection selinsp2Screen() { return jobReportScreen(selinsp2Report()); }

}  // namespace tb::signreports
