#include "ui/error_boundary.h"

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

void reportHandlerError(const QPointer<const QObject>& where, const std::exception* e) {
    const QString at = where ? describe(where.data()) : describe(QApplication::focusWidget());
    if (e)
        reportError(at, *e);
    else
        reportError(at, std::runtime_error("Unexpected error"));
}

bool handlerFailed(const QObject* where, bool onError) noexcept {
    const QPointer<const QObject> at(where);
    try {
        throw;
    } catch (const std::exception& e) {
        reportHandlerError(at, &e);
    } catch (...) {
        reportHandlerError(at, nullptr);
    }
    return onError;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {

// Where an event went wrong. The receiver may have been deleted by the handler before it
// threw, so it is described only when it is a widget that still exists; otherwise the
// control with the focus says where the user was.
QString whereOf(const QObject* receiver) {
    for (const QWidget* w : QApplication::allWidgets())
        if (static_cast<const QObject*>(w) == receiver) return describe(w);
    return describe(QApplication::focusWidget());
}

}  // namespace

// Every handler boundary is guarded, so an exception here is a handler that was missed:
// it is reported, and said on the console, too.
bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qWarning("an exception left an unguarded event handler: %s", e.what());
        reportError(whereOf(receiver), e);
    } catch (...) {
        qWarning("an exception left an unguarded event handler");
        reportError(whereOf(receiver), std::runtime_error("Unexpected error"));
    }
    return false;
}

}  // namespace tb::ui
