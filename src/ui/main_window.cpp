#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>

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
            static_cast<QTabBar*>(a.control)->setCurrentIndex(a.page);
        } else if (auto* b = qobject_cast<QAbstractButton*>(a.control)) {
            // The focus moves first, so what the box holds is kept, as a click does.
            if (b->focusPolicy() & Qt::TabFocus) b->setFocus(Qt::ShortcutFocusReason);
            if (w && b->isEnabled()) b->click();
        } else {
            a.control->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    return false;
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
    connect(qApp, &QApplication::focusChanged, area,
            [this](QWidget*, QWidget* now) { scrollIntoView(area, now); });
    // The area makes a bar's page as long as the windows (its thumb then fills the bar and
    // what is left of the groove looks like a thumb moving the other way): a page is what
    // the view shows, so the thumb is as long as the part in view.
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        auto page = [this, bar] {
            const QSize view = area->viewport()->size();
            const int step = bar->orientation() == Qt::Horizontal ? view.width() : view.height();
            if (step > 0 && bar->pageStep() != step) bar->setPageStep(step);
        };
        connect(bar, &QScrollBar::rangeChanged, area, page, Qt::QueuedConnection);
        connect(bar, &QScrollBar::valueChanged, area, page, Qt::QueuedConnection);
    }
    statusBar()->show();
    theWindow = this;
    setStatusSink([this](const QString& t) { showStatus(t); });
    setShortcutHandler([this](int key, Qt::KeyboardModifiers m) { return openPad(key, m); });
    qApp->installEventFilter(this);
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

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::Hide) {
        // A frame closed or hidden hands the keyboard to the form left active.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o); sub && sub->mdiArea() == area) {
            QPointer<MainWindow> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->focusActiveForm();
            });
        }
        return false;
    }
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress) return false;
    if (!o->isWidgetType() || QApplication::activeModalWidget()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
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
    connect(a, &QAction::triggered, this, [this, name] { registry.run(name); });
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
                connect(menu, &QMenu::aboutToShow, a, [a, pred] { a->setEnabled(pred()); });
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
        if (!pad.shortcut.isEmpty()) {
            // A pad's own key opens it, beside the "&" letter.
            auto* open = new QAction(menu);
            open->setShortcut(QKeySequence(pad.shortcut));
            open->setShortcutContext(Qt::ApplicationShortcut);
            addAction(open);
            connect(open, &QAction::triggered, this,
                    [this, menu] { menuBar()->setActiveAction(menu->menuAction()); });
        }
        addItems(menu, pad.items);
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
    QTimer::singleShot(0, sub, [this] { scrollIntoView(area, QApplication::focusWidget()); });
    return sub;
}

void MainWindow::closeEvent(QCloseEvent* e) {
    area->closeAllSubWindows();
    if (!area->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

void MainWindow::setBackdrop(const QPixmap& picture) {
    if (!picture.isNull()) area->setBackground(QBrush(picture));
}

void MainWindow::showStatus(const QString& text) { statusBar()->showMessage(text); }

}  // namespace tb::ui
