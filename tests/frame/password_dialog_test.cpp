#include "frame/password_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace tb::frame {
namespace {

// Types into the box of the open dialog and leaves it with Enter.
void typeWhenShown(PasswordDialog& d, const QString& text) {
    QTimer::singleShot(0, &d, [&d, text] {
        QTest::keyClicks(d.box(), text);
        QTest::keyClick(d.box(), Qt::Key_Return);
    });
}

TEST(PasswordDialog, OneShowingPerTryAndTheBoxIsClearedAfter) {
    PasswordDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Please Enter Password"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Please Enter password to Begin Program"));
    EXPECT_EQ(d.box()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);

    typeWhenShown(d, QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(d.ask(), "abcdefghij");  // the box takes ten characters
    EXPECT_TRUE(d.box()->text().isEmpty());

    typeWhenShown(d, QStringLiteral("second"));
    EXPECT_EQ(d.ask(), "second");
}

}  // namespace
}  // namespace tb::frame
