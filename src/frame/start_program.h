// The start program `nqxbv9_app`: everything from the environment of the run to the
// application's event loop.
#pragma once

#include <filesystem>
#include <memory>

#include "data/variables.h"

namespace tb::data {
class Paths;
}
namespace tb::ui {
class MainWindow;
}

namespace tb::frame {

class Application;
class ErrorLog;
class InstanceLock;

struct StartOptions {
    std::filesystem::path startFolder;  // empty: the current folder
    int splashMilliseconds = 3000;      // the least time the splash screen stays up
};

// A program started up to its event loop: configuration read, the lock and the login
// passed, the main window shown with its menus, and the program's data context (common
// session, program-wide variables, folders) set. Destroying it ends the run: the forms
// close, the tables close and the data context is cleared.
class RunningProgram {
  public:
    RunningProgram();
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    ui::MainWindow& window() const { return *mainWindow; }
    Application& application() const { return *app; }
    data::Variables& variables() { return vars; }
    const data::Paths& paths() const { return *folders; }
    ErrorLog& errorLog() const { return *log; }

  private:
    friend std::unique_ptr<RunningProgram> startProgram(const StartOptions&, int&);

    data::Variables vars;
    std::unique_ptr<ui::MainWindow> mainWindow;
    std::unique_ptr<InstanceLock> lock;
    std::unique_ptr<data::Paths> folders;
    std::unique_ptr<ErrorLog> log;
    std::unique_ptr<Application> app;
};

// Starts the program up to its event loop. nullptr when it must not run; exitCode is
// then the process exit code (the user has been told why).
std::unique_ptr<RunningProgram> startProgram(const StartOptions& options, int& exitCode);

// Runs the program in the current folder; returns the process exit code.
int nqxbv9_app();

// Ends the program at once, without a question (ALT+F1).
[[noreturn]] void endprg();

}  // namespace tb::frame
