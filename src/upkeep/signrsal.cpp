/*
 * Runs the sign replacement form, where a usage line names the item used, the sign replaced and
 * who did the work. Saving or deleting sets a plan in a commit hook; during the commit the hook
 * stamps the stored sign or takes a replacement back, and takes job numbers. After the lines are
 * stored, the form writes or removes the maintenance jobs. The form and the hook share that plan,
 * which is cleared around each save. The sign on show is remembered apart from its cursor, so that
 * moving between lines can restore it.
 */
#include "upkeep/signrsal.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/paths.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "frame/helpers.h"
#include "frame/menu_targets.h"
#include "purchasing/stock_form.h"
#include "rules/record.h"
#include "rules/sign_rules.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/keys.h"
#include "ui/picker.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"
#include "upkeep/brsrsal2.h"
#include "upkeep/replace_jobs.h"
#include "upkeep/replace_pickers.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

namespace {

using data::Value;

const QString kMain = QStringLiteral("rsal");
const QString kItemStatus = QStringLiteral("Press F10 for Popup of Sign Inventory ");
const QString kProjectStatus = QStringLiteral(
    "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries");
const QString kSignNoStatus = QStringLiteral(
    "Press F10 to assign next sign number (System Variables form) - RIGHT CLICK TO SELECT "
    "INACTIVE SIGN FOR REPLACEMENT");

QString src(const char* field) { return kMain + QLatin1Char('.') + QString::fromLatin1(field); }

// Fields come back padded to their width, so a field of blanks counts as empty.
bool blankText(std::string_view s) { return data::trimRight(s).empty(); }

// The same condition twice, as code and as text; change both together.
data::Filter replacementsOnly() {
    return {[](const data::Cursor& c) { return data::trim(c.text("newsign")) == "Y"; },
            "NEWSIGN=\"Y\""};
}

void say(const std::exception& e) {
    ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
}

}  // namespace

// The stamp of the sign and the take-back of its count, in the commit of the line: what
// the form planned for its current line, applied to the sign as stored, under its lock.
// The job numbers are taken there too, so that no sign is stamped without them.
class ReplacementStamp : public data::CommitHook {
  public:
    ReplacementStamp(std::shared_ptr<data::RecordStore> signs, data::Cursor* signView,
                     const data::Paths* paths)
        : signs_(std::move(signs)), view_(signView), paths_(paths) {}

    // What the form wants done to the sign in the coming commit. It is filled before the commit
    // starts, because the rates need lookups in other tables.
    struct Plan {
        // Zero means there is no plan. A number above zero is a stored record; the checks below
        // test for that before reading the store.
        data::RecNo line = 0;
        bool stamp = false;     // saving: stamp when due
        bool takeBack = false;  // deleting: one replacement less
        data::Decimal rate1, rate2;
        std::optional<ReplaceLine> removeJobs;  // deleting: the jobs to remove once stored
    };
    Plan plan;
    // Left by a commit for the form.
    std::optional<ReplaceLine> jobLine;
    // Numbers taken under the sign's lock, one per job. They are used by the form after the
    // commit, so release leaves them alone.
    std::vector<std::string> ids;
    std::string refusal;  // the job numbers could not be taken
    // Has to run before a new plan is set and after it is used; a plan left standing would be
    // applied to the next commit.
    void clear() {
        plan = {};
        ran = false;
        jobLine.reset();
        ids.clear();
        refusal.clear();
    }

    // Returning true lets the commit go on, also when there is nothing to do; returning false
    // stops it with the reason.
    bool prepare(data::Cursor& lines, std::string& reason) override {
        if (plan.line == 0) return true;
        const data::PendingRow* p = lines.pending(plan.line);
        // No pending row means the planned line is not part of this commit. A line added and
        // deleted before it was ever stored has counted nothing, so nothing is taken back.
        if (!p || (p->deleted && p->added)) return true;
        // Deleted by another station already: its count was taken back then.
        if (!p->added && plan.line > 0 &&
            lines.store().read(static_cast<uint32_t>(plan.line)).deleted)
            return true;
        // Set before the outcome is known: once the hook has dealt with the line, updateRows must
        // not apply the plan a second time.
        ran = true;
        return apply(rules::LineRecord(*p, lines.fields()), p->deleted, reason);
    }

