/*
 * Edits one item record in a modal form and, for the two forms that buffer their view, either
 * commits the pending changes or drops them. The constructor lays out the boxes, wires the item
 * steps and picks the F5 dispatcher; raw3 and raw2 also get their buttons and table buffering
 * there. The form finds its cursor by alias in the session, so it works on whatever record that
 * cursor stands on. addNewItem relies on this: it appends first, then opens the form.
 */
#include "items/item_edit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/commit.h"
#include "items/dispatchers.h"
#include "items/item_rules.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/prompter.h"

namespace tb::items {

QString editAlias(EditForm f) {
    switch (f) {
        case EditForm::Rawa:
            return QStringLiteral("raw");
        case EditForm::Raw3:
            return QStringLiteral("rawpop");
        case EditForm::Raw2:
            break;
    }
    return QStringLiteral("raw2");
}

ItemEdit::ItemEdit(EditForm f, const ui::DataContext& ctx, QWidget* parent,
                   const ui::Dispatcher* popup)
    : RptForm(ctx, parent), form(f) {
    const QString alias = editAlias(f);
    setObjectName(f == EditForm::Rawa ? QStringLiteral("rawa")
                  : f == EditForm::Raw3 ? QStringLiteral("raw3")
                                        : QStringLiteral("raw2"));
    setWindowTitle(objectName().toUpper());
    Label1->setText(QStringLiteral("Edit Inventory Master File"));
    setModal(true);
    boxes_ = std::make_unique<ItemBoxes>(body, ctx, alias, ItemLayout::Edit,
                                         f == EditForm::Rawa ? 12 : 18);
    steps = {.ctx = ctx,
             .alias = alias,
             .duplicate = kItemExistsShort,
             .onDuplicate = {},
             // Filled only from a vendor table the opener has open.
             .vendors = [this]() -> data::RecordStore* {
                 // Looked up at each call, so a vendor table opened or closed while the form is up
                 // is noticed. Without a session there is no fill.
                 data::Cursor* name = context().session ? context().session->find("name") : nullptr;
                 return name ? &name->store() : nullptr;
             },
             .physicalCount = false,
             .refresh = [this] { refreshForm(); }};
    wireItemSteps(*boxes_, steps);
    // The popup argument counts for rawa alone. For the other two an address is kept, so those
    // dispatchers must outlive the form.
    popup1 = f == EditForm::Rawa ? popup : f == EditForm::Raw3 ? &raw3pop() : &raw2pop();

    if (f == EditForm::Rawa) {
        addLinkedEditButtons(QStringLiteral("keepedit"));
    } else {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        auto* cmdSave = new QPushButton(QStringLiteral("End Edit/SAVE"), row);
        cmdSave->setObjectName(QStringLiteral("cmdsave"));
        auto* cmdRevert = new QPushButton(QStringLiteral("End Edit/REVERT"), row);
        cmdRevert->setObjectName(QStringLiteral("cmdrevert"));
        // Push buttons in a dialog are auto-default, so Enter in a box could otherwise press one
        // of these and end the edit.
        for (QPushButton* b : {cmdSave, cmdRevert}) {
            b->setAutoDefault(false);
            h->addWidget(b);
        }
        connect(cmdSave, &QPushButton::clicked, this, ui::guard(cmdSave, [this] {
                    if (save()) accept();
                }));
        connect(cmdRevert, &QPushButton::clicked, this, ui::guard(cmdRevert, [this] {
                    revert();
                    reject();
                }));
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        layout()->addWidget(row);
        bufferView();
    }
    if (ui::TextBox* b = box(QStringLiteral("tagnum"))) b->setFocus();
    refreshForm();
}

data::Cursor* ItemEdit::view() const {
    return context().session ? context().session->find(ui::fromQ(editAlias(form))) : nullptr;
}

// May be called repeatedly: once the view is table-buffered, or when it is not open, it returns
// without doing anything.
void ItemEdit::bufferView() {
    if (form == EditForm::Rawa) return;
    data::Cursor* c = view();
    if (!c || c->buffering() == data::Buffering::Table) return;
    try {
        c->setBuffering(data::Buffering::Table);
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
}

// The try covers the whole body because an exception must not travel through Qt's event loop. What
// handlerFailed returns becomes the event's result.
bool ItemEdit::event(QEvent* e) try {
    if (e->type() == QEvent::WindowActivate) bufferView();
    return RptForm::event(e);
} catch (...) {
    return ui::handlerFailed(this);
}

bool ItemEdit::save() {
    // What the focused box holds is part of the edit.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        if (ui::FieldController* c = ui::FieldController::of(f))
            if (!c->leave()) return false;
    // Runs after the focused box has been left. One refusal ends the save before the view is
    // committed, and the form stays open.
    for (ui::FieldController* typed : findChildren<ui::FieldController*>())
        if (!typed->commit()) return false;
    data::Cursor* c = view();
    if (!c) return true;
    // A failed commit gives the edits back, so the user can save again or revert.
    const data::RecNo at = c->recno();
    // Copied before the commit works on the cursor, since its own map may have changed by the time
    // a failure is known.
    std::map<data::RecNo, data::PendingRow> edits = c->pendingRows();
    data::TableOutcome out = data::commitCursor(*c, &ui::prompts());
    if (out.ok) return true;
    c->pendingRows() = std::move(edits);
    // The edits are back in place before the move, so the boxes are redrawn from them. If the old
    // record can't be reached, the first one is shown.
    if (!c->go(at)) c->goTop();
    refreshForm();
    return false;
}

void ItemEdit::revert() {
    data::Cursor* c = view();
    if (!c) return;
    const data::RecNo at = c->recno();
    c->revert();
    // A record number of zero or below is not looked up again after the revert; the cursor stays
    // where the revert left it.
    if (at > 0 && !c->go(at)) c->goTop();
}

void editItem(EditForm form, const ui::DataContext& ctx) {
    ItemEdit dialog(form, ctx, QApplication::activeWindow());
    dialog.exec();
}

// The view must be the cursor the session holds under editAlias(form), because the dialog is given
// only the form and looks the cursor up itself.
void addNewItem(EditForm form, data::Cursor& view, const ui::DataContext& ctx) {
    try {
        // Buffered first: the new record stays pending until the form saves it.
        if (view.buffering() != data::Buffering::Table) view.setBuffering(data::Buffering::Table);
        view.append();
        view.replace("acode", data::Value::text("Y"));
        view.replace("loc",
                     data::Value::text(ctx.vars ? ctx.vars->text("cfinvloc") : std::string()));
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    editItem(form, ctx);
    // Closed other than by its buttons: nothing of the new record is kept.
    if (view.hasChanges()) view.revert();
}

}  // namespace tb::items
