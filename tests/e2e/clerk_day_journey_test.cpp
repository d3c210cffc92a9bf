// A clerk's day at 1366 x 768 from the keyboard alone: a box that refuses its value stops
// the Save, the page change or the close that would leave it; keys typed ahead of a wait
// window keep their meaning; and the maintenance day itself, with the sign form open beside.
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QTabWidget>
#include <functional>

#include "items/item_rules.h"
#include "items/raw_form.h"
#include "journey.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

class ClerkDay : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        showAt();
    }
    void typeKeys(const QString& text) {
        for (QChar c : text) key(c.toLatin1());
    }
};

// The refusing checks: a date that is no date, an item number and location another item has.
struct Refusal {
    const char* name;
    QStringList bar;
    const char* table;
    // Fills the form after Add, leaving the focus in the refusing box; returns that box.
    std::function<QWidget*(ClerkDay&, tb::ui::FlForm&)> fill;
    QString message;
};

// What leaves the box.
struct Leaving {
    const char* name;
    std::function<void(ClerkDay&, tb::ui::FlForm&)> act;
    bool pagedOnly = false;
};

TEST_F(ClerkDay, ARefusedBoxStopsTheSavePageChangeAndClose) {
    const auto first = rows("raw").front();
    const std::vector<Refusal> refusals = {
        {"date",
         {"Data Entry", "Sign Maintenance File Form"},
         "maint2",
         [](ClerkDay& t, tb::ui::FlForm& f) -> QWidget* {
             QWidget* date = f.box("maint2.date");
             t.type(date, "13452030");
             return date;
         },
         tb::ui::kInvalidDate},
        {"item",
         {"Data Entry", "Consumable Inventory", "Inventory Master File Form"},
         "raw",
         [first](ClerkDay& t, tb::ui::FlForm& f) -> QWidget* {
             t.type(f.box("raw.loc"), QString::fromStdString(first.at("loc")));
             QWidget* item = f.box("raw.tagnum");
             t.type(item, QString::fromStdString(first.at("tagnum")));
             return item;
         },
         tb::items::kItemExists},
    };
    const std::vector<Leaving> leavings = {
        {"Alt+F, S",
         [](ClerkDay& t, tb::ui::FlForm&) {
             t.key(Qt::Key_F, Qt::AltModifier);
             t.key(Qt::Key_S);
         }},
        {"a click on Save", [](ClerkDay& t, tb::ui::FlForm& f) { t.click(f.txtbtns1->cmdAdd); }},
        {"File > Save",
         [](ClerkDay& t, tb::ui::FlForm&) {
             t.window().findAction({"File", "Save"})->trigger();
             t.settle();
         }},
        {"Ctrl+PgDn",
         [](ClerkDay& t, tb::ui::FlForm&) { t.key(Qt::Key_PageDown, Qt::ControlModifier); },
         true},
        {"close",
         [](ClerkDay& t, tb::ui::FlForm& f) {
             tb::ui::closeForm(&f);
             t.settle();
         }},
    };
    for (const Refusal& r : refusals) {
        for (const Leaving& l : leavings) {
            const std::string where = std::string(r.name) + " / " + l.name;
            ASSERT_EQ(run(r.bar).forms.size(), 1) << where;
            QPointer<tb::ui::FlForm> form = activeForm<tb::ui::FlForm>();
            ASSERT_TRUE(form) << where;
            QTabWidget* pages = form->findChild<QTabWidget*>();
            if (l.pagedOnly && !pages) {
                closeForms();
                continue;
            }
            const size_t before = rows(r.table).size();
            key(Qt::Key_D, Qt::AltModifier);  // Add
            ASSERT_TRUE(form->txtbtns1->AddMode()) << where;
            QWidget* box = r.fill(*this, *form);
            prompter.clear();
            l.act(*this, *form);
            ASSERT_TRUE(form) << where << ": closed";
            EXPECT_TRUE(prompter.showed(r.message))
                << where << ": " << prompter.texts().join(" | ").toStdString();
            EXPECT_EQ(QApplication::focusWidget(), box) << where;
            EXPECT_TRUE(form->txtbtns1->EditMode()) << where;
            if (pages) {
                EXPECT_EQ(pages->currentIndex(), 0) << where;
            }
            EXPECT_EQ(rows(r.table).size(), before) << where << ": saved";
            // Revert leaves the refused box unchecked and drops the record.
            prompter.clear();
            key(Qt::Key_V, Qt::AltModifier);  // Revert
            EXPECT_FALSE(form->txtbtns1->EditMode()) << where;
            EXPECT_FALSE(prompter.showed(r.message)) << where;
            closeForms();
            ASSERT_TRUE(window().mdi()->subWindowList().isEmpty()) << where;
        }
    }
}