    // The plan on the line as it now reads (deleted: as it goes).
    bool apply(const rules::Record& line, bool deleted, std::string& reason) {
        // Works on either a pending line or the stored one, which is why it takes a plain record.
        // It changes nothing on disk but the number counter; the sign itself waits in edit_ until
        // write.
        if (!signs_ || !paths_) return true;
        const Value signnum = line.get("signnum");
        if (blankText(signnum.asText())) return true;
        // A deleted line needs takeBack and a saved one needs stamp, so a plan for the one is not
        // carried out on the other.
        if (deleted ? !plan.takeBack : !plan.stamp) return true;
        const uint32_t rec = rules::findRecord(*signs_, "sign_id", {"sign_id"}, {signnum});
        if (rec == 0) return true;
        // A sign in use elsewhere refuses the whole step, so the line is not stored without its
        // stamp.
        if (!signs_->lock(rec)) {
            reason = data::kRecordInUse;
            return false;
        }
        // From here on each way out leaves the lock to release, including the early returns below.
        locked_ = rec;
        // Read again under the lock, so the stamp builds on what other stations have stored and
        // not on what the form shows.
        row_ = signs_->read(rec);
        edit_ = std::make_unique<data::ItemEdit>(*signs_, row_);
        rules::EditRecord sign(*edit_);
        rules::Outcome o;
        if (deleted) {
            o = rules::takeBackReplacement(sign);
        } else {
            // When no stamp is due, edit_ holds no changed field and write stores nothing.
            if (!rules::replacementDue(sign, line)) return true;
            ReplaceLine jobs = replaceLine(line, plan.rate1, plan.rate2);
            // With the job already recorded the sign is still stamped, but no numbers are taken
            // and jobLine stays empty, so the form writes no second job.
            if (!replacementRecorded(*paths_, jobs)) {
                auto taken = takeMaintNumbers(*paths_, jobs.twoJobs() ? 2 : 1, &refusal);
                if (!taken) {
                    // Dropping the edit keeps write away from the sign, while true lets the line
                    // itself be saved. The refusal text is shown by updateRows afterwards.
                    edit_.reset();  // no numbers: the sign is left as it is
                    return true;
                }
                ids = *taken;
                jobLine = jobs;
            }
            o = rules::stampReplacement(sign, line, plan.rate1, plan.rate2);
        }
        // The numbers are dropped so that no jobs are written for a refused stamp. The counter has
        // moved on already and is not set back.
        if (!o.refused.empty()) {
            reason = o.refused;
            ids.clear();
            jobLine.reset();
            return false;
        }
        return true;
    }
    bool ran = false;  // the plan's line was in the commit

    void write(data::Cursor&) override {
        // Stores the changed fields only, while the lock from apply is still held.
        if (edit_ && !edit_->fields().empty())
            signs_->write(locked_, edit_->fields(), edit_->values());
        // The form's own view is brought up to date unless it holds unsaved entries, which a
        // refresh could overwrite.
        if (edit_ && view_ && !view_->hasChanges() && !view_->eof()) view_->refresh();
    }

    // Ends both outcomes, stored or refused. Setting the number to zero makes a second call
    // harmless.
    void release() override {
        if (locked_) signs_->unlock(locked_);
        locked_ = 0;
        edit_.reset();
    }

  private:
    std::shared_ptr<data::RecordStore> signs_;
    data::Cursor* view_;
    const data::Paths* paths_;
    uint32_t locked_ = 0;
    data::StoredRow row_;
    std::unique_ptr<data::ItemEdit> edit_;
};

