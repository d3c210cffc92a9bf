/*
 * Builds input controls that are named after the variable they are bound to, so one name serves
 * both for finding the widget and for its data.
 */
#include "roads/selrdmast_widgets.h"

namespace tb::roads {

// The box is created under the given parent, which by Qt's rules deletes it.
ui::TextBox* rangeBox(QWidget* parent, const ui::DataContext& ctx, const QString& name, bool date,
                      const QString& status) {
    auto* box = new ui::TextBox(parent);
    box->setObjectName(name);
    box->ctl->setContext(ctx);
    box->ctl->setControlSource(name);
    if (!date) box->ctl->setFormat(ui::InputFormat({}, QStringLiteral("!")));
    box->ctl->statusText = status;
    box->ctl->rightClickF10 = !status.isEmpty();
    return box;
}

ui::DropDown* choiceList(QWidget* parent, const ui::DataContext& ctx, const QString& name,
                         const QStringList& values) {
    auto* d = new ui::DropDown(parent);
    d->setObjectName(name);
    d->setEditable(false);
    // The values go in before the binding, so the list is filled when the control source is set.
    d->setValues(values);
    d->ctl->setContext(ctx);
    d->ctl->setControlSource(name);
    return d;
}

}  // namespace tb::roads
