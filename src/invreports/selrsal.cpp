#include "invreports/selrsal.h"

#include <QPushButton>

#include "data/paths.h"
#include "invreports/selrrcp_select.h"
#include "invreports/selrsal_select.h"
#include "report/cursor_source.h"
#include "ui/prompter.h"

namespace tb::invreports {

namespace {

// Opens a table of the data folder into the session for a run when it is there.
data::Cursor* openIfThere(data::Session& s, const data::Paths* paths, const char* alias,
                          const char* order) {
    if (data::Cursor* c = s.find(alias)) return c;
    if (!paths) return nullptr;
    auto file = data::findNoCase(paths->dataFolder(), std::string(alias) + ".dbf");
    if (!file) return nullptr;
    data::Cursor& c = s.open(alias, *file);
    if (*order) c.setOrder(order);
    return &c;
}

// The rows read, shown about ten times a second while a run selects.
class Progress {
  public:
    Progress() : bar(ui::prompter().progress(QStringLiteral("Selecting Records"), 0)) {}
    std::function<void(int64_t)> counter() {
        return [this](int64_t n) { throttle(n); };
    }

  private:
    std::unique_ptr<ui::Progress> bar;
    data::Throttle throttle{[this](int64_t n) {
        if (!bar) return;
        bar->setValue(int(n));
        bar->setText(QStringLiteral("%1 records").arg(n));
    }};
};

void renameXls(ui::RptForm& form) {
    if (QPushButton* b = form.button(QStringLiteral("XLSCOM")))
        b->setObjectName(QStringLiteral("XLSBUTTON"));
}

// Whether the form can run to the target it holds; the boxes' values are committed first.
bool readyToRun(ui::ReportSelectionForm& form) {
    const ui::DataContext& ctx = form.context();
    if (!form.ok() || form.out.prtwhere == "Exit" || !ctx.vars || !ctx.session) return false;
    for (ui::FieldController* f : form.findChildren<ui::FieldController*>()) f->commit();
    return true;
}

using Select = std::function<std::shared_ptr<data::MemoryStore>(std::function<void(int64_t)>)>;

// One run of the form: prepare (when given) says whether to go on; select makes the rows
// with their progress shown; they are opened as the work table and the layout named last
// runs over them to the form's target. A failure is a message.
void runOverWork(ui::ReportSelectionForm& form, const std::function<bool()>& prepare,
                 const Select& select, const std::function<std::string()>& layout) {
    data::Session& s = *form.context().session;
    try {
        if (prepare && !prepare()) return;
        std::shared_ptr<data::MemoryStore> rows;
        {
            Progress progress;
            rows = select(progress.counter());
        }
        data::Cursor& work = s.open("workfile", rows);
        work.goTop();
        s.select("workfile");
        form.frx2xls1().rdata = "Workfile";
        const std::string name = layout();
        form.out.ReportFileName = name;
        if (form.out.prtwhere == "Printer")
            ui::prompter().waitNoWait(QStringLiteral("Printing Selected Report"));
        report::CursorSource source(work);
        form.output(ui::toQ(name), source, form.layoutFolder);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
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
    return s;
}

Selrsal::Selrsal(const ui::DataContext& ctx, QWidget* parent)
    : ui::ReportSelectionForm(selrsalScreen(), ctx, parent) {
    // The MUTCD order is printed by the sign usage report only.
    data::Variables* vars = context().vars;
    auto tie = [this, vars] {
        if (!vars || usageOptions(*vars).order != usage::kMutcd) return;
        vars->setText("whatforms", usage::kSignUsage);
        refreshForm();
    };
    for (const char* name : {"whichsrt", "whatforms"})
        if (auto* list = findChild<ui::DropDown*>(QString::fromLatin1(name)))
            list->ctl->lostFocus = tie;
    renameXls(*this);
    cmdoptsClick = [this] { run(); };
    refreshForm();
}

void Selrsal::run() {
    if (!readyToRun(*this)) return;
    data::Variables& v = *context().vars;
    data::Session& s = *context().session;
    UsageOptions o = usageOptions(v);
    if (o.order == usage::kMutcd) o.type = usage::kSignUsage;
    UsageTables t{&s.cursor("rsal"), &s.cursor("raw")};
    std::vector<std::string> opened;
    auto open = [&](const char* alias, const char* order) {
        const bool had = s.isOpen(alias);
        data::Cursor* c = openIfThere(s, context().paths, alias, order);
        if (c && !had) opened.push_back(alias);
        return c;
    };
    auto prepare = [&] {
        if (o.type == usage::kSignUsage) {
            t.sign = open("sign", "sign_id");
            if (!t.sign) {
                ui::prompter().waitKey(kSignFileNotFound);
                return false;
            }
            ui::prompter().waitNoWait(kSignFileFound);
            open("sleg", "slgnd");
        }
        if (o.order == "Vehicle") t.vehicle = open("vehicle", "inv_no");
        return true;
    };
    runOverWork(
        *this, prepare,
        [&](std::function<void(int64_t)> progress) {
            return selectUsage(t, v, o, std::move(progress));
        },
        [&] { return selrsalLayout(o, out.prtwhere == "XLS"); });
    for (const std::string& a : opened)
        if (s.isOpen(a)) s.close(a);
    if (s.isOpen("workfile")) s.close("workfile");
    s.select("rsal");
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
    return s;
}

Selrrcp::Selrrcp(const ui::DataContext& ctx, QWidget* parent)
    : ui::ReportSelectionForm(selrrcpScreen(), ctx, parent) {
    declareRange(QStringLiteral("rname"), data::Value::text(""));
    renameXls(*this);
    cmdoptsClick = [this] { run(); };
    refreshForm();
}

void Selrrcp::run() {
    if (!readyToRun(*this)) return;
    data::Variables& v = *context().vars;
    data::Session& s = *context().session;
    const ReceiptOptions o = receiptOptions(v);
    runOverWork(
        *this, {},
        [&](std::function<void(int64_t)> progress) {
            return selectReceipts(s.cursor("rrcp"), v, o, std::move(progress));
        },
        [&] {
            v.setText("rname", receiptHeading(o.order));
            return selrrcpLayout(o);
        });
    if (s.isOpen("workfile")) s.close("workfile");
    s.select("rrcp");
}

}  // namespace tb::invreports