// The tables are named and the controls built first; the button bar's steps are then replaced by
// this form's own, so that saving, deleting and leaving pass through the plan.
SignRsalForm::SignRsalForm(const ui::DataContext& ctx, QWidget* parent)
    : ReplacementLines(kMain, ctx, parent) {
    setObjectName(QStringLiteral("signrsal"));
    setWindowTitle(QStringLiteral("SIGNRSAL"));
    Label1->setText(QStringLiteral("Sign Replacement"));
    tables = {
        {kMain, QStringLiteral("rsal.dbf")},
        {QStringLiteral("raw"), QStringLiteral("raw.dbf"), QStringLiteral("rtag")},
        {QStringLiteral("name"), QStringLiteral("name.dbf"), QStringLiteral("supnum")},
        {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
        {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"), QStringLiteral("initial")},
        {QStringLiteral("tabcause"), QStringLiteral("tabcause.dbf"), QStringLiteral("cause")}};
    // The first new line takes this date; after a save the date of the saved line replaces it.
    savedate = origdate;
    build();

    popup1 = ui::dispatchers().find(QStringLiteral("signrpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("sgnrpop2"));
    guard = ui::PopupGuard::F5;
    positioncursor = [this] { positionCursor(); };

    ui::TxtBtns& b = *txtbtns1;
    b.replace.add = purchasing::lineAdd(
        *this, [this] { return lines(); }, [this] { saveLine(); });
    // Leaving in the middle of an edit saves the line first.
    b.replace.exit = [this] {
        if (txtbtns1->EditMode()) saveLine();
        txtbtns1->doExit();
    };
    b.replace.del = [this] { deleteLine(); };
    b.replace.browse = [this] { browse(); };
    b.replace.updateRows = [this] { return updateRows(); };
    // The order matters: the case of no line is settled first, then the sign is restored, and the
    // item lookup comes last.
    b.afterNavRefresh = [this] {
        noLineShown();
        showHeldSign();
        getraw();
    };
}

SignRsalForm::~SignRsalForm() = default;

void SignRsalForm::build() {
    using R = ui::FieldRow;
    const ui::DataContext& ctx = context();
    // A grid made with body as parent becomes its layout at once. If body has a layout already,
    // the grid is made without a parent and added to that one below.
    auto* grid = body->layout() ? new QGridLayout : new QGridLayout(body);
    if (auto* v = qobject_cast<QBoxLayout*>(body->layout()); v && v != static_cast<QLayout*>(grid))
        v->addLayout(grid);
    auto* left = new QWidget(body);
    auto* right = new QWidget(body);
    grid->addWidget(left, 0, 0, Qt::AlignTop);
    grid->addWidget(right, 0, 1, Qt::AlignTop);
    auto add = [](ui::FormBuilder& fb, const R& r) { return fb.add(r); };
    {
        ui::FormBuilder fb(left, ctx);
        fb.addWidget(QStringLiteral("Replaced With..."), new QWidget(left));
        for (const R& r : std::vector<R>{
                 {.label = "Inventory Item:",
  .source = src("tagnum"),
  .width = 18,
  .status = kItemStatus},
                 {.label = "Location:", .source = src("loc"), .width = 10},
                 {.label = "Cost:", .source = src("cost"), .mask = "999,999.999"},
                 {.label = "Quantity:", .source = src("rcvqty"), .mask = "9,999,999.999"},
                 {.label = "Date:", .source = src("rcvdate"), .width = 10},
                 {.label = "Units:", .source = src("units"), .width = 5},
                 {.label = "Description:", .source = src("desc1"), .width = 30},
                 {.label = "Description:", .source = src("desc2"), .width = 30}})
            add(fb, r);
        // This box and the next are tied to no field and cannot be typed in; getraw fills them
        // from the inventory.
        QTYHAND1 = new QLineEdit(left);
        QTYHAND1->setObjectName(QStringLiteral("QTYHAND1"));
        QTYHAND1->setEnabled(false);
        fb.addWidget(QStringLiteral("Qty On Hand:"), QTYHAND1);
        rawdesc = new QLineEdit(left);
        rawdesc->setObjectName(QStringLiteral("rawdesc"));
        rawdesc->setEnabled(false);
        fb.addWidget(QStringLiteral("Description:"), rawdesc);
        add(fb, {.label = "Comments:", .source = src("comments"), .width = 50});
    }
    {
        ui::FormBuilder fb(right, ctx);
        for (const R& r :
             std::vector<R>{{.label = "Project/W.O.:",
             .source = src("project"),
             .width = 20,
             .status = kProjectStatus},
                            {.label = "Budget Account:", .source = src("code"), .width = 20},
                            {.label = "Sign ID:", .source = src("signnum"), .width = 20},
                            {.label = "Sign Number:",
                            .source = QStringLiteral("sign.sign_no"),
                            .width = 20,
                            .status = kSignNoStatus},
                            {.label = "Employee ID:", .source = src("empid"), .width = 5},
                            {.label = "Hours:", .source = src("hours1"), .mask = "99.99"},
                            {.label = "Employee ID:", .source = src("empid2"), .width = 5},
                            {.label = "Hours:", .source = src("hours2"), .mask = "99.99"}})
            add(fb, r);
        // Offers fixed choices without free text. The list is still empty here and is filled in
        // open, once the table of causes can be read.
        cause = new ui::DropDown(right);
        cause->setObjectName(QStringLiteral("rep_cause1"));
        cause->setEditable(false);
        cause->ctl->setContext(ctx);
        cause->ctl->setControlSource(src("rep_cause1"));
        fb.addWidget(QStringLiteral("Replacement Reason:"), cause);
    }
    grid->setRowStretch(1, 1);
    // The filter on the form serves its context menu and the one on the sign number box its
    // picker; eventFilter tells them apart by the object.
    installEventFilter(this);
    box(QStringLiteral("sign.sign_no"))->installEventFilter(this);

    ui::FieldController* tag = box(src("tagnum"))->ctl;
    // Item and sign numbers are aligned only when the data folder has the matching marker, whereas
    // the sign ID further down is aligned in any case.
    tag->valid = [this] {
        rightJustify(src("tagnum"),
                     context().paths && context().paths->hasMarker(data::Marker::rightj));
        return true;
    };
    tag->lostFocus = [this] { getraw(); };
    box(src("loc"))->ctl->lostFocus = [this] { getraw(); };
    // Remembers the last date entered, which positionCursor gives to a line that has none. An
    // emptied date does not wipe it.
    box(src("rcvdate"))->ctl->lostFocus = [this] {
        if (data::Cursor* c = lines(); c && !c->eof() && !c->date("rcvdate").empty())
            origdate = c->date("rcvdate");
    };
    ui::FieldController* id = box(src("signnum"))->ctl;
    id->valid = [this] {
        rightJustify(src("signnum"), true);
        return true;
    };
    id->gotFocus = [this] {
        if (data::Cursor* c = lines()) context().session->select(c->alias());
    };
    id->lostFocus = [this] { signLookup(); };
    ui::FieldController* number = box(QStringLiteral("sign.sign_no"))->ctl;
    // Keeps the number as it stood on entry; signNumberLeft compares against it to see whether it
    // was changed.
    number->gotFocus = [this] {
        data::Cursor* s = signs();
        sign_number = s && !s->eof() ? s->text("sign_no") : std::string();
    };
    number->valid = [this] {
        rightJustify(QStringLiteral("sign.sign_no"),
                     context().paths && context().paths->hasMarker(data::Marker::rightb));
        return true;
    };
    number->lostFocus = [this] { signNumberLeft(); };
}

// False means the form cannot be used: its tables did not open, or the session, the lines or the
// signs are not there.
bool SignRsalForm::open() {
    if (!openTables()) return false;
    data::Session* s = context().session;
    data::Cursor* rsal = lines();
    data::Cursor* sign = signs();
    if (!s || !rsal || !sign) return false;
    // Signs without an ID are hidden, since a line refers to its sign by that ID.
    sign->setFilter(
        {[](const data::Cursor& c) { return !blankText(c.text("sign_id")); }, "!EMPTY(SIGN_ID)"});
    rsal->setFilter(replacementsOnly());
    posting = rules::postUsage(*rsal, {.items = s->cursor("raw").storePtr()});
    // The hook gets the store to lock and write through, and the cursor on show so that it can be
    // refreshed afterwards. The form keeps its own share to set the plan.
    stamp = std::make_shared<ReplacementStamp>(sign->storePtr(), sign, context().paths);
    data::addCommitHook(*rsal, stamp);
    if (data::Cursor* causes = s->find("tabcause")) {
        QStringList values;
        // Reading the list moves the cursor, so its place is kept and put back.
        data::RecNo keep = causes->recno();
        for (bool ok = causes->goTop(); ok; ok = causes->skip(1))
            values << ui::toQ(data::trimRight(causes->text("rep_cause")));
        if (keep > 0) causes->go(keep);
        cause->setValues(values);
    }
    ui::bindF10();
    ui::bindF11();
    // Starts from the sign the table already stands on; zero stands for none.
    heldSign = sign->eof() ? 0 : sign->recno();
    s->select(rsal->alias());
    rsal->goTop();
    txtbtns1->atEnds(true, rsal->eof());
    return true;
}

data::Cursor* SignRsalForm::signs() const {
    return context().session ? context().session->find("sign") : nullptr;
}

// ---- entry steps

void SignRsalForm::rightJustify(const QString& source, bool when) {
    if (!when) return;
    auto t = ui::Target::resolve(source, context());
    // Skips a source that is not a table field or whose table stands at its end, where there is
    // nothing to write to.
    if (!t || !t->isField() || t->fieldCursor()->eof()) return;
    const std::string v = t->read().asText();
    if (blankText(v)) return;
    const std::string r = frame::rightJustified(v, size_t(t->info().width));
    try {
        // Written only when the text differs, so leaving the field does not mark an aligned value
        // as changed.
        if (r != v) t->write(Value::text(r));
    } catch (const std::exception& e) {
        say(e);
    }
    refreshForm();
}

// Prepares a line when an edit or an add begins. Nothing happens outside an edit or with no line
// to stand on.
void SignRsalForm::positionCursor() {
    data::Cursor* rsal = lines();
    if (!editing() || !rsal || rsal->eof()) return;
    // What the edit looks up goes with it when it is reverted.
    txtbtns1->takeBack.push_back([this, held = heldSign] { heldSign = held; });
    try {
        // A new line takes over date, employees, hours and cause of the last one saved. Once it
        // has a sign ID it counts as filled in and is left alone.
        if (txtbtns1->AddMode() && blankText(rsal->text("signnum"))) {
            rsal->replace("rcvdate", Value::date(savedate));
            rsal->replace("empid", Value::text(saveemp1));
            rsal->replace("empid2", Value::text(saveemp2));
            rsal->replace("hours1", Value::number(savehours1));
            rsal->replace("hours2", Value::number(savehours2));
            rsal->replace("rep_cause1", Value::text(savecause));
            // One sign is the usual quantity and can be changed.
            rsal->replace("rcvqty", Value::number(data::Decimal{1, 0}));
            // Without this mark the line would fall outside the form's own filter.
            rsal->replace("newsign", Value::text("Y"));
        }
        if (rsal->date("rcvdate").empty()) rsal->replace("rcvdate", Value::date(origdate));
        // The default location is set while there is no item yet; with an item, the location
        // belongs to it.
        if (blankText(rsal->text("tagnum")) && context().vars)
            rsal->replace("loc", Value::text(context().vars->text("cfinvloc")));
    } catch (const std::exception& e) {
        say(e);
    }
    refreshForm();
    // If the employee came over from the last line, entry goes straight to the sign ID; otherwise
    // it starts at the date.
    const bool employee = !blankText(rsal->text("empid"));
    box(employee ? src("signnum") : src("rcvdate"))->setFocus();
}

// Runs before the commit, while the cursor is still on the line, and feeds the next new line in
// positionCursor.
void SignRsalForm::savedeflts() {
    data::Cursor* rsal = lines();
    if (!rsal || rsal->eof()) return;
    savedate = rsal->date("rcvdate");
    saveemp1 = rsal->text("empid");
    saveemp2 = rsal->text("empid2");
    savehours1 = rsal->number("hours1");
    savehours2 = rsal->number("hours2");
    savecause = rsal->text("rep_cause1");
}

// On success raw is left standing on the item, and getraw and gridpop2 read it from there. On
// failure its position means nothing.
bool SignRsalForm::matchItem() {
    data::Cursor* rsal = lines();
    data::Cursor* raw = context().session ? context().session->find("raw") : nullptr;
    if (!rsal || rsal->eof() || !raw) return false;
    const std::string item = data::trimRight(rsal->text("tagnum"));
    const std::string loc = data::trimRight(rsal->text("loc"));
    raw->setOrder("rtag");
    // The key is the item padded to its full width followed by the location. With a width of 18,
    // "A12" takes fifteen blanks before the location, and a blank location leaves the item alone.
    const int width = raw->fields()[size_t(raw->fieldIndex("tagnum"))].length;
    raw->seek(Value::text(data::padRight(item, size_t(width)) + loc), data::TextCompare::Exact,
              true);
    // The seek may stop on a neighbouring record, so the item is compared again. An empty location
    // on the line accepts whichever location was found.
    return !raw->eof() && data::trimRight(raw->text("tagnum")) == item &&
           (loc.empty() || data::trimRight(raw->text("loc")) == loc);
}

// The boxes are reset first, so a line without a match does not keep the figures of the one
// before. Lines of the no-stock type are not looked up.
void SignRsalForm::getraw() {
    QTYHAND1->setText(QStringLiteral("0.000"));
    rawdesc->clear();
    data::Cursor* rsal = lines();
    if (rsal && !rsal->eof() && !blankText(rsal->text("tagnum")) &&
        data::compareText(data::trimRight(rsal->text("type")), rules::kNoStock) != 0) {
        try {
            if (matchItem()) {
                data::Cursor& raw = context().session->cursor("raw");
                QTYHAND1->setText(ui::toQ(raw.number("qtyhand").rescaled(3).toString()));
                rawdesc->setText(ui::toQ(data::trimRight(raw.text("desc"))));
                // While a line is merely viewed, the lookup must not change it.
                if (editing()) {
                    // The location follows the record found, which also fills in a blank one. It
                    // is written only when it differs.
                    if (data::compare(rsal->get("loc"), raw.get("loc")) != 0)
                        rsal->replace("loc", raw.get("loc"));
                    // A cost of zero counts as not entered. A cost already there is kept, even if
                    // the item's has changed.
                    if (rsal->number("cost") == data::Decimal{})
                        rsal->replace("cost", raw.get("acost"));
                    if (blankText(rsal->text("units"))) rsal->replace("units", raw.get("units"));
                    // Only the first 18 characters decide whether the account is blank.
                    if (blankText(rsal->text("code").substr(0, 18)))
                        rsal->replace("code", raw.get("code"));
                }
            }
        } catch (const std::exception& e) {
            say(e);
        }
    }
    // Makes the lines the current table again before the boxes are redrawn.
    if (rsal) context().session->select(rsal->alias());
    refreshForm();
}

void SignRsalForm::noLineShown() {
    data::Cursor* rsal = lines();
    if (!rsal || !rsal->eof()) return;
    // Empties the sign's boxes but leaves heldSign alone, so the sign comes back when a line is
    // shown again. A sign with unsaved changes is not moved.
    if (data::Cursor* sign = signs(); sign && !sign->eof() && !sign->hasChanges()) sign->goEof();
    if (editing()) return;
    txtbtns1->cmdDelete->setEnabled(false);
    // Past the last line (after Next) the lines are still there to go back to.
    if (rsal->skip(-1)) {
        // The step back was a test for a line to return to. There is one, so the cursor goes back
        // to the end and the Top and Previous buttons stay usable.
        rsal->goEof();
        return;
    }
    txtbtns1->cmdTop->setEnabled(false);
    txtbtns1->cmdPrev->setEnabled(false);
}

// Puts the sign cursor back on the held sign after other work has moved it. Unsaved changes on the
// sign stop this, since moving would leave them.
void SignRsalForm::showHeldSign() {
    data::Cursor* rsal = lines();
    data::Cursor* sign = signs();
    if (!rsal || rsal->eof() || !sign || sign->hasChanges()) return;
    if (heldSign == 0) {
        if (!sign->eof()) sign->goEof();
    } else if (sign->eof() || sign->recno() != heldSign) {
        // A sign that can no longer be reached is forgotten, so it is not tried again at each
        // move.
        if (!sign->go(heldSign)) {
            sign->goEof();
            heldSign = 0;
        }
    }
    refreshForm();
}

void SignRsalForm::lookUpSign(const data::Value& signnum) {
    data::Cursor* sign = signs();
    if (!sign) return;
    // The order is set just before the seek, inside the condition, and a blank ID skips both.
    // Otherwise blanks would be searched for as if they were an ID.
    const bool found =
        !blankText(signnum.asText()) && (sign->setOrder("sign_id"), sign->seek(signnum));
    if (!found) sign->goEof();
    // Cursor and held number change together; setting one without the other would make
    // showHeldSign bring back the wrong sign.
    heldSign = found ? sign->recno() : 0;
}

void SignRsalForm::signLookup() {
    data::Cursor* rsal = lines();
    data::Cursor* sign = signs();
    if (!rsal || rsal->eof() || !sign) return;
    try {
        lookUpSign(rsal->get("signnum"));
        const bool found = !sign->eof();
        if (editing()) {
            // An ID with no sign clears route and road, so those of an earlier sign do not stay on
            // the line.
            rsal->replace("route_no", found ? sign->get("route_no") : Value::text(""));
            rsal->replace("roadname", found ? sign->get("road_name") : Value::text(""));
        }
    } catch (const std::exception& e) {
        say(e);
    }
    context().session->select(rsal->alias());
    refreshForm();
}

void SignRsalForm::signNumberLeft() {
    data::Cursor* sign = signs();
    if (!sign || sign->eof()) return;
    const std::string now = sign->text("sign_no");
    // Asks when one number has been replaced by another. Giving a sign its first number, or
    // clearing it, is no change worth keeping as history.
    if (data::compareText(now, sign_number) == 0 || blankText(now) || blankText(sign_number))
        return;
    if (ui::prompter().message(kHistoryQuestion, ui::Buttons::YesNo, ui::Icon::Question) ==
        ui::Answer::No) {
        ui::prompter().waitKey(kNotHistory);
    } else {
        try {
            const data::Date today =
                context().vars ? context().vars->date("cfsysdate") : data::Date{};
            // The program's own date is used if it is set, else the computer's.
            rules::historyCopy(*sign, sign_number, today.empty() ? data::Date::today() : today);
        } catch (const std::exception& e) {
            say(e);
        }
    }
    // The number now on the sign becomes the one to compare with, so leaving the box again does
    // not repeat the question.
    sign_number = sign->eof() ? std::string() : sign->text("sign_no");
    if (data::Cursor* rsal = lines()) context().session->select(rsal->alias());
    refreshForm();
}

// The rate is zero when the employee table is not open, the initials are blank or nobody has them.
// The lookup moves that table's cursor.
data::Decimal SignRsalForm::rateOf(const std::string& initials) {
    data::Cursor* emp = context().session ? context().session->find("dwsfmast") : nullptr;
    if (!emp || blankText(initials)) return {};
    emp->setOrder("initial");
    if (!emp->seek(Value::text(data::trimRight(initials)))) return {};
    rules::CursorRecord e(*emp);
    return rules::employeeRate(initials, &e, false);
}

// ---- save and delete

void SignRsalForm::saveLine() {
    // Text still being typed in the focused box is stored first, or the defaults and the plan
    // would be taken from the old values.
    commitFocused();
    data::Cursor* rsal = lines();
    data::Cursor* sign = signs();
    if (stamp) stamp->clear();
    if (rsal && !rsal->eof()) {
        savedeflts();
        // A line without a sign ID is saved without a plan, so the hook passes it by.
        if (stamp && !blankText(rsal->text("signnum"))) {
            stamp->plan.line = rsal->recno();
            stamp->plan.stamp = true;
            // Looked up now, as the hook gets the rates ready made and does no search among
            // employees during the commit.
            stamp->plan.rate1 = rateOf(rsal->text("empid"));
            stamp->plan.rate2 = rateOf(rsal->text("empid2"));
        }
        // The sign's own changes are stored first, the stamp then goes on top of them.
        if (sign && sign->hasChanges()) data::commitCursor(*sign, &ui::prompts());
        // The save looks the line's sign up: from here on it is the sign held.
        if (sign && !sign->hasChanges() && !blankText(rsal->text("signnum"))) {
            try {
                lookUpSign(rsal->get("signnum"));
            } catch (const std::exception& e) {
                say(e);
            }
        }
    }
    // The commit itself happens in updateRows, which the constructor put in the button bar's place
    // for it.
    txtbtns1->doSave();
    if (stamp) stamp->clear();
    if (rsal) context().session->select(rsal->alias());
}

// Deletes after a question. The plan is filled before the mark is set, while the line can still be
// read in the ordinary way.
void SignRsalForm::deleteLine() {
    data::Cursor* rsal = lines();
    if (!rsal || rsal->eof()) return;
    if (ui::prompter().message(ui::kDeleteQuestion, ui::Buttons::YesNo, ui::Icon::Question) !=
        ui::Answer::Yes)
        return;
    if (stamp) {
        stamp->clear();
        data::Cursor* sign = signs();
        stamp->plan.line = rsal->recno();
        // The count is taken back only if the sign on show is the line's own.
        stamp->plan.takeBack = sign && !sign->eof() &&
                               data::compareText(sign->text("sign_id"), rsal->text("signnum")) == 0;
        // Jobs are looked for by employee, so a line without a first employee plans no removal.
        // The rates stay empty because removal does not use them.
        if (!blankText(rsal->text("empid"))) {
            rules::CursorRecord line(*rsal);
            stamp->plan.removeJobs = replaceLine(line, {}, {});
        }
        if (sign && sign->hasChanges()) data::commitCursor(*sign, &ui::prompts());
    }
    rsal->markDeleted();
    if (updateRows()) {
        // Moves to the next line, or back to the one before if the last was deleted, or to the end
        // when none is left. If the commit failed, the cursor stays where it is.
        rsal->skip(1);
        if (rsal->eof() && !rsal->skip(-1)) rsal->goEof();
    }
    if (stamp) stamp->clear();
    txtbtns1->showPosition(false, rsal->eof());
}

// Commits the open tables, during which the hook runs, and then does what depends on the lines
// being stored: a late stamp, and the jobs written or removed. The result is that of the commit.
bool SignRsalForm::updateRows() {
    data::Session* s = context().session;
    if (!s) return false;
    std::optional<ReplaceLine> removed = stamp ? stamp->plan.removeJobs : std::nullopt;
    std::vector<data::TableOutcome> outcomes;
    bool ok = false;
    try {
        ok = data::UpdateRows(*s, &ui::prompts(), {}, &outcomes);
    } catch (const std::exception& e) {
        say(e);
        return false;
    }
    bool linesStored = true;
    // A failure of another table makes the result false but does not hold up the jobs; a failure
    // of the lines does.
    for (const data::TableOutcome& o : outcomes)
        if (o.alias == ui::fromQ(kMain) && !o.ok) linesStored = false;
    if (!stamp || !linesStored || !context().paths) return ok;
    try {
        // The stamp and the jobs after the line are a save of their own: both jobs or
        // neither, undone when a write fails.
        data::SaveScope save;
        // A line saved again unchanged stamps its sign on its own (after a browse, or
        // when the job numbers could not be taken before).
        data::Cursor* rsal = lines();
        // Applies when the hook has not seen the line: it is stored, has no pending change, and a
        // stamp was planned.
        if (!stamp->ran && stamp->plan.stamp && rsal && !rsal->eof() && rsal->recno() > 0 &&
            !rsal->pending(rsal->recno())) {
            std::string reason;
            // Runs the hook's own steps by hand in the same order. Release follows a refusal too,
            // because the sign may have been locked by then.
            const bool applied = stamp->apply(rules::CursorRecord(*rsal), false, reason);
            if (applied) stamp->write(*rsal);
            stamp->release();
            if (!applied) ui::prompter().message(ui::toQ(data::kFailedToUpdate + reason));
        }
        // One of three: remove the jobs of a deleted line, tell why no numbers could be taken, or
        // write the jobs for the numbers taken.
        if (removed) {
            submaint(*context().paths, *removed);
        } else if (!stamp->refusal.empty()) {
            ui::prompter().waitKey(ui::toQ(stamp->refusal));
        } else if (stamp->jobLine && !stamp->ids.empty()) {
            writeReplaceJobs(*context().paths, *stamp->jobLine, stamp->ids);
        }
        save.finish();
    } catch (const std::exception& e) {
        // The line is stored by now, so the error is shown and the result of the commit still
        // stands.
        say(e);
    }
    // A further commit must not write the same jobs again.
    stamp->clear();
    return ok;
}

// ---- browse and the item edit

void SignRsalForm::browse() {
    data::Cursor* rsal = lines();
    if (!rsal) return;
    const data::RecNo keep = rsal->recno();
    txtbtns1->setEnds(false, false);
    // The key is read after the browse to learn how it ended, and an Escape from earlier would
    // pass for a cancel.
    ui::forgetLastKey();
    // A screen set in browseScreen takes the place of the usual one.
    if (browseScreen)
        browseScreen();
    else
        brsrsal2(context(), this);
    if (ui::lastKey() == Qt::Key_Escape) {
        // The old place is restored if it is a stored record; a line not yet stored has no number
        // in this range.
        if (keep >= 1 && keep <= data::RecNo(rsal->recordCount())) rsal->go(keep);
        txtbtns1->NavRefresh();
    } else if (!rsal->eof()) {
        context().session->select(rsal->alias());
        // A chosen line is opened and saved at once. Even unchanged it gets its sign stamped if
        // that is due, through the late step in updateRows.
        txtbtns1->doEdit();
        saveLine();
    } else {
        // Nothing was chosen, so a new line is begun, with the form's filter set again in case the
        // browse changed it.
        rsal->setFilter(replacementsOnly());
        context().session->select(rsal->alias());
        txtbtns1->doAdd();
    }
}

void SignRsalForm::gridpop2() {
    data::Cursor* rsal = lines();
    data::Session* s = context().session;
    if (!rsal || !s) return;
    // The line is saved before another form opens over it, and the lookup below then reads the
    // stored item.
    if (editing()) saveLine();
    if (rsal->eof() || !matchItem()) {
        ui::prompter().waitNoWait(kItemNotInInventoryRsal);
        return;
    }
    data::Cursor& raw = s->cursor("raw");
    try {
        if (data::compare(rsal->get("loc"), raw.get("loc")) != 0)
            rsal->replace("loc", raw.get("loc"));
    } catch (const std::exception& e) {
        say(e);
    }
    s->select(rsal->alias());
    const data::RecNo keep = rsal->recno();
    // The result tells whether the changes were kept; if not, what is still pending on the
    // inventory item is undone below.
    const bool kept = txtbtns1->linkedEdit([this, s] {
        s->select("raw");
        frame::runMenuTarget("rawa", context(), app);
    });
    if (!kept && raw.hasChanges()) raw.revert();
    s->select(rsal->alias());
    // The edit may have moved the lines, so the earlier one is found again, or the first if it
    // cannot be reached.
    if (keep < 1 || keep > data::RecNo(rsal->recordCount()) || !rsal->go(keep)) rsal->goTop();
    txtbtns1->NavRefresh();
}

// The handler covers the whole body, because an exception must not pass through Qt's event loop.
bool SignRsalForm::eventFilter(QObject* o, QEvent* e) try {
    if (e->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        if (o == box(QStringLiteral("sign.sign_no"))) {
            ui::openPicker(QStringLiteral("getisgnno"), QStringLiteral("sign.sign_no"), context());
            data::Cursor* sign = signs();
            // The picker may have put another sign on show. Its number is taken as the starting
            // point, so leaving the box is not mistaken for a change of number.
            sign_number = sign && !sign->eof() ? sign->text("sign_no") : std::string();
            if (data::Cursor* rsal = lines()) context().session->select(rsal->alias());
            refreshForm();
            return true;
        }
        if (o == this) {
            QMenu menu(this);
            QAction* edit = menu.addAction(QStringLiteral("Edit Inventory Master File"));
            // Closing the menu without a choice gives null, which matches no entry.
            if (menu.exec(ce->globalPos()) == edit) gridpop2();
            return true;
        }
    }
    return ReplacementLines::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

SignRsalForm* openSignRsal(const ui::DataContext& ctx, frame::AppContext* app) {
    return ui::openEntryFormWithApp<SignRsalForm>(app, ctx);
}

}  // namespace tb::upkeep
