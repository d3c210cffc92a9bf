/*
 * Walks a user through photographs waiting for a sign and, on save, moves each one into the sign
 * its Sign ID names. Field checks on leaving the Sign ID and sign number change just the buffered
 * picture and sign cursors; save() runs the match on them and then has the button set store the
 * result through updateRows(), which writes the sign first and the picture record second, under
 * locks and as one unit. The checks and the save share the position of the sign cursor: the sign
 * found for the ID is the one whose number is compared later. The remaining actions add a record,
 * fill it from a photo file, or hand over to the browse and map screens.
 */
#include "pictures/signpic_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "data/commit.h"
#include "data/paths.h"
#include "data/save_journal.h"
#include "frame/helpers.h"
#include "frame/menu_targets.h"
#include "maps/photo.h"
#include "maps/reverse_geocode.h"
#include "pictures/signpic_match.h"
#include "rules/gps_stamp.h"
#include "rules/record.h"
#include "signs/history_pickers.h"
#include "signs/photos.h"
#include "signs/sign_record.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/keys.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::pictures {

namespace {

const QString kNotFound = QStringLiteral("Sign not found in Sign Master File");
const QString kRecordNotFound = QStringLiteral("SIGN MASTER FILE RECORD NOT FOUND");
const QString kUpdated = QStringLiteral(" updated-Picture record will be deleted.");

QString src(const char* field) { return QStringLiteral("signpic.") + QString::fromLatin1(field); }

// Text made up of blanks alone counts as empty, so a padded but unfilled field is treated like no
// entry.
bool blank(std::string_view s) { return data::trim(s).empty(); }

ui::MemoBox* memo(QWidget* parent, const ui::DataContext& ctx, const QString& source) {
    auto* m = new ui::MemoBox(parent);
    m->setObjectName(source);
    m->ctl->setContext(ctx);
    m->ctl->setControlSource(source);
    m->setFixedHeight(m->fontMetrics().lineSpacing() * 3 + 10);
    return m;
}

}  // namespace

