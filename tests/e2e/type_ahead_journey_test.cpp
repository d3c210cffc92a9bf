// Keys typed ahead of a wait window at a clerk's speeds: the maintenance form's sign line,
// opened by leaving the Sign ID, takes the one key typed after the one that opened it, and
// every other key reaches its box in the order typed, whether it came before the line showed
// or after. The form ends the same at every speed.
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>

#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

class TypeAhead : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        showAt();
    }
    // Types keys at msPerKey and waits until the program has handled them. A wait window
    // still up well after the last key is a fault: said, and closed with Escape.
    void typeAt(const std::vector<Stroke>& keys, int msPerKey, OwnWaitWindows& own,
                const std::string& where) {
        Typist typist(keys, msPerKey);
        QTimer rescue;
        rescue.setSingleShot(true);
        bool rescued = false;
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            if (!own.open()) return;
            rescued = true;
            ADD_FAILURE() << where << ": a wait window still waits after the last key";
            typeAhead(QApplication::activeWindow(), {Qt::Key_Escape});
        });
        typist.start();
        waitUntil(
            [&] {
                if (typist.done() && !rescue.isActive() && !rescued) rescue.start(5000);
                return typist.done() && !own.open();
            },
            where + ": the keys typed", 60000);
        settle();
    }
};

// Sign ID 1, Tab (the sign's line shows), the key that closes it, then on through Sign
// Number and History? into the date, which moves on to Time once full.
TEST_F(TypeAhead, TheSignsLineTakesOneKeyAtEverySpeed) {
    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(form, nullptr);
    QWidget* id = form->box("maint2.sign_id");
    QWidget* time = form->box("maint2.time");
    auto* history = form->findChild<QComboBox*>("sign.activity");
    ASSERT_TRUE(id && time && history);

    struct Closer {
        const char* name;
        int key;
    };
    const std::vector<Closer> closers = {
        {"Tab", Qt::Key_Tab}, {"text", Qt::Key_X}, {"Return", Qt::Key_Return}};
    struct Speed {
        int ms;
        bool allClosers;
    };
    const std::vector<Speed> speeds = {{1000, false}, {300, true}, {150, true}, {100, true},
                                       {30, true}};
    for (const Speed& speed : speeds) {
        for (const Closer& c : closers) {
            if (!speed.allClosers && c.key != Qt::Key_Tab) continue;
            const std::string where = std::to_string(speed.ms) + " ms, " + c.name;
            click(form->txtbtns1->cmdAdd);
            ASSERT_TRUE(form->txtbtns1->AddMode()) << where;
            ASSERT_TRUE(waitUntil([id] { return QApplication::focusWidget() == id; },
                                  where + ": the keyboard in Sign ID"));
            const QString historyBefore = history->currentText();
            prompter.clear();
            OwnWaitWindows own(prompter);
            std::vector<Stroke> keys = strokes({Qt::Key_1, Qt::Key_Tab, c.key, Qt::Key_Tab,
                                                Qt::Key_Tab});
            for (const Stroke& s : strokes(QStringLiteral("07152030"))) keys.push_back(s);
            typeAt(keys, speed.ms, own, where);

            ASSERT_EQ(own.waits.size(), 1) << where << ": " << own.waits.join(" | ").toStdString();
            EXPECT_TRUE(own.waits.front().trimmed().endsWith("1-R1-1-STOP-"))
                << where << ": " << own.waits.front().toStdString();
            EXPECT_EQ(own.taken, std::vector<int>{c.key}) << where;
            EXPECT_EQ(form->box("maint2.sign_id")->text().trimmed().toStdString(), "1") << where;
            EXPECT_EQ(form->box("sign.sign_no")->text().trimmed().toStdString(), "1") << where;
            EXPECT_EQ(history->currentText(), historyBefore) << where;
            EXPECT_EQ(form->box("maint2.date")->text().toStdString(), "07/15/2030") << where;
            EXPECT_EQ(QApplication::focusWidget(), time) << where;
            EXPECT_EQ(form->box("maint2.time")->text().remove(u':').trimmed().toStdString(), "")
                << where;
            EXPECT_TRUE(prompter.texts().isEmpty())
                << where << ": " << prompter.texts().join(" | ").toStdString();
            form->txtbtns1->doRevert();
            settle();
            ASSERT_FALSE(form->txtbtns1->EditMode()) << where;
        }
    }
}

}  // namespace
}  // namespace e2e
