// Every form of the menu tree, every page of it, the browse screen or list its Browse button
// shows and every report-selection form of the Reports pad, opened on the demo on a 1366 x 768
// screen, as a clerk meets them: the keyboard is inside the new form, every box and button is
// in view without scrolling, no text box is narrower than its field nor cuts the value it
// shows, no caption or grid header is cut, and no two controls of a form share an access key.
// A form larger than the window scrolls the way its bars are dragged and to the focus. Then
// the keyboard alone: Alt + letter reaches the form's button, closing a form hands the
// keyboard to the one left, and type-ahead is kept.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "frame/menu_tree.h"
#include "journey.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

using tb::frame::MenuAction;
using tb::frame::MenuNode;

constexpr QSize kScreen(1366, 768);
constexpr int kTitleBar = 24;  // and a border of 4 around a dialog

// The forms, and the report-selection forms the Reports pad's programs open.
std::vector<QStringList> formBars(const std::vector<MenuNode>& tree) {
    std::vector<QStringList> out;
    for (const TreeBar& b : treeBars(tree)) {
        const bool report = b.node.action == MenuAction::Program && b.path.front() == "Reports";
        if (b.node.action == MenuAction::Form || report) out.push_back(b.path);
    }
    return out;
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
QStringList faults(QWidget* form, QWidget* view) {
    QStringList out;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->echoMode() != QLineEdit::Normal) continue;
        if (qobject_cast<QAbstractItemView*>(e->parentWidget())) continue;  // a cell's editor
        const QString shown = e->displayText().trimmed();
        // A value longer than a box's widest scrolls inside it.
        if (shown.size() > tb::ui::TextBox::kFitChars) continue;
        if (e->fontMetrics().horizontalAdvance(shown) > textRoom(e))
            out << QStringLiteral("box %1 cuts \"%2\"").arg(e->objectName(), shown);
        // A value that scrolls shows its start, not its trailing blanks.
        else if (!e->hasFocus() && e->cursorPosition() > 0 &&
                 e->fontMetrics().horizontalAdvance(e->displayText()) > textRoom(e))
            out << QStringLiteral("box %1 scrolled past \"%2\"").arg(e->objectName(), shown);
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
    // Every control shown whole in view (the area's viewport, or the dialog) and in any
    // scrolled part of the form, without scrolling; a text box as wide as its field.
    auto describe = [](QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return "button \"" + plain(b->text()) + "\"";
        return QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
    };
    QList<QWidget*> controls;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        bool inner = false;  // a cell's editor, a tab bar's arrows, a spin box's line
        for (QWidget* p = w->parentWidget(); p && p != form && !inner; p = p->parentWidget())
            inner = qobject_cast<QAbstractItemView*>(p) || qobject_cast<QTabBar*>(p) ||
                    qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p);
        if (!inner) controls << w;
    }
    for (QWidget* w : controls) {
        QStringList where;
        const QRect inView(w->mapTo(view, QPoint(0, 0)), w->size());
        if (!view->rect().contains(inView))
            where << QStringLiteral("%1,%2 %3x%4 outside the %5x%6 view")
                         .arg(inView.x())
                         .arg(inView.y())
                         .arg(inView.width())
                         .arg(inView.height())
                         .arg(view->width())
                         .arg(view->height());
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
            auto* scroll = qobject_cast<QAbstractScrollArea*>(p);
            if (!scroll || qobject_cast<QPlainTextEdit*>(p)) continue;
            const QRect inPort(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            if (!scroll->viewport()->rect().contains(inPort))
                where << QStringLiteral("scrolled out of sight");
        }
        if (!where.isEmpty()) out << describe(w) + QStringLiteral(" ") + where.join(", ");
        auto* box = qobject_cast<tb::ui::TextBox*>(w);
        if (!box || !box->ctl || box->ctl->controlSource().isEmpty()) continue;
        int chars = box->inputMask().isEmpty() ? box->maxLength() : int(box->displayText().size());
        if (chars >= 32767) continue;
        chars = std::min(chars, tb::ui::TextBox::kFitChars);
        const QFontMetrics fm = box->fontMetrics();
        const int capital =
            (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) + 25) / 26;
        if (textRoom(box) < capital * chars)
            out << QStringLiteral("box %1 narrower than its %2 characters")
                       .arg(box->objectName())
                       .arg(chars);
    }
    return out;
}

