/*
 * Builds a dialog whose boxes are bound to fields of the current `rsal` record, so the line itself
 * is never passed in; the caller must already stand on it. Leaving the item box runs itemLeft,
 * which looks the item up through `raw` and redraws the boxes. The free function rsala selects the
 * table, fills the form, runs it and reports the outcome through the shared variable that the
 * linked edit buttons were given by name.
 */
#include "purchasing/rsala.h"

#include "purchasing/material_grid.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::purchasing {

Rsala::Rsala(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setObjectName(QStringLiteral("rsala"));
    setWindowTitle(QStringLiteral("RSALA"));
    Label1->setText(QStringLiteral("Edit Material Record"));
    setModal(true);
    ui::FormBuilder fb(body, context());
    fb.add({
        {.label = QStringLiteral("Sign  ID:"),
         .source = QStringLiteral("rsal.signnum"),
         .width = 20,
         .status = kSignsStatus,
         .readOnly = true},
        {.label = QStringLiteral("Date:"),
         .source = QStringLiteral("rsal.rcvdate"),
         .mask = QStringLiteral("99/99/9999")},
        {.label = QStringLiteral("Maintenance  ID:"),
         .source = QStringLiteral("rsal.maint_id"),
         .width = 20,
         .readOnly = true},
        {.label = QStringLiteral("Inventory Item:"),
         .source = QStringLiteral("rsal.tagnum"),
         .width = 18,
         .status = kMaterialStatus,
         .format = QStringLiteral("!")},
        {.label = QStringLiteral("Location:"), .source = QStringLiteral("rsal.loc"), .width = 10},
        {.label = QStringLiteral("Item Description:"),
         .source = QStringLiteral("rsal.desc1"),
         .width = 30},
        {.label = QStringLiteral("Units:"), .source = QStringLiteral("rsal.units"), .width = 5},
        {.label = QStringLiteral("Supplier #:"),
         .source = QStringLiteral("rsal.supnum"),
         .mask = QStringLiteral("9999999")},
        {.label = QStringLiteral("Quantity:"),
         .source = QStringLiteral("rsal.rcvqty"),
         .mask = QStringLiteral("99,999.999")},
        {.label = QStringLiteral("Actual Cost:"),
         .source = QStringLiteral("rsal.cost"),
         .mask = QStringLiteral("999,999.99")},
        {.label = QStringLiteral("Comments:"),
         .source = QStringLiteral("rsal.comments"),
         .width = 30},
    });
    // Both read-only boxes still take the focus, so that F5 reaches their pop-up cases.
    for (const char* f : {"rsal.signnum", "rsal.maint_id"})
        if (ui::TextBox* b = fb.box(QString::fromLatin1(f))) b->setFocusPolicy(Qt::StrongFocus);
    // The handler learns from the box whether Esc ended the entry, because a cancelled entry must
    // not start a lookup.
    if (ui::TextBox* item = fb.box(QStringLiteral("rsal.tagnum")))
        item->ctl->lostFocus = [this, item] { itemLeft(item->ctl->leftWithEsc()); };
    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

void Rsala::itemLeft(bool escaped) {
    data::Session* s = context().session;
    // These cases leave both the line and the selected table as they were.
    if (escaped || !s || !s->isOpen("rsal")) return;
    if (data::Cursor* raw = s->find("raw")) {
        lookUpItem(s->cursor("rsal"), *raw, ItemLookUp::FirstLocation);
        refreshForm();
    }
    // This runs even when `raw` is not open, so the form carries on with the line's table
    // selected.
    s->select("rsal");
}

bool rsala(const ui::DataContext& ctx) {
    if (ctx.session && ctx.session->isOpen("rsal")) ctx.session->select("rsal");
    {
        // The inner block destroys the dialog before the flag is read.
        Rsala dialog(ctx);
        dialog.refreshForm();
        dialog.exec();
    }
    // Without a variable store the edit counts as not kept.
    return ctx.vars && ctx.vars->logical("keepedit");
}

}  // namespace tb::purchasing
