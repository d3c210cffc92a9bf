// Return on a focused button presses it, as Space does: the sign form's Bottom, its Browse
// and the browse screen's "Browse/New Filter". Alt with a letter nothing takes types nothing.
#include <QLineEdit>
#include <QTest>

#include "journey.h"
#include "signs/sign_form.h"
#include "ui/browse_selection.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

class ReturnOnButtons : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        showAt();
    }
    // Return to w, with the keyboard there.
    void returnOn(QWidget* w) {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([w] { return QApplication::focusWidget() == w; }, "the focus"));
        QTest::keyClick(w, Qt::Key_Return);
    }
};

TEST_F(ReturnOnButtons, ReturnPressesTheFocusedButton) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::FlForm>();
    ASSERT_NE(form, nullptr);
    tb::ui::TxtBtns* buttons = form->txtbtns1;
    click(buttons->cmdTop);
    ASSERT_FALSE(buttons->EndFile());
    returnOn(buttons->cmdEnd);
    settle();
    EXPECT_TRUE(buttons->EndFile()) << "Bottom";

    // Browse, the screen's "Browse/New Filter", and the window it opens, all by Return.
    bool screenShown = false, windowShown = false;
    whenModal([&](QWidget* m) {
        auto* screen = qobject_cast<tb::ui::BrowseSelectionForm*>(m);
        ASSERT_NE(screen, nullptr) << m->windowTitle().toStdString();
        screenShown = true;
        whenModal([&](QWidget* w) {
            windowShown = true;
            QApplication::setActiveWindow(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        returnOn(screen->button(QStringLiteral("cmdcont")));
    });
    returnOn(buttons->cmdBrowse);
    settle();
    EXPECT_TRUE(screenShown) << "Browse";
    EXPECT_TRUE(windowShown) << "Browse/New Filter";
    closeForms();
}

// Alt with a letter that is no menu's or button's leaves the box as it was; the letter alone
// and AltGr's character type.
TEST_F(ReturnOnButtons, AltWithALetterNothingTakesTypesNothing) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::FlForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    settle();
    QLineEdit* box = form->box("sign.legend");
    ASSERT_NE(box, nullptr);
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([box] { return QApplication::focusWidget() == box; }, "the focus"));
    QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_J, Qt::AltModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(box->text(), QString());
    QTest::keyClick(box, Qt::Key_R);
    QTest::keyClick(box, Qt::Key_1);
    settle();
    EXPECT_EQ(box->text().trimmed(), QStringLiteral("r1"));
    click(form->txtbtns1->cmdEdit);  // Revert
    settle();
    closeForms();
}

}  // namespace
}  // namespace e2e
