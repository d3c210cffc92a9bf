/*
 * Runs the road master form: it builds three pages of bound boxes over the current rdmast row and
 * replaces the standard button actions with its own. The constructor lays out pages and handlers;
 * open then opens the tables, ties history to the section by recnum and binds the grid. From there
 * the buttons drive the flow: an add or edit ends in positionCursor, which has an unnumbered
 * section numbered, and save or revert returns to viewing. headrec and detrec carry the current
 * section and history row between these steps and the grid's pop-up actions.
 */
#include "roads/flroad_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

#include "data/paths.h"
#include "frame/helpers.h"
#include "roads/brsroad.h"
#include "roads/dispatchers.h"
#include "roads/road_numbers.h"
#include "roads/roaddet.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/grid.h"
#include "ui/keys.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::roads {

namespace {

const QString kSelect = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select ");

// Prefixes the field with rdmast, so callers pass the bare column name; status and popup stay
// empty for a box without a hint.
ui::FieldRow text(const char* label, const char* field, int width, QString status = {},
                  QString popup = {}) {
    return {.label = label,
            .source = QStringLiteral("rdmast.") + field,
            .width = width,
            .status = std::move(status),
            .popup = std::move(popup)};
}

ui::FieldRow number(const char* label, const char* field, const char* mask) {
    return {.label = label, .source = QStringLiteral("rdmast.") + field, .mask = mask};
}

ui::FieldRow date(const char* label, const char* field) {
    return {.label = label, .source = QStringLiteral("rdmast.") + field};
}

ui::FieldRow shown(const char* label, const char* field) {
    return {.label = label, .source = QStringLiteral("rdmast.") + field, .readOnly = true};
}

ui::MemoBox* memo(QWidget* parent, const ui::DataContext& ctx, const QString& source) {
    auto* m = new ui::MemoBox(parent);
    m->ctl->setContext(ctx);
    m->ctl->setControlSource(source);
    return m;
}

}  // namespace

// The order here is the order on screen, and buildSectionPage cuts the list into columns by
// position, so an inserted row shifts the later ones. Surface Type and Class carry no pop-up text,
// yet poproad has a picker for both.
std::vector<ui::FieldRow> roadSectionRows() {
    const QString twp = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Townships");
    const QString snow =
        QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Existing Snow Routes");
    return {
        text("Route:", "route", 7, kSelect, "routes"),
        text("Road Name:", "roadname", 32, kSelect, "road names"),
        number("Length:", "length", "9,999,999.99"),
        text("Road Section:", "loccode", 15, kSelect, "road sections"),
        text("Subdivision:", "subdiv", 30, kSelect, "subdivisions"),
        text("From:", "fromloc", 30),
        text("To:", "toloc", 30),
        number("Width-ROW:", "width", "9,999,999.99"),
        text("Township:", "twp", 3, twp, "townships"),
        number("Beginning Log Point:", "beglog", "999.9999"),
        number("Ending Log Point:", "endlog", "999.9999"),
        number("Section:", "sec", "999"),
        text("District:", "distrct", 1),
        number("Width-Surface:", "width2", "9,999,999.99"),
        number("Width-Road Bed:", "width3", "9,999,999.99"),
        date("Inspection Date:", "indate"),
        text("Surface Type:", "type", 15),
        text("Class:", "class", 20),
        text("Condition:", "cond", 1),
        text("Surface Materials:", "surfmat", 1),
        number("Road Factor", "factor", "99.9"),
        text("Start House #:", "stroadno", 5),
        number("Replace $:", "replacev", "999999999.99"),
        number("Repair $:", "repairv", "999999999.99"),
        date("Next Inspection Due:", "inspdue"),
        number("Avg. Daily Traffic", "adt", "999999"),
        number("Pct Truck Traffic", "truckpct", "999"),
        number("Priority", "pavecond", "999.9"),
        text("Inspector:", "inspector", 5, kSelect, "employees"),
        text("Road Dir:", "roaddir", 2),
        date("Improvement Date:", "resurf"),
        text("State Inv#:", "stateinv", 10),
        text("Federal Aid #:", "fedaid", 10),
        text("Snow Route:", "snroute", 7, snow, "snow routes"),
        shown("", "recnum"),
    };
}