// Alt+A, then the sign ID, Tab and the sign number typed before the sign's line shows, or
// the number typed once it shows: either way the line takes the key after the Tab, and the
// keys after it go on to the next box.
TEST_F(ClerkDay, KeysTypedAheadOfTheSignsLineKeepTheirMeaning) {
    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(form, nullptr);
    QWidget* id = form->box("maint2.sign_id");
    QWidget* number = form->box("sign.sign_no");
    for (bool fast : {true, false}) {
        key(Qt::Key_D, Qt::AltModifier);  // Add
        ASSERT_TRUE(form->txtbtns1->AddMode());
        ASSERT_EQ(QApplication::focusWidget(), id);
        OwnWaitWindows own(prompter);
        if (fast) {
            typeAhead(id, {Qt::Key_1, Qt::Key_Tab, Qt::Key_7, Qt::Key_7});
        } else {
            typeAhead(id, {Qt::Key_1, Qt::Key_Tab});
            own.whenShown = [form] { typeAhead(form, {Qt::Key_7, Qt::Key_7}); };
        }
        waitUntil(
            [&] {
                return !own.waits.isEmpty() && QApplication::focusWidget() == number &&
                       !static_cast<QLineEdit*>(number)->text().trimmed().isEmpty();
            },
            "the sign's line shown and the number typed on");
        settle();
        ASSERT_EQ(own.waits.size(), 1) << fast;
        EXPECT_TRUE(own.waits.front().trimmed().endsWith("1-R1-1-STOP-"))
            << own.waits.front().toStdString();
        EXPECT_EQ(form->box("maint2.sign_id")->text().trimmed().toStdString(), "1") << fast;
        EXPECT_EQ(QApplication::focusWidget(), number) << fast;
        EXPECT_EQ(own.taken, std::vector<int>{Qt::Key_7}) << fast;
        EXPECT_EQ(static_cast<QLineEdit*>(number)->text().trimmed().toStdString(), "7") << fast;
        key(Qt::Key_V, Qt::AltModifier);  // Revert
        ASSERT_FALSE(form->txtbtns1->EditMode());
    }
}

// The day: the sign form and the maintenance form opened from the menu bar by Alt alone and
// side by side, a job typed and saved without the mouse, its pages and the other window
// reached by their keys, the sign form showing the stamp the job made.
TEST_F(ClerkDay, AMaintenanceDayByKeyboardWithTheSignFormBeside) {
    auto fromMenu = [this](const char* pad, int downs) {
        key(Qt::Key_Alt, Qt::AltModifier);  // pressed and released alone
        ASSERT_TRUE(window().menuBar()->hasFocus()) << pad;
        key(tb::ui::accessLetter(window().findAction({pad})->text()).unicode());
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(open && open->menuAction() == window().findAction({pad})) << pad;
        if (!open->activeAction()) key(Qt::Key_Down);
        for (int i = 0; i < downs; ++i) key(Qt::Key_Down);
        key(Qt::Key_Return);
    };
    fromMenu("Data Entry", 0);
    auto* signs = activeForm<tb::signs::SignForm>();
    ASSERT_NE(signs, nullptr);
    fromMenu("Data Entry", 1);
    auto* maint = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(maint, nullptr);
    fromMenu("Window", 1);  // Arrange All: side by side
    ASSERT_EQ(window().mdi()->subWindowList().size(), 2);
    ASSERT_EQ(activeForm<tb::upkeep::MaintForm>(), maint);
    ASSERT_TRUE(maint->isAncestorOf(QApplication::focusWidget()));

    const size_t before = rows("maint2").size();
    key(Qt::Key_D, Qt::AltModifier);  // Add: the job numbered, the keyboard in its Sign ID
    ASSERT_TRUE(maint->txtbtns1->AddMode());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(maint->box("maint2.sign_id")));
    typeKeys(QStringLiteral("1"));
    key(Qt::Key_Tab);  // the sign's line
    EXPECT_TRUE(prompter.texts().join(" ").contains("1-R1-1-STOP-"))
        << prompter.texts().join(" | ").toStdString();
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(maint->box("maint2.date")));
    typeKeys(QStringLiteral("07152030"));
    // The Materials page and back, from the box, the date kept.
    QTabWidget* pages = maint->flframe1;
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(maint->box("maint2.date")->text().toStdString(), "07/15/2030");
    key(Qt::Key_F, Qt::AltModifier);  // File > Save
    key(Qt::Key_S);
    EXPECT_FALSE(maint->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();
    const auto jobs = rows("maint2");
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_EQ(jobs.back().at("sign_id"), std::string(19, ' ') + "1");

    // Ctrl+F6: the sign form, which shows the sign's new maintenance date; its pages turn.
    key(Qt::Key_F6, Qt::ControlModifier);
    ASSERT_EQ(activeForm<tb::signs::SignForm>(), signs);
    ASSERT_TRUE(signs->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(signs->box("sign.mantdate")->text().toStdString(), "07/15/2030");
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(signs->flframe1->currentIndex(), 1);
    key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(signs->flframe1->currentIndex(), 0);
    key(Qt::Key_X, Qt::AltModifier);  // Exit
    ASSERT_EQ(window().mdi()->subWindowList().size(), 1);
    EXPECT_TRUE(maint->isAncestorOf(QApplication::focusWidget()));
    expectIndexesSound(dataFolder() / "maint2.dbf");
    expectIndexesSound(dataFolder() / "sign.dbf");
}

}  // namespace
}  // namespace e2e
