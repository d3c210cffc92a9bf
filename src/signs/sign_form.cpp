/*
 * Builds the eight-page sign form over one `sign` cursor and carries a sign from entry to stored
 * record. The boxes are bound to the cursor's fields; leaving certain boxes runs a rule that fills
 * related fields, and refreshSign then repaints the pages. Add, delete, browse, navigate and save
 * on the button set are replaced by this form's own methods. Stores go through updateRows, which
 * picks the row to check by headrec, so code that moves the `sign` pointer has to bring headrec
 * along.
 */
#include "signs/sign_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "codes/mutcd_picture.h"
#include "data/commit.h"
#include "data/paths.h"
#include "frame/helpers.h"
#include "rules/numbers.h"
#include "rules/record.h"
#include "rules/sign_rules.h"
#include "signs/dispatchers.h"
#include "signs/history_pickers.h"
#include "signs/named.h"
#include "signs/sign_record.h"
#include "signs/signnum.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/keys.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::signs {

namespace {

const QString kLegends = QStringLiteral("Press F10 for Popup of Valid Legends");
const QString kRoutes = QStringLiteral("Press F10 for Popup of Valid Routes");
const QString kRoadNames = QStringLiteral("Press F10 for Popup of Valid Road Names");
const QString kTownships = QStringLiteral("Press F10 for Popup of Valid Townships");
const QString kSections = QStringLiteral("Press F10 for Popup of Valid Road Sections");
const QString kSubdivisions = QStringLiteral("Press F10 for Popup of Valid Subdivisions");
const QString kNumberStatus = QStringLiteral(
    "Press F10 to assign next sign number (System Variables form) - RIGHT CLICK TO SELECT "
    "INACTIVE SIGN FOR REPLACEMENT");

const QStringList kPages = {"Sign Master", "Notes",       "Summary",  "Materials",
                            "Inspections", "Maintenance", "Pictures", "GPS"};
// The leading blank entry gives an unanswered field something to show and lets an answer be taken
// back; the ratings below start the same way.
const QStringList kYesNo = {" ", "Y", "N"};
const QStringList kRatings = {" ", "Excellent", "Good", "Fair", "Poor", "Unknown"};

// A row of the Sign Master page: a text box, or a drop-down list of values.
struct MasterRow {
    const char* label;
    const char* field;
    // Stays 0 in the rows with a mask, the drop-down rows and the date row.
    int width = 0;
    const char* mask = "";
    QString status{};
    bool popup = false;  // F5 offers a list here; a right-click acts as F10
    bool shown = false;  // shown only
    // Non-null turns the row into a drop-down, whose width, mask, status and popup are then not
    // read. The row keeps only the pointer, so the list has to outlive it.
    const QStringList* values = nullptr;
    const char* unit = "";  // after the box; a row without a label stays beside the one before
};

// The order here is the order on the page, and log_feet has to follow log_point directly because
// its empty label joins it to that row. buildMasterPage looks up legend, sign_no, route_no,
// loccode, log_point, log_feet, inter_rout and offset again by name to attach handlers, so
// dropping one of these rows means dropping its handler too.
std::vector<MasterRow> masterRows() {
    return {
        {"MUTCD Code:", "legend", 12, "", kLegends, true},
        {"Description:", "desc", 60},
        {"Sign Number:", "sign_no", 20, "", kNumberStatus},
        {"Route:", "route_no", 7, "", kRoutes, true},
        {"Road Name:", "road_name", 32, "", kRoadNames, true},
        {"Township:", "unit", 3, "", kTownships, true},
        {"Intersecting Route:", "inter_rout", 7, "", kRoutes, true},
        {"Intersecting Road:", "inter_road", 32, "", kRoadNames, true},
        {"Size:", "size", 20, "", {}, true},
        {"Side:", "side", 1},
        {"Dir. Facing:", "dirface", 2},
        {"Background Color:", "back_color", 15, "", {}, true},
        {"Legend Color:", "leg_color", 15, "", {}, true},
        {"Height:", "height", 5},
        {"Offset:", "offset", 5},
        {"History?:", "activity", 0, "", {}, false, false, &kYesNo},
        {"Sheeting:", "manuf", 40, "", {}, true},
        {"Support Type:", "support", 40, "", {}, true},
        {"Sign ID:", "sign_id", 20, "", {}, false, true},
        {"Date Erected:", "dateer"},
        {"Road Dir.:", "roaddir", 2},
        {"Road Section:", "loccode", 15, "", kSections, true},
        {"Subdivision:", "subdiv", 40, "", kSubdivisions, true},
        {"Lot:", "lot", 15},
        {"Touring Route:", "tourrt", 7, "", kRoutes, true},
        {"Beginning Point:", "beginpt", 30, "", {}, true},
        {"Maint. Resp.:", "owner", 40, "", {}, true},
        {"#Supports:", "numpost", 0, "999"},
        {"Classification:", "sign_class", 40, "", {}, true},
        {"Blank Material:", "mattype", 40, "", {}, true},
        {"Type:", "type", 30, "", {}, true},
        {"Breakaway?:", "break", 0, "", {}, false, false, &kYesNo},
        {"#Signs:", "numsign", 0, "999"},
        {"Log Point:", "log_point", 0, "999.9999", {}, false, false, nullptr, "miles"},
        {"", "log_feet", 0, "9999999", {}, false, false, nullptr, "feet"},
        {"Location:", "fromloc", 30, "", {}, true},
        {"City:", "city", 15},
        {"ST:", "state", 2},
        {"Zip:", "zip", 10},
        {"Comment:", "adddesc", 30},
    };
}

// Turns "legend" into "sign.legend", the form used for control sources, for finding boxes and as
// the key of `lists`.
QString src(const char* field) { return QStringLiteral("sign.") + QString::fromLatin1(field); }

// What the code picture shows when neither the code's picture nor nopict.jpg can be read
// (a folder without them): a crossed frame, so the box is never blank.
QPixmap noPicture(QSize size) {
    QPixmap pm(size);
    pm.fill(QColor(236, 236, 236));
    QPainter p(&pm);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    // drawRect puts the right and bottom edges one pixel past the rectangle's own, hence 9 against
    // 8. In a 160-pixel box the outline falls at 8 and 151, eight pixels in from either side,
    // leaving the pen's width aside.
    const QRect r = pm.rect().adjusted(8, 8, -9, -9);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    return pm;
}

// A rule that refused a value too large for its field says so.
void said(const rules::Outcome& o) {
    if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
}

}  // namespace

