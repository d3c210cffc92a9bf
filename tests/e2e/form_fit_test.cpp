// Every form of the menu tree opened on the demo in a 1366 x 768 window, as a clerk meets
// it: the keyboard is inside the new form, no box cuts the value it shows, no caption or
// grid header is cut, every button lies inside the form, and no two controls share an
// access key. Then the keyboard alone: Alt + letter reaches the form's button, closing a
// form hands the keyboard to the one left, and type-ahead is kept.
#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "frame/menu_tree.h"
#include "journey.h"
#include "ui/flform.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

using tb::frame::MenuAction;
using tb::frame::MenuNode;

void formBars(const std::vector<MenuNode>& nodes, const QStringList& path,
              std::vector<QStringList>& out) {
    for (const MenuNode& n : nodes) {
        if (n.isSeparator()) continue;
        QStringList here = path;
        here << QString::fromStdString(tb::frame::plainCaption(n.caption));
        if (n.children.empty() && n.action == MenuAction::Form) out.push_back(here);
        formBars(n.children, here, out);
    }
}

// The width a line edit has for its text.
int textRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins tm = e->textMargins();
    return r.width() - 4 - tm.left() - tm.right();
}

QString plain(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// What is wrong with the form as it is shown now; empty when nothing.
QStringList faults(QWidget* form, QMdiArea* area) {
    QStringList out;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->echoMode() != QLineEdit::Normal) continue;
        if (qobject_cast<QAbstractItemView*>(e->parentWidget())) continue;  // a cell's editor
        const QString shown = e->displayText().trimmed();
        if (e->fontMetrics().horizontalAdvance(shown) > textRoom(e))
            out << QStringLiteral("box %1 cuts \"%2\"").arg(e->objectName(), shown);
    }
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        if (Qt::mightBeRichText(l->text())) continue;
        const QString text = plain(l->text());
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
        if (widest > l->contentsRect().width() - 2 * l->margin())
            out << QStringLiteral("label \"%1\" cut").arg(text);
    }
    for (QTableView* t : form->findChildren<QTableView*>()) {
        if (!t->isVisible() || !t->model()) continue;
        QHeaderView* h = t->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const QString head = t->model()->headerData(c, Qt::Horizontal).toString();
            if (h->fontMetrics().horizontalAdvance(head) > h->sectionSize(c) - 4)
                out << QStringLiteral("header \"%1\" cut").arg(head);
        }
    }
    // Inside the form, and on the screen or within the area's scrolling.
    QWidget* viewport = area->viewport();
    const QScrollBar* h = area->horizontalScrollBar();
    const QScrollBar* v = area->verticalScrollBar();
    const QRect room(h->minimum() - h->value(), v->minimum() - v->value(),
                     viewport->width() + h->maximum() - h->minimum(),
                     viewport->height() + v->maximum() - v->minimum());
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || qobject_cast<QAbstractItemView*>(b->parentWidget())) continue;
        const QRect inForm(b->mapTo(form, QPoint(0, 0)), b->size());
        const QRect onScreen(b->mapTo(viewport, QPoint(0, 0)), b->size());
        if (!form->rect().contains(inForm) || !room.contains(onScreen))
            out << QStringLiteral("button \"%1\" outside: %2,%3 %4x%5 in %6x%7")
                       .arg(plain(b->text()))
                       .arg(inForm.x())
                       .arg(inForm.y())
                       .arg(inForm.width())
                       .arg(inForm.height())
                       .arg(form->width())
                       .arg(form->height());
    }
    for (QChar c = u'A'; c <= u'Z'; c = QChar(c.unicode() + 1)) {
        const QList<QWidget*> on = tb::ui::accessKeyControls(form, c);
        if (on.size() > 1) {
            QStringList names;
            for (QWidget* w : on)
                if (auto* b = qobject_cast<QAbstractButton*>(w))
                    names << plain(b->text());
                else
                    names << w->objectName();
            out << QStringLiteral("Alt+%1 on %2").arg(c).arg(names.join(QStringLiteral(", ")));
        }
    }
    return out;
}

class FormFit : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        window().resize(1366, 768);
        window().show();
        QApplication::setActiveWindow(&window());
        settle();
    }
};

