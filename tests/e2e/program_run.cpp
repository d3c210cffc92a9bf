#include "program_run.h"

#include "support/demo.h"
#include "xbase/value.h"

namespace e2e {

bool waitUntil(const std::function<bool()>& condition, const std::string& name, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) {
            ADD_FAILURE() << "waited " << clock.elapsed() << " ms for " << name;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

std::vector<TreeBar> treeBars(const std::vector<tb::frame::MenuNode>& nodes,
                              const QStringList& path) {
    std::vector<TreeBar> out;
    for (const tb::frame::MenuNode& n : nodes) {
        if (n.isSeparator()) continue;
        QStringList here = path;
        here << QString::fromStdString(tb::frame::plainCaption(n.caption));
        if (n.children.empty() && n.action != tb::frame::MenuAction::None) out.push_back({here, n});
        for (TreeBar& b : treeBars(n.children, here)) out.push_back(std::move(b));
    }
    return out;
}

QStringList Outcome::messages() const {
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == tb::ui::Shown::Kind::Message || s.kind == tb::ui::Shown::Kind::Wait)
            out << s.text;
    return out;
}

QStringList Outcome::questions() const {
    using K = tb::ui::Shown::Kind;
    QStringList out;
    for (const auto& s : shown) {
        if (s.kind == K::Input) out << QStringLiteral("Input: ") + s.text;
        if (s.kind == K::File) out << QStringLiteral("File: ") + s.text;
        if (s.kind == K::Folder) out << QStringLiteral("Folder: ") + s.text;
        if (s.kind == K::Printer) out << QStringLiteral("Printer");
    }
    return out;
}

std::string Outcome::describe() const {
    QStringList parts;
    if (!enabled) parts << QStringLiteral("disabled");
    for (const QString& f : forms) parts << QStringLiteral("form \"%1\"").arg(f);
    for (const QString& d : dialogs) parts << QStringLiteral("dialog \"%1\"").arg(d);
    for (const QString& m : messages()) parts << QStringLiteral("says \"%1\"").arg(m);
    for (const QString& q : questions()) parts << QStringLiteral("asks %1").arg(q);
    for (const QString& e : errors) parts << QStringLiteral("logs \"%1\"").arg(e);
    if (endedRun) parts << QStringLiteral("ends the run");
    if (parts.isEmpty()) parts << QStringLiteral("nothing");
    return parts.join(QStringLiteral("; ")).toStdString();
}

void ProgramRun::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = tbtest::freshDemo("tb_e2e_" + std::string(info->name()) + "_");
    beforeStart();
    startedIn = fs::current_path();
    // scripts/run starts the program in the demo folder.
    fs::current_path(root);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    tb::ui::resetKeyBindings();
    guard = std::make_unique<QObject>();
    poll();
    int rc = -1;
    program = tb::frame::startProgram({{}, 0}, rc);
    ASSERT_TRUE(program) << "exit code " << rc << ": "
                         << prompter.texts().join(" | ").toStdString();
    startTexts = prompter.texts();
    prompter.clear();
}

void ProgramRun::TearDown() {
    program.reset();
    guard.reset();
    tb::ui::flushKeyboard();
    tb::ui::resetKeyBindings();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    std::error_code ec;
    fs::current_path(startedIn, ec);
    fs::remove_all(root, ec);
}

