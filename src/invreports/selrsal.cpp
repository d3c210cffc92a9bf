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
    if (!ok() || out.prtwhere == "Exit" || !context().vars || !context().session) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    data::Variables& v = *context().vars;
    data::Session& s = *context().session;
    UsageOptions o = usageOptions(v);
    if (o.order == usage::kMutcd) o.type = usage::kSignUsage;
    const bool signUsage = o.type == usage::kSignUsage;
    UsageTables t{&s.cursor("rsal"), &s.cursor("raw")};
    std::vector<std::string> opened;
    auto open = [&](const char* alias, const char* order) {
        const bool had = s.isOpen(alias);
        data::Cursor* c = openIfThere(s, context().paths, alias, order);
        if (c && !had) opened.push_back(alias);
        return c;
    };
    auto closeOpened = [&] {
        for (const std::string& a : opened)
            if (s.isOpen(a)) s.close(a);
        if (s.isOpen("workfile")) s.close("workfile");
        s.select("rsal");
    };
    try {
        if (signUsage) {
            t.sign = open("sign", "sign_id");
            if (!t.sign) {
                ui::prompter().waitKey(kSignFileNotFound);
                closeOpened();
                return;
            }
            ui::prompter().waitNoWait(kSignFileFound);
            open("sleg", "slgnd");
        }
        if (o.order == "Vehicle") t.vehicle = open("vehicle", "inv_no");
        std::shared_ptr<data::MemoryStore> rows;
        {
            Progress progress;
            rows = selectUsage(t, v, o, progress.counter());
        }
        data::Cursor& work = s.open("workfile", rows);
        work.goTop();
        s.select("workfile");
        frx2xls1().rdata = "Workfile";
        const std::string layout = selrsalLayout(o, out.prtwhere == "XLS");
        out.ReportFileName = layout;
        if (out.prtwhere == "Printer")
            ui::prompter().waitNoWait(QStringLiteral("Printing Selected Report"));
        report::CursorSource source(work);
        output(ui::toQ(layout), source, layoutFolder);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    closeOpened();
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
    if (!ok() || out.prtwhere == "Exit" || !context().vars || !context().session) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    data::Variables& v = *context().vars;
    data::Session& s = *context().session;
    const ReceiptOptions o = receiptOptions(v);
    try {
        std::shared_ptr<data::MemoryStore> rows;
        {
            Progress progress;
            rows = selectReceipts(s.cursor("rrcp"), v, o, progress.counter());
        }
        data::Cursor& work = s.open("workfile", rows);
        v.setText("rname", receiptHeading(o.order));
        work.goTop();
        s.select("workfile");
        frx2xls1().rdata = "Workfile";
        const std::string layout = selrrcpLayout(o);
        out.ReportFileName = layout;
        if (out.prtwhere == "Printer")
            ui::prompter().waitNoWait(QStringLiteral("Printing Selected Report"));
        report::CursorSource source(work);
        output(ui::toQ(layout), source, layoutFolder);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    if (s.isOpen("workfile")) s.close("workfile");
    s.select("rrcp");
}

}  // namespace tb::invreports
