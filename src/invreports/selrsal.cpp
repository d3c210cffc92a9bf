/*
 * Describes the usage and the receipts selection screens as data plus hooks for the shared
 * selection form. The ranges, lists, layouts and row selection come from the select modules; what
 * is added here is the form wiring and the tables a run needs beyond the fixed ones. For the usage
 * screen, start opens those extra tables, select picks them up from the session by alias, and
 * cleanup closes what start opened. The options are read afresh from the form's variables in each
 * hook, so nothing but the list of opened tables is carried between them.
 */
#include "invreports/selrsal.h"

#include "data/paths.h"
#include "frame/table_registry.h"
#include "invreports/run_target.h"
#include "invreports/selrrcp_select.h"
#include "invreports/selrsal_select.h"
#include "ui/prompter.h"

namespace tb::invreports {

namespace {

// A registered table's fields, none when it is not registered.
std::vector<data::FieldDef> fieldsOf(const char* table) {
    const frame::TableDef* t = frame::findTable(table);
    return t ? t->fields : std::vector<data::FieldDef>{};
}

}  // namespace

namespace {

// Opens a table of the data folder into the session for a run when it is there.
data::Cursor* openIfThere(data::Session& s, const data::Paths* paths, const char* alias,
                          const char* order) {
    // A table that is already open is returned as it stands, with its current order; the order
    // argument is applied only to a table opened here. Null means there are no paths or the data
    // folder has no such file, and callers decide whether that matters.
    if (data::Cursor* c = s.find(alias)) return c;
    if (!paths) return nullptr;
    auto file = data::findNoCase(paths->dataFolder(), std::string(alias) + ".dbf");
    if (!file) return nullptr;
    data::Cursor& c = s.open(alias, *file);
    if (*order) c.setOrder(order);
    return &c;
}

// What one run keeps between the screen's hooks: the tables it opened.
struct RunState {
    // Aliases in the order they were opened, limited to tables that were not open before the run.
    std::vector<std::string> opened;

    void closeOpened(data::Session& s) {
        // An alias may have been closed in the meantime, hence the check. The list is emptied
        // afterwards because the same state object serves the next run of the screen.
        for (const std::string& a : opened)
            if (s.isOpen(a)) s.close(a);
        opened.clear();
    }
};

// The MUTCD order is printed by the sign usage report only.
UsageOptions runOptions(const data::Variables& v) {
    // The form corrects the report type only when a list loses focus, so the rule is applied again
    // here. The hooks of a run take their options from this function, which keeps start, select
    // and layout on the same type.
    UsageOptions o = usageOptions(v);
    if (o.order == usage::kMutcd) o.type = usage::kSignUsage;
    return o;
}

}  // namespace

ui::ReportSelection selrsalScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("KVTUSE2");
    s.caption = QStringLiteral("Inventory Usage Report Selection");
    s.ranges = selrsalRanges();
    s.choices = {
        {QStringLiteral("Report Order"), QStringLiteral("whichsrt"), selrsalOrders(),
         QStringLiteral("Inventory Item")},
        {QStringLiteral("Report Type"), QStringLiteral("whatforms"), selrsalTypes(),
         QString::fromLatin1(usage::kComplete)},
        {QStringLiteral("Include"), QStringLiteral("incpart"), selrsalIncludes(),
         QString::fromLatin1(usage::kAllParts)},
    };
    s.tables = {
        {QStringLiteral("rsal"), QStringLiteral("rsal.dbf")},
        {QStringLiteral("raw"), QStringLiteral("raw.dbf"), QStringLiteral("rtag")},
    };
    s.popup = QStringLiteral("popkvtr");
    s.popup2 = QStringLiteral("popkvtr2");
    s.xlsButton = QStringLiteral("XLSBUTTON");
    s.records = ui::Records::Own;
    s.madeColumns = usageWorkFields(fieldsOf("rsal"), fieldsOf("raw"));
    // The second letter tells the columns apart: only LOG_POINT has an O there and becomes
    // numeric, 30 wide with 4 decimals. SDESC and LEGEND become character columns of 30. A name
    // added to this list is typed by the same test.
    for (const char* sign : {"SDESC", "LOG_POINT", "LEGEND"})
        s.madeColumns.push_back(
            xbase::field(sign, sign[1] == 'O' ? 'N' : 'C', 30, sign[1] == 'O' ? 4 : 0));
    s.progress = true;
    s.build = [](ui::ReportSelectionForm& form) {
        declareTarget(form);
        data::Variables* vars = form.context().vars;
        // With the MUTCD order chosen, the report type is set to the sign usage report and the
        // form redrawn so that the list shows it. Other orders leave the type alone.
        auto tie = [&form, vars] {
            if (!vars || usageOptions(*vars).order != usage::kMutcd) return;
            vars->setText("whatforms", usage::kSignUsage);
            form.refreshForm();
        };
        // Both lists carry the hook: choosing the order forces the type, and choosing another type
        // while the order is still MUTCD is put back.
        for (const char* name : {"whichsrt", "whatforms"})
            if (auto* list = form.findChild<ui::DropDown*>(QString::fromLatin1(name)))
                list->ctl->lostFocus = tie;
    };
    // The sign usage report reads the signs and their legends, the vehicle order the
    // vehicles; without the sign table it runs nothing.
    auto run = std::make_shared<RunState>();
    // The run state is held by shared pointer because start and cleanup are separate closures that
    // outlive this function and must see the same list.
    s.start = [run](const ui::DataContext& own, const std::string& prtwhere) {
        own.vars->setText("prtwhere", prtwhere);
        data::Session& session = *own.session;
        const UsageOptions o = runOptions(*own.vars);
        // Whether the table was open is asked before opening it. Only a table this run opened is
        // noted for closing, so one that another user of the session had open stays open.
        auto open = [&](const char* alias, const char* order) {
            const bool had = session.isOpen(alias);
            data::Cursor* c = openIfThere(session, own.paths, alias, order);
            if (c && !had) run->opened.push_back(alias);
            return c;
        };
        if (o.type == usage::kSignUsage) {
            // Returning false stops the run. The sign table is the first one tried, so this run
            // has opened nothing yet at that point. The result for sleg is ignored, and a missing
            // legend table does not stop the report.
            if (!open("sign", "sign_id")) {
                ui::prompter().waitKey(kSignFileNotFound);
                return false;
            }
            ui::prompter().waitNoWait(kSignFileFound);
            open("sleg", "slgnd");
        }
        // Also optional: without the vehicle file the run goes on, and select passes on whatever
        // the session's look-up gives.
        if (o.order == "Vehicle") open("vehicle", "inv_no");
        return true;
    };
    s.select = [](data::Session& session, const data::Variables& v,
                  const std::function<void(int64_t)>& progress) {
        const UsageOptions o = runOptions(v);
        // The two fixed tables are fetched with cursor, as the screen lists them in its tables;
        // the optional ones go through find and are set only when the type or order uses them.
        UsageTables t{&session.cursor("rsal"), &session.cursor("raw")};
        if (o.type == usage::kSignUsage) t.sign = session.find("sign");
        if (o.order == "Vehicle") t.vehicle = session.find("vehicle");
        return selectUsage(t, v, o, progress);
    };
    s.prepare = [](ui::SelectionRun& r) { sayPrinting(r.vars); };
    // Uses the corrected options, so the MUTCD order gets the sign usage layout even when the
    // variable still names another type. The XLS target is passed as a flag of its own.
    s.layout = [](const data::Variables& v) {
        return ui::toQ(selrsalLayout(runOptions(v), target(v) == "XLS"));
    };
    s.cleanup = [run](data::Session& session) { run->closeOpened(session); };
    return s;
}

