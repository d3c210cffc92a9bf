// What the bars of the main menu get when they run: the program-wide variables, the
// folders, the main window and the error log; a target a form runs by name also gets the
// form's data context (its session), which the menu leaves empty.
#pragma once

#include "ui/data_context.h"

namespace tb::data {
class Variables;
class Paths;
}  // namespace tb::data

namespace tb::ui {
class MainWindow;
}

namespace tb::frame {

class ErrorLog;

struct AppContext {
    data::Variables& vars;
    const data::Paths& paths;
    ui::MainWindow& window;
    ErrorLog& log;
    const ui::DataContext* caller = nullptr;
};

// The context of the form that ran the target, else the program's (the menu's bars).
inline const ui::DataContext& callerContext(const AppContext& app) {
    return app.caller ? *app.caller : ui::programContext();
}

}  // namespace tb::frame