class FormFit : public Journey {
  public:
    void SetUp() override {
        Journey::SetUp();
        // A 1366 x 768 screen under the window manager's title bar.
        showAt(kScreen.width(), kScreen.height() - kTitleBar);
    }
    // Keys typed one after the other into whatever has the focus.
    void typeKeys(const QString& text) {
        for (QChar c : text) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, c.toLatin1());
        }
        settle();
    }
    // File > Save from the keyboard: Alt+F, then S.
    void menuSave() {
        key(Qt::Key_F, Qt::AltModifier);
        key(Qt::Key_S);
    }
    void alt(char letter) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key(QChar(letter).toUpper().unicode()), Qt::AltModifier);
        settle();
    }
    // Runs the bar at path from the keyboard: Alt+F opens the first pad, the arrows go to
    // the pad and down its bars, Right opens a pop-up, Return runs the bar.
    void menuByKeys(const QStringList& path) {
        auto open = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        key(Qt::Key_F, Qt::AltModifier);
        for (int i = 0; i < 20 && open() && plain(open()->title()) != path.front(); ++i)
            key(Qt::Key_Right);
        ASSERT_TRUE(open() && plain(open()->title()) == path.front()) << path.front().toStdString();
        for (int level = 1; level < path.size(); ++level) {
            QMenu* pad = open();
            ASSERT_NE(pad, nullptr) << path[level].toStdString();
            for (int i = 0; i < 40 && (!pad->activeAction() ||
                                       plain(pad->activeAction()->text()) != path[level]);
                 ++i)
                key(Qt::Key_Down);
            ASSERT_TRUE(pad->activeAction()) << path[level].toStdString();
            ASSERT_EQ(plain(pad->activeAction()->text()).toStdString(), path[level].toStdString());
            key(level + 1 < path.size() ? Qt::Key_Right : Qt::Key_Return);
        }
        settle();
    }
};

TEST_F(FormFit, EveryFormOfTheMenuOpensFocusedAndWhole) {
    const std::vector<QStringList> bars = formBars(app().tree());
    ASSERT_GT(bars.size(), 20u);
    int forms = 0, dialogs = 0, queued = 0;
    std::string where;
    // The next dialog that opens (a report-selection form, a browse screen, a picker) at
    // its whole size where the screen has room, else cut to the screen.
    auto checkNextDialog = [&] {
        if (queued > 0) return;
        ++queued;
        whenModal([&](QWidget* m) {
            --queued;
            ++dialogs;
            const QSize room(kScreen.width() - 8, kScreen.height() - kTitleBar - 8);
            const QSize want = m->sizeHint();
            m->resize(want.boundedTo(room).expandedTo(m->minimumSizeHint()));
            settle();
            QStringList found = faults(m, m);
            if (want.width() > room.width() || want.height() > room.height())
                found.prepend(QStringLiteral("needs %1x%2").arg(want.width()).arg(want.height()));
            EXPECT_TRUE(found.isEmpty()) << where << ": dialog \"" << m->windowTitle().toStdString()
                                         << "\":\n  " << found.join("\n  ").toStdString();
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
    };
    for (const QStringList& path : bars) {
        where = path.join(" > ").toStdString();
        const QList<QMdiSubWindow*> before = window().mdi()->subWindowList();
        QApplication::setActiveWindow(&window());
        checkNextDialog();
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
        QStringList found = faults(form, window().mdi()->viewport()) + accessKeyClashes(form);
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
                for (const QString& f :
                     faults(form, window().mdi()->viewport()) + accessKeyClashes(form))
                    if (!found.contains(f)) found << pages->tabText(i) + QStringLiteral(": ") + f;
            }
            pages->setCurrentIndex(0);
        }
        EXPECT_TRUE(found.isEmpty()) << where << ":\n  " << found.join("\n  ").toStdString();
        // Its browse screen, or the list its Browse button shows.
        if (auto* entry = qobject_cast<tb::ui::FlForm*>(form)) {
            QPushButton* browse = entry->txtbtns1->cmdBrowse;
            if (browse->isVisible() && browse->isEnabled()) {
                checkNextDialog();
                const int seen = dialogs;
                where += " > Browse";
                click(browse);
                EXPECT_EQ(dialogs, seen + 1) << where;
                if (entry->txtbtns1->EditMode()) click(entry->txtbtns1->cmdEdit);  // an Add begun
            }
        }
        closeForms();
    }
    EXPECT_GT(forms, 20);
    EXPECT_GT(dialogs, 20);
}