// The tables are just listed here and opened later, in open; the handlers therefore look up their
// cursors when they run instead of keeping references.
FlRoad::FlRoad(const ui::DataContext& ctx, QWidget* parent)
    : FlFrame({QStringLiteral("Road Section"), QStringLiteral("History"), QStringLiteral("GPS")},
              ctx, parent) {
    setObjectName(QStringLiteral("flroad"));
    setWindowTitle(QStringLiteral("Road Master File"));
    Label1->setText(QStringLiteral("Road Master File"));
    tables = {
        {QStringLiteral("rdmast"), QStringLiteral("rdmast.dbf")},
        {QStringLiteral("rdhist"), QStringLiteral("rdhist.dbf"), QStringLiteral("recnum")},
        {QStringLiteral("gpsdeflt"), QStringLiteral("gpsdeflt.dbf"), {}, data::Buffering::None}};
    buildSectionPage();
    buildHistoryPage();
    buildGpsPage();
    wireButtons();
    popup1 = &poproad();  // F6 is not handled
    guard = ui::PopupGuard::F5;
    textBoxCheck = true;
    positioncursor = [this] { positionCursor(); };
    browseScreen = [this] { brsroad(*this); };
    // The button set taking the focus selects the section's table again.
    connect(qApp, &QApplication::focusChanged, this,
            ui::guard(this, [this](QWidget*, QWidget* now) {
                // The signal reports focus changes across the whole application and passes null
                // when no widget gains the focus, so other widgets and a form without a session
                // are ruled out first.
                if (!now || !txtbtns1->isAncestorOf(now) || !context().session) return;
                if (data::Cursor* c = context().session->find("rdmast")) {
                    context().session->select("rdmast");
                    headrec = c->recno();
                }
            }));
}

void FlRoad::buildSectionPage() {
    // Three columns of fields side by side: the page fits the screen.
    auto* columns = new QHBoxLayout(page(0));
    QWidget* parts[3] = {new QWidget(page(0)), new QWidget(page(0)), new QWidget(page(0))};
    for (QWidget* h : parts) columns->addWidget(h, 1, Qt::AlignTop);
    std::vector<ui::FormBuilder> sides;
    for (QWidget* h : parts) sides.emplace_back(h, context());
    const std::vector<ui::FieldRow> rows = roadSectionRows();
    // With 35 rows this gives 38 / 3 = 12: indexes 0 to 11 go to the first column, 12 to 23 to the
    // second and 24 to 34 to the third, where the notes make the twelfth entry.
    const size_t third = (rows.size() + 3) / 3;  // the last column holds the notes too
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t c = std::min<size_t>(i / third, 2);
        // "Location:" heads its From and To boxes.
        if (rows[i].source == QStringLiteral("rdmast.fromloc"))
            sides[c].addWidget(QStringLiteral("Location:"), new QWidget(parts[c]));
        sides[c].add(rows[i]);
    }
    sides[2].addWidget(QStringLiteral("Notes:"), memo(parts[2], context(), "rdmast.notes"));

    ui::TextBox* pct = box(0, QStringLiteral("rdmast.truckpct"));
    // The mask 999 admits numbers above 100, so the limit is checked here: 100 passes, while 101
    // shows the message and returns false. The check reads the rdmast field, not the text of the
    // box.
    pct->ctl->valid = [this] {
        if (road().get("truckpct").asDouble() <= 100) return true;
        ui::prompter().waitKey(kTruckPct);
        return false;
    };
}

void FlRoad::buildHistoryPage() {
    QWidget* p = page(1);
    ui::FormBuilder fb(p, context());
    for (const ui::FieldRow& r :
         {shown("Route:", "route"), shown("Road Name:", "roadname"),
          shown("Road Section:", "loccode"), shown("Road Dir:", "roaddir"),
          shown("Snow Route:", "snroute"), shown("Beginning Log Point:", "beglog"),
          shown("Ending Log Point:", "endlog"), shown("", "recnum")})
        fb.add(r);
    Roaddet1 = new Roaddet(p);
    Roaddet1->setObjectName(QStringLiteral("Roaddet1"));
    // The grid forwards a pop-up choice to the free function gridpop. The host passes pointers to
    // headrec and detrec, so the action works on the form's own values, and a callback that saves
    // through the form's button set.
    Roaddet1->gridpop = [this](int bar) {
        RoadGridHost host{context(), Roaddet1, &headrec, &detrec,
                          [this] { return txtbtns1->UpdateRows(); }};
        gridpop(bar, host);
    };
    fb.addWidget(QString(), Roaddet1);
}

