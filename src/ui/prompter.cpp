#include "ui/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QVBoxLayout>

namespace tb::ui {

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

// The wait window: a small frameless note near the top right of the active window.
class WaitWindow : public QLabel {
  public:
    explicit WaitWindow(const QString& text) : QLabel(text, nullptr, Qt::ToolTip) {
        setMargin(8);
        setFrameStyle(QFrame::Box);
        adjustSize();
        if (QWidget* w = QApplication::activeWindow()) {
            QRect r = w->geometry();
            move(r.right() - width() - 16, r.top() + 40);
        }
    }
};

// Ends a wait on the first key or click. A key typed ahead, before the message could be read
// (a box left by auto-advance with the next key already on its way), is swallowed instead.
class KeyCatcher : public QObject {
  public:
    QEventLoop* loop = nullptr;
    int key = 0;
    QElapsedTimer shown;
    bool eventFilter(QObject*, QEvent* e) override {
        const bool press = e->type() == QEvent::KeyPress;
        if (!press && e->type() != QEvent::MouseButtonPress) return false;
        if (shown.isValid() && shown.elapsed() < kTypeAheadMs) return true;
        if (press) key = static_cast<QKeyEvent*>(e)->key();
        loop->quit();
        return true;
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
        QMessageBox box(iconOf(req.icon), req.title.isEmpty() ? applicationCaption() : req.title,
                        req.text, QMessageBox::NoButton, QApplication::activeWindow());
        auto answers = answersOf(req.buttons);
        for (Answer a : answers) box.addButton(standardOf(a));
        box.setDefaultButton(standardOf(defaultAnswer(req.buttons, req.defaultButton)));
        int r = box.exec();
        for (Answer a : answers)
            if (r == standardOf(a)) return a;
        return escapeAnswer(req.buttons);
    }

    int wait(const WaitSpec& req) override {
        auto* w = new WaitWindow(req.text);
        w->show();
        QApplication::processEvents();
        if (req.kind == WaitKind::NoWait) {
            // Stays up briefly while the program goes on.
            QTimer::singleShot(2000, w, &QObject::deleteLater);
            return 0;
        }
        QEventLoop loop;
        KeyCatcher catcher;
        catcher.loop = &loop;
        catcher.shown.start();
        qApp->installEventFilter(&catcher);
        if (req.kind == WaitKind::Timed)
            QTimer::singleShot(int(req.seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        qApp->removeEventFilter(&catcher);
        delete w;
        return catcher.key;
    }

    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override {
        bool ok = false;
        QString s = QInputDialog::getText(QApplication::activeWindow(),
                                          title.isEmpty() ? applicationCaption() : title, prompt,
                                          QLineEdit::Normal, initial, &ok);
        if (!ok) return std::nullopt;
        return s;
    }

    QString file(const FileSpec& req) override {
        QWidget* parent = QApplication::activeWindow();
        return req.save ? QFileDialog::getSaveFileName(parent, req.caption, req.start, req.filter)
                        : QFileDialog::getOpenFileName(parent, req.caption, req.start, req.filter);
    }

    QString folder(const QString& caption, const QString& start) override {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start);
    }

    bool printer(QPrinter* printer) override {
        QPrintDialog dialog(printer, QApplication::activeWindow());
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
