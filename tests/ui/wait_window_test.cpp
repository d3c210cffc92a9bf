// The program's own wait window (no scripted prompter installed) and the keyboard buffer:
// which key a wait window takes and which keys and clicks reach the controls, in order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "ui/keys.h"
#include "ui/prompter.h"

namespace {

using tb::ui::WaitKind;

int keyOf(QChar c) { return c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()); }

// Keys as the window system hands them over: queued, delivered by the event loop to the
// window, which passes them to its focused control.
void typeAt(QWidget* window, const QString& text) {
    for (QChar c : text) {
        QWindow* to = window->windowHandle();
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, keyOf(c), Qt::NoModifier, c));
        QCoreApplication::postEvent(to,
                                    new QKeyEvent(QEvent::KeyRelease, keyOf(c), Qt::NoModifier, c));
    }
}
// Keys already in the keyboard buffer.
void buffer(const QString& text) {
    for (QChar c : text) tb::ui::keyboard(keyOf(c), Qt::NoModifier, c);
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

// A box that shows a wait window when it is handed "!", as a box does on leaving it.
class Opener : public QObject {
  public:
    WaitKind kind = WaitKind::Key;
    std::vector<int> taken;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->text() != u"!")
            return false;
        taken.push_back(tb::ui::prompter().wait({QStringLiteral("SIGN 1-R1-1-STOP-"), kind, 5}));
        return true;
    }
};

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
        line->installEventFilter(&opener);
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
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        tb::ui::flushKeyboard();
        QCoreApplication::processEvents();
        return line->text();
    }
    tb::ui::Prompter* scripted = nullptr;
    QWidget form;
    QLineEdit* line = nullptr;
    QPushButton* button = nullptr;
    Opener opener;
    int clicks = 0;
};

// Where the keys were when the window opened: the key after the one that opened it is the
// window's, the others reach the box in the order typed.
TEST_F(WaitWindow, AWaitingWindowTakesTheNextKeyWhereverItWas) {
    struct Case {
        const char* name;
        QString buffered;  // in the keyboard buffer
        QString queued;    // on their way from the window system
        QString later;     // typed once the window shows
        int key;
        QString box;
    };
    const std::vector<Case> cases = {
        {"typed ahead", "", "0605", "", Qt::Key_0, "605"},
        {"in the buffer", "06", "", "", Qt::Key_0, "6"},
        {"buffer, then typed ahead", "0", "65", "", Qt::Key_0, "65"},
        {"typed once it shows", "", "", "0605", Qt::Key_0, "605"},
        {"typed ahead and after", "", "06", "05", Qt::Key_0, "605"},
    };
    for (WaitKind kind : {WaitKind::Key, WaitKind::Timed}) {
        for (const Case& c : cases) {
            const std::string where =
                std::string(c.name) + (kind == WaitKind::Key ? " / key" : " / timed");
            line->clear();
            buffer(c.buffered);
            typeAt(&form, c.queued);
            if (!c.later.isEmpty()) QTimer::singleShot(0, line, [&] { typeAt(&form, c.later); });
            const int key =
                tb::ui::prompter().wait({QStringLiteral("SIGN 1-R1-1-STOP-"), kind, 30});
            EXPECT_EQ(key, c.key) << where;
            EXPECT_EQ(typed(), c.box) << where;
        }
    }
}

// A window opened by a key takes the one typed after it, whether the keys came from the
// window system or the buffer handed them over; keys after reach the box in order.
TEST_F(WaitWindow, AWindowOpenedByAKeyTakesTheKeyAfterIt) {
    for (bool buffered : {false, true}) {
        for (WaitKind kind : {WaitKind::Key, WaitKind::Timed}) {
            line->clear();
            opener.taken.clear();
            opener.kind = kind;
            if (buffered)
                buffer(QStringLiteral("a!b!cd"));
            else
                typeAt(&form, QStringLiteral("a!b!cd"));
            EXPECT_EQ(typed(), QStringLiteral("ad")) << buffered;
            EXPECT_EQ(opener.taken, (std::vector<int>{Qt::Key_B, Qt::Key_C})) << buffered;
        }
    }
    // Typed one after the other, each handled before the next.
    line->clear();
    opener.taken.clear();
    opener.kind = WaitKind::Key;
    QTimer::singleShot(0, line, [this] { typeAt(&form, QStringLiteral("b")); });
    typeAt(&form, QStringLiteral("a!"));
    EXPECT_EQ(typed(), QStringLiteral("a"));
    EXPECT_EQ(opener.taken, std::vector<int>{Qt::Key_B});
}

TEST_F(WaitWindow, AClickClosesItAndOnlyThatClickIsTaken) {
    clickAt(button);  // closes it
    clickAt(button);  // reaches its button after the window
    EXPECT_EQ(tb::ui::prompter().waitKey(QStringLiteral("Press a key")), 0);
    typed();
    EXPECT_EQ(clicks, 1);
    // Keys typed behind the click reach the box.
    clickAt(button);
    typeAt(&form, QStringLiteral("ab"));
    line->clear();
    EXPECT_EQ(tb::ui::prompter().waitKey(QStringLiteral("Press a key")), 0);
    EXPECT_EQ(typed(), QStringLiteral("ab"));
}

// A window that does not wait never takes a key or a click: they reach their controls once
// the step that showed it is done, before the keys typed after.
TEST_F(WaitWindow, ANoWaitWindowTakesNothing) {
    typeAt(&form, QStringLiteral("ab"));
    clickAt(button);
    tb::ui::prompter().waitNoWait(QStringLiteral("Time Worked 08:30:00"));
    EXPECT_EQ(line->text(), QString()) << "handed over in the middle of the step";
    typeAt(&form, QStringLiteral("c"));
    EXPECT_EQ(typed(), QStringLiteral("abc"));
    EXPECT_EQ(clicks, 1);
}

// A question is answered by a key typed once it shows: keys in the buffer when it opened wait
// and reach the box after it, in order, ahead of those typed later.
TEST_F(WaitWindow, AQuestionTakesNoKeyTypedAheadOfIt) {
    for (const char* answer : {"y", "n"}) {
        line->clear();
        buffer(QStringLiteral("nab"));
        QTimer::singleShot(0, line, [answer] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            typeAt(box, QString::fromLatin1(answer));
        });
        const tb::ui::Answer a = tb::ui::prompter().message(
            QStringLiteral("Would you like to add this record?"), tb::ui::Buttons::YesNo,
            tb::ui::Icon::Question);
        EXPECT_EQ(a, *answer == 'y' ? tb::ui::Answer::Yes : tb::ui::Answer::No) << answer;
        typeAt(&form, QStringLiteral("c"));
        EXPECT_EQ(typed(), QStringLiteral("nabc")) << answer;
    }
}

TEST_F(WaitWindow, ATimedWindowEndsByItselfWhenNothingIsTyped) {
    EXPECT_EQ(tb::ui::prompter().waitTimed(QStringLiteral("Saved"), 0.05), 0);
    typeAt(&form, QStringLiteral("xy"));
    EXPECT_EQ(typed(), QStringLiteral("xy"));
}

}  // namespace