// Coordinate fields ending in 1 belong to the FROM end and those ending in 2 to the TO end. The
// buttons pass false for FROM and true for TO, and retrieveGps picks the fields by that flag.
void FlRoad::buildGpsPage() {
    QWidget* p = page(2);
    ui::FormBuilder fb(p, context());
    auto gps = [](const char* label, const char* field, const char* status) {
        return ui::FieldRow{.label = label,
                            .source = QStringLiteral("rdmast.") + field,
                            .mask = "99999999999.99999999",
                            .status = status};
    };
    fb.addWidget(QStringLiteral("From:"), new QWidget(p));
    fb.add(gps("Longitude:", "longitude1", "FROM LONGITUDE"));
    fb.add(gps("Latitude:", "latitude1", "FROM LATITUDE"));
    fb.addWidget(QStringLiteral("To:"), new QWidget(p));
    fb.add(gps("Longitude:", "longitude2", "TO LONGITUDE"));
    fb.add(gps("Latitude:", "latitude2", "TO LATITUDE"));
    fb.add(shown("", "recnum"));
    fb.addWidget(QStringLiteral("Physical Address (FROM):"), memo(p, context(), "rdmast.address"));
    fb.addWidget(QStringLiteral("Physical Address (TO):"), memo(p, context(), "rdmast.address2"));
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, p);
        b->setAutoDefault(false);
        fb.addWidget(QString(), b);
        return b;
    };
    cmdGpsFrom = button(QStringLiteral("Retrieve GPS FROM Location"));
    cmdGpsTo = button(QStringLiteral("Retrieve GPS TO Location"));
    cmdLocFrom = button(QStringLiteral("Retrieve FROM Location"));
    cmdLocTo = button(QStringLiteral("Retrieve TO Location"));
    connect(cmdGpsFrom, &QPushButton::clicked, this,
            ui::guard(cmdGpsFrom, [this] { retrieveGps(false); }));
    connect(cmdGpsTo, &QPushButton::clicked, this,
            ui::guard(cmdGpsTo, [this] { retrieveGps(true); }));
    connect(cmdLocFrom, &QPushButton::clicked, this,
            ui::guard(cmdLocFrom, [this] { retrieveLocation(false); }));
    connect(cmdLocTo, &QPushButton::clicked, this,
            ui::guard(cmdLocTo, [this] { retrieveLocation(true); }));
}

// A page number outside 0 to 2 gives null. Callers in this file use the result directly, which
// relies on rdmast.route staying on the first two pages and rdmast.truckpct on the first.
ui::TextBox* FlRoad::box(int pageNo, const QString& source) const {
    return pageNo < 0 || pageNo > 2 ? nullptr : ui::boundBox(*page(pageNo), source);
}

data::Cursor& FlRoad::road() const { return context().session->cursor("rdmast"); }

bool FlRoad::inEdit() const { return txtbtns1->EditMode(); }

// Add and Edit change meaning with the mode: while editing, the same buttons save and revert.
// These handlers stand in for the button set's own actions, which is why navigate still calls
// doNavigate for the actual move.
void FlRoad::wireButtons() {
    ui::TxtBtns& b = *txtbtns1;
    b.replace.add = [this] { inEdit() ? saveSection() : addSection(); };
    b.replace.edit = [this] { inEdit() ? revertSection() : editSection(); };
    b.replace.browse = [this] { browseSections(); };
    b.replace.navigate = [this](const QString& d) {
        bool moved = txtbtns1->doNavigate(d);
        // After a move headrec follows the section, and detrec is cleared because the earlier
        // history row belonged to the section just left.
        if (data::Cursor* c = context().session->find("rdmast")) headrec = c->recno();
        detrec = 0;
        return moved;
    };
    // The history page keeps its grid alias and its column layout.
    flframe1->activate = [this](int p) {
        if (p != 1) return;
        txtbtns1->setGridAlias(QStringLiteral("rdhist"));
        gridorder(*Roaddet1, context());
        Roaddet1->refreshGrid();
    };
    // gridsave pairs with the gridorder call made on entry, so it runs for the history page alone.
    flframe1->deactivate = [this](int p) {
        if (p != 1) return;
        gridsave(*Roaddet1, context());
        refreshForm();
    };
}

