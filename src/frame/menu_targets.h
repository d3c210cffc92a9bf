// The forms and programs of the application, by the name their callers know them by, each
// with the menu bars that run it (its caption and place in the tree). Each subsystem adds
// its rows from its register function at start-up.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/app_context.h"
#include "frame/menu_tree.h"
#include "ui/data_context.h"
#include "ui/main_window.h"
#include "ui/report_screens.h"
#include "ui/report_selection.h"

namespace tb::frame {

using TargetFn = std::function<void(AppContext&)>;

struct MenuTarget {
    std::string name;  // the form or program name
    TargetFn run;
    std::vector<MenuBar> bars = {};  // none: run by name only
};

// Wires the rows; a name already wired (or twice in rows), or a bar at a rank its holder
// has taken, throws std::logic_error.
void addMenuTargets(std::vector<MenuTarget> rows);
// Wires what the names of rows run in place of what they ran (a subsystem that takes over a
// name another wired, a test's stand-in), keeping their bars; a name not wired yet is added.
void replaceMenuTargets(std::vector<MenuTarget> rows);
const std::vector<MenuTarget>& menuTargets();
// Every row's bars, for the tree.
std::vector<PlacedBar> menuBars();
// Empty when no subsystem has wired the name yet.
TargetFn findMenuTarget(std::string_view name);
// Runs a form or program of another subsystem by the name its callers know it by, in the
// caller's data context (a picker, browse or linked editor works on the caller's tables),
// with app or else the running application's context. False after "Feature not
// available." when nothing is wired under the name (or no application context exists).
bool runMenuTarget(std::string_view name, const ui::DataContext& caller, AppContext* app = nullptr);

// The launcher of a modal form over the main window: Form(args..., context, window), run
// when it could open what it needs (ok()).
template <class Form, class... Args>
void runModal(AppContext& app, const Args&... args) {
    Form form(args..., callerContext(app), &app.window);
    if (!form.ok()) return;
    form.exec();
}

// runModal as a bar's target.
template <class Form>
void modal(AppContext& app) {
    runModal<Form>(app);
}

// The launcher of a modeless form over the main window (a report-selection form, a utility
// dialog): the user may go on with other forms while it is open; it is deleted when it closes.
template <class Form, class... Args>
void runModeless(AppContext& app, const Args&... args) {
    auto* form = new Form(args..., callerContext(app), &app.window);
    if (!form->ok()) {
        delete form;
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    // Once the menu that ran the bar has closed and handed the keyboard back to the main
    // window, the form takes it.
    QMetaObject::invokeMethod(
        form, [form] { form->activateWindow(); }, Qt::QueuedConnection);
}

// runModeless as a bar's target.
template <class Form>
void modeless(AppContext& app) {
    runModeless<Form>(app);
}

// The launcher of a report-selection screen: its table in a ReportSelectionForm over the
// main window, modeless.
void runSelection(AppContext& app, ui::ReportSelection screen);

// A report-selection screen, one row: its name, the function that makes its table, its bars
// and the lists the form offers besides its table's choices (for the layouts check).
struct ReportTarget {
    std::string name;
    std::function<ui::ReportSelection()> make;
    std::vector<MenuBar> bars = {};
    std::vector<ui::SelectionChoice> more = {};
};

// Wires each row as a target that runs its screen from its table (runSelection) and lists
// the screen in ui::reportScreens(); a name already wired or listed, or a bar where another
// stands, throws std::logic_error and wires nothing of rows.
void addReportTargets(std::vector<ReportTarget> rows);

// The application frame's own bars (export, files, settings, reindex, update).
std::vector<MenuTarget> frameMenuTargets();

}  // namespace tb::frame
