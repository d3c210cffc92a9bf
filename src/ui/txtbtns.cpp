/*
 * Runs the button row of a record form. A click goes to a replacement when one is set and
 * otherwise to the class's own do... method, which works on the session's cursors and then changes
 * the state flags. While editMode_ is true, Add acts as Save and Edit as Revert. oldAlias_ and
 * oldRec_ hold the record to return to, and topFile_ and endFile_ decide which navigation buttons
 * are off. ButtonRefresh must run before NavRefresh, because it enables the navigation buttons
 * regardless of position and doNavRefresh then disables those at an end.
 */
#include "ui/txtbtns.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "data/commit.h"
#include "data/navigate.h"
#include "ui/error_boundary.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

namespace tb::ui {

namespace {
QPushButton* button(QHBoxLayout* box, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // In a dialog an auto-default button would react to Enter, so this is turned off.
    b->setAutoDefault(false);
    box->addWidget(b);
    return b;
}

// A button may narrow below the style's wide default down to its longest caption, so the
// set fits a form arranged beside another.
void narrowest(QPushButton* b, const QStringList& captions) {
    int text = 0;
    // Measures without the ampersand, which marks the shortcut letter and is not drawn: To&p
    // counts as Top. The loop variable is a copy, so the caller's captions stay unchanged.
    for (QString c : captions) text = std::max(text, b->fontMetrics().horizontalAdvance(c.remove(u'&')));
    b->setMinimumWidth(text + 2 * b->fontMetrics().averageCharWidth() + 8);
}
}  // namespace

TxtBtns::TxtBtns(FlForm* f) : QWidget(f), form(f) {
    setObjectName(QStringLiteral("txtbtns1"));
    auto* box = new QHBoxLayout(this);
    cmdTop = button(box, QStringLiteral("To&p"), this);
    cmdPrev = button(box, QStringLiteral("Previo&us"), this);
    cmdNext = button(box, QStringLiteral("&Next"), this);
    cmdEnd = button(box, QStringLiteral("&Bottom"), this);
    cmdAdd = button(box, QStringLiteral("A&dd"), this);
    cmdEdit = button(box, QStringLiteral("Ed&it"), this);
    cmdDelete = button(box, QStringLiteral("De&lete"), this);
    cmdBrowse = button(box, QStringLiteral("Br&owse"), this);
    cmdExit = button(box, QStringLiteral("E&xit"), this);
    for (QPushButton* b : {cmdTop, cmdPrev, cmdNext, cmdEnd, cmdDelete, cmdBrowse, cmdExit})
        narrowest(b, {b->text()});
    // These two buttons change caption with the mode, so each width has to fit the longer of its
    // two captions.
    narrowest(cmdAdd, {QStringLiteral("Add"), QStringLiteral("Save")});
    narrowest(cmdEdit, {QStringLiteral("Edit"), QStringLiteral("Revert")});
    connect(cmdTop, &QPushButton::clicked, this,
            guard(cmdTop, [this] { Navigate(QStringLiteral("TOP")); }));
    connect(cmdPrev, &QPushButton::clicked, this,
            guard(cmdPrev, [this] { Navigate(QStringLiteral("PREV")); }));
    connect(cmdNext, &QPushButton::clicked, this,
            guard(cmdNext, [this] { Navigate(QStringLiteral("NEXT")); }));
    connect(cmdEnd, &QPushButton::clicked, this,
            guard(cmdEnd, [this] { Navigate(QStringLiteral("END")); }));
    connect(cmdAdd, &QPushButton::clicked, this, guard(cmdAdd, this, &TxtBtns::clickAdd));
    connect(cmdEdit, &QPushButton::clicked, this, guard(cmdEdit, this, &TxtBtns::clickEdit));
    connect(cmdDelete, &QPushButton::clicked, this, guard(cmdDelete, this, &TxtBtns::clickDelete));
    connect(cmdBrowse, &QPushButton::clicked, this, guard(cmdBrowse, this, &TxtBtns::clickBrowse));
    connect(cmdExit, &QPushButton::clicked, this, guard(cmdExit, this, &TxtBtns::clickExit));
}

// Null when there is no session or nWorkArea is empty.
data::Cursor* TxtBtns::workCursor() const {
    const DataContext& ctx = form->context();
    if (!ctx.session || nWorkArea.isEmpty()) return nullptr;
    return ctx.session->find(fromQ(nWorkArea));
}

// ---- dispatch to replacements

void TxtBtns::clickAdd() {
    // While editMode_ is true the click means Save, and the undo steps gathered during the edit
    // are left alone.
    if (!editMode_) takeBack.clear();
    replace.add ? replace.add() : doAdd();
}
void TxtBtns::clickEdit() {
    // Only a click that starts an edit clears the undo steps and rereads; during an edit the same
    // click means Revert and still needs those steps.
    if (!editMode_) {
        takeBack.clear();
        form->rereadRecords();  // the clerk edits the record as stored now
    }
    replace.edit ? replace.edit() : doEdit();
}
void TxtBtns::clickDelete() { replace.del ? replace.del() : doDelete(); }
void TxtBtns::clickBrowse() {
    if (replace.browse) {
        replace.browse();
    } else {
        browsePattern([this] {
            if (form->browseScreen)
                form->browseScreen();
            else
                form->defaultBrowseScreen();
        });
    }
}
void TxtBtns::clickExit() { replace.exit ? replace.exit() : doExit(); }
bool TxtBtns::Navigate(const QString& d) {
    return replace.navigate ? replace.navigate(d) : doNavigate(d);
}
bool TxtBtns::UpdateRows() { return replace.updateRows ? replace.updateRows() : doUpdateRows(); }
void TxtBtns::NavRefresh() { replace.navRefresh ? replace.navRefresh() : doNavRefresh(); }

// ---- state changes

void TxtBtns::enterAdd(bool keepEnd) { setAdding(true, keepEnd); }

// The record is remembered here so that Revert can come back to it.
void TxtBtns::enterEdit(const QString& alias, int64_t rec) {
    rememberRecord(alias, rec);
    editMode_ = true;
    addMode_ = false;
    ButtonRefresh();
    NavRefresh();
}

void TxtBtns::leaveEdit(bool keepEnd) { setAdding(false, keepEnd); }

// An add counts as an edit too: both flags rise and fall together here, whereas enterEdit sets
// editMode_ alone.
void TxtBtns::setAdding(bool on, bool keepEnd) {
    editMode_ = addMode_ = on;
    topFile_ = false;
    ButtonRefresh();
    NavRefresh();
    if (!keepEnd) endFile_ = false;
}

void TxtBtns::backToView() {
    editMode_ = addMode_ = false;
    ButtonRefresh();
    NavRefresh();
}

void TxtBtns::backToView(bool top, bool end) {
    setEnds(top, end);
    backToView();
}

void TxtBtns::showPosition(bool top, bool end) {
    setEnds(top, end);
    ButtonRefresh();
    NavRefresh();
}

void TxtBtns::atEnds(bool top, bool end) {
    setEnds(top, end);
    NavRefresh();
}

void TxtBtns::atEnd(bool end) {
    endFile_ = end;
    NavRefresh();
}

void TxtBtns::setEnds(bool top, bool end) {
    topFile_ = top;
    endFile_ = end;
}

void TxtBtns::rememberRecord(const QString& alias, int64_t rec) {
    oldAlias_ = alias;
    oldRec_ = rec;
}

void TxtBtns::setGridAlias(const QString& alias) { gridAlias_ = alias; }

// ---- class behaviour

bool TxtBtns::AddRec() {
    const DataContext& ctx = form->context();
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    // Without a selected cursor nothing is appended and the remembered record stays as it was.
    if (!sel) return false;
    oldAlias_ = toQ(sel->alias());
    sel->append();
    // The new record's place in the count: Revert finds it gone when the count is smaller.
    oldRec_ = int64_t(sel->recordCount());
    return true;
}

void TxtBtns::ButtonRefresh() {
    // No letter of the button set is a pad's of the menu bar. Save has no letter left
    // (S, A and E are pads', V is Revert's): File > Save, Alt+F then S, saves.
    cmdAdd->setText(editMode_ ? QStringLiteral("Save") : QStringLiteral("A&dd"));
    cmdEdit->setText(editMode_ ? QStringLiteral("Re&vert") : QStringLiteral("Ed&it"));
    setSkipsFieldCheck(cmdEdit, editMode_);  // Revert drops what a refused box holds
    // Off during an edit, so these buttons can't move away from the record, delete it or close the
    // form before Save or Revert.
    for (QPushButton* b : {cmdDelete, cmdBrowse, cmdExit, cmdTop, cmdPrev, cmdNext, cmdEnd})
        b->setEnabled(!editMode_);
    form->lockControls();
}

void TxtBtns::doNavRefresh() {
    // During an edit ButtonRefresh has disabled these buttons, and setting them by position would
    // turn them back on.
    if (!editMode_) {
        cmdTop->setEnabled(!topFile_);
        cmdPrev->setEnabled(!topFile_);
        cmdNext->setEnabled(!endFile_);
        cmdEnd->setEnabled(!endFile_);
    }
    form->refreshForm();
    if (afterNavRefresh) afterNavRefresh();
}

void TxtBtns::doAdd() {
    if (editMode_) {
        doSave();
        return;
    }
    if (!AddRec()) return;
    // Comes after the append, so the form refresh it sets off already finds the new record in
    // place.
    enterAdd();
    if (form->positioncursor) form->positioncursor();
}

void TxtBtns::doSave() {
    // A failed save has said why. One whose write failed keeps its changes: the edit stays,
    // shown, to be saved again or reverted. One that was refused has discarded them.
    if (!UpdateRows()) {
        const DataContext& ctx = form->context();
        // One cursor with pending changes is enough to stay in the edit; with none, the form goes
        // back to View state even though the save failed.
        bool kept = false;
        if (ctx.session)
            for (data::Cursor* c : ctx.session->cursors()) kept = kept || c->hasChanges();
        if (kept) {
            form->refreshForm();
            return;
        }
    }
    leaveEdit();
}

void TxtBtns::doEdit() {
    if (editMode_) {
        doRevert();
        return;
    }
    const DataContext& ctx = form->context();
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    if (!sel || sel->eof()) return;  // nothing to edit past the end
    enterEdit(toQ(sel->alias()), sel->recno());
    if (form->positioncursor) form->positioncursor();
}

void TxtBtns::discardPending() {
    const DataContext& ctx = form->context();
    if (!ctx.session) return;
    // With useDataEnv_ set, changes in cursors other than those of oldAlias_ and gridAlias_ stay
    // pending; otherwise each changed cursor of the session is reverted.
    if (useDataEnv_) {
        for (const QString& a : {oldAlias_, gridAlias_})
            if (!a.isEmpty())
                if (data::Cursor* c = ctx.session->find(fromQ(a)))
                    if (c->hasChanges()) c->revert();
    } else {
        for (data::Cursor* c : ctx.session->cursors())
            if (c->hasChanges()) c->revert();
    }
}

void TxtBtns::doRevert() {
    const DataContext& ctx = form->context();
    // Every pending change of the session: those of OldAlias and GridAlias, and what else
    // the form changed (the sign a job edits), which a later Save would write.
    if (ctx.session)
        for (data::Cursor* c : ctx.session->cursors())
            if (c->hasChanges()) c->revert();
    // The list is emptied before its steps run, so they run once even if one of them leads back
    // here. They follow the cursor reverts, so what they change is not reverted along with the
    // edit.
    for (const auto& undo : std::exchange(takeBack, {})) undo();
    if (ctx.session && !oldAlias_.isEmpty())
        if (data::Cursor* c = ctx.session->find(fromQ(oldAlias_))) {
            ctx.session->select(c->alias());
            // After an add to a table of 10 records oldRec_ is 11; once the revert has dropped the
            // new record the count is 10, less than 11, so the cursor goes to the top. A reverted
            // edit of record 7 passes the count test and returns to 7.
            if (int64_t(c->recordCount()) < oldRec_ || !c->go(oldRec_)) c->goTop();
        }
    backToView();
    if (form->positioncursor) form->positioncursor();
}

void TxtBtns::doDelete() {
    const DataContext& ctx = form->context();
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    if (!sel || sel->eof()) return;  // nothing to delete past the end
    if (prompter().message(kDeleteQuestion, Buttons::YesNo, Icon::Question) != Answer::Yes) return;
    if (beforeDelete) beforeDelete();
    sel->markDeleted();
    if (UpdateRows()) {
        // Moves on to the next record, or back one when there is none after it; if that fails too,
        // the cursor rests at the end. After a failed UpdateRows no move is made here.
        sel->skip(1);
        if (sel->eof() && !sel->skip(-1)) sel->goEof();
    }
    // At the end of the file this turns Next and Bottom off. Top and Previous stay on, since the
    // top flag is passed as false.
    showPosition(false, sel->eof());
}

void TxtBtns::doExit() { closeForm(form); }

bool TxtBtns::doNavigate(const QString& direction) {
    // navigate() works on a copy of the flags, so a failed move leaves topFile_, endFile_ and the
    // buttons as they were.
    data::NavFlags flags{topFile_, endFile_};
    bool ok = data::navigate(workCursor(), fromQ(direction), flags);
    if (!ok) return false;
    topFile_ = flags.topFile;
    endFile_ = flags.endFile;
    NavRefresh();
    return true;
}

bool TxtBtns::doUpdateRows() {
    const DataContext& ctx = form->context();
    // Without a session the save counts as failed.
    if (!ctx.session) return false;
    return data::UpdateRows(*ctx.session, &prompts());
}

void TxtBtns::browsePattern(const std::function<void()>& openScreen) {
    data::Cursor* c = workCursor();
    if (!c) return;
    // Kept because the browse screen may move or filter the cursor, and Escape has to lead back to
    // this record.
    int64_t keep = c->recno();
    atEnds(false, false);
    forgetLastKey();  // only a key pressed in the screen counts
    openScreen();
    if (lastKey() == Qt::Key_Escape) {
        // Record numbers start at 1: with 10 records, a kept 0 or 11 is out of range and the
        // cursor is left where it is.
        if (keep >= 1 && keep <= int64_t(c->recordCount())) c->go(keep);
        NavRefresh();
    } else if (!c->eof()) {
        // Setting editMode_ makes clickAdd take the Save path, which unless replaced runs doAdd,
        // doSave, UpdateRows and leaveEdit. Changes still pending in the session are therefore
        // written too.
        editMode_ = true;
        clickAdd();  // Save: shows the record in View state
    } else if (form->emptyBrowse == EmptyBrowse::ReturnToRecord) {
        // The browse ended with no record to show. Its filter is dropped before the move, as it
        // could otherwise keep the earlier record out of reach.
        c->clearFilter();
        if (form->context().session) form->context().session->select(c->alias());
        if (!(keep >= 1 && keep <= int64_t(c->recordCount()) && c->go(keep))) c->goTop();
        NavRefresh();
    } else {
        c->clearFilter();
        if (form->context().session) form->context().session->select(c->alias());
        // Here an empty browse leads to a new record: with editMode_ false, clickAdd starts an
        // add. The cursor is selected first because AddRec appends to the selected one.
        clickAdd();
    }
}

bool TxtBtns::linkedEdit(const std::function<void()>& openEditForm, const QString& resultVariable) {
    const DataContext& ctx = form->context();
    // Saved before the edit form opens; left pending, these changes could be lost with the form's
    // own when its result is to revert.
    if (editMode_) clickAdd();  // save the add or edit in progress
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    if (sel) rememberRecord(toQ(sel->alias()), sel->recno());
    std::string var = fromQ(resultVariable);
    // Set to false beforehand, so an edit form closed without setting the variable counts as a
    // revert.
    if (ctx.vars) ctx.vars->setLogical(var, false);
    openEditForm();
    // Without a set of variables there is no result to read, so the changes are discarded.
    bool keep = ctx.vars && ctx.vars->logical(var);
    if (keep) {
        UpdateRows();
    } else {
        discardPending();
        if (ctx.session && !oldAlias_.isEmpty())
            if (data::Cursor* c = ctx.session->find(fromQ(oldAlias_))) {
                ctx.session->select(c->alias());
                // exists() is asked first because the remembered record may be gone after the
                // discard; the cursor then goes to the top.
                if (!c->exists(oldRec_) || !c->go(oldRec_)) c->goTop();
            }
    }
    NavRefresh();
    return keep;
}

}  // namespace tb::ui
