/*
 * Keeps the list of commands that menus can start, each with a name, a function and its bars. Rows
 * enter through addMenuTargets, which refuses double names and occupied places; afterwards they
 * are found by name and run by runMenuTarget, which lends the caller's tables to the application
 * context for the length of the call. Reports are registered as screens and as targets together.
 * The list is shared by all these functions and has no lock.
 */
#include "frame/menu_targets.h"

#include <stdexcept>

#include "frame/app_application.h"
#include "frame/nqxbidx.h"
#include "frame/selfiles.h"
#include "frame/sysvarb_form.h"
#include "frame/tabexcel_form.h"
#include "frame/tabtext_form.h"
#include "frame/updnqxb.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::frame {

namespace {
// A local static is built at the first call, so rows can be added however early the first caller
// runs.
std::vector<MenuTarget>& wired() {
    static std::vector<MenuTarget> rows;
    return rows;
}

// What stands at the bar's place already, among the rows wired and those before it in rows;
// empty when the place is free.
std::string takenBy(const MenuBar& bar, const std::vector<MenuTarget>& rows, size_t before) {
    std::string entry = holderEntryAt(bar.holder, bar.rank);
    if (!entry.empty()) return entry;
    auto at = [&](const MenuTarget& t) {
        // Comparing addresses lets a bar skip itself while its neighbours in the same row still
        // count. So bar must be a reference into rows, not a copy.
        for (const MenuBar& b : t.bars)
            if (&b != &bar && b.holder == bar.holder && b.rank == bar.rank) return true;
        return false;
    };
    for (const MenuTarget& t : wired())
        if (at(t)) return t.name;
    // The row at before is included, to catch two bars of one target on the same place.
    for (size_t j = 0; j <= before && j < rows.size(); ++j)
        if (at(rows[j])) return rows[j].name;
    return {};
}

}  // namespace

void addMenuTargets(std::vector<MenuTarget> rows) {
    std::vector<MenuTarget>& all = wired();
    for (size_t i = 0; i < rows.size(); ++i) {
        bool twice = false;
        for (const MenuTarget& t : all) twice = twice || t.name == rows[i].name;
        for (size_t j = 0; j < i && !twice; ++j) twice = rows[j].name == rows[i].name;
        if (twice) throw std::logic_error("menu target wired twice: " + rows[i].name);
        for (const MenuBar& b : rows[i].bars) {
            const std::string other = takenBy(b, rows, i);
            if (!other.empty())
                throw std::logic_error("menu bar " + b.caption + " of " + rows[i].name + " at " +
                                       holderName(b.holder) + " " + std::to_string(b.rank) +
                                       " stands where " + other + " does");
        }
    }
    // Appended only after every row has passed, so a clash throws with the list unchanged.
    for (MenuTarget& r : rows) all.push_back(std::move(r));
}

void replaceMenuTargets(std::vector<MenuTarget> rows) {
    std::vector<MenuTarget>& all = wired();
    for (MenuTarget& r : rows) {
        bool replaced = false;
        for (MenuTarget& t : all) {
            if (t.name != r.name) continue;
            // Only the function is exchanged; the bars already wired stay, and those of the new
            // row are ignored.
            t.run = r.run;
            replaced = true;
        }
        // An unknown name is added as a new target under the usual checks. If that throws,
        // replacements made earlier in the loop remain.
        if (!replaced) addMenuTargets({std::move(r)});
    }
}

const std::vector<MenuTarget>& menuTargets() { return wired(); }

std::vector<PlacedBar> menuBars() {
    std::vector<PlacedBar> out;
    for (const MenuTarget& t : wired())
        for (const MenuBar& b : t.bars) out.push_back({b, t.name});
    return out;
}

TargetFn findMenuTarget(std::string_view name) {
    for (const MenuTarget& t : menuTargets())
        if (t.name == name) return t.run;
    return nullptr;
}

bool runMenuTarget(std::string_view name, const ui::DataContext& caller, AppContext* app) {
    TargetFn fn = findMenuTarget(name);
    if (!app)
        if (Application* a = Application::instance()) app = &a->context();
    if (!fn || !app) {
        ui::prompter().message(ui::kFeatureNotAvailable);
        return false;
    }
    // Only while the target runs: a form it opens may keep app.
    struct Caller {
        // The destructor puts the former caller back even when the target throws, and a target
        // started from within another gives the outer one its caller again.
        AppContext& app;
        const ui::DataContext* before;
        ~Caller() { app.caller = before; }
    } scope{*app, app->caller};
    app->caller = &caller;
    fn(*app);
    return true;
}

void runSelection(AppContext& app, ui::ReportSelection screen) {
    runModeless<ui::ReportSelectionForm>(app, screen);
}

void addReportTargets(std::vector<ReportTarget> rows) {
    std::vector<ui::ReportScreen> screens;
    std::vector<MenuTarget> targets;
    for (ReportTarget& r : rows) {
        // The name and make are copied because the target below needs them too; more and bars are
        // used once and can be moved.
        screens.push_back({r.name, r.make, std::move(r.more)});
        // make runs at each start of the target, so every form gets a newly made selection.
        targets.push_back({r.name, [make = r.make](AppContext& app) { runSelection(app, make()); },
                           std::move(r.bars)});
    }
    ui::addReportScreens(screens);
    try {
        addMenuTargets(std::move(targets));
    } catch (...) {
        // The screens were added first, so a clash among the menu targets takes them out again
        // before the error goes on; otherwise reports would remain without their targets.
        for (const ui::ReportScreen& s : screens) ui::removeReportScreen(s.name);
        throw;
    }
}

std::vector<MenuTarget> frameMenuTargets() {
    using H = MenuHolder;
    // Nothing is wired here; the rows take effect once they are passed to addMenuTargets.
    return {
        {"nqxbidx",
         [](AppContext& app) { nqxbidx(app); },
         {programBar(H::System, 10, "Index Data Files")}},
        {"sysvarb", &sysvarb, {formBar(H::System, 20, "System Variables")}},
        {"tabexcel", &modal<TabExcelForm>, {formBar(H::System, 30, "Export Tables to Excel")}},
        {"tabtext", &modal<TabTextForm>, {formBar(H::System, 40, "Export Tables to Text Files")}},
        {"updnqxb",
         [](AppContext& app) { updnqxb(app); },
         {programBar(H::System, 70, "Run System Update")}},
    };
}

}  // namespace tb::frame
