// The employee and crew pickers, each a descriptor of the generic picker: the active
// employee lists `getemp`, `getemp2o` and `getemp2n` with their target rule and rate
// copies, the crew list `getcrew`, the pay-type list `getpaytp`, the payroll-employee
// lists `getemppm` and `getempnm`, and the range lists `getempno`, `getempid`, `getempn2`
// of the employee browse.
#pragma once

#include <QString>

#include "ui/data_context.h"
#include "ui/picker.h"

namespace tb::employees {

// Which of the three active-employee lists: by identifier, by number, by name.
enum class EmpOrder { Id, Number, Name };
ui::PickerDescriptor getempDescriptor(EmpOrder order, const ui::DataContext& ctx);

// What a pick of employee emp writes for popfield: the target (identifier, or name for the
// crew foreman and the sibling header), then the companion fields of the calling record.
// The caller's `dwsfmast`, when open, is left on the chosen employee.
void storeEmployee(const data::Cursor& emp, const QString& popfield, const ui::DataContext& ctx);

ui::PickerDescriptor getcrewDescriptor();
ui::PickerDescriptor getpaytpDescriptor(const ui::DataContext& ctx);

// The payroll master by number and by last name.
ui::PickerDescriptor getemppmDescriptor(const ui::DataContext& ctx);
ui::PickerDescriptor getempnmDescriptor(const ui::DataContext& ctx);
// Fills the employee record from payroll employee pay: the composed name and the number
// always, class, rates, pay type and accounts only where the record has none.
void fillFromPayroll(data::Cursor& dwsfmast, const data::Cursor& pay, const ui::DataContext& ctx);
// "L,F M" of the three name fields, cut to width.
std::string payrollName(const data::Cursor& pay, size_t width);

// The range lists of the browse: into the variable named, nothing else.
ui::PickerDescriptor getempnoDescriptor();
ui::PickerDescriptor getempidDescriptor();
ui::PickerDescriptor getempn2Descriptor();

void addEmployeePickers(ui::PickerRegistry& registry);

}  // namespace tb::employees
