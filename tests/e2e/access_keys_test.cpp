// The keyboard over every window of the menu tree on the demo, at 1366 x 768: no access
// letter is taken twice among the controls shown together, nor is a letter the menu bar's
// pads show (each page, in View, Add and Edit state), the menu bar is reached by Alt alone, the page keys turn every paged form from
// any control on it, and Ctrl+F6 and the Window menu reach the open windows.
#include <QComboBox>
#include <QMenuBar>
#include <QTabWidget>

#include "frame/menu_tree.h"
#include "journey.h"
#include "ui/flform.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

using tb::frame::MenuAction;
using tb::frame::MenuNode;

// The bars that open a form or run a program, with what they run.
std::vector<std::pair<QStringList, MenuAction>> bars(const std::vector<MenuNode>& tree) {
    std::vector<std::pair<QStringList, MenuAction>> out;
    for (const TreeBar& b : treeBars(tree))
        if (b.node.action == MenuAction::Form || b.node.action == MenuAction::Program)
            out.emplace_back(b.path, b.node.action);
    return out;
}

class AccessKeys : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        showAt();
    }
    // The letters the menu bar shows underlined.
    QSet<QChar> padLetters() {
        QSet<QChar> out;
        for (QAction* pad : window().menuBar()->actions())
            if (QChar c = tb::ui::accessLetter(pad->text()); !c.isNull()) out << c;
        return out;
    }
    // The controls of w whose letter is a pad's: Alt + it would not open the pad. Only a
    // window in the main window stands under the bar (a report window has no bar); System
    // Variables' Abort keeps its A.
    QStringList padClashes(QWidget* w) {
        QStringList out;
        if (w->window() != &window()) return out;
        for (QChar c : padLetters())
            for (QWidget* on : tb::ui::accessKeyControls(w, c)) {
                auto* b = qobject_cast<QAbstractButton*>(on);
                if (b && b->objectName() == u"cmdAbort" && c == u'A') continue;
                const QString name = b ? b->text() : on->objectName();
                out << QStringLiteral("Alt+%1 on %2 and the pad").arg(c).arg(name);
            }
        return out;
    }
    // The clashes on every page of the window's page frames.
    QStringList everyPage(QWidget* w) {
        QStringList found;
        auto add = [&](const QString& where) {
            for (const QString& f : accessKeyClashes(w) + padClashes(w))
                if (!found.contains(where + f)) found << where + f;
        };
        add({});
        for (QTabWidget* pages : w->findChildren<QTabWidget*>()) {
            if (!pages->isVisible()) continue;
            for (int i = 1; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                settle();
                add(pages->tabText(i) + QStringLiteral(": "));
            }
            pages->setCurrentIndex(0);
            settle();
        }
        return found;
    }
};

TEST_F(AccessKeys, NoLetterIsTakenTwiceInAnyWindowOfTheMenu) {
    const auto all = bars(app().tree());
    int windows = 0;
    for (const auto& [path, kind] : all) {
        const std::string where = path.join(" > ").toStdString();
        const QList<QMdiSubWindow*> before = window().mdi()->subWindowList();
        const QWidgetList tops = QApplication::topLevelWidgets();
        QApplication::setActiveWindow(&window());
        QAction* a = bar(path);
        if (!a || !a->isEnabled()) continue;
        // Report windows stay open beside the program; forms open in the window.
        QWidget* shown = nullptr;
        if (kind == MenuAction::Form) {
            const Outcome o = run(path);
            QMdiSubWindow* sub = window().mdi()->activeSubWindow();
            if (!o.forms.isEmpty() && sub && !before.contains(sub)) shown = sub->widget();
        } else {
            a->trigger();
            settle();
            const QList<QDialog*> opened = modelessSince(tops);
            if (!opened.isEmpty()) shown = opened.front();
        }
        if (!shown) {
            closeForms();
            for (QDialog* d : modelessSince(tops)) d->close();
            settle();
            continue;
        }
        ++windows;
        QStringList found = everyPage(shown);
        // In Add and Edit state the button set reads Save and Revert, and some buttons show.
        if (auto* form = qobject_cast<tb::ui::FlForm*>(shown); form && form->txtbtns1) {
            for (QPushButton* start : {form->txtbtns1->cmdEdit, form->txtbtns1->cmdAdd}) {
                if (!start->isEnabled() || form->txtbtns1->EditMode()) continue;
                const QString mode = start == form->txtbtns1->cmdAdd ? QStringLiteral("Add: ")
                                                                     : QStringLiteral("Edit: ");
                start->click();
                settle();
                if (!form->txtbtns1->EditMode()) continue;
                for (const QString& f : everyPage(shown))
                    if (!found.contains(f)) found << mode + f;
                form->txtbtns1->cmdEdit->click();  // Revert
                settle();
            }
        }
        EXPECT_TRUE(found.isEmpty()) << where << ":\n  " << found.join("\n  ").toStdString();
        closeForms();
        for (QDialog* d : modelessSince(tops)) d->close();
        settle();
    }
    EXPECT_GT(windows, 40);
}

