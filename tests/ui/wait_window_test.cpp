// The program's own wait window (no scripted prompter installed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "ui/prompter.h"

namespace {

using tb::ui::kTypeAheadMs;

void pressLater(QWidget* to, int ms, Qt::Key key) {
    QTimer::singleShot(ms, to, [to, key] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    });
}

// A box left by auto-advance shows its message while the user's next key is already on its
// way: that key must not take the message away unread.
TEST(WaitWindow, AKeyTypedAheadDoesNotDismissIt) {
    tb::ui::Prompter* scripted = tb::ui::installedPrompter();
    tb::ui::setPrompter(nullptr);
    QLineEdit box;
    box.show();
    pressLater(&box, 0, Qt::Key_Tab);
    pressLater(&box, kTypeAheadMs + 150, Qt::Key_Space);
    const int key = tb::ui::prompter().waitKey(QStringLiteral("PERCENTAGE SHOULD BE 100 OR LESS"));
    tb::ui::setPrompter(scripted);
    EXPECT_EQ(key, Qt::Key_Space);
}

}  // namespace