// The sign form's pages under the first repeat the sign's type, code, number, description
// and ID in their header, and follow the sign shown.
TEST_F(FormFit, TheSignFormsPageHeadersShowTheSign) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    for (const char* sign : {"REGULATORY/R1-1/1/STOP/1", "REGULATORY/R2-1/2/SPEED LIMIT/2"}) {
        for (int page : {1, 2, 3, 4, 5, 7}) {
            QStringList shown;
            for (const QString& v : form->header(page)) shown << v.trimmed();
            EXPECT_EQ(shown.join(u'/').toStdString(), sign) << page;
        }
        click(form->txtbtns1->cmdNext);
    }
}

// In a window too small for the form: it opens at the view's corner with the scroll bars at
// their start, the bars move the view the way they are dragged, and the control given the
// focus is scrolled into view.
TEST_F(FormFit, AFormLargerThanTheWindowScrollsTheWayDraggedAndToTheFocus) {
    window().resize(700, 450);
    settle();
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    QMdiArea* area = window().mdi();
    QWidget* view = area->viewport();
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    const QWidget* sub = form->parentWidget();
    ASSERT_GT(h->maximum(), h->minimum());
    ASSERT_GT(v->maximum(), v->minimum());
    // The bars stand where the view is: at their start the form's corner is in view.
    EXPECT_EQ(sub->x(), -(h->value() - h->minimum()));
    EXPECT_EQ(sub->y(), -(v->value() - v->minimum()));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && form->isAncestorOf(focus));
    EXPECT_TRUE(view->rect().contains(QRect(focus->mapTo(view, QPoint(0, 0)), focus->size())));
    v->setValue(v->minimum());
    // Each thumb as long as the part in view, dragged right it shows the form's right part:
    // the form moves left.
    EXPECT_EQ(h->pageStep(), view->width());
    EXPECT_EQ(v->pageStep(), view->height());
    h->setValue(h->maximum());
    settle();
    EXPECT_EQ(h->pageStep(), view->width());
    EXPECT_EQ(sub->x(), -(h->maximum() - h->minimum()));
    EXPECT_GE(sub->x() + sub->width(), view->width() - 1);
    h->setValue(h->minimum());
    settle();
    EXPECT_EQ(sub->x(), 0);
    // Tab and a focus given in code both bring the control into view.
    for (const char* source : {"sign.adddesc", "sign.legend", "sign.zip"}) {
        QWidget* box = form->box(QString::fromLatin1(source));
        ASSERT_NE(box, nullptr) << source;
        box->setFocus(Qt::TabFocusReason);
        settle();
        const QRect at(box->mapTo(view, QPoint(0, 0)), box->size());
        EXPECT_TRUE(view->rect().contains(at)) << source << " at " << at.x() << "," << at.y();
    }
    QWidget* next = form->txtbtns1->cmdNext;
    next->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(view->rect().contains(QRect(next->mapTo(view, QPoint(0, 0)), next->size())));
}

