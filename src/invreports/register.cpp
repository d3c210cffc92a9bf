#include "invreports/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "invreports/rawrpts.h"
#include "invreports/selraw.h"
#include "invreports/selraw_select.h"
#include "invreports/selrsal.h"
#include "ui/prompter.h"

namespace tb::invreports {

namespace {

// The master file form's report types, which it lists from `rawrpts` as it opens: those the
// table ships with.
std::vector<ui::SelectionChoice> reportTypes() {
    QStringList types;
    for (const std::string& t : shippedReportNames()) types << ui::toQ(t);
    return {{QStringLiteral("Report Type"), QStringLiteral("whatform1"), types, types.value(0)}};
}

}  // namespace

void registerSubsystem() {
    using frame::programBar;
    using H = frame::MenuHolder;
    frame::addTables({rawrptsTable()});
    frame::addReportTargets({
        {"selraw",
         &selrawScreen,
         {programBar(H::Reports, 140, "Inventory Master File Reports")},
         reportTypes()},
        {"selrsal", &selrsalScreen, {programBar(H::Reports, 60, "Inventory Usage Reports")}},
        // Run by its launcher only.
        {"selrrcp", &selrrcpScreen},
    });
}

}  // namespace tb::invreports
