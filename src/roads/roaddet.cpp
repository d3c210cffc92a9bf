#include "roads/roaddet.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "data/paths.h"
#include "ui/prompter.h"

namespace tb::roads {

namespace {

const char* const kColumns[] = {"date", "adt", "accident", "inspector", "project", "comments"};

struct Design {
    const char* header;
    int width;
};
const Design kDesign[] = {{"Date", 90},      {"ADT", 70},      {"Accidents", 80},
                          {"Inspector", 80}, {"Project", 100}, {"Comments", 360}};

std::filesystem::path gridFile(const ui::DataContext& ctx) {
    std::filesystem::path folder = ctx.paths ? ctx.paths->startFolder() : data::folderAtStart();
    // An installation may ship the file in any letter case.
    if (auto found = data::findNoCase(folder, ui::fromQ(kRoadGridFile))) return *found;
    return folder / ui::fromQ(kRoadGridFile);
}

data::Cursor* history(RoadGridHost& h) {
    return h.ctx.session ? h.ctx.session->find("rdhist") : nullptr;
}

// The row the user is on in the grid is the current history row.
void followGrid(RoadGridHost& h, data::Cursor& hist) {
    if (!h.grid || !h.grid->cursorModel()) return;
    QModelIndex i = h.grid->currentIndex();
    if (!i.isValid()) return;
    data::RecNo r = h.grid->cursorModel()->recnoAt(i.row());
    if (r != 0 && hist.recno() != r) hist.go(r);
}

void setDetrec(RoadGridHost& h, int64_t v) {
    if (h.detrec) *h.detrec = v;
}

}  // namespace

Roaddet::Roaddet(QWidget* parent) : ui::Grid(parent) {
    setObjectName(QStringLiteral("Roaddet1"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void Roaddet::bindHistory(data::Cursor& rdhist) {
    std::vector<ui::GridColumn> cols;
    for (size_t i = 0; i < std::size(kColumns); ++i)
        cols.push_back({.controlSource = QStringLiteral("rdhist.") + kColumns[i],
                        .header = QString::fromLatin1(kDesign[i].header),
                        .width = kDesign[i].width});
    bind(rdhist, std::move(cols));
}

void Roaddet::followSection(data::Cursor& rdmast, data::Cursor& rdhist) {
    rdhist.setOrder("recnum");
    data::Cursor* road = &rdmast;
    rdhist.setFilter({[road](const data::Cursor& h) {
                          return h.get("recnum").asDouble() == road->get("recnum").asDouble();
                      },
                      "recnum = rdmast.recnum"});
    rdmast.removeRelation(&rdhist);
    rdmast.setRelation(rdhist, [](const data::Cursor& m) { return m.get("recnum"); });
    bindHistory(rdhist);
}

QMenu* Roaddet::shortcutMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const char* entries[] = {"Add Record", "Remove Record", "Duplicate This Record"};
    for (int bar = 1; bar <= 3; ++bar)
        connect(menu->addAction(QString::fromLatin1(entries[bar - 1])), &QAction::triggered, this,
                [this, bar] {
                    if (gridpop) gridpop(bar);
                });
    return menu;
}

void Roaddet::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    if (menuEnabled && !menuEnabled()) return;
    // The menu closes before gridpop runs: its action is queued behind exec.
    QMenu* menu = shortcutMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(e->globalPos());
}

void gridadditem(RoadGridHost& h) {
    data::Cursor* hist = history(h);
    data::Cursor* road = h.ctx.session ? h.ctx.session->find("rdmast") : nullptr;
    if (!hist || !road) return;
    setDetrec(h, int64_t(hist->recordCount()) + 1);
    data::Value recnum = road->get("recnum");
    data::Value today = h.ctx.vars && h.ctx.vars->exists("cfsysdate")
                            ? h.ctx.vars->get("cfsysdate")
                            : data::Value::date(data::Date{});
    hist->append();
    hist->replace("recnum", recnum);
    hist->replace("date", today);
}

void gridremoveitem(RoadGridHost& h) {
    data::Cursor* hist = history(h);
    if (!hist) return;
    ui::Answer a = ui::prompter().message(kDeleteHistory, ui::Buttons::YesNo, ui::Icon::Question,
                                          QStringLiteral("Delete Warning"));
    // Nothing to remove when the section has no history row.
    if (a != ui::Answer::Yes || hist->eof() || hist->deleted()) return;
    uint32_t count = hist->recordCount();
    if (count > 0) setDetrec(h, int64_t(count) - 1);
    hist->markDeleted();
}

void griddupitem(RoadGridHost& h) {
    data::Cursor* hist = history(h);
    if (!hist || hist->eof() || hist->deleted()) return;
    std::vector<data::Value> row;
    for (const char* f : {"recnum", "date", "adt", "accident", "inspector", "project", "comments"})
        row.push_back(hist->get(f));
    data::RecNo r = hist->append();
    int i = 0;
    for (const char* f : {"recnum", "date", "adt", "accident", "inspector", "project", "comments"})
        hist->replace(f, row[size_t(i++)]);
    setDetrec(h, r);
}

void gridpop(int bar, RoadGridHost& h) {
    data::Session* s = h.ctx.session;
    if (!s || !s->isOpen("rdhist")) return;
    if (data::Cursor* road = s->find("rdmast"); road && h.headrec) *h.headrec = road->recno();
    s->select("rdhist");
    data::Cursor& hist = s->cursor("rdhist");
    followGrid(h, hist);
    setDetrec(h, hist.eof() ? 0 : hist.recno());
    switch (bar) {
        case 1:
            gridadditem(h);
            break;
        case 2:
            gridremoveitem(h);
            break;
        case 3:
            griddupitem(h);
            break;
        default:
            return;
    }
    // Saves the section's own pending changes too; the form keeps its state.
    if (h.updateRows) h.updateRows();
    if (!s->isOpen("rdhist")) return;
    s->select("rdhist");
    // A removed row is no longer current: the section's last row is.
    if (!hist.eof() && hist.deleted() && !hist.goBottom()) hist.goEof();
    // The commit keeps the pointer on the new row under its stored number.
    if (bar != 2 && !hist.eof() && hist.recno() > 0) setDetrec(h, hist.recno());
    if (h.grid) h.grid->refreshGrid();
}

void gridsave(const Roaddet& grid, const ui::DataContext& ctx) {
    grid.saveLayout(ui::toQ(gridFile(ctx).string()), QStringLiteral("rdgridO"),
                    QStringLiteral("rdgridW"));
}

bool gridorder(Roaddet& grid, const ui::DataContext& ctx) {
    bool done = false;
    std::filesystem::path f = gridFile(ctx);
    if (ctx.vars && std::filesystem::exists(f))
        done = grid.restoreLayout(ui::toQ(f.string()), QStringLiteral("rdgridO"),
                                  QStringLiteral("rdgridW"), *ctx.vars);
    grid.refreshGrid();
    return done;
}

}  // namespace tb::roads
