/*
 * Turns the definition row of a code table into the setup of the common entry form and opens that
 * form. Most of the setup is copied from the row; two tables add an input of their own through the
 * `more` callback, which receives the form's builder.
 */
#include "codes/code_form.h"

#include "codes/dispatchers.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::codes {

ui::CodeFormSetup codeFormSetup(const CodeTable& def) {
    ui::CodeFormSetup s{.table = ui::toQ(def.table),
                        .caption = ui::toQ(def.caption),
                        .title = ui::toQ(def.title),
                        .field = ui::toQ(def.field),
                        .label = ui::toQ(def.label),
                        .width = def.width,
                        .order = def.tagOrder ? ui::toQ(def.tag) : QString()};
    // Tables other than these two leave `more` unset. The callbacks capture nothing, so they do
    // not depend on `def` staying alive.
    if (def.table == "tabswork")
        s.more = [](ui::CodeForm& form, ui::FormBuilder& fb) {
            auto* list = new ui::DropDown(form.body);
            list->setObjectName(QStringLiteral("newsign"));
            // Only Y has an effect in `applyNewSign`; blank and N both leave the sign as it was.
            list->setValues({QStringLiteral(" "), QStringLiteral("Y"), QStringLiteral("N")});
            list->ctl->setContext(form.context());
            list->ctl->setControlSource(QStringLiteral("tabswork.newsign"));
            fb.addWidget(QStringLiteral("Update Replacement Date?"), list);
        };
    if (def.table == "tabmanuf")
        s.more = [](ui::CodeForm&, ui::FormBuilder& fb) {
            // The mask admits three digits; a life of 0 gives no due date.
            fb.add({.label = QStringLiteral("Lifetime Expectancy (years)"),
                    .source = QStringLiteral("tabmanuf.lifeyears"),
                    .width = 3,
                    .mask = QStringLiteral("999")});
        };
    // None of these fields is among the pop-up cases.
    s.popup = &namedOr("nqxbpop", noPopup());
    return s;
}

ui::CodeForm* openCodeForm(const CodeTable& def, const ui::DataContext& ctx) {
    return ui::openEntryForm<ui::CodeForm>(codeFormSetup(def), ctx);
}

}  // namespace tb::codes
