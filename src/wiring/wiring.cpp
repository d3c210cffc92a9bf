#include "wiring/wiring.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "codes/register.h"
#include "employees/register.h"
#include "family/register.h"
#include "frame/menu_targets.h"
#include "frame/register.h"
#include "invreports/register.h"
#include "items/register.h"
#include "maps/register.h"
#include "pictures/register.h"
#include "purchasing/register.h"
#include "roads/register.h"
#include "signreports/register.h"
#include "signs/register.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"
#include "ui/report_screens.h"
#include "upkeep/register.h"

namespace tb::wiring {

void registerAll() {
    static const bool done = [] {
        frame::registerSubsystem();
        codes::registerSubsystem();
        roads::registerSubsystem();
        signs::registerSubsystem();
        signreports::registerSubsystem();
        employees::registerSubsystem();
        items::registerSubsystem();
        upkeep::registerSubsystem();
        purchasing::registerSubsystem();
        invreports::registerSubsystem();
        maps::registerSubsystem();
        pictures::registerSubsystem();
        family::registerSubsystem();
#ifndef NDEBUG
        // The layouts in the folder the report forms read them from, when it is there.
        std::error_code ec;
        const std::filesystem::path layouts =
            std::filesystem::is_directory("reports", ec) ? "reports" : "";
        const std::vector<std::string> unresolved = unresolvedNames(layouts);
        for (const std::string& line : unresolved)
            std::fprintf(stderr, "unresolved: %s\n", line.c_str());
        if (!unresolved.empty()) std::abort();
#endif
        return true;
    }();
    (void)done;
}

std::vector<std::string> unresolvedNames(const std::filesystem::path& layouts) {
    std::vector<std::string> out;
    const ui::DispatcherRegistry& all = ui::dispatchers();
    for (const QString& name : all.names())
        for (const ui::PopupCase& c : all.find(name)->cases())
            if (!c.picker.isEmpty() && !ui::pickers().has(c.picker))
                out.push_back("dispatcher " + name.toStdString() + ": " + c.text.toStdString() +
                              " opens picker " + c.picker.toStdString() +
                              ", which is not registered");
    if (!layouts.empty())
        for (const ui::ReportScreen& screen : ui::reportScreens())
            for (std::string& line : ui::unresolvedLayouts(screen, layouts))
                out.push_back(std::move(line));
    return out;
}

}  // namespace tb::wiring
