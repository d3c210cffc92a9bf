/*
 * Builds a form over a single table from a setup: the code box comes first, then whatever the
 * setup's callback lays out with the same builder.
 */
#include "ui/code_form.h"

#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::ui {

CodeForm::CodeForm(const CodeFormSetup& s, const DataContext& caller, QWidget* parent)
    : FlForm(caller, parent) {
    const DataContext& ctx = context();
    setObjectName(s.table);
    setWindowTitle(s.caption);
    Label1->setText(s.title);
    tables = {{s.table, s.table + QStringLiteral(".dbf"), s.order}};
    FormBuilder fb(body, ctx);
    code = fb.add({.label = s.label, .source = s.table + u'.' + s.field, .width = s.width});
    // code is already set here, so the callback can use it.
    if (s.more) s.more(*this, fb);
    popup1 = s.popup;
    popup2 = nullptr;
    guard = PopupGuard::F5;
    positioncursor = [this] { code->setFocus(); };
}

}  // namespace tb::ui