// The pads' letters differ, and Alt pressed and released alone puts the keyboard on the
// menu bar, where a letter opens its pad even with a form open whose buttons take it.
TEST_F(AccessKeys, AltAloneReachesEveryPadWithAFormOpen) {
    QSet<QChar> letters;
    for (QAction* pad : window().menuBar()->actions()) {
        const QChar c = tb::ui::accessLetter(pad->text());
        ASSERT_FALSE(c.isNull()) << pad->text().toStdString();
        EXPECT_FALSE(letters.contains(c)) << pad->text().toStdString();
        letters << c;
    }
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::FlForm>();
    ASSERT_NE(form, nullptr);
    for (const char* pad : {"Edit", "Tools", "Reports", "Data Entry", "Favorites"}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && form->isAncestorOf(focus)) << pad;
        key(Qt::Key_Alt, Qt::AltModifier);  // pressed and released alone
        EXPECT_TRUE(window().menuBar()->hasFocus()) << pad;
        const QChar letter = tb::ui::accessLetter(window().findAction({pad})->text());
        key(letter.unicode());
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr) << pad;
        EXPECT_EQ(open->menuAction(), window().findAction({pad})) << pad;
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << pad;
        window().focusActiveForm();
        settle();
    }
    EXPECT_FALSE(form->txtbtns1->EditMode()) << "no Add ran";
}

// Escape out of a pad, opened from the bar (Alt alone, then its letter) or by Alt + its
// letter, gives the keyboard back to the control it left: Tab then moves on from there.
TEST_F(AccessKeys, EscapeOutOfAPadReturnsToTheControlItLeft) {
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::FlForm>();
    ASSERT_NE(form, nullptr);
    QWidget* start = tb::ui::firstControl(form);
    ASSERT_NE(start, nullptr);
    for (const bool fromBar : {true, false}) {
        for (const char* pad : {"File", "Reports", "Window"}) {
            const std::string where = std::string(pad) + (fromBar ? " from the bar" : " by Alt+letter");
            focus(start);
            const QChar letter = tb::ui::accessLetter(window().findAction({pad})->text());
            if (fromBar) {
                key(Qt::Key_Alt, Qt::AltModifier);
                ASSERT_TRUE(window().menuBar()->hasFocus()) << where;
                key(letter.unicode());
            } else {
                key(letter.unicode(), Qt::AltModifier);
            }
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(open, nullptr) << where;
            EXPECT_EQ(open->menuAction(), window().findAction({pad})) << where;
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == start; },
                                  "the focus back on the form's first control after " + where));
            EXPECT_FALSE(window().menuBar()->hasFocus()) << where;
            EXPECT_EQ(window().menuBar()->activeAction(), nullptr) << where;
            key(Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), start) << where << ": Tab moves on";
            EXPECT_TRUE(form->isAncestorOf(QApplication::focusWidget())) << where;
        }
    }
}

