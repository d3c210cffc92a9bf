// Window > Arrange All and Cascade on a 1366 x 768 screen with three forms open: every
// window lies wholly in the area, its title, pages and buttons in view, each control in view
// once it has the focus (a form larger than its place scrolls inside its frame), and the
// area itself never scrolls. Then the clerk's day with the sign form and the maintenance
// form side by side: a job's material line and a sign's edit typed and saved.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabBar>

#include "journey.h"
#include "purchasing/material_grid.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/form_builder.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

constexpr int kTitleBar = 24;  // the window manager's, above the main window

class Arrange : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        showAt(1366, 768 - kTitleBar);
    }
    // w is in view: all of it, or, when it is larger than the part of the form in view, its
    // start and as much of it as that part holds.
    static bool wholeInView(QWidget* w, QMdiArea* area) {
        const QRect full(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        QRect clip = area->viewport()->rect();
        for (QWidget* p = w->parentWidget(); p && p != area->viewport(); p = p->parentWidget())
            clip &= QRect(p->mapTo(area->viewport(), QPoint(0, 0)), p->size());
        const QRect shown = full & clip;
        if (full.isEmpty() || shown.isEmpty()) return false;
        if (shown == full) return true;
        auto fills = [](int part, int whole, int room) {
            return whole <= room ? part == whole : part >= room - 8;
        };
        return shown.topLeft() == full.topLeft() &&
               fills(shown.width(), full.width(), clip.width()) &&
               fills(shown.height(), full.height(), clip.height());
    }
    static QString nameOf(QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    }
    // The window's title, pages and buttons in view as placed, then every control that
    // takes the Tab on each page once it has the focus.
    void expectReachable(QMdiSubWindow* sub, const std::string& how) {
        QMdiArea* area = window().mdi();
        area->setActiveSubWindow(sub);
        settle();
        auto* form = qobject_cast<tb::ui::FlForm*>(sub->widget());
        ASSERT_NE(form, nullptr) << how;
        const std::string where = how + " " + sub->windowTitle().toStdString();
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
            << where << ": the window leaves the area";
        EXPECT_TRUE(wholeInView(form->Label1, area)) << where << ": the title";
        for (QPushButton* b : form->txtbtns1->findChildren<QPushButton*>())
            EXPECT_TRUE(wholeInView(b, area)) << where << ": " << b->text().toStdString();
        QTabWidget* pages = form->findChild<QTabWidget*>();
        if (pages) {
            EXPECT_TRUE(wholeInView(pages->tabBar(), area)) << where << ": the pages";
        }
        const int count = pages ? pages->count() : 1;
        int checked = 0;
        for (int page = 0; page < count; ++page) {
            if (pages) {
                pages->setCurrentIndex(page);
                settle();
            }
            for (QWidget* w : form->findChildren<QWidget*>()) {
                if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
                    w->focusProxy())
                    continue;
                w->setFocus(Qt::TabFocusReason);
                settle();
                ++checked;
                EXPECT_TRUE(wholeInView(w, area))
                    << where << (pages ? " " + pages->tabText(page).toStdString() : std::string())
                    << ": " << nameOf(w).toStdString();
            }
        }
        if (pages) pages->setCurrentIndex(0);
        EXPECT_GT(checked, 5) << where;
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << where << ": the area scrolls";
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << where << ": the area scrolls";
    }
    void windowBar(const char* caption) {
        window().findAction({"Window", caption})->trigger();
        settle();
    }
};

TEST_F(Arrange, ArrangeAllAndCascadeKeepEveryControlOfThreeFormsInView) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1);
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    const QList<QMdiSubWindow*> subs = window().mdi()->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    for (const char* how : {"Arrange All", "Cascade"}) {
        windowBar(how);
        if (std::string(how) == "Arrange All") {
            // Side by side: no two windows overlap.
            for (QMdiSubWindow* a : subs)
                for (QMdiSubWindow* b : subs)
                    if (a != b) {
                        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                            << a->windowTitle().toStdString() << " over "
                            << b->windowTitle().toStdString();
                    }
        }
        for (QMdiSubWindow* sub : subs) expectReachable(sub, how);
    }
}

