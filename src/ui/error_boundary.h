// Where an error that no form trapped ends up: the program's report (logged and shown),
// and the application object through which every event passes, so an exception leaving
// an event handler is a message and never the end of the program.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace tb::ui {

// Takes an error with where it happened (a form or control); empty: shown only.
using ErrorReporter = std::function<void(const QString& where, const std::exception& e)>;
void setErrorReporter(ErrorReporter reporter);

// Hands the error to the installed reporter, or shows it through the prompter.
void reportError(const QString& where, const std::exception& e);

// What an object is called in a report: its window's caption and its own name.
QString describe(const QObject* o);

class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tb::ui
