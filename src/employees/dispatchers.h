// The employee side's field pop-up dispatchers: `poppaytp` of the Employee Rates File form,
// `popempm` of the employee browse's range boxes, and the crew form's cases of the
// road-maintenance dispatcher `nqxmpop`. Cases naming pickers of other subsystems (budget
// accounts, vehicles, materials, work codes) answer "Feature not available." until
// those are registered.
#pragma once

#include <QString>

#include "ui/data_context.h"
#include "ui/dispatcher.h"

namespace tb::employees {

inline const QString kNoPayroll = QStringLiteral("Payroll data is not in this folder");
inline const QString kNoLocations = QStringLiteral("Inventory Locations File not found");
inline const QString kNoCrews = QStringLiteral("Crew Table File not found");

// Its presence tests and configuration switches are read from ctx when a case runs.
ui::Dispatcher poppaytp(const ui::DataContext& ctx);
const ui::Dispatcher& popempm();

// The name the crew form runs its F5 through; the full dispatcher of that name, when
// registered, replaces the crew cases registered here.
inline const QString kCrewDispatcher = QStringLiteral("nqxmpop");
ui::Dispatcher crewCases();

}  // namespace tb::employees
