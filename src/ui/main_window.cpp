#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "ui/error_boundary.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/keys.h"
#include "ui/status.h"

namespace tb::ui {

namespace {
MainWindow* theWindow = nullptr;

QString plain(QString caption) {
    caption.remove(QLatin1Char('&'));
    return caption;
}
}  // namespace

QChar accessLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&') continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

namespace {

bool usable(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

// The letter a control answers to and what the letter reaches.
struct Access {
    QChar letter;
    QWidget* control;
    int page = -1;  // a tab of a page frame
};

std::vector<Access> accessKeys(QWidget* form) {
    std::vector<Access> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!usable(w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (QChar c = accessLetter(b->text()); !c.isNull()) out.push_back({c, b});
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QWidget* buddy = l->buddy();
            if (buddy && usable(buddy))
                if (QChar c = accessLetter(l->text()); !c.isNull()) out.push_back({c, buddy});
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabEnabled(i) && t->isTabVisible(i))
                    if (QChar c = accessLetter(t->tabText(i)); !c.isNull())
                        out.push_back({c, t, i});
        }
    }
    return out;
}

}  // namespace

QList<QWidget*> accessKeyControls(QWidget* form, QChar letter) {
    QList<QWidget*> out;
    for (const Access& a : accessKeys(form))
        if (a.letter == letter.toUpper()) out << a.control;
    return out;
}

bool runAccessKey(QWidget* form, QChar letter) {
    for (const Access& a : accessKeys(form)) {
        if (a.letter != letter.toUpper()) continue;
        QPointer<QWidget> w = a.control;
        if (a.page >= 0) {
            // A page left only once the box left accepts its value.
            if (!leaveFocusedField(form)) return true;
            static_cast<QTabBar*>(a.control)->setCurrentIndex(a.page);
        } else if (auto* b = qobject_cast<QAbstractButton*>(a.control)) {
            // The focus moves first, so what the box holds is kept, as a click does; a box
            // that refuses its value keeps the focus and the button does nothing.
            if (!skipsFieldCheck(b)) {
                if (!leaveFocusedField(form)) return true;
                if (b->focusPolicy() & Qt::TabFocus) b->setFocus(Qt::ShortcutFocusReason);
            }
            if (w && b->isEnabled()) b->click();
        } else {
            a.control->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    return false;
}

namespace {

// The menu bar answers Alt pressed and released alone, as on every desktop, whatever the
// style says.
class AltNavigation : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The page frame the page keys turn: the one holding the focus, else the form's first
// shown one.
QTabWidget* pagesFor(QWidget* form, QWidget* focus) {
    for (QWidget* w = focus; w && w != form; w = w->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(w)) return t;
    for (QTabWidget* t : form->findChildren<QTabWidget*>())
        if (t->isVisible()) return t;
    return nullptr;
}

enum class PageKey { None, Next, Previous };

PageKey pageKey(const QKeyEvent* k) {
    const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::ControlModifier && (k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Tab))
        return PageKey::Next;
    if (m == Qt::ControlModifier && k->key() == Qt::Key_PageUp) return PageKey::Previous;
    if (m == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Tab))
        return PageKey::Previous;
    return PageKey::None;
}

}  // namespace

bool turnPage(QWidget* form, int step) {
    QTabWidget* pages = pagesFor(form, QApplication::focusWidget());
    if (!pages || pages->count() < 2) return false;
    int to = pages->currentIndex();
    for (int tries = 0; tries < pages->count(); ++tries) {
        to = (to + step + pages->count()) % pages->count();
        if (pages->isTabEnabled(to) && pages->isTabVisible(to)) break;
    }
    if (to == pages->currentIndex()) return true;
    // The box left keeps the focus when it refuses its value.
    if (!leaveFocusedField(form)) return true;
    pages->setCurrentIndex(to);
    if (QWidget* page = pages->currentWidget())
        if (QWidget* first = firstControl(page)) first->setFocus(Qt::TabFocusReason);
    return true;
}

QWidget* firstControl(QWidget* form) {
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w) || !usable(w) || w->focusProxy()) continue;
        if (w->focusPolicy() & Qt::TabFocus) return w;
    }
    return nullptr;
}

