#include "codes/code_form.h"

#include "codes/dispatchers.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::codes {

CodeForm::CodeForm(const CodeTable& d, const ui::DataContext& caller, QWidget* parent)
    : FlForm(caller, parent), def(d) {
    const ui::DataContext& ctx = context();
    const QString table = ui::toQ(def.table);
    setObjectName(table);
    setWindowTitle(ui::toQ(def.caption));
    Label1->setText(ui::toQ(def.title));
    tables = {{table, table + QStringLiteral(".dbf"), def.tagOrder ? ui::toQ(def.tag) : QString()}};

    ui::FormBuilder fb(body, ctx);
    value = fb.add({.label = ui::toQ(def.label),
                    .source = table + u'.' + ui::toQ(def.field),
                    .width = def.width});
    if (def.table == "tabswork") {
        auto* list = new ui::DropDown(body);
        list->setObjectName(QStringLiteral("newsign"));
        list->setValues({QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N")});
        list->ctl->setContext(ctx);
        list->ctl->setControlSource(QStringLiteral("tabswork.newsign"));
        fb.addWidget(QStringLiteral("Update Replacement Date?"), list);
    }
    if (def.table == "tabmanuf")
        fb.add({.label = QStringLiteral("Lifetime Expectancy (years)"),
                .source = QStringLiteral("tabmanuf.lifeyears"),
                .width = 3,
                .mask = QStringLiteral("999")});

    // None of these fields is among the pop-up cases.
    popup1 = &namedOr("nqxbpop", noPopup());
    guard = ui::PopupGuard::F5;
    positioncursor = [this] { value->setFocus(); };
}

CodeForm* openCodeForm(const CodeTable& def, const ui::DataContext& ctx) {
    return ui::openEntryForm<CodeForm>(def, ctx);
}

}  // namespace tb::codes