// Runs at the end of an add, an edit and a revert. A recnum of 0 marks a row that has no number
// yet: getrdrec is called for it when paths are known, and the form returns to the first page.
// Past the end there is no row to test, so eof is checked first.
void FlRoad::positionCursor() {
    data::Session& s = *context().session;
    data::Cursor& c = road();
    if (!c.eof() && c.get("recnum").asDouble() == 0) {
        if (context().paths) getrdrec(s, *context().paths);
        flframe1->setCurrentIndex(0);
        box(0, QStringLiteral("rdmast.route"))->setFocus();
    } else if (flframe1->currentIndex() == 0) {
        box(0, QStringLiteral("rdmast.route"))->setFocus();
    } else {
        box(1, QStringLiteral("rdmast.route"))->setFocus();
    }
    refreshForm();
}

// savefilt runs after clearFilter, so it meets the table without a filter.
void FlRoad::addSection() {
    data::Session& s = *context().session;
    s.select("rdmast");
    road().clearFilter();
    if (context().paths) frame::savefilt(s, *context().paths);
    ui::TxtBtns& b = *txtbtns1;
    // The position is read before AddRec moves the cursor. If AddRec fails, the method leaves
    // without entering add mode.
    int64_t before = road().recno();
    if (!b.AddRec()) {
        ui::prompter().waitKey(QStringLiteral("returning"));
        return;
    }
    b.rememberRecord(b.OldAlias(), before);  // Revert goes back to the section shown before the Add
    b.enterAdd(/*keepEnd=*/true);
    positionCursor();
}

void FlRoad::saveSection() {
    context().session->select("rdmast");
    headrec = road().recno();
    ui::TxtBtns& b = *txtbtns1;
    b.UpdateRows();  // a failed save has said why and discarded its changes
    b.leaveEdit(/*keepEnd=*/true);
}

// Works out detrec before edit mode starts; it stays 0 when there is no history table or no
// matching row. positionCursor comes last, so a number assigned there falls within the edit.
void FlRoad::editSection() {
    data::Session& s = *context().session;
    data::Cursor* sel = s.selected();
    if (!sel || road().eof()) return;  // nothing to edit past the end
    data::Cursor& c = road();
    headrec = c.recno();
    detrec = 0;
    if (data::Cursor* h = s.find("rdhist")) {
        // The seek moves the history cursor, so its row is noted and restored, and detrec alone
        // keeps the match. With the cursor on row 8 and a match in row 5, detrec becomes 5 and the
        // cursor returns to 8.
        int64_t keep = h->recno();
        if (!c.eof() && h->seek(c.get("recnum"))) detrec = h->recno();
        if (keep > 0) h->go(keep);
    }
    txtbtns1->enterEdit(QStringLiteral("rdmast"), c.recno());
    positionCursor();
}

// Changes are dropped before the move, since the range check below must count the records that
// remain.
void FlRoad::revertSection() {
    data::Session& s = *context().session;
    // Every buffered table, whatever UseDataEnv says.
    for (data::Cursor* c : s.cursors())
        if (c->hasChanges()) c->revert();
    ui::TxtBtns& b = *txtbtns1;
    if (data::Cursor* c = s.find(ui::fromQ(b.OldAlias()))) {
        s.select(c->alias());
        // With 40 records, a remembered 12 is revisited, while 0 or 41 falls back to the top.
        if (b.OldRec() < 1 || b.OldRec() > int64_t(c->recordCount()) || !c->go(b.OldRec()))
            c->goTop();
    }
    detrec = 0;
    headrec = road().recno();
    b.backToView();
    positionCursor();
}