void closeForm(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

namespace {

// A form larger than the area scrolls so the control given the focus is in view.
void scrollIntoView(QMdiArea* area, QWidget* focus) {
    if (!focus || !area->viewport()->isAncestorOf(focus)) return;
    // First inside the form, where its body scrolls in a frame smaller than the form: the
    // whole control, its start first when it is wider than the view.
    for (QWidget* p = focus->parentWidget(); p && p != area; p = p->parentWidget()) {
        auto* inner = qobject_cast<QScrollArea*>(p);
        if (!inner || !inner->widget() || !inner->widget()->isAncestorOf(focus)) continue;
        const QRect r(focus->mapTo(inner->widget(), QPoint(0, 0)), focus->size());
        auto fit = [](QScrollBar* bar, int low, int high, int room) {
            constexpr int margin = 4;
            int v = bar->value();
            if (high + margin > v + room) v = high + margin - room;
            if (low - margin < v) v = low - margin;
            bar->setValue(v);
        };
        fit(inner->horizontalScrollBar(), r.left(), r.right() + 1, inner->viewport()->width());
        fit(inner->verticalScrollBar(), r.top(), r.bottom() + 1, inner->viewport()->height());
    }
    QWidget* view = area->viewport();
    const QRect at(focus->mapTo(view, QPoint(0, 0)), focus->size());
    auto shift = [](int low, int high, int room) {
        if (high > room) return std::min(high - room, low);  // its start stays in view
        return low < 0 ? low : 0;
    };
    const int dx = shift(at.left(), at.right() + 1, view->width());
    const int dy = shift(at.top(), at.bottom() + 1, view->height());
    if (dx) area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
    if (dy) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    area = new QMdiArea(this);
    // Forms that do not fit scroll inside the area: tiling never widens the window.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area);
    // The area, not this: focus moves while the window is torn down, after its own part.
    connect(qApp, &QApplication::focusChanged, area,
            guard(area, [a = area](QWidget*, QWidget* now) { scrollIntoView(a, now); }));
    // The area makes a bar's page as long as the windows (its thumb then fills the bar and
    // what is left of the groove looks like a thumb moving the other way): a page is what
    // the view shows, so the thumb is as long as the part in view.
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        auto page = [a = area, bar] {
            const QSize view = a->viewport()->size();
            const int step = bar->orientation() == Qt::Horizontal ? view.width() : view.height();
            if (step > 0 && bar->pageStep() != step) bar->setPageStep(step);
        };
        connect(bar, &QScrollBar::rangeChanged, area, guard(area, page), Qt::QueuedConnection);
        connect(bar, &QScrollBar::valueChanged, area, guard(area, page), Qt::QueuedConnection);
    }
    statusBar()->show();
    theWindow = this;
    setStatusSink([this](const QString& t) { showStatus(t); });
    setShortcutHandler([this](int key, Qt::KeyboardModifiers m) { return openPad(key, m); });
    qApp->installEventFilter(this);
    auto* alt = new AltNavigation;
    alt->setParent(this);
    menuBar()->setStyle(alt);
}

QWidget* MainWindow::activeForm() const {
    QMdiSubWindow* sub = area->activeSubWindow();
    return sub && sub->isVisible() ? sub->widget() : nullptr;
}

void MainWindow::focusActiveForm() {
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub || !sub->isVisible()) {
        sub = nullptr;
        const auto order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->isVisible() && !(*it)->isMinimized()) {
                sub = *it;
                break;
            }
        if (!sub) return;
        area->setActiveSubWindow(sub);
    }
    QWidget* form = sub->widget();
    if (!form) return;
    QWidget* now = QApplication::focusWidget();
    if (now && form->isAncestorOf(now)) return;
    QWidget* to = form->focusWidget();
    if (!to || !usable(to) || !form->isAncestorOf(to)) to = firstControl(form);
    if (!to) to = form;
    to->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) try {
    const QEvent::Type t = e->type();
    if (t == QEvent::Hide) {
        // A frame closed or hidden hands the keyboard to the form left active.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o); sub && sub->mdiArea() == area) {
            QPointer<MainWindow> self(this);
            QTimer::singleShot(0, this, guard(this, [self] {
                                   if (self) self->focusActiveForm();
                               }));
        }
        return false;
    }
    if (t == QEvent::MouseButtonPress && o->isWidgetType() && !QApplication::activeModalWidget()) {
        // A click on a button or a page of the form leaves the box only once it accepts its
        // value; refused, the click is dropped and the focus stays.
        auto* w = static_cast<QWidget*>(o);
        QWidget* form = activeForm();
        auto* b = qobject_cast<QAbstractButton*>(w);
        const bool takesFocus = (b && (b->focusPolicy() & Qt::ClickFocus) && !skipsFieldCheck(b)) ||
                                qobject_cast<QTabBar*>(w);
        if (form && takesFocus && form->isAncestorOf(w) && w->window() == this &&
            (fieldRefusalPending() || !leaveFocusedField(form)))
            return true;
        return false;
    }
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress) return false;
    if (!o->isWidgetType() || QApplication::activeModalWidget()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (static_cast<QWidget*>(o)->window() == this) {
        // The page keys turn the active form's pages from any control on it; Ctrl+F6
        // cycles the windows.
        const PageKey pk = pageKey(k);
        QWidget* form = activeForm();
        if (pk != PageKey::None && form && pagesFor(form, QApplication::focusWidget())) {
            e->accept();
            if (t == QEvent::KeyPress) turnPage(form, pk == PageKey::Next ? 1 : -1);
            return true;
        }
        const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_F6 &&
            (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier))) {
            e->accept();
            if (t == QEvent::KeyPress) {
                if (m & Qt::ShiftModifier)
                    area->activatePreviousSubWindow();
                else
                    area->activateNextSubWindow();
                focusActiveForm();
            }
            return true;
        }
    }
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    if (k->key() < Qt::Key_0 || k->key() > Qt::Key_Z) return false;
    auto* w = static_cast<QWidget*>(o);
    if (w->window() != this) return false;
    QWidget* form = activeForm();
    if (!form) return false;
    const QChar letter(k->key());
    if (accessKeyControls(form, letter).isEmpty()) return false;
    if (t == QEvent::ShortcutOverride) {
        // The key goes to the form, not to a pad with the same letter.
        e->accept();
        return true;
    }
    runAccessKey(form, letter);
    return true;
} catch (...) {
    return handlerFailed(this);
}

