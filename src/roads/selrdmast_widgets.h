// The controls the road report and browse selection screens share: a range box bound to
// a named value, and a drop-down list bound to one.
#pragma once

#include <QString>
#include <QStringList>

#include "ui/bound_widgets.h"

namespace tb::roads {

// A text box bound to the value `name`; letters as capitals unless a date. A status text
// also makes a right click act as F10.
ui::TextBox* rangeBox(QWidget* parent, const ui::DataContext& ctx, const QString& name, bool date,
                      const QString& status);

// A drop-down list (no typing) of values bound to the value `name`.
ui::DropDown* choiceList(QWidget* parent, const ui::DataContext& ctx, const QString& name,
                         const QStringList& values);

}  // namespace tb::roads
