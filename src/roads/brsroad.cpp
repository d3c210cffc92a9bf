#include "roads/brsroad.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "data/paths.h"
#include "data/session.h"
#include "roads/dispatchers.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/grid.h"
#include "ui/main_window.h"
#include "ui/report_selection.h"

namespace tb::roads {

namespace {

const QString kNames =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Names");
const QString kRoutes = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Routes");
const QString kSnow =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Snow Routes");
const QString kSections =
    QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Road Sections");
const QString kTwpFrom =
    QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Townships");
const QString kTwpTo =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships");

const QString kAlias = QStringLiteral("rdmast");

std::string mdy(data::Date d) {
    if (d.empty()) return "  /  /    ";
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, day, y);
    return buf;
}

// Quoted for the description only; it is never read back.
std::string quoted(const std::string& v) {
    if (v.find('"') == std::string::npos) return '"' + v + '"';
    if (v.find('\'') == std::string::npos) return '\'' + v + '\'';
    return '[' + v + ']';
}

// One condition of the list: a field at least (or at most) a bound.
struct Condition {
    std::string field;
    bool date = false;
    bool atLeast = true;
    std::string text;  // upper-cased bound, trailing blanks dropped
    data::Date day;

    bool test(const data::Cursor& c) const {
        if (date) {
            const data::Date d = c.date(field);  // the empty date is the earliest
            return atLeast ? day <= d : d <= day;
        }
        const int cmp = data::compareText(data::upper(c.text(field)), text);
        return atLeast ? cmp >= 0 : cmp <= 0;
    }
    std::string describe() const {
        std::string f = data::upper(field);
        std::string lhs = date ? f : "UPPER(" + f + ")";
        return lhs + (atLeast ? ">=" : "<=") + (date ? mdy(day) : quoted(text));
    }
};

}  // namespace

const std::vector<BrowseRange>& brsroadRanges() {
    static const std::vector<BrowseRange> rows = {
        {QStringLiteral("Inspection Date"), "indate", "bindate7", "eindate7", 0, {}, {}},
        {QStringLiteral("Inspection Due Date"), "inspdue", "binspdue7", "einspdue7", 0, {}, {}},
        {QStringLiteral("Road Name"), "roadname", "brdname7", "erdname7", 32, kNames, kNames},
        {QStringLiteral("Route"), "route", "broute7", "eroute7", 7, kRoutes, kRoutes},
        {QStringLiteral("Snow Route"), "snroute", "bsnroute7", "esnroute7", 7, kSnow, kSnow},
        {QStringLiteral("Road Section"), "loccode", "bloc7", "eloc7", 15, kSections, kSections},
        {QStringLiteral("Township"), "twp", "btwp7", "etwp7", 3, kTwpFrom, kTwpTo},
        {QStringLiteral("District"), "distrct", "bdistrct7", "edistrct7", 1, {}, {}},
        {QStringLiteral("Road Direction"), "roaddir", "bdir7", "edir7", 2, {}, {}},
    };
    return rows;
}

const std::vector<BrowseOrder>& brsroadOrders() {
    static const std::vector<BrowseOrder> rows = {
        {QStringLiteral("Road Name"), "roadname"},
        {QStringLiteral("Route"), "route"},
        {QStringLiteral("Road Section"), "loccode"},
        {QStringLiteral("Snow Route"), "snroute"},
        {QStringLiteral("Direction/Section/Road Section"), "roaddir"},
    };
    return rows;
}

std::string brsroadTag(const QString& caption) {
    for (const BrowseOrder& o : brsroadOrders())
        if (o.caption == caption.trimmed()) return o.tag;
    return "roadname";
}

data::Value brsroadDefault(const BrowseRange& r, bool to) {
    if (r.width == 0)
        return data::Value::date(to ? data::Date::fromYmd(2099, 12, 31) : data::Date{});
    return data::Value::text(std::string(size_t(r.width), to ? 'Z' : ' '));
}