MainWindow::~MainWindow() {
    if (theWindow == this) {
        theWindow = nullptr;
        setStatusSink({});
        setShortcutHandler({});
    }
}

MainWindow* MainWindow::instance() { return theWindow; }

QAction* MainWindow::makeAction(QObject* parent, const MenuItem& item) {
    QString text = item.caption;
    if (!item.shortcutText.isEmpty()) text += QLatin1Char('\t') + item.shortcutText;
    auto* a = new QAction(text, parent);
    a->setStatusTip(item.status);
    if (!item.shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(item.shortcut));
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    QString name = item.action;
    connect(a, &QAction::triggered, this, guard(a, [this, name] { registry.run(name); }));
    return a;
}

void MainWindow::addItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (!item.items.empty()) {
            QMenu* sub = menu->addMenu(item.caption);
            sub->menuAction()->setStatusTip(item.status);
            addItems(sub, item.items);
        } else {
            QAction* a = makeAction(menu, item);
            menu->addAction(a);
            if (item.enabled) {
                auto pred = item.enabled;
                connect(menu, &QMenu::aboutToShow, a,
                        guard(menu, [a, pred] { a->setEnabled(pred()); }));
            }
        }
        if (item.separatorAfter) menu->addSeparator();
    }
}

void MainWindow::setMenus(const std::vector<MenuPad>& pads) {
    menuBar()->clear();
    for (const MenuPad& pad : pads) {
        if (pad.items.empty() && !pad.action.isEmpty()) {
            menuBar()->addAction(makeAction(menuBar(), pad));
            continue;
        }
        QMenu* menu = menuBar()->addMenu(pad.caption);
        menu->menuAction()->setStatusTip(pad.status);
        // A pad closed with nothing chosen (Escape) gives the keyboard back to the control
        // it came from, not to the bar; one moved on to the next pad stays on the bar.
        connect(menu, &QMenu::aboutToHide, this, guard(this, [this] {
                    QPointer<MainWindow> self(this);
                    QTimer::singleShot(0, this, guard(this, [self] {
                                           if (!self || QApplication::activePopupWidget()) return;
                                           QMenuBar* bar = self->menuBar();
                                           if (!bar->hasFocus()) return;
                                           QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape,
                                                         Qt::NoModifier);
                                           QCoreApplication::sendEvent(bar, &esc);
                                           if (bar->hasFocus()) self->focusActiveForm();
                                       }));
                }));
        if (!pad.shortcut.isEmpty()) {
            // A pad's own key opens it, beside the "&" letter.
            auto* open = new QAction(menu);
            open->setShortcut(QKeySequence(pad.shortcut));
            open->setShortcutContext(Qt::ApplicationShortcut);
            addAction(open);
            connect(open, &QAction::triggered, this,
                    guard(open, [this, menu] { menuBar()->setActiveAction(menu->menuAction()); }));
        }
        addItems(menu, pad.items);
        if (pad.listsWindows) {
            // The open windows below the pad's own items, the active one checked; one is
            // chosen like Ctrl+F6 reaches it.
            connect(menu, &QMenu::aboutToShow, this, guard(menu, [this, menu] {
                        for (QAction* a : menu->actions())
                            if (a->property("tbWindowList").toBool()) delete a;
                        const QList<QMdiSubWindow*> subs = area->subWindowList();
                        int n = 0;
                        for (QMdiSubWindow* sub : subs) {
                            if (!sub->isVisible() && !sub->isMinimized()) continue;
                            if (n == 0) menu->addSeparator()->setProperty("tbWindowList", true);
                            ++n;
                            QString title = sub->windowTitle();
                            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
                            QAction* a = menu->addAction(
                                n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
                            a->setProperty("tbWindowList", true);
                            a->setCheckable(true);
                            a->setChecked(sub == area->activeSubWindow());
                            QPointer<QMdiSubWindow> to = sub;
                            connect(a, &QAction::triggered, this, guard(a, [this, to] {
                                        if (!to) return;
                                        area->setActiveSubWindow(to);
                                        focusActiveForm();
                                    }));
                        }
                    }));
        }
    }
}

