#include "ui/error_boundary.h"

#include <QPointer>
#include <QWidget>
#include <stdexcept>

#include "ui/prompter.h"

namespace tb::ui {

namespace {

ErrorReporter& reporter() {
    static ErrorReporter r;
    return r;
}

}  // namespace

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void reportError(const QString& where, const std::exception& e) {
    // A report that fails itself (a full disk under the log) must not end the program.
    try {
        if (ErrorReporter& r = reporter()) {
            r(where, e);
            return;
        }
        prompter().message(QString::fromStdString(e.what()), Buttons::Ok, Icon::Stop);
    } catch (...) {
    }
}

QString describe(const QObject* o) {
    if (!o) return {};
    QString name = o->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(o->metaObject()->className());
    if (const auto* w = qobject_cast<const QWidget*>(o)) {
        const QWidget* win = w->window();
        if (win && win != w && !win->windowTitle().isEmpty())
            return win->windowTitle() + QStringLiteral(": ") + name;
    }
    return name;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // The handler may have deleted the receiver before it threw.
    const QPointer<QObject> guard(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(describe(guard.data()), e);
    } catch (...) {
        reportError(describe(guard.data()), std::runtime_error("Unexpected error"));
    }
    return false;
}

}  // namespace tb::ui