SignpicForm::SignpicForm(const ui::DataContext& caller, QWidget* parent) : FlForm(caller, parent) {
    const ui::DataContext& ctx = context();
    setObjectName(QStringLiteral("signpic"));
    setWindowTitle(QStringLiteral("SIGNPIC"));
    Label1->setText(QStringLiteral("Sign Pictures - Select Sign Master File Record"));
    // The sign table is opened in Sign ID order because signIdLeft() and matchPicture() both look
    // signs up by that ID; under another order their searches would compare the ID with the wrong
    // key.
    tables = {{QStringLiteral("signpic"), QStringLiteral("signpic.dbf")},
              {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")}};

    auto* cols = new QHBoxLayout(body);
    auto* left = new QWidget(body);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    instruction = new QLabel(QStringLiteral("Select the Sign Master File Record for this picture!"), left);
    instruction->setObjectName(QStringLiteral("Label2"));
    lv->addWidget(instruction);
    auto* fields = new QWidget(left);
    lv->addWidget(fields);
    lv->addStretch(1);
    cols->addWidget(left, 1, Qt::AlignTop);

    ui::FormBuilder fb(fields, ctx);
    const QString list = QStringLiteral("list");
    ui::TextBox* id = fb.add({.label = "Sign  ID:", .source = src("sign_id"), .width = 20, .popup = list});
    ui::TextBox* number =
        fb.add({.label = "Sign Number:",
                .source = src("sign_no"),
                .width = 20,
                .status = "Press F10 to assign next sign number (System Variables form)",
                .popup = list});
    fb.add({.label = "Road Name:",
            .source = src("road_name"),
            .width = 32,
            .status = "Press F10 for Popup of Valid Road Names",
            .popup = list});
    fb.add({.label = "Location:", .source = src("fromloc"), .width = 30, .popup = list});
    fb.addWidget(QStringLiteral("Physical Address:"), memo(fields, ctx, src("address")));
    // The path box and the image viewer are bound to the same field, gpspic. The viewer does not
    // follow typing, so the box's lostFocus hook below refreshes it.
    ui::MemoBox* path = memo(fields, ctx, src("gpspic"));
    fb.addWidget(QString(), path);
    const QString coordinate = QStringLiteral("99999999999.99999999");
    const std::vector<ui::FieldRow> shown = {
        {.label = "GPS Date:", .source = src("date"), .width = 10, .readOnly = true},
        {.label = "", .source = src("gpstime"), .width = 8, .readOnly = true},
        {.label = "Latitude:", .source = src("latitude"), .mask = coordinate, .readOnly = true},
        {.label = "Longitude:", .source = src("longitude"), .mask = coordinate, .readOnly = true},
    };
    // These come from the photograph, so they are disabled as well as read-only and the focus
    // passes them by.
    for (const ui::FieldRow& r : shown) fb.add(r)->setEnabled(false);

    auto* right = new QWidget(body);
    auto* rv = new QVBoxLayout(right);
    cmdPhoto = new QPushButton(QStringLiteral("Se&lect Geocoded Photo "), right);
    cmdPhoto->setObjectName(QStringLiteral("cmdphoto"));
    cmdMap = new QPushButton(QStringLiteral("Display on Google Maps"), right);
    cmdMap->setObjectName(QStringLiteral("cmdmap"));
    for (QPushButton* b : {cmdPhoto, cmdMap}) {
        b->setAutoDefault(false);
        rv->addWidget(b, 0, Qt::AlignLeft);
    }
    Imageviewer1 = new ui::ImageBox(right);
    Imageviewer1->setObjectName(QStringLiteral("Imageviewer1"));
    Imageviewer1->setFixedSize(400, 300);
    Imageviewer1->setFrameShape(QFrame::StyledPanel);
    Imageviewer1->setFocusPolicy(Qt::StrongFocus);
    Imageviewer1->ctl->setContext(ctx);
    Imageviewer1->ctl->setControlSource(src("gpspic"));
    rv->addWidget(Imageviewer1);
    rv->addStretch(1);
    cols->addWidget(right, 0, Qt::AlignTop);

    id->ctl->lostFocus = [this] { signIdLeft(); };
    number->ctl->lostFocus = [this] { signNumberLeft(); };
    path->ctl->lostFocus = [this] { Imageviewer1->ctl->refresh(); };
    connect(cmdPhoto, &QPushButton::clicked, this,
            ui::guard(cmdPhoto, this, &SignpicForm::selectGeocodedPhoto));
    connect(cmdMap, &QPushButton::clicked, this, ui::guard(cmdMap, this, &SignpicForm::displayMap));

    ui::TxtBtns& b = *txtbtns1;
    b.replace.add = [this] { addOrSave(); };
    b.replace.browse = [this] { browse(); };
    // save() calls the button set's UpdateRows(), which comes back here, so the form's two-table
    // commit takes the place of the set's own.
    b.replace.updateRows = [this] { return updateRows(); };
    b.afterNavRefresh = [this] { cmdPhoto->setEnabled(editing()); };
    // The filter sees presses on the set's buttons before they do, which lets eventFilter()
    // swallow one. Only buttons that exist at this point are covered.
    for (QPushButton* button : b.findChildren<QPushButton*>()) button->installEventFilter(this);

    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    guard = ui::PopupGuard::Both;  // the pop-ups only while editing
    positioncursor = [id] { id->setFocus(); };
}

data::Cursor& SignpicForm::picture() const { return context().session->cursor("signpic"); }
data::Cursor& SignpicForm::sign() const { return context().session->cursor("sign"); }
bool SignpicForm::editing() const { return txtbtns1->EditMode(); }

// Whether IDs and numbers are kept right-aligned, as told by a marker in the data folder; without
// paths the answer is no.
bool SignpicForm::rightb() const {
    return context().paths && context().paths->hasMarker(data::Marker::rightb);
}

void SignpicForm::refreshAll() {
    context().session->select("signpic");
    refreshForm();
    cmdPhoto->setEnabled(editing());
}

// Works on the buffered picture record: aligns the ID, finds its sign and takes over that sign's
// number. An unknown ID stays as typed and the number is left alone. The sign cursor stays where
// the search put it, and signNumberLeft() depends on that.
void SignpicForm::signIdLeft() {
    data::Cursor& p = picture();
    if (p.eof() || blank(p.text("sign_id"))) return;
    const std::string typed = p.text("sign_id");
    if (rightb()) {
        const std::string r = signs::rightAligned(typed);
        if (r != typed) p.replace("sign_id", data::Value::text(r));
    }
    data::Cursor& s = sign();
    // The ID is read again from the record, since the alignment above may have changed it and the
    // typed form might not be found.
    if (s.seek(data::Value::text(p.text("sign_id")))) {
        ui::prompter().waitKey(signCaption(s) + QStringLiteral("-") + ui::toQ(s.text("comments")));
        p.replace("sign_no", s.get("sign_no"));
    } else {
        ui::prompter().waitKey(kNotFound);
    }
    refreshAll();
}

// Compares the picture's number with that of the sign the cursor stands on. For a sign numbered
// 12, leaving the box at 12 just refreshes; changing it to 15 asks whether the old state should be
// kept as a history copy.
void SignpicForm::signNumberLeft() {
    data::Cursor& p = picture();
    if (p.eof()) return;
    const std::string typed = p.text("sign_no");
    if (!blank(typed) && rightb()) {
        const std::string r = signs::rightAligned(typed);
        if (r != typed) p.replace("sign_no", data::Value::text(r));
    }
    const std::string number = p.text("sign_no");
    data::Cursor& s = sign();
    const std::string last = s.eof() ? std::string() : s.text("sign_no");
    // No question without a number typed, without a current sign or a number on it, or when the
    // two are the same: in these cases no existing number is being replaced.
    if (blank(number) || blank(last) || data::compareText(number, last) == 0) {
        refreshAll();
        return;
    }
    // Any answer but Yes makes no copy, but the new number stays in the picture record and reaches
    // the sign at the next save.
    if (ui::prompter().message(signs::kHistoryQuestion, ui::Buttons::YesNo, ui::Icon::Question,
                               QStringLiteral(" ")) != ui::Answer::Yes) {
        ui::prompter().waitKey(signs::kNotHistory);
        refreshAll();
        return;
    }
    // The copy has to come before save(): the match in there gives the sign its new number and
    // photograph, and a copy made afterwards would hold those instead of the old state. It is
    // still pending here and is written with the sign in updateRows().
    if (historyCopyForPicture(p, s, signs::runDate(context().vars)) == History::SignNotFound) {
        ui::prompter().message(kRecordNotFound);
        refreshAll();
        return;
    }
    save();
    // The focus may be moving to a button of the set: that press is not a click too.
    savedByCheck = true;
    // The timer fires once control is back in the event loop, so the flag covers just the press
    // now being delivered and later clicks work as usual. Without it, a press on Add/Save that
    // moved the focus would save here and then, with the form back in view, start a new record.
    QTimer::singleShot(0, this, ui::guard(this, [this] { savedByCheck = false; }));
}

// One button with two meanings, told apart by the edit mode alone. Adding first drops the filter
// and goes to the first record; signpic is selected again after savefilt so that doAdd() works on
// it whichever table that call leaves selected.
void SignpicForm::addOrSave() {
    ui::TxtBtns& b = *txtbtns1;
    if (b.EditMode()) {
        save();
        return;
    }
    data::Session& s = *context().session;
    s.select("signpic");
    data::Cursor& p = picture();
    p.clearFilter();
    if (context().paths) frame::savefilt(s, *context().paths);
    s.select("signpic");
    p.goTop();
    b.doAdd();  // appends, edits, puts the focus on the Sign ID
    refreshAll();
}

// The match runs before the commit, so its changes to the sign and the deletion mark on the
// picture are stored together. A picture without a matching sign is saved as an ordinary edited
// record and stays in the file.
void SignpicForm::save() {
    ui::TxtBtns& b = *txtbtns1;
    data::Cursor& p = picture();
    bool matched = false;
    QString said;
    if (!p.eof() && matchPicture(p, sign()) == Match::Matched) {
        // The caption is built now, while the sign cursor is known to stand on the matched sign.
        said = signCaption(sign()) + kUpdated;
        matched = true;
    }
    const bool saved = b.UpdateRows();
    // Said once both are written; a failed save shows its error alone.
    if (saved && matched) ui::prompter().waitKey(said);
    context().session->select("signpic");
    if (saved && matched) {
        // The matched record is gone from the form.
        p.skip(1);
        // Moves to the next picture, or back to the last one when the matched record was at the
        // end. With pictures 1, 2 and 3, matching 3 runs off the end and steps back to 2; after
        // the sole picture there is nothing to step back to and the cursor stays at the end.
        if (p.eof() && !p.skip(-1)) p.goEof();
    }
    // The form leaves edit mode after a failed save too. The second argument is true only when a
    // match has used up the last picture.
    b.backToView(false, saved && matched && p.eof());
}

namespace {

// Record locks held across two commits, released when it goes.
class Holds {
  public:
    // In updateRows() this object is declared before the SaveScope and so destroyed after it: the
    // locks outlast both commits and any undo.
    ~Holds() {
        for (auto [store, r] : held_) store->unlock(r);
    }
    // Every changed stored record of the cursor; false when another user holds one.
    bool take(data::Cursor& c) {
        for (data::RecNo r : c.changedRecords()) {
            // Numbers below 1 belong to rows not yet stored, which have nothing to lock.
            if (r < 1) continue;
            // Locks taken before a refusal stay in the list and are released by the destructor, so
            // the caller can simply return.
            if (!c.store().lock(static_cast<uint32_t>(r))) return false;
            held_.emplace_back(&c.store(), static_cast<uint32_t>(r));
        }
        return true;
    }

  private:
    std::vector<std::pair<data::RecordStore*, uint32_t>> held_;
};

// Whether another user changed or deleted a pending record since this form read it.
bool changedSince(data::Cursor& c, data::RecNo r) {
    const data::PendingRow* p = c.pending(r);
    if (!p || p->added || r < 1) return false;
    const data::StoredRow now = c.store().read(static_cast<uint32_t>(r));
    // Compared with the deletion state as it was read, not as it is pending; otherwise the match's
    // own deletion mark would look like another user's change.
    if (now.deleted != p->deletedAsRead) return true;
    for (size_t i = 0; i < c.fields().size(); ++i) {
        const char type = c.fields()[i].type;
        // Fields of type G and P take no part in the comparison.
        if (type == 'G' || type == 'P') continue;
        const data::Value v = c.store().value(now, static_cast<int>(i));
        // The kind is compared as well, so a value that tests equal but is of another kind counts
        // as changed.
        if (!(v == p->asRead[i]) || v.kind() != p->asRead[i].kind()) return true;
    }
    return false;
}

}  // namespace

bool SignpicForm::updateRows() {
    data::Session& s = *context().session;
    data::Cursor& p = picture();
    data::Cursor& g = sign();
    const data::RecNo at = p.recno();
    // The common way out before anything is written. An empty reason shows no message: the user
    // has declined the overwrite or the commit had the prompter to report through. Reverting also
    // drops a pending history copy and the deletion mark.
    auto notSaved = [&](const std::string& reason) {
        if (!reason.empty()) ui::prompts().message(std::string(data::kFailedToUpdate) + reason);
        // Neither is written: the sign and the picture record stay as stored.
        if (g.hasChanges()) g.revert();
        if (p.hasChanges()) p.revert();
        // A picture record that was just added is gone after the revert, so the cursor returns
        // only to a record that still exists.
        if (at >= 1 && p.exists(at)) p.go(at);
        s.select("signpic");
        return false;
    };
    // Both records are held before either is written, and the picture record is checked
    // while held: once the sign is written nothing another user does can stop the picture
    // record's save. The two commits are one save: a write of the picture record that
    // fails (a full disk) takes the sign's back.
    Holds holds;
    if (!holds.take(g) || !holds.take(p)) return notSaved(data::kRecordInUse);
    // One question covers the whole save: the loop stops at the first record found changed, and a
    // Yes lets the commit overwrite what the other user stored.
    for (data::RecNo r : p.changedRecords()) {
        if (!changedSince(p, r)) continue;
        if (!ui::prompts().question(data::kOverwriteQuestion)) return notSaved({});
        break;
    }
    // Opened before the first commit so that both fall inside it and undo() can take the sign's
    // write back.
    data::SaveScope both;
    if (!data::commitCursor(g, &ui::prompts()).ok) {
        both.undo();
        return notSaved({});
    }
    data::CommitOptions checked;
    checked.check = [](const data::Cursor&, data::RecNo) { return false; };  // asked above
    const bool ok = data::commitCursor(p, &ui::prompts(), checked).ok;
    if (ok) {
        both.finish();
    } else {
        both.undo();
        // After the undo the cursor's copy of the sign would still show the values taken back, so
        // it is read again; at the end of the table there is no record to read.
        if (!g.eof()) g.refresh();
    }
    s.select("signpic");
    return ok;
}

void SignpicForm::browse() {
    data::Session& s = *context().session;
    s.select("signpic");
    data::Cursor& p = picture();
    ui::TxtBtns& b = *txtbtns1;
    const data::RecNo keep = p.recno();
    b.atEnds(false, false);
    ui::forgetLastKey();  // only a key pressed in the browse counts
    if (!frame::runMenuTarget("brssignp", context(), app)) return;
    // The browse runs on this form's session, so the table is checked to be still open before
    // picture() is used again.
    if (!s.isOpen("signpic")) return;
    s.select("signpic");
    if (ui::lastKey() == Qt::Key_Escape) {
        // Escape returns to the record shown before the browse, provided its number still lies
        // between 1 and the record count.
        if (keep >= 1 && keep <= data::RecNo(p.recordCount())) p.go(keep);
        b.atEnd(p.eof());
    } else if (!p.eof()) {
        // Choosing a record in the browse is edit and save in one step: a picture that already
        // carries a known Sign ID is matched to its sign at once and leaves the file.
        b.clickEdit();
        save();
    } else {
        p.clearFilter();
        addOrSave();
    }
}

void SignpicForm::selectGeocodedPhoto() {
    data::Cursor& p = picture();
    // The stamp overwrites fields of the current record, so it needs edit mode and a record to
    // stand on.
    if (!editing() || p.eof()) return;
    const QString file = signs::choosePhoto();
    // Cancelled: the record keeps what it holds.
    if (file.trimmed().isEmpty()) return;
    const maps::PhotoReading photo = maps::readPhotoFile(file);
    {
        rules::CursorRecord target(p);
        rules::stampPhoto(target, signs::photoStamp(file, photo), signs::runDate(context().vars));
    }
    // A photo without a position (or with half of one) keeps 0,0, which is not geocoded
    // (as the import does).
    if (photo.hasPosition()) maps::googeoe(*context().session);
    refreshAll();
    Imageviewer1->setFocus();
}

void SignpicForm::displayMap() { frame::runMenuTarget("viewpics", context(), app); }

// The try covers the whole function because an exception must not escape into Qt's event delivery.
bool SignpicForm::eventFilter(QObject* o, QEvent* e) try {
    if (savedByCheck && e->type() == QEvent::MouseButtonPress && o->parent() == txtbtns1) {
        // Cleared with the first press, so just one is swallowed; returning true keeps it from the
        // button, which then never sees a click.
        savedByCheck = false;
        return true;
    }
    return FlForm::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

SignpicForm* openSignpicForm(frame::AppContext* app, const ui::DataContext& ctx) {
    return ui::openEntryFormWithApp<SignpicForm>(app, ctx);
}

}  // namespace tb::pictures
