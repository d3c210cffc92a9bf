#include "ui/txtbtns.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <utility>

#include "data/commit.h"
#include "data/navigate.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

namespace tb::ui {

namespace {
QPushButton* button(QHBoxLayout* box, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    box->addWidget(b);
    return b;
}
}  // namespace

TxtBtns::TxtBtns(FlForm* f) : QWidget(f), form(f) {
    setObjectName(QStringLiteral("txtbtns1"));
    auto* box = new QHBoxLayout(this);
    cmdTop = button(box, QStringLiteral("&Top"), this);
    cmdPrev = button(box, QStringLiteral("&Previous"), this);
    cmdNext = button(box, QStringLiteral("&Next"), this);
    cmdEnd = button(box, QStringLiteral("&Bottom"), this);
    cmdAdd = button(box, QStringLiteral("&Add"), this);
    cmdEdit = button(box, QStringLiteral("&Edit"), this);
    cmdDelete = button(box, QStringLiteral("&Delete"), this);
    cmdBrowse = button(box, QStringLiteral("B&rowse"), this);
    cmdExit = button(box, QStringLiteral("E&xit"), this);
    connect(cmdTop, &QPushButton::clicked, this, [this] { Navigate(QStringLiteral("TOP")); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { Navigate(QStringLiteral("PREV")); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { Navigate(QStringLiteral("NEXT")); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { Navigate(QStringLiteral("END")); });
    connect(cmdAdd, &QPushButton::clicked, this, &TxtBtns::clickAdd);
    connect(cmdEdit, &QPushButton::clicked, this, &TxtBtns::clickEdit);
    connect(cmdDelete, &QPushButton::clicked, this, &TxtBtns::clickDelete);
    connect(cmdBrowse, &QPushButton::clicked, this, &TxtBtns::clickBrowse);
    connect(cmdExit, &QPushButton::clicked, this, &TxtBtns::clickExit);
}

data::Cursor* TxtBtns::workCursor() const {
    const DataContext& ctx = form->context();
    if (!ctx.session || nWorkArea.isEmpty()) return nullptr;
    return ctx.session->find(fromQ(nWorkArea));
}

// ---- dispatch to replacements

void TxtBtns::clickAdd() {
    if (!EditMode) takeBack.clear();
    replace.add ? replace.add() : doAdd();
}
void TxtBtns::clickEdit() {
    if (!EditMode) {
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

// ---- class behaviour

bool TxtBtns::AddRec() {
    const DataContext& ctx = form->context();
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    if (!sel) return false;
    OldAlias = toQ(sel->alias());
    sel->append();
    // The new record's place in the count: Revert finds it gone when the count is smaller.
    OldRec = int64_t(sel->recordCount());
    return true;
}

void TxtBtns::ButtonRefresh() {
    cmdAdd->setText(EditMode ? QStringLiteral("&Save") : QStringLiteral("&Add"));
    cmdEdit->setText(EditMode ? QStringLiteral("&Revert") : QStringLiteral("&Edit"));
    setSkipsFieldCheck(cmdEdit, EditMode);  // Revert drops what a refused box holds
    for (QPushButton* b : {cmdDelete, cmdBrowse, cmdExit, cmdTop, cmdPrev, cmdNext, cmdEnd})
        b->setEnabled(!EditMode);
    form->lockControls();
}

void TxtBtns::doNavRefresh() {
    if (!EditMode) {
        cmdTop->setEnabled(!TopFile);
        cmdPrev->setEnabled(!TopFile);
        cmdNext->setEnabled(!EndFile);
        cmdEnd->setEnabled(!EndFile);
    }
    form->refreshForm();
    if (afterNavRefresh) afterNavRefresh();
}

void TxtBtns::doAdd() {
    if (EditMode) {
        doSave();
        return;
    }
    if (!AddRec()) return;
    EditMode = AddMode = true;
    TopFile = false;
    ButtonRefresh();
    NavRefresh();
    EndFile = false;
    if (form->positioncursor) form->positioncursor();
}

void TxtBtns::doSave() {
    // A failed save has said why. One whose write failed keeps its changes: the edit stays,
    // shown, to be saved again or reverted. One that was refused has discarded them.
    if (!UpdateRows()) {
        const DataContext& ctx = form->context();
        bool kept = false;
        if (ctx.session)
            for (data::Cursor* c : ctx.session->cursors()) kept = kept || c->hasChanges();
        if (kept) {
            form->refreshForm();
            return;
        }
    }
    EditMode = AddMode = false;
    TopFile = false;
    ButtonRefresh();
    NavRefresh();
    EndFile = false;
}

void TxtBtns::doEdit() {
    if (EditMode) {
        doRevert();
        return;
    }
    const DataContext& ctx = form->context();
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    if (!sel || sel->eof()) return;  // nothing to edit past the end
    OldAlias = toQ(sel->alias());
    OldRec = sel->recno();
    EditMode = true;
    AddMode = false;
    ButtonRefresh();
    NavRefresh();
    if (form->positioncursor) form->positioncursor();
}

void TxtBtns::discardPending() {
    const DataContext& ctx = form->context();
    if (!ctx.session) return;
    if (UseDataEnv) {
        for (const QString& a : {OldAlias, GridAlias})
            if (!a.isEmpty())
                if (data::Cursor* c = ctx.session->find(fromQ(a)))
                    if (c->hasChanges()) c->revert();
    } else {
        for (data::Cursor* c : ctx.session->cursors())
            if (c->hasChanges()) c->revert();
    }
}

void TxtBtns::doRevert() {
    discardPending();
    const DataContext& ctx = form->context();
    // What else the form changed in its session (the sign a job edits) goes too: a later
    // Save would write it.
    if (ctx.session)
        for (data::Cursor* c : ctx.session->cursors())
            if (c->hasChanges()) c->revert();
    for (const auto& undo : std::exchange(takeBack, {})) undo();
    if (ctx.session && !OldAlias.isEmpty())
        if (data::Cursor* c = ctx.session->find(fromQ(OldAlias))) {
            ctx.session->select(c->alias());
            if (int64_t(c->recordCount()) < OldRec || !c->go(OldRec)) c->goTop();
        }
    EditMode = AddMode = false;
    ButtonRefresh();
    NavRefresh();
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
        sel->skip(1);
        if (sel->eof() && !sel->skip(-1)) sel->goEof();
    }
    TopFile = false;
    EndFile = sel->eof();
    ButtonRefresh();
    NavRefresh();
}

void TxtBtns::doExit() { closeForm(form); }

bool TxtBtns::doNavigate(const QString& direction) {
    data::NavFlags flags{TopFile, EndFile};
    bool ok = data::navigate(workCursor(), fromQ(direction), flags);
    if (!ok) return false;
    TopFile = flags.topFile;
    EndFile = flags.endFile;
    NavRefresh();
    return true;
}

bool TxtBtns::doUpdateRows() {
    const DataContext& ctx = form->context();
    if (!ctx.session) return false;
    return data::UpdateRows(*ctx.session, &prompts());
}

void TxtBtns::browsePattern(const std::function<void()>& openScreen) {
    data::Cursor* c = workCursor();
    if (!c) return;
    int64_t keep = c->recno();
    TopFile = EndFile = false;
    NavRefresh();
    forgetLastKey();  // only a key pressed in the screen counts
    openScreen();
    if (lastKey() == Qt::Key_Escape) {
        if (keep >= 1 && keep <= int64_t(c->recordCount())) c->go(keep);
        NavRefresh();
    } else if (!c->eof()) {
        EditMode = true;
        clickAdd();  // Save: shows the record in View state
    } else if (form->emptyBrowse == EmptyBrowse::ReturnToRecord) {
        c->clearFilter();
        if (form->context().session) form->context().session->select(c->alias());
        if (!(keep >= 1 && keep <= int64_t(c->recordCount()) && c->go(keep))) c->goTop();
        NavRefresh();
    } else {
        c->clearFilter();
        if (form->context().session) form->context().session->select(c->alias());
        clickAdd();
    }
}

bool TxtBtns::linkedEdit(const std::function<void()>& openEditForm, const QString& resultVariable) {
    const DataContext& ctx = form->context();
    if (EditMode) clickAdd();  // save the add or edit in progress
    data::Cursor* sel = ctx.session ? ctx.session->selected() : nullptr;
    if (sel) {
        OldAlias = toQ(sel->alias());
        OldRec = sel->recno();
    }
    std::string var = fromQ(resultVariable);
    if (ctx.vars) ctx.vars->setLogical(var, false);
    openEditForm();
    bool keep = ctx.vars && ctx.vars->logical(var);
    if (keep) {
        UpdateRows();
    } else {
        discardPending();
        if (ctx.session && !OldAlias.isEmpty())
            if (data::Cursor* c = ctx.session->find(fromQ(OldAlias))) {
                ctx.session->select(c->alias());
                if (!c->exists(OldRec) || !c->go(OldRec)) c->goTop();
            }
    }
    NavRefresh();
    return keep;
}

}  // namespace tb::ui
