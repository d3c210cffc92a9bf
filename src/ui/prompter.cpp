#include "ui/prompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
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
        setTextFormat(Qt::PlainText);  // a table's text as it is, never markup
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

// Watches clicks while a wait window is up; keys are the keyboard buffer's (KeyClaim). A
// window that waits ends on the first click while it still waits for its key, and takes that
// click; other clicks are kept and reach their buttons once the window is gone, so a click
// is never handled in the middle of the step that showed the window.
class ClickCatcher : public QObject {
  public:
    KeyClaim* claim = nullptr;  // null: a window that does not wait
    QEventLoop* loop = nullptr;
    bool clicked = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> clicks;
    QObject* closingClick = nullptr;

    bool eventFilter(QObject* o, QEvent* e) override try {
        if (!o->isWidgetType() && !o->isWindowType()) return false;
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (claim && claim->waiting() && !clicked) {
                    claim->stop();
                    clicked = true;
                    closingClick = o;
                    if (loop) loop->quit();
                    return true;
                }
                [[fallthrough]];
            case QEvent::MouseButtonRelease:
                if (o == closingClick && e->type() == QEvent::MouseButtonRelease) {
                    closingClick = nullptr;  // the closing click's own release
                    return true;
                }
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
    void replay() {
        for (auto& [to, event] : clicks)
            if (to) QCoreApplication::postEvent(to, event.release());
        clicks.clear();
    }
};
class QtProgress : public Progress {
  public:
    QtProgress(const QString& title, int maximum) : dialog(QString(), QString(), 0, maximum) {
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        dialog.setLabel(label);
        dialog.setLabelText(title);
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
        // A question is answered by a key typed once it shows, never by one typed ahead.
        std::optional<KeyAside> aside;
        if (req.buttons != Buttons::Ok) aside.emplace();
        const QString title = req.title.isEmpty() ? applicationCaption() : req.title;
        QMessageBox box(iconOf(req.icon), title, req.text, QMessageBox::NoButton, back.window());
        // Wide enough for its whole title.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(QFontMetrics(box.font()).horizontalAdvance(title) + 120,
                                          0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        auto answers = answersOf(req.buttons);
        for (Answer a : answers) box.addButton(standardOf(a));
        box.setDefaultButton(standardOf(defaultAnswer(req.buttons, req.defaultButton)));
        // Table data and page text as they are: no markup drawn, no link opened.
        box.setTextFormat(Qt::PlainText);
        int r = box.exec();
        for (Answer a : answers)
            if (r == standardOf(a)) return a;
        return escapeAnswer(req.buttons);
    }

    int wait(const WaitSpec& req) override {
        QEventLoop loop;
        std::optional<KeyClaim> claim;
        std::optional<KeyHold> hold;
        if (req.kind == WaitKind::NoWait)
            hold.emplace();  // keys on their way go to the control after this step
        else
            claim.emplace([&loop] { loop.quit(); });
        if (claim && claim->taken()) {
            // Typed ahead: the window's key was in the buffer.
            if (WaitWindow::current) delete WaitWindow::current.data();
            return claim->key();
        }
        ClickCatcher clicks;
        clicks.claim = claim ? &*claim : nullptr;
        clicks.loop = &loop;
        qApp->installEventFilter(&clicks);
        QPointer<WaitWindow> w = new WaitWindow(req.text);
        w->show();
        QApplication::processEvents();
        if (req.kind == WaitKind::NoWait) {
            qApp->removeEventFilter(&clicks);
            clicks.replay();
            // Stays up briefly while the program goes on.
            if (w) QTimer::singleShot(2000, w.data(), &QObject::deleteLater);
            return 0;
        }
        if (!claim->taken() && !clicks.clicked) {
            if (req.kind == WaitKind::Timed)
                QTimer::singleShot(int(req.seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
        }
        claim->stop();
        qApp->removeEventFilter(&clicks);
        delete w.data();
        clicks.replay();
        return claim->key();
    }

    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override {
        KeyboardBack back;
        QInputDialog dialog(back.window());
        dialog.setWindowTitle(title.isEmpty() ? applicationCaption() : title);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setLabelText(prompt);
        for (QLabel* l : dialog.findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
        dialog.setTextValue(initial);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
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