// Ctrl+PgDn / Ctrl+PgUp and Ctrl+Tab / Ctrl+Shift+Tab turn the pages of every paged form
// from its first control (a list keeps its value), and the window stays the active one.
TEST_F(AccessKeys, PageKeysTurnEveryPagedForm) {
    const auto all = bars(app().tree());
    // A second window open beside: Ctrl+Tab does not go there.
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    int paged = 0;
    for (const auto& [path, kind] : all) {
        if (kind != MenuAction::Form) continue;
        const std::string where = path.join(" > ").toStdString();
        const QList<QMdiSubWindow*> before = window().mdi()->subWindowList();
        const Outcome o = run(path);
        QMdiSubWindow* sub = window().mdi()->activeSubWindow();
        if (o.forms.isEmpty() || !sub || before.contains(sub)) continue;
        QWidget* form = sub->widget();
        QTabWidget* pages = nullptr;
        for (QTabWidget* t : form->findChildren<QTabWidget*>())
            if (t->isVisible() && t->count() > 1) pages = t;
        if (pages) {
            ++paged;
            QWidget* on = nullptr;
            // A list on the first page, else its first control.
            for (QComboBox* c : pages->widget(0)->findChildren<QComboBox*>())
                if (c->isVisible() && c->isEnabled() && !on) on = c;
            if (!on) on = tb::ui::firstControl(pages->widget(0));
            if (!on) on = tb::ui::firstControl(form);
            ASSERT_NE(on, nullptr) << where;
            focus(on);
            auto* list = qobject_cast<QComboBox*>(on);
            const int value = list ? list->currentIndex() : -1;
            key(Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), 1) << where;
            EXPECT_TRUE(form->isAncestorOf(QApplication::focusWidget())) << where;
            key(Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), 0) << where;
            if (list) {
                EXPECT_EQ(list->currentIndex(), value) << where;
            }
            key(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(pages->currentIndex(), 1) << where;
            key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(pages->currentIndex(), 0) << where;
            EXPECT_EQ(window().mdi()->activeSubWindow(), sub) << where;
        }
        tb::ui::closeForm(form);
        settle();
    }
    EXPECT_GE(paged, 3);
}

// Ctrl+F6 goes to the next window, and the Window menu lists the open ones, the active one
// checked; choosing one goes there.
TEST_F(AccessKeys, CtrlF6AndTheWindowMenuReachTheOpenWindows) {
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    QMdiSubWindow* town = window().mdi()->activeSubWindow();
    ASSERT_EQ(run({"Data Entry", "Road Class Table File"}).forms.size(), 1);
    QMdiSubWindow* cls = window().mdi()->activeSubWindow();
    ASSERT_NE(town, cls);
    key(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(window().mdi()->activeSubWindow(), town);
    EXPECT_TRUE(town->widget()->isAncestorOf(QApplication::focusWidget()));
    key(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(window().mdi()->activeSubWindow(), cls);

    QMenu* pad = window().findAction({"Window"})->menu();
    ASSERT_NE(pad, nullptr);
    QMetaObject::invokeMethod(pad, "aboutToShow");
    QStringList listed;
    QAction* toTown = nullptr;
    for (QAction* a : pad->actions()) {
        if (!a->property("tbWindowList").toBool() || a->isSeparator()) continue;
        listed << a->text();
        if (a->text().contains(town->windowTitle())) toTown = a;
        EXPECT_EQ(a->isChecked(), a->text().contains(cls->windowTitle()));
    }
    EXPECT_EQ(listed.size(), 2) << listed.join(" | ").toStdString();
    ASSERT_NE(toTown, nullptr);
    toTown->trigger();
    settle();
    EXPECT_EQ(window().mdi()->activeSubWindow(), town);
    // Asked again, the list is not doubled.
    QMetaObject::invokeMethod(pad, "aboutToShow");
    int again = 0;
    for (QAction* a : pad->actions())
        if (a->property("tbWindowList").toBool() && !a->isSeparator()) ++again;
    EXPECT_EQ(again, 2);
}

}  // namespace
}  // namespace e2e
