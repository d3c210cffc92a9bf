// The run's target (Printer, Screen, PDF, XLS) as the inventory report screens keep it: a
// variable of the form, so the layout chosen for it follows the variable.
#pragma once

#include <string>

#include "data/value.h"
#include "data/variables.h"
#include "ui/prompter.h"
#include "ui/report_selection.h"

namespace tb::invreports {

// In the screen's build: the form's own "prtwhere".
inline void declareTarget(ui::ReportSelectionForm& form) {
    form.declareRange(QStringLiteral("prtwhere"), data::Value::text(std::string(10, ' ')));
}

inline std::string target(const data::Variables& v) {
    return v.exists("prtwhere") ? data::trim(v.text("prtwhere")) : std::string();
}

// A run to the printer says so while it prints.
inline void sayPrinting(const data::Variables& v) {
    if (target(v) == "Printer")
        ui::prompter().waitNoWait(QStringLiteral("Printing Selected Report"));
}

}  // namespace tb::invreports