data::Filter brsroadFilter(const data::Variables& vars) {
    // The order in which the conditions are built (and described).
    static const char* const kBuildOrder[] = {"roadname", "route", "snroute", "indate", "inspdue",
                                              "loccode",  "twp",   "distrct", "roaddir"};
    std::vector<Condition> list;
    for (const char* field : kBuildOrder) {
        const BrowseRange* r = nullptr;
        for (const BrowseRange& b : brsroadRanges())
            if (std::string_view(b.field) == field) r = &b;
        for (bool to : {false, true}) {
            const std::string name = ui::fromQ(to ? r->to : r->from);
            const data::Value def = brsroadDefault(*r, to);
            const data::Value bound = vars.exists(name) ? vars.get(name) : def;
            Condition c{field, r->width == 0, !to, {}, {}};
            if (c.date) {
                c.day = bound.asDate();
                if (c.day == def.asDate()) continue;
            } else {
                c.text = data::trimRight(data::upper(bound.asText()));
                if (c.text == data::trimRight(def.asText())) continue;
            }
            list.push_back(std::move(c));
        }
    }
    std::string text = "LENGTH>=0";
    for (const Condition& c : list) text += " AND " + c.describe();
    auto test = [list](const data::Cursor& c) {
        if (c.number("length") < data::Decimal{0, 0}) return false;
        for (const Condition& k : list)
            if (!k.test(c)) return false;
        return true;
    };
    return {test, text};
}

QString rdmastGridLayout(bool editable) {
    return editable ? QStringLiteral("rdmast") : QStringLiteral("rdmastne");
}

ui::Grid* rdmastGrid(QWidget* parent, data::Cursor& rdmast, bool editable) {
    auto* grid = new ui::Grid(parent);
    std::vector<ui::GridColumn> cols;
    for (const data::FieldDef& f : rdmast.fields()) {
        QString name = ui::toQ(f.name).toLower();
        cols.push_back({.controlSource = name,
                        .header = name,
                        .width = std::clamp(int(f.length) * 8, 50, 240),
                        .readOnly = !editable || f.type == 'M'});
    }
    grid->bind(rdmast, std::move(cols));
    if (!editable) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void showRdmastGrid(data::Cursor& rdmast, bool editable, const ui::DataContext& ctx) {
    QDialog window(ui::MainWindow::instance());
    const QString name = rdmastGridLayout(editable);
    window.setObjectName(name);
    window.setWindowTitle(QStringLiteral("Rdmast"));
    auto* box = new QVBoxLayout(&window);
    ui::Grid* grid = rdmastGrid(&window, rdmast, editable);
    box->addWidget(grid);
    // A memory-variable file as the family saves it: RDMASTNE.MEM, RDMAST.MEM.
    const std::string mem = ui::fromQ(name.toUpper()) + ".MEM";
    const std::string file = ctx.paths ? ctx.paths->currentFile(mem).string() : mem;
    // Variable names in the layout file hold ten characters at most.
    const std::string stem = editable ? "rdm" : "rdne";
    const QString oPrefix = ui::toQ(stem + "o"), wPrefix = ui::toQ(stem + "w");
    const std::string sizeW = stem + "sizew", sizeH = stem + "sizeh";
    data::Variables layout;
    window.resize(900, 500);
    if (grid->restoreLayout(ui::toQ(file), oPrefix, wPrefix, layout) && layout.exists(sizeW) &&
        layout.exists(sizeH))
        window.resize(int(layout.number(sizeW).rescaled(0).units),
                      int(layout.number(sizeH).rescaled(0).units));
    grid->refreshGrid();
    window.exec();
    grid->saveLayout(ui::toQ(file), oPrefix, wPrefix);
    // The window's size goes beside the columns.
    try {
        data::Variables saved;
        saved.restore(file, false);
        saved.setNumber(sizeW, data::Decimal{window.width(), 0});
        saved.setNumber(sizeH, data::Decimal{window.height(), 0});
        saved.save(file);
    } catch (const std::exception&) {
        // An unwritable current folder keeps the designed layout next time.
    }
}

Brsroad::Brsroad(const ui::DataContext& ctx, QWidget* parent) : RptForm(ctx, parent) {
    setObjectName(QStringLiteral("brsroad"));
    setWindowTitle(QStringLiteral("Road Master File Browse"));
    setModal(true);
    Label1->setText(QStringLiteral("Browse Form Selection Screen"));
    for (const BrowseRange& r : brsroadRanges()) {
        declareRange(r.from, brsroadDefault(r, false));
        declareRange(r.to, brsroadDefault(r, true));
    }
    declareRange(QStringLiteral("rpt_srt7"), data::Value::text("Road Name"));
    declareRange(QStringLiteral("brsrd1"), data::Value::text("No"));

    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("Include"), body), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("FROM"), body), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("TO"), body), 0, 2);
    int row = 1;
    for (const BrowseRange& r : brsroadRanges()) {
        grid->addWidget(new QLabel(r.label, body), row, 0);
        grid->addWidget(ui::rangeBox(body, ctx, r.from, r.width == 0, r.fromStatus), row, 1);
        grid->addWidget(ui::rangeBox(body, ctx, r.to, r.width == 0, r.toStatus), row, 2);
        ++row;
    }
    auto list = [&](const QString& name, const QString& label, const QStringList& values) {
        grid->addWidget(new QLabel(label, body), row, 0);
        grid->addWidget(ui::choiceList(body, ctx, name, values), row, 1, 1, 2);
        ++row;
    };
    QStringList orders;
    for (const BrowseOrder& o : brsroadOrders()) orders << o.caption;
    list(QStringLiteral("rpt_srt7"), QStringLiteral("Sort Order"), orders);
    list(QStringLiteral("brsrd1"), QStringLiteral("Allow Editing in Browse Window?"),
         {QStringLiteral("Yes"), QStringLiteral("No")});

    addBrowseButtons([this] { previousFilter(); }, [this] { clearFilter(); });
    if (QPushButton* b = button(QStringLiteral("cmdexit"))) b->setText(QStringLiteral("&Exit"));
    if (QPushButton* b = button(QStringLiteral("cmdprev")))
        b->setObjectName(QStringLiteral("Command1"));
    if (QPushButton* b = button(QStringLiteral("cmdclear")))
        b->setObjectName(QStringLiteral("Command2"));
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") newFilter();
    };
    popup1 = &poproadr();
    textBoxCheck = true;
    openGrid = [ctx](data::Cursor& c, bool editable) { showRdmastGrid(c, editable, ctx); };
    refreshForm();
}