bool MainWindow::openPad(int key, Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::AltModifier)) return false;
    if (modifiers == Qt::AltModifier && key >= Qt::Key_0 && key <= Qt::Key_Z &&
        !QApplication::activeModalWidget())
        if (QWidget* form = activeForm(); form && runAccessKey(form, QChar(key))) return true;
    QKeySequence wanted(QKeyCombination(modifiers, Qt::Key(key)));
    for (QAction* a : menuBar()->actions()) {
        QMenu* menu = a->menu();
        if (!menu) continue;
        bool hit = false;
        for (QAction* own : QWidget::actions())
            if (own->parent() == menu && own->shortcut() == wanted) hit = true;
        QString text = a->text();
        int amp = int(text.indexOf(u'&'));
        if (!hit && amp >= 0 && amp + 1 < text.size() && modifiers == Qt::AltModifier)
            hit = QKeySequence(text.at(amp + 1).toUpper()) == QKeySequence(Qt::Key(key));
        if (hit) {
            menuBar()->setActiveAction(a);
            return true;
        }
    }
    return false;
}

QAction* MainWindow::findAction(const QStringList& path) const {
    QList<QAction*> level = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& part : path) {
        found = nullptr;
        for (QAction* a : level) {
            if (plain(a->text()).section(QLatin1Char('\t'), 0, 0) == part) {
                found = a;
                break;
            }
        }
        if (!found) return nullptr;
        level = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

QMdiSubWindow* MainWindow::addForm(QWidget* form, bool maximised) {
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A form larger than the area opens at its top-left corner, the rest reached by
    // scrolling. Placed before it shows: the area's own placing may put it at the right
    // edge, partly left of the view, and a move after that leaves the scroll bars
    // standing for that place (the thumb at the far end, a drag moving the wrong way).
    if (!maximised) {
        const QSize room = area->viewport()->size();
        const QSize want = sub->sizeHint();
        if (want.width() > room.width() || want.height() > room.height()) {
            sub->move(0, 0);
        }
    }
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    // Opened, the form shrinks no further than its controls allow, the area scrolling
    // when it is larger than the view; from now on Arrange All, Cascade or the user may
    // give it less room, and its body then scrolls inside it.
    for (QScrollArea* body : form->findChildren<QScrollArea*>(QStringLiteral("bodyScroll"))) {
        body->setProperty("tbShrinks", true);
        body->updateGeometry();
    }
    // One that grew as it showed and was placed past the corner is scrolled to it.
    if (!maximised && (sub->x() < 0 || sub->y() < 0)) {
        QScrollBar* h = area->horizontalScrollBar();
        QScrollBar* v = area->verticalScrollBar();
        if (sub->x() < 0) h->setValue(h->value() + sub->x());
        if (sub->y() < 0) v->setValue(v->value() + sub->y());
    }
    // The new form takes the keyboard at once: keys typed while it opened reach it.
    area->setActiveSubWindow(sub);
    if (QWidget* first = firstControl(form))
        first->setFocus(Qt::OtherFocusReason);
    else
        form->setFocus(Qt::OtherFocusReason);
    // Once the form is laid out, its focused control is in view.
    QTimer::singleShot(0, sub,
                       guard(sub, [this] { scrollIntoView(area, QApplication::focusWidget()); }));
    return sub;
}

namespace {

// The windows to place (shown, not minimised), in the order they were opened, maximised
// ones shown normal again; the area scrolled back to its corner.
QList<QMdiSubWindow*> placeable(QMdiArea* area) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible() || sub->isMinimized()) continue;
        if (sub->isMaximized()) sub->showNormal();
        out << sub;
    }
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
    return out;
}

