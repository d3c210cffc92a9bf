#include "ui/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui/error_boundary.h"
#include "ui/keys.h"

namespace tb::ui {

KeyboardBack::KeyboardBack() : owner(QApplication::activeWindow()) {}

KeyboardBack::~KeyboardBack() {
    if (owner && owner->isVisible()) owner->activateWindow();
}

namespace {

std::vector<Answer> answersOf(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return {Answer::Ok};
        case Buttons::OkCancel:
            return {Answer::Ok, Answer::Cancel};
        case Buttons::AbortRetryIgnore:
            return {Answer::Abort, Answer::Retry, Answer::Ignore};
        case Buttons::YesNoCancel:
            return {Answer::Yes, Answer::No, Answer::Cancel};
        case Buttons::YesNo:
            return {Answer::Yes, Answer::No};
        case Buttons::RetryCancel:
            return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

QMessageBox::StandardButton standardOf(Answer a) {
    switch (a) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Cancel:
            return QMessageBox::Cancel;
        case Answer::Abort:
            return QMessageBox::Abort;
        case Answer::Retry:
            return QMessageBox::Retry;
        case Answer::Ignore:
            return QMessageBox::Ignore;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(Icon i) {
    switch (i) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Stop:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The wait window: a small frameless note near the top right of the active window. It
// never takes the focus, and a click on it goes to what lies beneath. One is up at a time:
// a new one replaces the one still showing, so no note is left half covered by the next.
class WaitWindow : public QLabel {
  public:
    explicit WaitWindow(const QString& text)
        : QLabel(text, nullptr, Qt::ToolTip | Qt::WindowTransparentForInput) {
        if (current) delete current.data();
        current = this;
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setMargin(8);
        setFrameStyle(QFrame::Box);
        // Sized with the font it is shown in, for its whole text.
        ensurePolished();
        adjustSize();
        setMinimumSize(size());
        if (QWidget* w = QApplication::activeWindow()) {
            QRect r = w->geometry();
            move(std::max(r.left(), r.right() - width() - 16), r.top() + 40);
        }
    }
    static QPointer<WaitWindow> current;
};
QPointer<WaitWindow> WaitWindow::current;

// Watches keys and clicks while a wait window is up. A window that waits ends on the first
// key or click that comes once it could be read, and takes that one; keys typed before
// (queued when it appeared, or within the first moment) are kept for the control, in order,
// and so are clicks. A window that does not wait keeps every key and click.
class KeyCatcher : public QObject {
  public:
    QEventLoop* loop = nullptr;
    bool waits = true;
    int key = 0;
    bool closed = false;
    QElapsedTimer shown;
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::vector<Key> keys;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> clicks;
    QObject* closingClick = nullptr;

    bool answers() const {
        return waits && !closed && shown.isValid() && shown.elapsed() >= kTypeAheadMs;
    }

    bool eventFilter(QObject* o, QEvent* e) override try {
        if (!o->isWidgetType() && !o->isWindowType()) return false;
        switch (e->type()) {
            case QEvent::ShortcutOverride:
                if (deliveringKeys()) return false;
                e->accept();
                return true;
            case QEvent::KeyPress: {
                if (deliveringKeys()) return false;
                auto* k = static_cast<QKeyEvent*>(e);
                if (answers()) {
                    key = k->key();
                    finish();
                } else {
                    keys.push_back({k->key(), k->modifiers(), k->text()});
                }
                return true;
            }
            case QEvent::KeyRelease:
                return !deliveringKeys();
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (answers()) {
                    closingClick = o;
                    finish();
                    return true;
                }
                [[fallthrough]];
            case QEvent::MouseButtonRelease:
                if (o == closingClick) return true;
                // Seen by the window first; the widget's copy is the same click.
                if (!clicks.empty() && clicks.back().first && o->isWidgetType() &&
                    clicks.back().first->isWindowType())
                    return true;
                clicks.emplace_back(o, e->clone());
                return true;
            default:
                return false;
        }
    } catch (...) {
        return handlerFailed(this);
    }
    void finish() {
        closed = true;
        if (loop) loop->quit();
    }
    // The keys kept reach the focused control, and the clicks their buttons, once the
    // window is gone.
    void replay() {
        for (const Key& k : keys) keyboard(k.key, k.modifiers, k.text);
        keys.clear();
        for (auto& [to, event] : clicks)
            if (to) QCoreApplication::postEvent(to, event.release());
        clicks.clear();
    }
};
class QtProgress : public Progress {
  public:
    QtProgress(const QString& title, int maximum) : dialog(title, QString(), 0, maximum) {
        dialog.setWindowTitle(applicationCaption());
        dialog.setMinimumDuration(0);
        dialog.setCancelButton(nullptr);
        dialog.show();
        QApplication::processEvents();
    }
    void setValue(int v) override {
        dialog.setValue(v);
        QApplication::processEvents();
    }
    void setText(const QString& t) override { dialog.setLabelText(t); }
    bool cancelled() const override { return dialog.wasCanceled(); }

  private:
    QProgressDialog dialog;
};

class QtPrompter : public Prompter {
  public:
    using Prompter::message;
    Answer message(const MessageSpec& req) override {
        KeyboardBack back;
        QMessageBox box(iconOf(req.icon), req.title.isEmpty() ? applicationCaption() : req.title,
                        req.text, QMessageBox::NoButton, back.window());
        auto answers = answersOf(req.buttons);
        for (Answer a : answers) box.addButton(standardOf(a));
        box.setDefaultButton(standardOf(defaultAnswer(req.buttons, req.defaultButton)));
        int r = box.exec();
        for (Answer a : answers)
            if (r == standardOf(a)) return a;
        return escapeAnswer(req.buttons);
    }

    int wait(const WaitSpec& req) override {
        KeyCatcher catcher;
        catcher.waits = req.kind != WaitKind::NoWait;
        // Keys already on their way are kept from here on, not handed to whatever has the
        // focus while the window paints.
        qApp->installEventFilter(&catcher);
        QPointer<WaitWindow> w = new WaitWindow(req.text);
        w->show();
        catcher.shown.start();
        QApplication::processEvents();
        if (req.kind == WaitKind::NoWait) {
            qApp->removeEventFilter(&catcher);
            catcher.replay();
            // Stays up briefly while the program goes on.
            if (w) QTimer::singleShot(2000, w.data(), &QObject::deleteLater);
            return 0;
        }
        QEventLoop loop;
        catcher.loop = &loop;
        if (!catcher.closed) {
            if (req.kind == WaitKind::Timed)
                QTimer::singleShot(int(req.seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
        }
        qApp->removeEventFilter(&catcher);
        delete w.data();
        catcher.replay();
        return catcher.key;
    }

    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override {
        KeyboardBack back;
        bool ok = false;
        QString s =
            QInputDialog::getText(back.window(), title.isEmpty() ? applicationCaption() : title,
                                  prompt, QLineEdit::Normal, initial, &ok);
        if (!ok) return std::nullopt;
        return s;
    }

    QString file(const FileSpec& req) override {
        KeyboardBack back;
        QWidget* parent = back.window();
        return req.save ? QFileDialog::getSaveFileName(parent, req.caption, req.start, req.filter)
                        : QFileDialog::getOpenFileName(parent, req.caption, req.start, req.filter);
    }

    QString folder(const QString& caption, const QString& start) override {
        KeyboardBack back;
        return QFileDialog::getExistingDirectory(back.window(), caption, start);
    }

    bool printer(QPrinter* printer) override {
        KeyboardBack back;
        QPrintDialog dialog(printer, back.window());
        return dialog.exec() == QDialog::Accepted;
    }

    std::unique_ptr<Progress> progress(const QString& title, int maximum) override {
        return std::make_unique<QtProgress>(title, maximum);
    }
};

Prompter* installed = nullptr;
QString& captionStore() {
    static QString c;
    return c;
}

}  // namespace

Answer defaultAnswer(Buttons buttons, int defaultButton) {
    auto answers = answersOf(buttons);
    size_t i = defaultButton >= 1 ? size_t(defaultButton - 1) : 0;
    return i < answers.size() ? answers[i] : answers.front();
}

Answer escapeAnswer(Buttons buttons) { return answersOf(buttons).back(); }

Prompter& prompter() {
    static QtPrompter qt;
    return installed ? *installed : qt;
}

void setPrompter(Prompter* p) { installed = p; }
Prompter* installedPrompter() { return installed; }

void setApplicationCaption(const QString& caption) { captionStore() = caption; }
QString applicationCaption() { return captionStore(); }

}  // namespace tb::ui
