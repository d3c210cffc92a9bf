// What the program's own message boxes, wait windows and dialogs show of a table's text: the
// text as it is, never markup drawn or a link to open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "ui/prompter.h"

namespace {

// Texts a table or a page may hold.
const QStringList kMarkup = {
    QStringLiteral("<img src=\"file:///usr/share/pixmaps/debian-logo.png\">"),
    QStringLiteral("<a href=\"file:///etc/passwd\">STOP</a>"),
    QStringLiteral("SIGN 1-<b>R1-1</b>-STOP-<a href=\"http://127.0.0.1/\">here</a>"),
    QStringLiteral("<qt>Sign &amp; post</qt>"),
};

// The texts of the labels of w that show something, each with whether it is shown as
// plain text.
struct Shown {
    QString text;
    bool plain = false;
};
// findChildren leaves out w itself, and a wait window is itself a label, so w is put first when it
// is one. Labels without text are passed over.
std::vector<Shown> labelsOf(QWidget* w) {
    std::vector<Shown> out;
    QList<QLabel*> labels = w->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(w)) labels.prepend(self);
    for (QLabel* l : labels)
        if (!l->text().isEmpty()) out.push_back({l->text(), l->textFormat() == Qt::PlainText});
    return out;
}

// Works on the real boxes and windows, so the scripted prompter is taken out for each test. It is
// put back afterwards, or later tests would wait on windows that nobody answers.
class PrompterText : public ::testing::Test {
  protected:
    void SetUp() override {
        scripted = tb::ui::installedPrompter();
        tb::ui::setPrompter(nullptr);
        // The owner has to be on screen to have the native window handle to which the key is
        // posted further down.
        owner.show();
        QApplication::setActiveWindow(&owner);
    }
    void TearDown() override { tb::ui::setPrompter(scripted); }
    // Runs show; once a window of kind has come up, its labels are kept and it is closed.
    std::vector<Shown> whileShown(const std::function<QWidget*()>& find,
                                  const std::function<void(QWidget*)>& close,
                                  const std::function<void()>& show) {
        std::vector<Shown> seen;
        // show blocks until its window closes, so the timer does its work inside the event loop
        // that show runs. It looks every 5 ms until find returns a window. Once texts have been
        // kept, later ticks do nothing.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = find();
            if (!w || !seen.empty()) return;
            seen = labelsOf(w);
            close(w);
        });
        poll.start(5);
        show();
        return seen;
    }
    static QWidget* modal() { return QApplication::activeModalWidget(); }
    // Recognised by its shape: a visible top-level label with the tooltip flag. It is not modal,
    // so modal() would miss it.
    static QWidget* waitWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QLabel*>(w) && w->isVisible() && w->windowFlags().testFlag(Qt::ToolTip))
                return w;
        return nullptr;
    }
    static void reject(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    }
    tb::ui::Prompter* scripted = nullptr;
    QWidget owner;
};

TEST_F(PrompterText, MessagesWaitWindowsAndDialogsShowMarkupAsText) {
    for (const QString& text : kMarkup) {
        const std::string what = text.toStdString();
        // Says how to find a window, how to end it and how to bring it up. The lambdas refer to
        // text, so they hold only within this turn of the loop.
        struct Way {
            const char* name;
            std::function<QWidget*()> find;
            std::function<void(QWidget*)> close;
            std::function<void()> show;
        };
        const std::vector<Way> ways = {
            {"message", modal, reject, [&] { tb::ui::prompter().message(text); }},
            {"wait window", waitWindow,
             [this](QWidget*) {
                 // The key goes to the owner's window, not to the wait window. It is posted, not
                 // sent, so it is handled after the timer's callback has returned, and Qt deletes
                 // the event.
                 QCoreApplication::postEvent(
                     owner.windowHandle(),
                     new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
             },
             [&] { tb::ui::prompter().waitKey(text); }},
            {"input", modal, reject,
             [&] { tb::ui::prompter().input(text, QString(), QString()); }},
        };
        for (const Way& way : ways) {
            const std::vector<Shown> seen = whileShown(way.find, way.close, way.show);
            bool found = false;
            for (const Shown& s : seen) {
                // A window may have other labels, so only the one with exactly this text is
                // judged. found keeps a window that never showed it from passing unnoticed.
                if (s.text != text) continue;
                found = true;
                EXPECT_TRUE(s.plain) << way.name << ": " << what;
            }
            EXPECT_TRUE(found) << way.name << " did not show " << what;
        }
        // The window that does not wait, and a progress window's title.
        tb::ui::prompter().waitNoWait(text);
        // waitNoWait returns at once with its window up, so no polling is needed.
        QWidget* w = waitWindow();
        ASSERT_NE(w, nullptr) << what;
        ASSERT_EQ(labelsOf(w).size(), 1u);
        EXPECT_EQ(labelsOf(w).front().text, text);
        EXPECT_TRUE(labelsOf(w).front().plain) << what;
        {
            // The progress object is held to the end of this block, so its dialog is still showing
            // while the top-level windows are searched.
            auto progress = tb::ui::prompter().progress(text, 3);
            QWidget* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<QDialog*>(top)) dialog = top;
            ASSERT_NE(dialog, nullptr) << what;
            // Starts false, so a title that is missing fails just like one drawn as markup.
            bool plain = false;
            for (const Shown& s : labelsOf(dialog))
                if (s.text == text) plain = s.plain;
            EXPECT_TRUE(plain) << "progress: " << what;
        }
    }
}

}  // namespace
