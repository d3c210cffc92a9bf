// The program as a user starts it: a fresh demo installation (the one mkdemo writes), the
// start function `main` calls, run offscreen up to its event loop with the scripted prompter
// answering the message boxes. Bars are run through the real menu; modal dialogs they open
// are handed to scripted handlers in order (closed when none is queued), and what each bar
// did is collected in an Outcome.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_application.h"
#include "frame/demo.h"
#include "frame/error_log.h"
#include "frame/menu_tree.h"
#include "frame/start_program.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"

namespace e2e {

namespace fs = std::filesystem;

// Handles events until condition holds and says true; false after limitMs, the test
// failed with what was awaited (name) and for how long.
bool waitUntil(const std::function<bool()>& condition, const std::string& name,
               int limitMs = 10000);

// A bar of the menu tree that runs something, by the plain captions of its path.
struct TreeBar {
    QStringList path;
    tb::frame::MenuNode node;
};
// Every such bar under nodes, depth first.
std::vector<TreeBar> treeBars(const std::vector<tb::frame::MenuNode>& nodes,
                              const QStringList& path = {});

// What running one bar did.
struct Outcome {
    bool enabled = true;
    std::vector<tb::ui::Shown> shown;  // message boxes, wait windows and questions
    QStringList dialogs;               // window titles of the dialogs it opened
    QStringList forms;                 // window titles of the forms it opened in the window
    QStringList errors;                // lines it added to the error log
    bool endedRun = false;             // the program's event loop returned

    QStringList messages() const;
    // Input, file, folder and printer questions, as "Kind: text".
    QStringList questions() const;
    std::string describe() const;
};

// Captures what the program hands to the desktop's viewer.
class ViewerSpy : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

class ProgramRun : public ::testing::Test {
  public:
    using ModalHandler = std::function<void(QWidget*)>;

    void SetUp() override;
    void TearDown() override;
    // Runs on the demo installation before the program starts.
    virtual void beforeStart() {}

    tb::ui::MainWindow& window() { return program->window(); }
    tb::frame::Application& app() { return program->application(); }
    fs::path dataFolder() const { return root / "DATA"; }

    // The next modal dialog that opens is given to fn, which must close it.
    void whenModal(ModalHandler fn) { handlers.push_back(std::move(fn)); }

    QAction* bar(const QStringList& path) { return window().findAction(path); }
    // Runs the bar at path as a click on it does, and reports what it did. inLoop runs it
    // from inside the program's event loop (for bars that end the loop).
    Outcome run(const QStringList& path, bool inLoop = false);
    // Lets queued work (keys, deferred deletes, menu rebuilds) happen until none is left,
    // within a time limit; closes open pads.
    void settle();
    void closeForms();

    template <class Form>
    Form* activeForm() {
        QMdiSubWindow* sub = window().mdi()->activeSubWindow();
        return sub ? qobject_cast<Form*>(sub->widget()) : nullptr;
    }

    fs::path root;
    tb::ui::ScriptedPrompter prompter;
    QStringList startTexts;  // what the start showed
    ViewerSpy viewer;
    std::unique_ptr<tb::frame::RunningProgram> program;

    // A modeless dialog a bar opened, handled as poll hands on a modal one; returns once it
    // has closed.
    void handleModeless(QWidget* w);
    // The modeless dialogs shown now that were not among the top-level windows before.
    static QList<QDialog*> modelessSince(const QWidgetList& before);

  private:
    void poll();
    // Gives the dialog to the next handler, or closes it when none is queued.
    void handOn(QWidget* m);
    static void close(QWidget* m);

    fs::path startedIn;
    std::unique_ptr<QObject> guard;
    std::deque<ModalHandler> handlers;
    std::vector<std::pair<QPointer<QWidget>, QElapsedTimer>> handled;
    QStringList dialogsSeen;
    QPointer<QWidget> activating;  // a modal waited on until it is active
    QElapsedTimer activatingFor;
    static constexpr int kActivationLimitMs = 10000;
};

}  // namespace e2e