data::Cursor* Brsroad::road() const {
    return context().session ? context().session->find(ui::fromQ(kAlias)) : nullptr;
}

void Brsroad::browseAndClose() {
    if (data::Cursor* c = road()) {
        const bool editable =
            context().vars && ui::toQ(context().vars->text("brsrd1")).trimmed() == u"Yes";
        if (openGrid) openGrid(*c, editable);
        if (context().session) context().session->select(ui::fromQ(kAlias));
    }
    done(QDialog::Accepted);
}

void Brsroad::newFilter() {
    data::Cursor* c = road();
    if (!c || !context().vars) return;
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    c->clearFilter();
    c->setOrder(brsroadTag(ui::toQ(v.text("rpt_srt7"))));
    c->setFilter(brsroadFilter(v));
    c->goTop();
    browseAndClose();
}

void Brsroad::previousFilter() { browseAndClose(); }

void Brsroad::clearFilter() {
    if (data::Cursor* c = road()) {
        c->clearFilter();
        c->goTop();
    }
    browseAndClose();
}

void Brsroad::done(int r) {
    if (!recorded) {
        recorded = true;
        data::Cursor* c = road();
        if (c && context().paths) frame::recordBrowseFilter(*c, "Rdmast", *context().paths);
        if (c && context().session) context().session->select(ui::fromQ(kAlias));
    }
    RptForm::done(r);
}

void brsroad(ui::FlForm& form) {
    Brsroad screen(form.context(), &form);
    screen.exec();
}

}  // namespace tb::roads
