#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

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

void closeForm(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    area = new QMdiArea(this);
    // Forms that do not fit scroll inside the area: tiling never widens the window.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area);
    statusBar()->show();
    theWindow = this;
    setStatusSink([this](const QString& t) { showStatus(t); });
    setShortcutHandler([this](int key, Qt::KeyboardModifiers m) { return openPad(key, m); });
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
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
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