// The clerk's day with the two forms side by side: a job with a material line on the
// maintenance form, then an edit of the sign on the sign form, both saved.
TEST_F(Arrange, TheClerksDayWithTheSignAndMaintenanceFormsSideBySide) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* signs = activeForm<tb::signs::SignForm>();
    ASSERT_NE(signs, nullptr);
    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1);
    auto* maint = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(maint, nullptr);
    windowBar("Arrange All");
    QMdiSubWindow* left = qobject_cast<QMdiSubWindow*>(signs->parentWidget());
    QMdiSubWindow* right = qobject_cast<QMdiSubWindow*>(maint->parentWidget());
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->geometry().top(), right->geometry().top());
    EXPECT_LE(left->geometry().right(), right->geometry().left()) << "side by side";
    EXPECT_LE(right->geometry().right(), window().mdi()->viewport()->width());

    // The job, from the keyboard: Add, its sign, its date; a material line on its page.
    window().mdi()->setActiveSubWindow(right);
    settle();
    const size_t jobsBefore = rows("maint2").size();
    const size_t linesBefore = rows("rsal").size();
    key(Qt::Key_D, Qt::AltModifier);  // Add
    ASSERT_TRUE(maint->txtbtns1->AddMode());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(maint->box("maint2.sign_id")));
    key(Qt::Key_1);
    key(Qt::Key_Tab);
    type(maint->box("maint2.date"), "07162030");
    key(Qt::Key_Tab);
    EXPECT_TRUE(wholeInView(QApplication::focusWidget(), window().mdi()));
    key(Qt::Key_PageDown, Qt::ControlModifier);  // Materials
    ASSERT_EQ(maint->flframe1->currentIndex(), 1);
    menu(maint->Grid1, 1);  // Add Record
    ASSERT_EQ(maint->Grid1->model()->rowCount(), 1);
    typeIn(maint->Grid1, 0, "tagnum", "POST-U-10");
    typeIn(maint->Grid1, 0, "rcvqty", "2");
    EXPECT_TRUE(wholeInView(maint->Grid1, window().mdi()) ||
                wholeInView(QApplication::focusWidget(), window().mdi()));
    key(Qt::Key_F, Qt::AltModifier);  // File > Save
    key(Qt::Key_S);
    EXPECT_FALSE(maint->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(rows("maint2").size(), jobsBefore + 1);
    const auto lines = rows("rsal");
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines.back().at("tagnum"), "POST-U-10");
    EXPECT_EQ(lines.back().at("rcvqty"), "2");

    // The sign beside it: Edit, a comment typed, saved.
    key(Qt::Key_F6, Qt::ControlModifier);
    ASSERT_EQ(activeForm<tb::signs::SignForm>(), signs);
    key(Qt::Key_I, Qt::AltModifier);  // Edit
    ASSERT_TRUE(signs->txtbtns1->EditMode());
    QWidget* comments = signs->box("sign.comments");
    ASSERT_NE(comments, nullptr);
    type(comments, "SEEN BESIDE THE JOB");
    EXPECT_TRUE(wholeInView(comments, window().mdi())) << "the box scrolled into view";
    key(Qt::Key_F, Qt::AltModifier);  // File > Save
    key(Qt::Key_S);
    EXPECT_FALSE(signs->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();
    bool saved = false;
    for (const auto& r : rows("sign"))
        if (r.at("comments") == "SEEN BESIDE THE JOB") saved = true;
    EXPECT_TRUE(saved);
    // Neither window moved off the screen meanwhile.
    EXPECT_TRUE(window().mdi()->viewport()->rect().contains(left->geometry()));
    EXPECT_TRUE(window().mdi()->viewport()->rect().contains(right->geometry()));
    expectIndexesSound(dataFolder() / "rsal.dbf");
    expectIndexesSound(dataFolder() / "sign.dbf");
}

}  // namespace
}  // namespace e2e
