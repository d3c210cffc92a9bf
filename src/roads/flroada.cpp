/*
 * Shows the road section fields in a modal dialog over the current rdmast row of the caller's
 * session. flroada selects the table, runs the dialog and then reads the answer from the keepedit
 * variable, whose name the constructor gives to the linked buttons.
 */
#include "roads/flroada.h"

#include <map>

#include "roads/dispatchers.h"
#include "roads/flroad_form.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace tb::roads {

FlRoada::FlRoada(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setObjectName(QStringLiteral("flroada"));
    setWindowTitle(QStringLiteral("FLROADA"));
    Label1->setText(QStringLiteral("Edit Road Master File"));
    setModal(true);
    ui::FormBuilder fb(body, context());
    fb.add(roadSectionRows());
    auto* notes = new ui::MemoBox(body);
    notes->setObjectName(QStringLiteral("rdmast.notes"));
    notes->ctl->setContext(context());
    notes->ctl->setControlSource(QStringLiteral("rdmast.notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    // The shared rows already make this box read-only; disabling it also keeps the focus out.
    if (ui::TextBox* recnum = fb.box(QStringLiteral("rdmast.recnum"))) recnum->setEnabled(false);
    if (ui::TextBox* pct = fb.box(QStringLiteral("rdmast.truckpct"))) {
        pct->ctl->valid = [this] {
            // Without a session or an open rdmast there is nothing to test, so the entry passes.
            data::Cursor* c = context().session ? context().session->find("rdmast") : nullptr;
            if (!c || c->get("truckpct").asDouble() <= 100) return true;
            ui::prompter().waitKey(QStringLiteral("PERCENTAGE SHOULD BE 100 OR LESS"));
            return false;
        };
    }
    popup1 = &poproad();
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

bool flroada(const ui::DataContext& ctx) {
    if (ctx.session && ctx.session->isOpen("rdmast")) ctx.session->select("rdmast");
    {
        // The enclosing block destroys the dialog before keepedit is read.
        FlRoada dialog(ctx);
        dialog.refreshForm();
        dialog.exec();
    }
    // Without a variable store the answer is false, the same as a revert.
    return ctx.vars && ctx.vars->logical("keepedit");
}

}  // namespace tb::roads
