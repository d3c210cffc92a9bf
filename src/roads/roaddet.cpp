/*
 * Supplies the edits on the history rows of a road section and the set-up of the grid that shows
 * them. The menu and the single calls take their operations from one shared table, so a row is
 * added, removed or duplicated the same way from either. Saving and restoring the column layout is
 * left to the grid.
 */
#include "roads/roaddet.h"

#include "data/session.h"

namespace tb::roads {

namespace {

// recnum is copied too, so a duplicate stays linked to the same section and shows in its grid.
const std::vector<std::string> kCopied = {"recnum",    "date",    "adt",     "accident",
                                          "inspector", "project", "comments"};

void addHistory(ui::DetailHost& h, data::Cursor& hist, data::Cursor& road) {
    // Without variables, or without cfsysdate among them, the new row gets a default-constructed
    // date.
    data::Value today = h.ctx.vars && h.ctx.vars->exists("cfsysdate")
                            ? h.ctx.vars->get("cfsysdate")
                            : data::Value::date(data::Date{});
    ui::appendLinkedRow(h, hist, road);
    // This must follow the append, because the date is meant for the new row and not for the one
    // current before.
    hist.replace("date", today);
}

const ui::DetailOps& historyOps() {
    static const ui::DetailOps ops{
        .add = addHistory,
        .remove = [](ui::DetailHost& h, data::Cursor& hist,
                     data::Cursor&) { ui::removeDetailRow(h, hist); },
        .duplicate = [](ui::DetailHost& h, data::Cursor& hist,
                        data::Cursor&) { ui::duplicateDetailRow(h, hist, kCopied); },
    };
    return ops;
}

// Runs one operation alone, outside the menu handler.
void runOp(RoadGridHost& h, const ui::DetailOp& op) {
    data::Session* s = h.ctx.session;
    // Without a grid, a session or both open tables the call ends silently, before a cursor is
    // requested.
    if (!h.grid || !s || !s->isOpen("rdhist") || !s->isOpen("rdmast")) return;
    op(h, s->cursor("rdhist"), s->cursor("rdmast"));
}

}  // namespace

ui::DetailGridConfig roaddetConfig() {
    return {.name = QStringLiteral("Roaddet1"),
            .child = "rdhist",
            .parent = "rdmast",
            .childField = "recnum",
            .childTag = "recnum",
            .columns = {{"date", QStringLiteral("Date"), 90},
                        {"adt", QStringLiteral("ADT"), 70},
                        {"accident", QStringLiteral("Accidents"), 80},
                        {"inspector", QStringLiteral("Inspector"), 80},
                        {"project", QStringLiteral("Project"), 100},
                        {"comments", QStringLiteral("Comments"), 360}},
            .layoutFile = kRoadGridFile,
            .orderPrefix = QStringLiteral("rdgridO"),
            .widthPrefix = QStringLiteral("rdgridW")};
}

void gridadditem(RoadGridHost& h) { runOp(h, historyOps().add); }
void gridremoveitem(RoadGridHost& h) { runOp(h, historyOps().remove); }
void griddupitem(RoadGridHost& h) { runOp(h, historyOps().duplicate); }

// Hands over to the shared menu handler directly, so the checks in runOp do not apply on this
// path.
void gridpop(int bar, RoadGridHost& h) { ui::detailGridpop(bar, h, historyOps()); }

void gridsave(const Roaddet& grid, const ui::DataContext& ctx) { grid.saveLayoutFile(ctx); }

bool gridorder(Roaddet& grid, const ui::DataContext& ctx) { return grid.restoreLayoutFile(ctx); }

}  // namespace tb::roads