TEST_F(FormFit, EveryFormOfTheMenuOpensFocusedAndWhole) {
    std::vector<QStringList> bars;
    formBars(app().tree(), {}, bars);
    ASSERT_GT(bars.size(), 20u);
    int forms = 0;
    for (const QStringList& path : bars) {
        const std::string where = path.join(" > ").toStdString();
        const QList<QMdiSubWindow*> before = window().mdi()->subWindowList();
        QApplication::setActiveWindow(&window());
        const Outcome o = run(path);
        QMdiSubWindow* sub = window().mdi()->activeSubWindow();
        if (o.forms.isEmpty() || !sub || before.contains(sub)) {
            closeForms();
            continue;  // a dialog, or a bar not built
        }
        ++forms;
        QWidget* form = sub->widget();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && form->isAncestorOf(focus))
            << where << ": focus on " << (focus ? focus->metaObject()->className() : "nothing");
        QStringList found = faults(form, window().mdi());
        // It opens with its top-left corner in view.
        const QPoint corner = sub->mapTo(window().mdi()->viewport(), QPoint(0, 0));
        if (corner.x() < 0 || corner.y() < 0)
            found << QStringLiteral("opens at %1,%2").arg(corner.x()).arg(corner.y());
        // Every page of a page frame, as the user turns to it.
        for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
            if (!pages->isVisible()) continue;
            for (int i = 1; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                settle();
                for (const QString& f : faults(form, window().mdi()))
                    if (!found.contains(f)) found << pages->tabText(i) + QStringLiteral(": ") + f;
            }
            pages->setCurrentIndex(0);
        }
        EXPECT_TRUE(found.isEmpty()) << where << ":\n  " << found.join("\n  ").toStdString();
        closeForms();
    }
    EXPECT_GT(forms, 20);
}

// Alt+A on a form is its Add button, not the Favorites or Data Entry pad.
TEST_F(FormFit, AltAReachesTheFormsAdd) {
    ASSERT_EQ(run({"Data Entry", "Road Class Table File"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::FlForm>();
    ASSERT_NE(form, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && form->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_A, Qt::AltModifier);
    settle();
    EXPECT_TRUE(form->txtbtns1->AddMode);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Revert with Alt+R, then the pads are still there with Alt alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    settle();
    EXPECT_FALSE(form->txtbtns1->EditMode);
}

// The journey: two forms from the menu, typed into from the keyboard only; the one closed
// hands the keyboard back to the other, where typing goes on and is saved.
TEST_F(FormFit, TwoFormsByKeyboardOneClosedTypingGoesOnAndIsSaved) {
    auto typeKeys = [this](const QString& text) {
        for (QChar c : text) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, c.toLatin1());
        }
        settle();
    };
    auto alt = [this](char letter) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key(QChar(letter).toUpper().unicode()), Qt::AltModifier);
        settle();
    };
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    auto* town = activeForm<tb::ui::FlForm>();
    ASSERT_NE(town, nullptr);
    alt('a');  // Add: the focus goes to the first box
    ASSERT_TRUE(town->txtbtns1->AddMode);
    typeKeys(QStringLiteral("09"));

    ASSERT_EQ(run({"Data Entry", "Road Class Table File"}).forms.size(), 1);
    auto* cls = activeForm<tb::ui::FlForm>();
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls, town);
    ASSERT_TRUE(cls->isAncestorOf(QApplication::focusWidget()));
    alt('a');
    typeKeys(QStringLiteral("GRAVEL"));
    alt('r');  // Revert
    alt('x');  // Exit
    ASSERT_EQ(window().mdi()->subWindowList().size(), 1);

    // The township form has the keyboard again, in the box it had.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && town->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Tab);
    settle();
    typeKeys(QStringLiteral("BIRCH TOWNSHIP"));
    alt('s');  // Save
    EXPECT_FALSE(town->txtbtns1->EditMode) << prompter.texts().join(" | ").toStdString();
    bool saved = false;
    for (const auto& r : rows("town"))
        if (r.at("unit") == "09") saved = r.at("tname") == "BIRCH TOWNSHIP";
    EXPECT_TRUE(saved);
    for (const auto& r : rows("rdclass")) EXPECT_NE(r.at("class"), "GRAVEL");
}

}  // namespace
}  // namespace e2e