// Alt+D on a form is its Add button, Alt+V its Revert; Alt+A stays the Favorites pad in
// every state of the form.
TEST_F(FormFit, AltDAddsAndAltAIsStillThePad) {
    ASSERT_EQ(run({"Data Entry", "Road Class Table File"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::FlForm>();
    ASSERT_NE(form, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && form->isAncestorOf(focus));
    auto favourites = [&](const char* state) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCoreApplication::processEvents();
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_TRUE(open && open->menuAction() == window().findAction({"Favorites"})) << state;
        key(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << state;
    };
    favourites("View");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    settle();
    EXPECT_TRUE(form->txtbtns1->AddMode());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    favourites("Add");
    EXPECT_TRUE(form->txtbtns1->AddMode());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    settle();
    EXPECT_FALSE(form->txtbtns1->EditMode());
}

// The journey: two forms from the menu, typed into from the keyboard only; the one closed
// hands the keyboard back to the other, where typing goes on and is saved.
TEST_F(FormFit, TwoFormsByKeyboardOneClosedTypingGoesOnAndIsSaved) {
    menuByKeys({"Data Entry", "Township Master File Form"});
    auto* town = activeForm<tb::ui::FlForm>();
    ASSERT_NE(town, nullptr);
    alt('d');  // Add: the focus goes to the first box
    ASSERT_TRUE(town->txtbtns1->AddMode());
    typeKeys(QStringLiteral("09"));

    menuByKeys({"Data Entry", "Road Class Table File"});
    auto* cls = activeForm<tb::ui::FlForm>();
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls, town);
    ASSERT_TRUE(cls->isAncestorOf(QApplication::focusWidget()));
    alt('d');
    typeKeys(QStringLiteral("GRAVEL"));
    alt('v');  // Revert
    alt('x');  // Exit
    ASSERT_EQ(window().mdi()->subWindowList().size(), 1);

    // The township form has the keyboard again, in the box it had.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && town->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Tab);
    settle();
    typeKeys(QStringLiteral("BIRCH TOWNSHIP"));
    menuSave();  // File > Save
    EXPECT_FALSE(town->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();
    bool saved = false;
    for (const auto& r : rows("town"))
        if (r.at("unit") == "09") saved = r.at("tname") == "BIRCH TOWNSHIP";
    EXPECT_TRUE(saved);
    for (const auto& r : rows("rdclass")) EXPECT_NE(r.at("class"), "GRAVEL");
}

// The journey goes on: a maintenance job from the keyboard alone. The clerk types the sign
// ID, closes the sign's line with a key and goes straight on to the date, all before the
// line shows; what was typed ahead reaches the boxes, only the key after the Tab that opened
// the line is taken, and the job is saved.
TEST_F(FormFit, MaintenanceJobTypedStraightThroughTheSignsLine) {
    menuByKeys({"Data Entry", "Sign Maintenance File Form"});
    auto* form = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(form, nullptr);
    alt('d');  // Add: a numbered job, the keyboard in its Sign ID
    ASSERT_TRUE(form->txtbtns1->AddMode());
    QWidget* id = QApplication::focusWidget();
    ASSERT_EQ(id, static_cast<QWidget*>(form->box("maint2.sign_id")));
    const size_t before = rows("maint2").size();

    OwnWaitWindows own(prompter);
    // Sign ID 1, the line closed with Space, then on through Sign Number and History? into
    // the date.
    typeAhead(id, {Qt::Key_1, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_0,
                   Qt::Key_7, Qt::Key_1, Qt::Key_5, Qt::Key_2, Qt::Key_0, Qt::Key_3, Qt::Key_0});
    settle();
    ASSERT_EQ(own.waits.size(), 1);
    EXPECT_EQ(own.taken, std::vector<int>{Qt::Key_Space});
    EXPECT_EQ(own.waits.front().trimmed().toStdString(),
              "SIGN" + std::string(20, ' ') + "1-R1-1-STOP-");
    EXPECT_EQ(form->box("maint2.date")->text().toStdString(), "07/15/2030");
    EXPECT_EQ(form->box("sign.sign_no")->text().trimmed().toStdString(), "1");
    menuSave();  // File > Save
    EXPECT_FALSE(form->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();

    const auto jobs = rows("maint2");
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_EQ(jobs.back().at("sign_id"), std::string(19, ' ') + "1");
    EXPECT_EQ(jobs.back().at("maint_id"), std::string(19, ' ') + "3");
    EXPECT_EQ(jobs.back().at("time"), "");  // nothing typed past the date
    auto signs = Table::open(dataFolder() / "sign.dbf", OpenMode::ReadOnly);
    const tb::xbase::Record first = signs->read(1);
    EXPECT_EQ(tb::data::trim(signs->get(first, signs->fieldIndex("sign_no")).asText()), "1");
    EXPECT_EQ(signs->get(first, signs->fieldIndex("mantdate")).asDate().dtos(), "20300715");
    EXPECT_EQ(signs->recordCount(), 3u) << "no history copy";
    expectIndexesSound(dataFolder() / "maint2.dbf");
}

}  // namespace
}  // namespace e2e