ui::ReportSelection selrrcpScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("KVTRCP");
    s.caption = QStringLiteral("Inventory Receipts Report Selection");
    s.ranges = selrrcpRanges();
    s.choices = {
        {QStringLiteral("Report Order"), QStringLiteral("whichsrt"), selrrcpOrders(),
         QStringLiteral("Inventory Item")},
        {QStringLiteral("Report Type"), QStringLiteral("whatform"), selrrcpTypes(),
         QStringLiteral("Complete Report")},
        {QStringLiteral("Receipt Type:"), QStringLiteral("rectype"), selrrcpReceiptTypes(),
         QStringLiteral("ALL")},
    };
    s.tables = {{QStringLiteral("rrcp"), QStringLiteral("rrcp.dbf")}};
    s.popup = QStringLiteral("popkvtr");
    s.xlsButton = QStringLiteral("XLSBUTTON");
    s.records = ui::Records::Own;
    // These columns have to match the store selectReceipts builds: the receipt fields followed by
    // SORT1, character 20. A change of width there has to be made here as well.
    s.madeColumns = fieldsOf("rrcp");
    s.madeColumns.push_back(xbase::field("SORT1", 'C', 20));
    s.madeValues = {"rname"};
    s.progress = true;
    s.build = [](ui::ReportSelectionForm& form) {
        // Declared empty when the form is built, then filled by start with the heading of the
        // order chosen at that moment.
        form.declareRange(QStringLiteral("rname"), data::Value::text(""));
        declareTarget(form);
    };
    // No optional tables are involved, so start cannot refuse a run and the screen needs no
    // cleanup hook.
    s.start = [](const ui::DataContext& own, const std::string& prtwhere) {
        own.vars->setText("prtwhere", prtwhere);
        own.vars->setText("rname", receiptHeading(receiptOptions(*own.vars).order));
        return true;
    };
    s.select = [](data::Session& session, const data::Variables& v,
                  const std::function<void(int64_t)>& progress) {
        return selectReceipts(session.cursor("rrcp"), v, receiptOptions(v), progress);
    };
    s.prepare = [](ui::SelectionRun& r) { sayPrinting(r.vars); };
    s.layout = [](const data::Variables& v) { return ui::toQ(selrrcpLayout(receiptOptions(v))); };
    return s;
}

}  // namespace tb::invreports