// The browse screen hands its choice back through the position of the rdmast cursor, and the last
// key tells a choice from a cancel.
void FlRoad::browseSections() {
    data::Session& s = *context().session;
    s.select("rdmast");
    data::Cursor& c = road();
    ui::TxtBtns& b = *txtbtns1;
    b.setEnds(b.TopFile(), false);
    int64_t keep = c.recno();
    ui::forgetLastKey();  // only a key pressed in the screen counts
    browseScreen ? browseScreen() : defaultBrowseScreen();
    if (ui::lastKey() != Qt::Key_Escape) {
        if (!c.eof()) {
            editSection();  // numbers a chosen section that has none
            saveSection();
        } else {
            // Leaving without Escape while past the end is taken as a request for a new section.
            c.clearFilter();
            addSection();
        }
    } else {
        // With keep at 7 of 10 records the cursor returns to 7; a keep of 11, past the end, leaves
        // it where the screen put it.
        if (keep >= 1 && keep <= int64_t(c.recordCount())) c.go(keep);
        // The form shows no section that the filter now in force hides: then the first
        // one it lets through, or past the end when there is none.
        if (c.filter() && !c.eof() && !c.filter().test(c)) c.goTop();
        b.atEnds(false, c.eof());
    }
}

// The values are copied out first because append moves the cursor to the new row. UpdateRows then
// writes the copy before the edit starts.
void FlRoad::createDuplicateRecord() {
    data::Session& s = *context().session;
    data::Cursor& c = road();
    if (c.eof()) return;
    std::vector<data::Value> row;
    for (size_t i = 0; i < c.fields().size(); ++i) row.push_back(c.get(int(i)));
    s.select("rdmast");
    c.append();
    for (size_t i = 0; i < row.size(); ++i) c.replace(int(i), row[i]);
    txtbtns1->UpdateRows();
    // From View this edits the copy; while adding or editing it acts as Revert.
    txtbtns1->clickEdit();
}

// The whole body is a function try block, because an exception must not pass out of a Qt event
// handler into the event loop.
void FlRoad::contextMenuEvent(QContextMenuEvent* e) try {
    // Outside a field: on the form, the page frame, or the first two pages.
    QWidget* at = childAt(e->pos());
    bool outside = !at || at == this || at == body || at == flframe1 || at == page(0) ||
                   at == page(1) || qobject_cast<QTabBar*>(at);
    if (!outside || flframe1->currentIndex() == 2) {
        FlFrame::contextMenuEvent(e);
        return;
    }
    QMenu menu(this);
    // The choice is just noted while the menu is open; duplicating starts after exec returns.
    bool chosen = false;
    connect(menu.addAction(kDuplicate), &QAction::triggered, &menu,
            ui::guard(&menu, [&chosen] { chosen = true; }));
    menu.exec(e->globalPos());
    if (chosen) createDuplicateRecord();
} catch (...) {
    ui::handlerFailed(this);
}

bool FlRoad::open() {
    if (!openTables()) return false;
    data::Session& s = *context().session;
    data::Cursor& main = road();
    data::Cursor& hist = s.cursor("rdhist");
    // The filter reads the section's recnum at each test, so history follows the current section
    // without being set again. It captures the rdmast cursor by reference, so that cursor must
    // outlive it.
    hist.setFilter({[&main](const data::Cursor& h) {
                        return h.get("recnum").asDouble() == main.get("recnum").asDouble();
                    },
                    "recnum = rdmast.recnum"});
    main.setRelation(hist, [](const data::Cursor& m) { return m.get("recnum"); });
    // Headers are the field names with a capital first letter, so accident shows as Accident;
    // comments gets a width of 300, the others 80.
    std::vector<ui::GridColumn> cols;
    for (const char* f : {"date", "adt", "accident", "inspector", "project", "comments"})
        cols.push_back(
            {.controlSource = QStringLiteral("rdhist.") + f,
             .header = QString::fromLatin1(f).at(0).toUpper() + QString::fromLatin1(f).mid(1),
             .width = QLatin1String(f) == QLatin1String("comments") ? 300 : 80});
    Roaddet1->bind(hist, std::move(cols));
    s.select("rdmast");
    headrec = main.recno();
    txtbtns1->NavRefresh();
    return true;
}

FlRoad* openFlroad(const ui::DataContext& ctx) {
    return ui::openEntryForm<FlRoad>(ctx);
}

}  // namespace tb::roads
