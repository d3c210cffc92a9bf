#include "codes/brssleg.h"

#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "codes/dispatchers.h"
#include "data/paths.h"
#include "data/session.h"
#include "frame/dfilter.h"
#include "ui/bound_widgets.h"
#include "ui/grid.h"
#include "ui/main_window.h"

namespace tb::codes {

namespace {

constexpr size_t kCodeWidth = 12;
constexpr size_t kDescWidth = 60;
const QString kOrderCode = QStringLiteral("MUTCD Code");
const QString kOrderDesc = QStringLiteral("Description");

bool blank(const std::string& s) { return data::trim(s).empty(); }
bool allZ(const std::string& s, size_t width) {
    return data::padRight(s, width) == std::string(width, 'Z');
}

// A bound quoted for the text form only; a value holding every delimiter is left out.
std::string delimited(const std::string& v) {
    if (v.find('"') == std::string::npos) return '"' + v + '"';
    if (v.find('\'') == std::string::npos) return '\'' + v + '\'';
    if (v.find(']') == std::string::npos) return '[' + v + ']';
    return "?";
}

const ui::Dispatcher& brsPopup() {
    // The code ranges reach the code-order MUTCD picker; the descriptions reach nothing.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {ui::PopupCase::Match::Name, 1, "legendb4", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "legende4", "getsleg"},
    });
    return d;
}

ui::TextBox* rangeBox(QWidget* parent, const ui::DataContext& ctx, const QString& name,
                      const QString& status) {
    auto* box = new ui::TextBox(parent);
    box->setObjectName(name);
    box->ctl->setContext(ctx);
    box->ctl->setControlSource(name);
    box->ctl->setFormat(ui::InputFormat({}, QStringLiteral("!")));
    box->ctl->statusText = status;
    return box;
}

}  // namespace

data::Filter slegFilter(const SlegBounds& in) {
    SlegBounds b{data::padRight(data::upper(in.lowCode), kCodeWidth),
                 data::padRight(data::upper(in.highCode), kCodeWidth),
                 data::padRight(data::upper(in.lowDesc), kDescWidth),
                 data::padRight(data::upper(in.highDesc), kDescWidth)};
    const bool lowCode = !blank(b.lowCode), highCode = !allZ(b.highCode, kCodeWidth);
    const bool lowDesc = !blank(b.lowDesc), highDesc = !allZ(b.highDesc, kDescWidth);
    std::string text = "LPRICE>=0";
    if (lowCode) text += " AND UPPER(LEGEND)>=" + delimited(b.lowCode);
    if (highCode) text += " AND UPPER(LEGEND)<=" + delimited(b.highCode);
    if (lowDesc) text += " AND UPPER(LDESC)>=" + delimited(b.lowDesc);
    if (highDesc) text += " AND UPPER(LDESC)<=" + delimited(b.highDesc);
    auto test = [=](const data::Cursor& c) {
        if (c.number("lprice") < data::Decimal{0, 0}) return false;
        auto in = [](const data::Cursor& c, const char* f, size_t w, const std::string& lo,
                     bool useLo, const std::string& hi, bool useHi) {
            std::string v = data::padRight(data::upper(c.text(f)), w);
            if (useLo && data::compareText(v, lo, data::TextCompare::Full) < 0) return false;
            return !(useHi && data::compareText(v, hi, data::TextCompare::Full) > 0);
        };
        return in(c, "legend", kCodeWidth, b.lowCode, lowCode, b.highCode, highCode) &&
               in(c, "ldesc", kDescWidth, b.lowDesc, lowDesc, b.highDesc, highDesc);
    };
    return {test, text};
}

void recordSlegFilter(const data::Cursor& sleg, const data::Paths& paths) {
    frame::recordBrowseFilter(sleg, "Sleg", paths);
}

