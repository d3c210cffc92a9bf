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
std::vector<MenuTarget>& wired() {
    static std::vector<MenuTarget> rows;
    return rows;
}
}  // namespace

void addMenuTargets(std::vector<MenuTarget> rows) {
    std::vector<MenuTarget>& all = wired();
    for (size_t i = 0; i < rows.size(); ++i) {
        bool twice = false;
        for (const MenuTarget& t : all) twice = twice || t.name == rows[i].name;
        for (size_t j = 0; j < i && !twice; ++j) twice = rows[j].name == rows[i].name;
        if (twice) throw std::logic_error("menu target wired twice: " + rows[i].name);
    }
    for (MenuTarget& r : rows) all.push_back(std::move(r));
}

void replaceMenuTargets(std::vector<MenuTarget> rows) {
    std::vector<MenuTarget>& all = wired();
    for (MenuTarget& r : rows) {
        bool replaced = false;
        for (MenuTarget& t : all) {
            if (t.name != r.name) continue;
            t.run = r.run;
            replaced = true;
        }
        if (!replaced) all.push_back(std::move(r));
    }
}

const std::vector<MenuTarget>& menuTargets() { return wired(); }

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

std::vector<MenuTarget> frameMenuTargets() {
    return {
        {"tabexcel", &modal<TabExcelForm>},
        {"tabtext", &modal<TabTextForm>},
        {"selfiles", &selection<&selfilesScreen>},
        {"sysvarb", &sysvarb},
        {"nqxbidx", [](AppContext& app) { nqxbidx(app); }},
        {"updnqxb", [](AppContext& app) { updnqxb(app); }},
    };
}

}  // namespace tb::frame
