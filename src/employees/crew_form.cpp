#include "employees/crew_form.h"

#include "employees/dispatchers.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::employees {

CrewForm::CrewForm(const ui::DataContext& caller, QWidget* parent) : FlForm(caller, parent) {
    const ui::DataContext& ctx = context();
    setObjectName(QStringLiteral("rm3crew"));
    setWindowTitle(QStringLiteral("RM3CREW"));
    Label1->setText(QStringLiteral("Crew Table File"));
    tables = {{QStringLiteral("rm3crew"), QStringLiteral("rm3crew.dbf")}};

    ui::FormBuilder fb(body, ctx);
    for (const ui::FieldRow& r :
         std::vector<ui::FieldRow>{{.label = "Crew:", .source = "rm3crew.crew", .width = 10},
                                   {.label = "Description:", .source = "rm3crew.desc", .width = 50},
                                   {.label = "Foreman:", .source = "rm3crew.foreman", .width = 30}})
        fb.add(r);
    auto* notes = new ui::MemoBox(body);
    notes->setObjectName(QStringLiteral("rm3crew.notes"));
    notes->ctl->setContext(ctx);
    notes->ctl->setControlSource(QStringLiteral("rm3crew.notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    fb.add({.label = "Location:", .source = "rm3crew.workloc", .width = 50});

    // Every field's name goes to the dispatcher, whatever the control; in the View state
    // F5 does nothing, as on the employee form, so a pick never lands outside an edit.
    popup1 = ui::dispatchers().find(kCrewDispatcher);
    guard = ui::PopupGuard::F5;
    textBoxCheck = false;
    positioncursor = [this] { box(QStringLiteral("rm3crew.crew"))->setFocus(); };
}

CrewForm* openCrewForm(const ui::DataContext& ctx) { return ui::openEntryForm<CrewForm>(ctx); }

}  // namespace tb::employees
