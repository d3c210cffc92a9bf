// The program's own wait window (no scripted prompter installed): which keys and clicks it
// takes and which reach the control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/keys.h"
#include "ui/prompter.h"

namespace {

using tb::ui::kTypeAheadMs;
using tb::ui::WaitKind;

// Keys as the window system hands them over: queued, delivered by the event loop.
void typeAt(QWidget* to, const QString& text) {
    for (QChar c : text) {
        const int key = c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, c));
        QCoreApplication::postEvent(to,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, c));
    }
}
void typeLater(QWidget* to, int ms, const QString& text) {
    QTimer::singleShot(ms, to, [to, text] { typeAt(to, text); });
}
void clickAt(QPushButton* b) {
    const QPointF at(b->width() / 2.0, b->height() / 2.0);
    const QPointF global = b->mapToGlobal(at);
    QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                   Qt::LeftButton, Qt::LeftButton,
                                                   Qt::NoModifier));
    QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                   Qt::LeftButton, Qt::NoButton,
                                                   Qt::NoModifier));
}

class WaitWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        scripted = tb::ui::installedPrompter();
        tb::ui::setPrompter(nullptr);
        auto* box = new QVBoxLayout(&form);
        line = new QLineEdit(&form);
        button = new QPushButton(QStringLiteral("Save"), &form);
        box->addWidget(line);
        box->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        form.show();
        QApplication::setActiveWindow(&form);
        line->setFocus();
    }
    void TearDown() override {
        tb::ui::setPrompter(scripted);
        tb::ui::resetKeyBindings();
    }
    // What reached the box once queued work is done.
    QString typed() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        tb::ui::flushKeyboard();
        QCoreApplication::processEvents();
        return line->text();
    }
    tb::ui::Prompter* scripted = nullptr;
    QWidget form;
    QLineEdit* line = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
};

// A box left by auto-advance shows its message while the user's next keys are already on
// their way: they reach the control, and only the key pressed once it could be read closes
// it. Keys typed after it closed follow in order.
TEST_F(WaitWindow, AWaitingWindowTakesOnlyItsClosingKey) {
    typeAt(line, QStringLiteral("06"));  // typed before it appeared
    typeLater(line, kTypeAheadMs / 5, QStringLiteral("05"));
    QTimer::singleShot(kTypeAheadMs + 200, line, [this] {
        typeAt(line, QStringLiteral(" "));  // the key that closes it
        typeAt(line, QStringLiteral("20"));
    });
    const int key = tb::ui::prompter().waitKey(QStringLiteral("SIGN 1-R1-1-STOP-"));
    EXPECT_EQ(key, Qt::Key_Space);
    EXPECT_EQ(typed(), QStringLiteral("060520"));
}

TEST_F(WaitWindow, AClickClosesItAndOnlyThatClickIsTaken) {
    clickAt(button);  // typed ahead: reaches its button after the window
    QTimer::singleShot(kTypeAheadMs + 200, button, [this] { clickAt(button); });
    EXPECT_EQ(tb::ui::prompter().waitKey(QStringLiteral("Press a key")), 0);
    typed();
    EXPECT_EQ(clicks, 1);
}

// A window that does not wait never takes a key or a click.
TEST_F(WaitWindow, ANoWaitWindowTakesNothing) {
    typeAt(line, QStringLiteral("ab"));
    clickAt(button);
    tb::ui::prompter().waitNoWait(QStringLiteral("Time Worked 08:30:00"));
    typeAt(line, QStringLiteral("c"));
    EXPECT_EQ(typed(), QStringLiteral("abc"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WaitWindow, ATimedWindowEndsByItselfAndKeepsTheKeys) {
    typeAt(line, QStringLiteral("xy"));
    EXPECT_EQ(tb::ui::prompter().waitTimed(QStringLiteral("Saved"), 0.1), 0);
    EXPECT_EQ(typed(), QStringLiteral("xy"));
}

}  // namespace