Outcome ProgramRun::run(const QStringList& path, bool inLoop) {
    Outcome out;
    QAction* a = bar(path);
    if (!a) {
        ADD_FAILURE() << "no bar " << path.join(" > ").toStdString();
        return out;
    }
    // The menu works out which of its bars are available as it opens.
    if (auto* menu = qobject_cast<QMenu*>(a->parent())) emit menu->aboutToShow();
    out.enabled = a->isEnabled();
    if (!out.enabled) return out;
    prompter.clear();
    dialogsSeen.clear();
    const QList<QMdiSubWindow*> before = window().mdi()->subWindowList();
    const QWidgetList topBefore = QApplication::topLevelWidgets();
    const size_t logged = program->errorLog().entries().size();
    if (inLoop) {
        QTimer::singleShot(0, guard.get(), [a] { a->trigger(); });
        // A bar that does not end the loop is stopped after a while; its test fails.
        QTimer::singleShot(5000, guard.get(), [] { QCoreApplication::exit(-1); });
        out.endedRun = QApplication::exec() == 0;
    } else {
        a->trigger();
        // A modeless dialog the bar opened (a report form) goes to the next handler as a
        // modal one does, and the bar is done when it has closed.
        for (QDialog* d : modelessSince(topBefore)) handleModeless(d);
    }
    settle();
    out.shown = prompter.shown;
    out.dialogs = dialogsSeen;
    for (QMdiSubWindow* sub : window().mdi()->subWindowList())
        if (!before.contains(sub)) out.forms << sub->windowTitle();
    const auto entries = program->errorLog().entries();
    for (size_t i = logged; i < entries.size(); ++i)
        out.errors << QString::fromStdString(entries[i]);
    return out;
}

void ProgramRun::handleModeless(QWidget* w) {
    QPointer<QWidget> d = w;
    const std::string title = w->windowTitle().toStdString();
    // Handed on once it is the active window, as a modal one is.
    const bool active = waitUntil(
        [&] {
            if (!d || d->isActiveWindow()) return true;
            d->activateWindow();
            return false;
        },
        "dialog \"" + title + "\" to become the active window", kActivationLimitMs);
    if (!d) return;
    if (!active) {
        close(d);
        return;
    }
    handOn(w);
    if (!waitUntil([&] { return !d || !d->isVisible(); }, "dialog \"" + title + "\" to close",
                   60000))
        if (d) close(d);
}

void ProgramRun::settle() {
    // Idle: a pass over the events that found none to handle, nor a deferred delete.
    QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    waitUntil(
        [events] {
            bool busy = events->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            busy = events->processEvents(QEventLoop::AllEvents) || busy;
            return !busy;
        },
        "the program's queued events to be handled");
    tb::ui::flushKeyboard();
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

void ProgramRun::closeForms() {
    window().mdi()->closeAllSubWindows();
    settle();
}

// Each check arms the next one first, so a dialog opened from inside a handler (a picker
// from a report form) is seen while the handler waits on it.
void ProgramRun::poll() {
    QTimer::singleShot(15, guard.get(), [this] {
        poll();
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible()) return;
        for (const auto& [seen, clock] : handled) {
            if (seen != m) continue;
            // A handler that left its dialog open would hang the test. Generous, so a
            // loaded machine's slow dialog is not taken for one left open.
            if (clock.elapsed() > 60000) {
                ADD_FAILURE() << "dialog \"" << m->windowTitle().toStdString() << "\" left open";
                close(m);
            }
            return;
        }
        // Window shortcuts (Ctrl+W) reach a dialog only once it is the active window; on a
        // loaded machine that can come a few polls after it is shown.
        if (!m->isActiveWindow()) {
            if (activating != m) {
                activating = m;
                activatingFor.start();
            }
            if (activatingFor.elapsed() < kActivationLimitMs) {
                m->activateWindow();
                return;
            }
            ADD_FAILURE() << "waited " << activatingFor.elapsed() << " ms for dialog \""
                          << m->windowTitle().toStdString() << "\" to become the active window";
            activating = nullptr;
            handled.emplace_back(m, activatingFor);
            close(m);
            return;
        }
        activating = nullptr;
        QElapsedTimer clock;
        clock.start();
        handled.emplace_back(m, clock);
        handOn(m);
    });
}

QList<QDialog*> ProgramRun::modelessSince(const QWidgetList& before) {
    QList<QDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w);
            d && !before.contains(w) && d->isVisible() && !d->isModal())
            out << d;
    return out;
}

void ProgramRun::handOn(QWidget* m) {
    dialogsSeen << m->windowTitle();
    if (handlers.empty()) {
        close(m);
        return;
    }
    ModalHandler fn = std::move(handlers.front());
    handlers.pop_front();
    fn(m);
}

void ProgramRun::close(QWidget* m) {
    if (auto* d = qobject_cast<QDialog*>(m))
        d->reject();
    else
        m->close();
}

}  // namespace e2e
