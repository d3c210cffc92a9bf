// What the bars of the main menu get when they run: the program-wide variables, the
// folders, the main window and the error log.
#pragma once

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
};

}  // namespace tb::frame