Brssleg::Brssleg(const ui::DataContext& ctx, QWidget* parent) : RptForm(ctx, parent) {
    setObjectName(QStringLiteral("brssleg"));
    setWindowTitle(QStringLiteral("MUTCD Code File Browse"));
    setModal(true);
    Label1->setText(QStringLiteral("Browse Form Selection Screen"));
    declareRange(QStringLiteral("rpt_srt4"), data::Value::text(ui::fromQ(kOrderCode)));
    declareRange(QStringLiteral("legendb4"), data::Value::text(std::string(kCodeWidth, ' ')));
    declareRange(QStringLiteral("legende4"), data::Value::text(std::string(kCodeWidth, 'Z')));
    declareRange(QStringLiteral("ldescb4"), data::Value::text(std::string(kDescWidth, ' ')));
    declareRange(QStringLiteral("ldesce4"), data::Value::text(std::string(kDescWidth, 'Z')));

    auto* grid = new QGridLayout(body);
    auto* order = new ui::DropDown(body);
    order->setObjectName(QStringLiteral("rpt_srt4"));
    order->setValues({kOrderCode, kOrderDesc});
    order->ctl->setContext(ctx);
    order->ctl->setControlSource(QStringLiteral("rpt_srt4"));
    grid->addWidget(new QLabel(QStringLiteral("Sort Order"), body), 0, 0);
    grid->addWidget(order, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 1, 2);
    grid->addWidget(new QLabel(kOrderCode, body), 2, 0);
    grid->addWidget(rangeBox(body, ctx, QStringLiteral("legendb4"),
                             QStringLiteral("Press F10 for a popup of valid Mutcd Codes")),
                    2, 1);
    grid->addWidget(rangeBox(body, ctx, QStringLiteral("legende4"),
                             QStringLiteral("Press F10 for a popup of valid MUTCD Codes")),
                    2, 2);
    grid->addWidget(new QLabel(kOrderDesc, body), 3, 0);
    grid->addWidget(rangeBox(body, ctx, QStringLiteral("ldescb4"), {}), 3, 1);
    grid->addWidget(rangeBox(body, ctx, QStringLiteral("ldesce4"), {}), 3, 2);

    addBrowseButtons([this] { previousFilter(); }, [this] { clearFilter(); });
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") newFilter();
    };
    popup1 = &namedOr("popsignr", brsPopup());
    popup11 = &namedOr("nqxbpop2", noPopup());
    textBoxCheck = true;
    openGrid = [ctx](data::Cursor& sleg) { slegGrid(sleg, ctx); };
    refreshForm();
}

data::Cursor* Brssleg::view() const {
    return context().session ? context().session->find("sleg") : nullptr;
}

void Brssleg::browseAndClose() {
    if (data::Cursor* c = view()) {
        if (openGrid) openGrid(*c);
        if (context().session) context().session->select("sleg");
    }
    done(QDialog::Accepted);
}

void Brssleg::newFilter() {
    data::Cursor* c = view();
    if (!c || !context().vars) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    c->clearFilter();
    c->setOrder(ui::toQ(v.text("rpt_srt4")).trimmed() == kOrderCode ? "slgnd" : "ldesc");
    c->setFilter(
        slegFilter({v.text("legendb4"), v.text("legende4"), v.text("ldescb4"), v.text("ldesce4")}));
    c->goTop();
    browseAndClose();
}

void Brssleg::previousFilter() { browseAndClose(); }

void Brssleg::clearFilter() {
    if (data::Cursor* c = view()) {
        c->clearFilter();
        c->goTop();
    }
    browseAndClose();
}

void Brssleg::done(int r) {
    if (!recorded) {
        recorded = true;
        data::Cursor* c = view();
        if (c && context().paths) recordSlegFilter(*c, *context().paths);
        if (c && context().session) context().session->select("sleg");
    }
    RptForm::done(r);
}

void brssleg(ui::FlForm& form) {
    Brssleg screen(form.context(), &form);
    screen.exec();
}

void slegGrid(data::Cursor& sleg, const ui::DataContext& ctx) {
    QDialog window(ui::MainWindow::instance());
    window.setWindowTitle(QStringLiteral("Sleg"));
    auto* box = new QVBoxLayout(&window);
    auto* grid = new ui::Grid(&window);
    auto col = [](const char* f, const char* head, int width) {
        return ui::GridColumn{.controlSource = QString::fromLatin1(f),
                              .header = QString::fromLatin1(head),
                              .width = width};
    };
    grid->bind(sleg, {col("legend", "MUTCD Code", 100), col("ldesc", "Description", 260),
                      col("back_color", "back_color", 100), col("leg_color", "leg_color", 100),
                      col("mattype", "Blank Material", 140), col("type", "type", 120),
                      col("size", "size", 100), col("lprice", "Cost", 80)});
    box->addWidget(grid);
    const QString layout =
        ctx.paths ? ui::toQ(ctx.paths->currentFile("sleg").string()) : QStringLiteral("sleg");
    data::Variables scratch;
    grid->restoreLayout(layout, QStringLiteral("slego"), QStringLiteral("slegw"),
                        ctx.vars ? *ctx.vars : scratch);
    auto* append = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &window);
    QObject::connect(append, &QShortcut::activated, grid, [grid, &sleg] {
        sleg.append();
        grid->cursorModel()->reload();
        grid->refreshGrid();
    });
    window.resize(900, 500);
    window.exec();
    grid->saveLayout(layout, QStringLiteral("slego"), QStringLiteral("slegw"));
}

}  // namespace tb::codes