// The part of the area the windows may take: all of it, without room for scroll bars,
// since nothing is left outside it.
QRect placeRoom(QMdiArea* area) { return QRect(QPoint(0, 0), area->contentsRect().size()); }

}  // namespace

void MainWindow::arrangeAll() {
    const QList<QMdiSubWindow*> subs = placeable(area);
    if (subs.isEmpty()) return;
    const QRect room = placeRoom(area);
    const int n = int(subs.size());
    // Columns as for a square, but never narrower than the widest window can be.
    int narrowest = 1;
    for (QMdiSubWindow* sub : subs) narrowest = std::max(narrowest, sub->minimumSizeHint().width());
    int cols = 1;
    while (cols * cols < n) ++cols;
    cols = std::clamp(std::min(cols, room.width() / narrowest), 1, n);
    const int rows = (n + cols - 1) / cols;
    // The first columns take one window fewer when they do not come out even.
    const int shortCols = cols * rows - n;
    int i = 0;
    for (int c = 0; c < cols; ++c) {
        const int inCol = c < shortCols ? rows - 1 : rows;
        const int x0 = room.left() + room.width() * c / cols;
        const int x1 = room.left() + room.width() * (c + 1) / cols;
        for (int r = 0; r < inCol && i < n; ++r, ++i) {
            const int y0 = room.top() + room.height() * r / inCol;
            const int y1 = room.top() + room.height() * (r + 1) / inCol;
            subs[i]->setGeometry(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
        }
    }
    focusActiveForm();
}

void MainWindow::cascade() {
    QList<QMdiSubWindow*> subs = placeable(area);
    if (subs.isEmpty()) return;
    // The active window comes last, on top of the others.
    if (QMdiSubWindow* active = area->activeSubWindow(); active && subs.removeOne(active))
        subs << active;
    const QRect room = placeRoom(area);
    const int n = int(subs.size());
    // Each window one title bar below and right of the one before, the last one ending at
    // the area's corner; with many windows the steps shrink so every one stays whole.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs.front()) + 4;
    const QSize least(std::min(room.width(), 480), std::min(room.height(), 240));
    int step = title;
    if (n > 1) {
        step = std::min(step, (room.width() - least.width()) / (n - 1));
        step = std::max(0, std::min(step, (room.height() - least.height()) / (n - 1)));
    }
    const QSize size(room.width() - step * (n - 1), room.height() - step * (n - 1));
    for (int i = 0; i < n; ++i) {
        subs[i]->setGeometry(QRect(room.topLeft() + QPoint(step * i, step * i), size));
        subs[i]->raise();
    }
    focusActiveForm();
}

void MainWindow::closeEvent(QCloseEvent* e) try {
    // Every pending edit is asked about before any form closes; Cancel leaves them all.
    if (!settlePendingEdits(area)) {
        e->ignore();
        return;
    }
    area->closeAllSubWindows();
    if (!area->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
} catch (...) {
    handlerFailed(this);
}

void MainWindow::setBackdrop(const QPixmap& picture) {
    if (!picture.isNull()) area->setBackground(QBrush(picture));
}

void MainWindow::showStatus(const QString& text) { statusBar()->showMessage(text); }

}  // namespace tb::ui