SignForm::SignForm(frame::AppContext* a, const ui::DataContext& ctx, QWidget* parent)
    : FlFrame(kPages, ctx, parent), app(a) {
    setObjectName(QStringLiteral("sign"));
    setWindowTitle(QStringLiteral("Sign Master File"));
    Label1->setText(QStringLiteral("Sign Master File"));
    // rdmast keeps the default buffering, unlike the other road and code lookups opened with None,
    // because roadlen appends a section that has to wait for the sign's save or be reverted.
    // Cursors are found by alias, so tabmanuf.dbf is known to the rest of the form as tabmanufs.
    tables = {
        {QStringLiteral("sign"), QStringLiteral("sign.dbf")},
        // The detail rows after the sign: a save stores the sign before a line's stamp.
        {QStringLiteral("rsal"), QStringLiteral("rsal.dbf"), QStringLiteral("signnum")},
        {QStringLiteral("insp2"), QStringLiteral("insp2.dbf"), QStringLiteral("sign_id")},
        {QStringLiteral("maint2"), QStringLiteral("maint2.dbf"), QStringLiteral("sign_id")},
        {QStringLiteral("raw"), QStringLiteral("raw.dbf"), QStringLiteral("rtag")},
        {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"), QStringLiteral("initial")},
        {QStringLiteral("tabcause"), QStringLiteral("tabcause.dbf"), QStringLiteral("cause")},
        {QStringLiteral("tabpwork"), QStringLiteral("tabpwork.dbf"), QStringLiteral("postwork")},
        {QStringLiteral("tabswork"), QStringLiteral("tabswork.dbf"), QStringLiteral("signwork")},
        {QStringLiteral("sleg"), QStringLiteral("sleg.dbf"), QStringLiteral("slgnd"),
         data::Buffering::None},
        {QStringLiteral("tabmanufs"), QStringLiteral("tabmanuf.dbf"), QStringLiteral("manuf"),
         data::Buffering::None},
        {QStringLiteral("town"), QStringLiteral("town.dbf"), QStringLiteral("tname"),
         data::Buffering::None},
        {QStringLiteral("rdmast"), QStringLiteral("rdmast.dbf"), QStringLiteral("rr")},
    };
    buildMasterPage();
    buildNotesPage();
    buildSummaryPage();
    // buildHeader inserts itself at the top of a page's layout, so Notes and Summary have to be
    // built before it. For pages 3, 4, 5 and 7 it creates the layout, which is there when the
    // later builders run. The master page and the pictures page get no header here.
    for (int p : {1, 2, 3, 4, 5, 7}) buildHeader(p);
    buildGridPages();
    buildPicturesPage();
    buildGpsPage();
    wireButtons();
    popup1 = &nqxbpop();
    popup2 = &nqxbpop2();
    guard = ui::PopupGuard::Both;
    textBoxCheck = true;
    positioncursor = [this] { positionCursor(); };
    if (ctx.vars) ctx.vars->setLogical("kvtcomp", true);
    // The button set taking the focus stands on the sign shown again.
    connect(qApp, &QApplication::focusChanged, this,
            ui::guard(this, [this](QWidget*, QWidget* now) {
                // The signal fires for the whole application, and `now` is null when no widget
                // gains the focus, so other moves are dropped before the session is used.
                if (!now || !txtbtns1->isAncestorOf(now) || !context().session) return;
                if (data::Cursor* c = context().session->find("sign")) {
                    context().session->select("sign");
                    headrec = c->recno();
                    if (context().vars) context().vars->setLogical("kvtcomp", true);
                }
            }));
}

// Looks the cursor up by alias on each call and takes the session as present. Code that can run
// without a session, or with `sign` closed, has to test that first, as refreshExtras does.
data::Cursor& SignForm::sign() const { return context().session->cursor("sign"); }

// Covers a sign being added as well as one being changed; positionCursor depends on that right
// after enterAdd.
bool SignForm::inEdit() const { return txtbtns1->EditMode(); }

// Null for a source that has no drop-down, such as a text box's field.
ui::DropDown* SignForm::list(const QString& source) const {
    auto it = lists.find(source);
    return it == lists.end() ? nullptr : it->second;
}

void SignForm::buildMasterPage() {
    QWidget* p = page(0);
    auto* outer = new QHBoxLayout(p);
    // The fields in rows beside the two pictures, in the order of the record's entry.
    constexpr int kPictures = 160;
    auto* fields = new QWidget(p);
    outer->addWidget(fields, 1, Qt::AlignTop);
    ui::FieldFlow fb(fields, context(), ui::kFormWidth - kPictures - 40);
    const std::vector<MasterRow> all = masterRows();
    for (size_t i = 0; i < all.size(); ++i) {
        const MasterRow& r = all[i];
        if (*r.unit) {
            // The boxes with units stand together: "Log Point: [ ] miles [ ] feet".
            std::vector<ui::FieldRow> joined;
            // At Log Point the test j == i lets the labelled row in, log_feet follows on its unit
            // and empty label, and Location, which has no unit, ends the run with two rows joined.
            for (size_t j = i; j < all.size() && *all[j].unit && (j == i || !*all[j].label); ++j)
                joined.push_back({.source = src(all[j].field),
                                  .width = all[j].width,
                                  .mask = QString::fromLatin1(all[j].mask),
                                  .unit = QString::fromUtf8(all[j].unit)});
            fb.addJoined(QString::fromUtf8(r.label), joined);
            // Two joined rows move i by one here, and the loop's own step then lands on Location.
            i += joined.size() - 1;
            continue;
        }
        if (r.values) {
            auto* dd = new ui::DropDown(fields);
            dd->setObjectName(src(r.field));
            dd->setValues(*r.values);
            dd->ctl->setContext(context());
            dd->ctl->setControlSource(src(r.field));
            fb.addWidget(QString::fromUtf8(r.label), dd);
            lists[src(r.field)] = dd;
            continue;
        }
        ui::FieldRow row{.label = QString::fromUtf8(r.label),
                         .source = src(r.field),
                         .width = r.width,
                         .mask = QString::fromLatin1(r.mask),
                         .status = r.status,
                         .popup = r.popup ? QStringLiteral("list") : QString(),
                         .readOnly = r.shown};
        ui::TextBox* b = fb.add(row);
        // The sign ID is the one row shown only: it is drawn by positionCursor and not typed.
        if (r.shown) b->setEnabled(false);
    }
    auto* pictures = new QWidget(p);
    auto* pv = new QVBoxLayout(pictures);
    // Has no control source: refreshExtras chooses its file from the legend code, while the photo
    // below follows the gpspic field by itself.
    codePictureBox = new QLabel(pictures);
    codePictureBox->setObjectName(QStringLiteral("codePicture"));
    codePictureBox->setFixedSize(kPictures, kPictures);
    codePictureBox->setAlignment(Qt::AlignCenter);
    pv->addWidget(codePictureBox);
    photo = new ui::ImageBox(pictures);
    photo->setObjectName(QStringLiteral("sign.gpspic"));
    photo->setFixedSize(kPictures, kPictures);
    photo->ctl->setContext(context());
    photo->ctl->setControlSource(QStringLiteral("sign.gpspic"));
    pv->addWidget(photo);
    pv->addStretch(1);
    outer->addWidget(pictures, 0, Qt::AlignTop);

    ui::TextBox* legend = box(src("legend"));
    // Whether the box was left with Escape is asked at the moment of leaving, so legendLeft can
    // tell a cancelled entry from a finished one.
    legend->ctl->lostFocus = [this, legend] { legendLeft(legend->ctl->leftWithEsc()); };
    ui::TextBox* number = box(src("sign_no"));
    // Keeps the number as it stood on entry. signNumberLeft compares with it and files the history
    // copy under it.
    number->ctl->gotFocus = [this] {
        if (context().session && !sign().eof()) sign_number = sign().text("sign_no");
    };
    number->ctl->valid = [this] { return signNumberValid(); };
    number->ctl->lostFocus = [this] { signNumberLeft(); };
    // Routes the box's events through eventFilter, where its right-click becomes the history
    // picker.
    number->installEventFilter(this);
    box(src("route_no"))->ctl->lostFocus = [this] { routeLeft(); };
    ui::TextBox* section = box(src("loccode"));
    // The section on entry, so that leaving the box unchanged skips the lookup and its question.
    section->ctl->gotFocus = [this] {
        if (context().session && !sign().eof()) lstrdsec = sign().text("loccode");
    };
    section->ctl->lostFocus = [this] { roadSectionLeft(); };
    box(src("log_point"))->ctl->lostFocus = [this] { logPointLeft(); };
    box(src("log_feet"))->ctl->lostFocus = [this] { logFeetLeft(); };
    box(src("inter_rout"))->ctl->lostFocus = [this] { dorvaLeft(); };
    box(src("offset"))->ctl->lostFocus = [this] { dorvaLeft(); };
}

void SignForm::buildNotesPage() {
    QWidget* p = page(1);
    auto* v = new QVBoxLayout(p);
    auto* fields = new QWidget(p);
    v->addWidget(fields, 1);
    ui::FormBuilder fb(fields, context());
    auto* notes = new ui::MemoBox(fields);
    notes->setObjectName(QStringLiteral("sign.notes"));
    notes->ctl->setContext(context());
    notes->ctl->setControlSource(QStringLiteral("sign.notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    // The string_view compares characters, where two plain pointers would compare addresses. Only
    // the first of the three boxes gets the label, so they read as one block.
    for (const char* f : {"comments", "comments2", "comments3"})
        fb.add({.label = f == std::string_view("comments") ? "Comments:" : "",
                .source = src(f),
                .width = 49});
}

void SignForm::buildSummaryPage() {
    QWidget* p = page(2);
    auto* v = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    v->addLayout(row);
    auto* insp = new QGroupBox(QStringLiteral("Inspection Information"), p);
    auto* maint = new QGroupBox(QStringLiteral("Maintenance Information"), p);
    row->addWidget(insp, 1, Qt::AlignTop);
    row->addWidget(maint, 1, Qt::AlignTop);
    ui::FormBuilder left(insp, context());
    for (auto [label, field] :
         {std::pair{"Sign Condition:", "cond"}, std::pair{"Post Condition:", "cond_pole"},
          std::pair{"Visibility:", "visi"}, std::pair{"Reflectivity:", "reflect"}}) {
        auto* dd = new ui::DropDown(insp);
        dd->setObjectName(src(field));
        dd->setValues(kRatings);
        dd->ctl->setContext(context());
        dd->ctl->setControlSource(src(field));
        left.addWidget(QString::fromLatin1(label), dd);
        // Registered under its source like the lists of the master page, so that list() finds it
        // as well.
        lists[src(field)] = dd;
    }
    left.add({.label = "Reflectivity Value:", .source = src("reflect2"), .mask = "999.99"});
    left.add({.label = "Inspection Date:", .source = src("rdate")});
    ui::FormBuilder right(maint, context());
    right.add({.label = "Maintenance Date:", .source = src("mantdate")});
    right.add({.label = "Date Last Replaced:", .source = src("replace")});
    right.add({.label = "Times Replaced:", .source = src("times"), .mask = "999"});
    right.add({.label = "Replacement Cost:", .source = src("cost"), .mask = "99,999.99"});
    // Holds a date worked out by refreshExtras from the sign and its sheeting table, so it has no
    // control source and takes no input.
    replacementDue = new QLineEdit(maint);
    replacementDue->setObjectName(QStringLiteral("replacementDue"));
    replacementDue->setReadOnly(true);
    replacementDue->setEnabled(false);
    // The sample is eleven characters, one more than a full mm/dd/yyyy date, which leaves a little
    // room inside the frame.
    replacementDue->setMaximumWidth(replacementDue->fontMetrics().horizontalAdvance("00/00/00000"));
    right.addWidget(QStringLiteral("Replacement Due:"), replacementDue);
    v->addStretch(1);  // the header and the two groups stand at the page's top
}

void SignForm::buildHeader(int pageNo) {
    QWidget* p = page(pageNo);
    auto* v = qobject_cast<QVBoxLayout*>(p->layout());
    if (!v) v = new QVBoxLayout(p);
    auto* bar = new QWidget(p);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    std::vector<QLineEdit*> shown;
    // refreshExtras fills these boxes by position, so their order has to match its `values`: type,
    // code, number, description and, in the box without a label, the sign ID.
    for (auto [label, width] :
         {std::pair{"Type:", 10}, std::pair{pageNo == 3 ? "Legend:" : "MUTCD Code:", 12},
          std::pair{"Sign_no:", 20}, std::pair{"Description:", 40}, std::pair{"", 20}}) {
        if (*label) h->addWidget(new QLabel(QString::fromLatin1(label), bar));
        auto* e = new QLineEdit(bar);
        e->setEnabled(false);
        e->setReadOnly(true);
        ui::fitChars(e, width);
        h->addWidget(e);
        shown.push_back(e);
    }
    h->addStretch(1);
    v->insertWidget(0, bar);
    if (pageNo > 5) v->addStretch(1);  // the grid pages give the rest to their grid
    headers[pageNo] = shown;
}

// Gives an empty list for a page without a header.
QStringList SignForm::header(int pageNo) const {
    QStringList out;
    auto it = headers.find(pageNo);
    if (it != headers.end())
        for (QLineEdit* e : it->second) out << e->text();
    return out;
}

void SignForm::wireButtons() {
    ui::TxtBtns& b = *txtbtns1;
    // One button does both jobs: it saves while a sign is being edited and begins a new one
    // otherwise. browse() counts on this when it clicks the button itself.
    b.replace.add = [this] { inEdit() ? save() : add(); };
    b.replace.del = [this] { deleteSign(); };
    b.replace.browse = [this] { browse(); };
    b.replace.navigate = [this](const QString& d) { return navigate(d); };
    b.replace.updateRows = [this] { return updateRows(); };
    // The headers, the code picture and the due date aren't bound to fields, so they need their
    // own repaint after each navigation.
    b.afterNavRefresh = [this] { refreshExtras(); };
}

// Reads the current record without testing for end of file; the callers below rule that out first.
void SignForm::keepSaveValues() {
    data::Cursor& c = sign();
    savereplace = c.get("replace");
    savevisi = c.get("visi");
    savereflect = c.get("reflect");
    savetime = c.get("times");
}

// Answers false without a session or when a sign in edit lacks an ID and none can be drawn; add()
// then takes the new record back. A sign that has an ID, or is merely shown, gives true. The focus
// goes to the sign number in either case once a session exists.
bool SignForm::positionCursor() {
    if (!context().session) return false;
    data::Cursor& c = sign();
    sign_number = c.text("sign_no");
    bool ok = true;
    // Only a sign being added or edited takes an ID; a revert shows one as it is.
    if (inEdit() && !c.eof() && data::trim(c.text("sign_id")).empty()) {
        // Without paths no ID can be drawn, which counts as the same failure as an empty answer
        // from getsnum.
        ok = context().paths && getsnum(*context().session, *context().paths).has_value();
        refreshSign();
    } else if (!c.eof()) {
        keepSaveValues();
    }
    flframe1->setCurrentIndex(0);
    box(src("sign_no"))->setFocus();
    return ok;
}

void SignForm::leaveEdit() {
    txtbtns1->leaveEdit();
}

void SignForm::add(bool duplicate) {
    data::Session& s = *context().session;
    s.select("sign");
    data::Cursor& c = sign();
    std::vector<data::Value> row;
    // The values are read now because AddRec leaves this record for the new one.
    if (duplicate)
        for (size_t i = 0; i < c.fields().size(); ++i) row.push_back(c.get(int(i)));
    c.clearFilter();
    if (context().paths) frame::savefilt(s, *context().paths);
    // The place to return to if the new sign gets no ID.
    const data::RecNo before = c.recno();
    const bool beforeEof = c.eof();
    ui::TxtBtns& b = *txtbtns1;
    if (!b.AddRec()) return;
    if (duplicate) {
        for (size_t i = 0; i < row.size(); ++i) c.replace(int(i), row[i]);
        // A copy may not share the number or the ID of its model. The blank ID is also what makes
        // positionCursor draw a new one.
        c.replace("sign_no", data::Value::text(""));
        c.replace("sign_id", data::Value::text(""));
    }
    // The edit state has to be on before the next call, since positionCursor draws an ID only
    // while inEdit() is true.
    b.enterAdd();
    if (positionCursor()) return;
    // No ID could be drawn (the counter said why): no sign without one is begun.
    c.revertRecord(c.recno());
    // Goes back to the earlier record if there was one and it can still be reached; in both other
    // cases the form stands at end of file, showing no sign.
    if (beforeEof || !c.go(before)) c.goEof();
    headrec = c.recno();
    b.backToView(false, c.eof());
}

// During an edit this only asks for a save first, and at end of file there is nothing to copy. The
// repaint and the selection of `sign` happen in all cases.
void SignForm::duplicateRecord() {
    if (inEdit()) {
        ui::prompter().waitKey(kSaveFirst);
    } else if (!sign().eof()) {
        add(true);
    }
    refreshSign();
    context().session->select("sign");
}

void SignForm::save() {
    data::Session& s = *context().session;
    s.select("sign");
    data::Cursor& c = sign();
    headrec = c.recno();
    // The edit date and the picture name are written before updateRows, so they are stored
    // together with the user's changes. At end of file there is no sign to stamp, yet pending rows
    // of other tables are still sent.
    if (!c.eof()) {
        c.replace("editdate", data::Value::date(data::Date::today()));
        c.replace("mutcdpic", data::Value::text(mutcdpic(c.text("legend"))));
    }
    if (updateRows()) {
        leaveEdit();
    } else {
        refreshSign();  // the edit stays, to be saved again or reverted
    }
}

bool SignForm::updateRows() {
    data::Session& s = *context().session;
    data::Cursor& c = sign();
    // The sign shown is the one checked; the pointer stays on it through the commit.
    if (!c.eof()) headrec = c.recno();
    data::CommitOptions opts;
    // On the sign table the sign shown and the records the edit deletes are checked; the
    // history copies it made are stored with it.
    opts.check = [this](const data::Cursor& cur, data::RecNo r) {
        // The answer says whether a row is checked. With headrec 12, row 12 is checked, a history
        // copy appended during the edit is not, and row 7 is checked only if this edit deleted it.
        // Rows of tables other than `sign` are always checked.
        if (cur.alias() != "sign" || r == headrec) return true;
        const data::PendingRow* p = cur.pending(r);
        // A record that was already deleted when it was read is no deletion of this edit, so it
        // doesn't count.
        return p && p->deleted && !p->deletedAsRead;
    };
    opts.checkDeletion = true;
    // A failed commit leaves the changes pending. save() relies on that to keep the edit open, and
    // deleteSign has to revert its own deletion.
    opts.keepOnFailure = true;
    opts.declinedReason = ui::fromQ(kNotOverwritten);
    bool ok = data::UpdateRows(s, &ui::prompts(), opts);
    s.select("sign");
    headrec = c.recno();
    return ok;
}

void SignForm::deleteSign() {
    data::Session& s = *context().session;
    s.select("sign");
    data::Cursor& c = sign();
    if (c.eof()) return;
    if (ui::prompter().message(ui::kDeleteQuestion, ui::Buttons::YesNo, ui::Icon::Question) !=
        ui::Answer::Yes)
        return;
    // Makes the sign to be deleted the row that updateRows checks.
    headrec = c.recno();
    c.markDeleted();
    if (updateRows()) {
        // Shows the following sign, or one step back from end of file when there is none. If that
        // fails too, the pointer is set at end of file and no sign is shown.
        c.skip(1);
        if (c.eof() && !c.skip(-1)) c.goEof();
    } else {
        c.revert();  // the sign stays; nothing is left pending in View state
        // The pointer returns only to a positive record number that still exists; otherwise it
        // stays where the revert left it.
        if (headrec > 0 && c.exists(headrec)) c.go(headrec);
    }
    headrec = c.recno();
    txtbtns1->showPosition(false, c.eof());
}

bool SignForm::navigate(const QString& direction) {
    bool moved = txtbtns1->doNavigate(direction);
    // headrec follows the pointer even when the move failed, because the pointer may have shifted
    // on the way.
    if (context().session && context().session->isOpen("sign")) headrec = sign().recno();
    return moved;
}

void SignForm::browse() {
    data::Session& s = *context().session;
    s.select("sign");
    data::Cursor& c = sign();
    ui::TxtBtns& b = *txtbtns1;
    const data::RecNo keep = c.recno();
    b.atEnds(false, false);
    ui::forgetLastKey();  // only a key pressed in the screen counts
    // A browseScreen that is set stands in for the named program. If that program can't be run,
    // the method ends here, before the key and the pointer are judged.
    if (browseScreen)
        browseScreen();
    else if (!runNamed("brssign", context(), app))
        return;
    if (!context().session->isOpen("sign")) return;
    if (ui::lastKey() != Qt::Key_Escape) {
        if (!c.eof()) {
            // The first click puts the picked sign into edit. The second then finds inEdit() true
            // and saves, which stamps the sign and brings the form back to view; in the branch
            // below the same click begins a new sign because no edit is open.
            b.clickEdit();
            b.clickAdd();
        } else {
            // Nothing matched: the filter goes and a new sign is begun, with its sign ID.
            c.clearFilter();
            b.clickAdd();
        }
        return;
    }
    // Escape: back to the sign it left.
    if (!(keep >= 1 && keep <= int64_t(c.recordCount()) && c.go(keep)) && c.eof()) c.goTop();
    headrec = c.recno();
    b.atEnd(c.eof());
}

// ---- Sign Master page

void SignForm::legendLeft(bool escaped) {
    data::Session& s = *context().session;
    data::Cursor& c = sign();
    data::Cursor* sleg = s.find("sleg");
    const std::string code = c.text("legend");
    const bool blank = data::trim(code).empty();
    // A blank code is never looked up, so it can't match a blank row of the table, and a table
    // that isn't open counts as not found.
    const bool found = !blank && sleg && sleg->seek(data::Value::text(code));
    if (!escaped && blank) {
        // A blank code clears the description and takes nothing else.
        c.replace("desc", data::Value::text(""));
    } else if (!escaped && found) {
        rules::CursorRecord target(c);
        // Inside this branch `code` is the legend record the seek stopped on and hides the string
        // of the same name.
        rules::CursorRecord code(*sleg);
        said(rules::applyMutcdDefaults(rules::MutcdSite::SignForm, target, code));
    } else {
        ui::prompter().waitTimed(kCodeNotFound, 2);
    }
    refreshSign();
    s.select("sign");
}

// Right-aligns a filled number where the rightb marker is present, and writes it only if that
// changes the text. The answer is always true, so the user is never held in the box.
bool SignForm::signNumberValid() {
    data::Cursor& c = sign();
    const std::string n = c.text("sign_no");
    if (!data::trim(n).empty() && context().paths &&
        context().paths->hasMarker(data::Marker::rightb)) {
        const std::string r = rightAligned(n);
        if (r != n) c.replace("sign_no", data::Value::text(r));
        refreshSign();
    }
    return true;
}

void SignForm::signNumberLeft() {
    if (!inEdit()) return;
    data::Cursor& c = sign();
    if (c.eof()) return;
    keepSaveValues();
    const std::string now = c.text("sign_no");
    // Only a change from one filled number to another raises the question: "100" to "105" asks,
    // while blank to "105" or "100" to blank does not.
    if (data::compareText(now, sign_number) == 0 || data::trim(now).empty() ||
        data::trim(sign_number).empty())
        return;
    if (ui::prompter().message(kHistoryQuestion, ui::Buttons::YesNo, ui::Icon::Question,
                               QStringLiteral(" ")) == ui::Answer::Yes) {
        // The copy goes under the old number. The new one then becomes the number to compare with,
        // so leaving the box again without a change doesn't ask twice.
        rules::historyCopy(c, sign_number, runDate(context().vars));
        sign_number = now;
    } else {
        ui::prompter().waitKey(kNotHistory);
    }
    refreshSign();
}

void SignForm::historyPicker() {
    // Reinstating changes the sign: only while it is being added or edited.
    if (!inEdit() || sign().eof()) return;
    // Text still being typed is committed first, so the picker works on the record as the user
    // sees it.
    if (QWidget* f = QApplication::focusWidget())
        if (ui::FieldController* ctl = ui::FieldController::of(f)) ctl->commit();
    ui::openPicker(QStringLiteral("getisgnno"), QStringLiteral("sign.sign_no"), context());
    context().session->select("sign");
    refreshSign();
    // Whatever number the sign now carries is the new starting point, so leaving the box doesn't
    // take the reinstated number for a renumbering.
    sign_number = sign().text("sign_no");
}

// Unlike the section box, this fills from the road table each time the box is left, changed or
// not.
void SignForm::routeLeft() {
    data::Session& s = *context().session;
    if (data::Cursor* road = s.find("rdmast")) {
        rules::CursorRecord target(sign());
        rules::fillFromRoute(target, *road);
    }
    s.select("sign");
    refreshSign();
}

void SignForm::roadSectionLeft() {
    // roadlen can ask questions and begin a new section, so tabbing through an unchanged box must
    // not reach it.
    if (data::compareText(sign().text("loccode"), lstrdsec) == 0) return;
    roadlen();
    refreshSign();
}

void SignForm::roadlen() {
    data::Session& s = *context().session;
    data::Cursor& c = sign();
    ui::TxtBtns& b = *txtbtns1;
    b.rememberRecord(QStringLiteral("sign"), c.recno());
    data::Cursor* road = s.find("rdmast");
    if (!road || c.eof() || data::trim(c.text("loccode")).empty()) return;
    // Decided once and passed to both fills, so a section found and a section just added treat the
    // sign's location alike.
    const bool keepLocation =
        context().vars && rules::keepsLocation(context().vars->text("cfcompany"));
    rules::CursorRecord target(c);
    // Every result except NotFound settles the matter here; the rest of the method is about adding
    // the missing section.
    if (rules::fillFromSection(target, *road, keepLocation) != rules::SectionFill::NotFound) return;
    const int key = ui::prompter().waitKey(kSectionNotFound);
    // Any key but Y leaves the typed section on the sign without a road record behind it.
    if (key != Qt::Key_Y) {
        s.select("sign");
        return;
    }
    // The row stays pending in rdmast until updateRows stores it or the last branch reverts it.
    road->append();
    {
        rules::CursorRecord section(*road);
        rules::newSection(section, c.text("loccode"), c.text("road_name"));
    }
    ui::prompter().waitNoWait(kSectionAdded);
    s.select("rdmast");
    // The flag carries the answer back. It is cleared before the road form runs, so a form that
    // can't be run, or is left without saving, reads as not saved and the section is taken back.
    if (context().vars) context().vars->setLogical("keepedit", false);
    runNamed("flroada", context(), app);
    const bool saved = context().vars && context().vars->logical("keepedit");
    if (saved) {
        updateRows();  // the new section with the sign's pending changes
        s.select("sign");
        // The road form may leave its table at end of file, and then there is no section to take.
        // What is taken here comes after the commit, so it stays pending until the next save.
        if (!road->eof()) {
            rules::CursorRecord section(*road);
            rules::takeSection(target, section, keepLocation);
        }
        headrec = c.recno();
    } else {
        // Not saved there: the section and the sign's edit are both taken back.
        if (road->hasChanges()) road->revert();
        // Puts back the order the form opened the table in, in case the road form changed it.
        road->setOrder("rr");
        b.doRevert();
    }
}

// Miles and feet are two views of one place: this handler fills feet from miles, the next one
// miles from feet. The page is repainted only when the rule reports that it filled something.
void SignForm::logPointLeft() {
    rules::CursorRecord target(sign());
    if (rules::fillLogFeet(target)) refreshSign();
}

void SignForm::logFeetLeft() {
    rules::CursorRecord target(sign());
    if (rules::fillLogPoint(target)) refreshSign();
}

// Runs only where the dorva marker is present. Both the intersecting route and the offset call it,
// so a change to either one is taken into account.
void SignForm::dorvaLeft() {
    if (!context().paths || !context().paths->hasMarker(data::Marker::dorva)) return;
    rules::CursorRecord target(sign());
    said(rules::dorva(target));
    refreshSign();
}

// ---- refresh and events

void SignForm::refreshSign() {
    refreshForm();
    refreshExtras();
}

void SignForm::refreshExtras() {
    // Can be called while `sign` is closed, and sign() would have no cursor to return then.
    if (!context().session || !context().session->isOpen("sign")) return;
    data::Cursor& c = sign();
    data::Date due;
    // The date stays empty at end of file or when the sheeting table isn't open, and the box is
    // then blanked instead of keeping the last sign's date.
    if (data::Cursor* manuf = context().session->find("tabmanufs"); manuf && !c.eof())
        due = rules::replacementDue(rules::CursorRecord(c), *manuf);
    replacementDue->setText(due.empty() ? QString() : ui::toQ(due.mdy()));
    // The code picture follows the code shown; nothing is written here.
    const std::string legend = c.text("legend");
    std::filesystem::path start =
        context().paths ? context().paths->startFolder() : std::filesystem::current_path();
    QString file = ui::toQ(codes::mutcdPictureShown(start, legend).string());
    // The picture is read from disk only when its path changes, so paging through signs with one
    // code doesn't reload it. A file replaced under the same name therefore shows only after
    // another picture has been shown.
    if (file != codePictureFile) {
        codePictureFile = file;
        QPixmap pm(file);
        if (pm.isNull())
            codePictureBox->setPixmap(noPicture(codePictureBox->size()));
        else
            codePictureBox->setPixmap(
                pm.scaled(codePictureBox->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Type and description are cut to 10 and 40 characters, the widths of their header boxes.
    const QStringList values = {ui::toQ(c.text("type")).left(10), ui::toQ(c.text("legend")),
                                ui::toQ(c.text("sign_no")), ui::toQ(c.text("desc")).left(40),
                                ui::toQ(c.text("sign_id"))};
    // Each shown from its start, as the bound boxes are.
    for (auto& [p, shown] : headers)
        for (size_t i = 0; i < shown.size() && i < size_t(values.size()); ++i) {
            shown[i]->setText(values[int(i)]);
            shown[i]->setCursorPosition(0);
        }
    refreshPageButtons();
    context().session->select("sign");
}

// The whole body is a try block because an exception must not escape from an event handler into
// Qt's event loop. The two handlers below are built the same way.
void SignForm::keyPressEvent(QKeyEvent* e) try {
    if ((e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6) && e->modifiers() == Qt::NoModifier) {
        // Cleared when the key comes while Browse is disabled; the focus handler in the
        // constructor sets it again once the button set takes the focus.
        if (!txtbtns1->cmdBrowse->isEnabled() && context().vars)
            context().vars->setLogical("kvtcomp", false);
        // The focus is noted before popupKey runs, since a picker takes it away. It may sit on an
        // editor inside the grid, hence the ancestor test.
        QWidget* focus = QApplication::focusWidget();
        const bool fromMaintenance =
            Grid3 && focus && (focus == Grid3 || Grid3->isAncestorOf(focus));
        if (popupKey(e->key())) {
            // The employee picker leaves the employee table on the one it picked.
            if (fromMaintenance && Grid3->activeSource() == QStringLiteral("maint2.employee"))
                employeeEntered();
            refreshExtras();
        }
        // A plain F5 or F6 ends here whether or not a list was opened. With a modifier held, both
        // go to the base class like other keys.
        e->accept();
        return;
    }
    FlFrame::keyPressEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

bool SignForm::eventFilter(QObject* o, QEvent* e) try {
    if (o == box(src("sign_no")) && e->type() == QEvent::ContextMenu) {
        historyPicker();
        // Returning true keeps the box from opening its own context menu as well.
        return true;
    }
    return FlFrame::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

void SignForm::contextMenuEvent(QContextMenuEvent* e) try {
    QWidget* at = childAt(e->pos());
    // Counts as the page itself: its empty area, its direct children and labels on it.
    const bool onPage =
        flframe1->currentIndex() == 0 &&
        (!at || at == page(0) || at->parentWidget() == page(0) || qobject_cast<QLabel*>(at));
    // A control bound to a field keeps its own right-click, even where the page test would let it
    // through.
    if (!onPage || (at && ui::FieldController::of(at))) {
        FlFrame::contextMenuEvent(e);
        return;
    }
    QMenu menu(this);
    // The menu only notes the choice. Duplicating can open prompts, so it waits until exec has
    // returned and the menu is closed.
    bool chosen = false;
    connect(menu.addAction(kDuplicateRecord), &QAction::triggered, &menu,
            ui::guard(&menu, [&chosen] { chosen = true; }));
    menu.exec(e->globalPos());
    if (chosen) duplicateRecord();
} catch (...) {
    ui::handlerFailed(this);
}

bool SignForm::open() {
    if (!openTables()) return false;
    followGrids();
    context().session->select("sign");
    // headrec is set before the first repaint, so the form starts out with the sign it shows.
    headrec = sign().recno();
    txtbtns1->NavRefresh();
    return true;
}

SignForm* openSignForm(frame::AppContext* app, const ui::DataContext& ctx) {
    return ui::openEntryForm<SignForm>(app, ctx);
}

}  // namespace tb::signs
