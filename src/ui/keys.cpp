#include "ui/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>

#include "ui/error_boundary.h"

namespace tb::ui {

namespace {

struct Pending {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

std::deque<Pending> queue;
bool scheduled = false;
bool delivering = false;
std::function<bool(int, Qt::KeyboardModifiers)> shortcutHandler;

// The character a key types when the buffer was given none.
QString textOf(int key, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    if (key == Qt::Key_Space) return QStringLiteral(" ");
    if (key < 0x21 || key > 0x7e) return {};
    QChar c(key);
    return QString(mods & Qt::ShiftModifier ? c.toUpper() : c.toLower());
}

// Watches every key press of the application for the bound keys.
class KeyHook : public QObject {
  public:
    bool f10 = false;
    bool f11 = false;
    std::function<void()> endprg;
    int last = 0;

    bool eventFilter(QObject* o, QEvent* e) override try {
        const QEvent::Type t = e->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
            return false;
        if (!o->isWidgetType() && !o->isWindowType()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Typed while queued keys wait: behind them, in order.
        if (!delivering && !queue.empty()) {
            if (t == QEvent::ShortcutOverride) e->accept();
            if (t == QEvent::KeyPress) keyboard(k->key(), k->modifiers(), k->text());
            return true;
        }
        if (t != QEvent::KeyPress || !o->isWidgetType()) return false;
        if (!k->isAutoRepeat() || k->key() != last) last = k->key();
        Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_F1 && mods == Qt::AltModifier && endprg) {
            endprg();
            return true;
        }
        if (mods != Qt::NoModifier) return false;
        if (k->key() == Qt::Key_F10 && f10) {
            f10key();
            return true;
        }
        if (k->key() == Qt::Key_F11 && f11) {
            f11key();
            return true;
        }
        return false;
    } catch (...) {
        return handlerFailed(this);
    }
};

KeyHook* hook() {
    static QPointer<KeyHook> h;
    if (!h && qApp) {
        h = new KeyHook;
        h->setParent(qApp);
        qApp->installEventFilter(h);
    }
    return h;
}

void deliver(const Pending& p) {
    if (shortcutHandler && shortcutHandler(p.key, p.modifiers)) return;
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return;
    const QString text = p.text.isEmpty() ? textOf(p.key, p.modifiers) : p.text;
    delivering = true;
    QKeyEvent press(QEvent::KeyPress, p.key, p.modifiers, text);
    QApplication::sendEvent(target, &press);
    if (QWidget* now = QApplication::focusWidget()) target = now;
    QKeyEvent release(QEvent::KeyRelease, p.key, p.modifiers, text);
    QApplication::sendEvent(target, &release);
    delivering = false;
}

}  // namespace

void flushKeyboard() {
    scheduled = false;
    while (!queue.empty()) {
        Pending p = queue.front();
        queue.pop_front();
        deliver(p);
    }
}

bool deliveringKeys() { return delivering; }

void keyboard(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    hook();
    queue.push_back({key, modifiers, text});
    if (!scheduled && qApp) {
        scheduled = true;
        QTimer::singleShot(0, qApp, guard(nullptr, [] {
                               if (scheduled) flushKeyboard();
                           }));
    }
}

void setShortcutHandler(std::function<bool(int, Qt::KeyboardModifiers)> handler) {
    shortcutHandler = std::move(handler);
}

void f10key() { keyboard(Qt::Key_F5); }
void f11key() { keyboard(Qt::Key_F6); }

void bindF10() {
    if (KeyHook* h = hook()) h->f10 = true;
}
void bindF11() {
    if (KeyHook* h = hook()) h->f11 = true;
}
bool f10Bound() { return hook() && hook()->f10; }
bool f11Bound() { return hook() && hook()->f11; }

void bindEndprg(std::function<void()> endprg) {
    if (KeyHook* h = hook()) h->endprg = std::move(endprg);
}

void installKeyHook() { hook(); }

int lastKey() { return hook() ? hook()->last : 0; }

void forgetLastKey() {
    if (KeyHook* h = hook()) h->last = 0;
}

void resetKeyBindings() {
    if (KeyHook* h = hook()) {
        h->f10 = h->f11 = false;
        h->endprg = nullptr;
        h->last = 0;
    }
    queue.clear();
    scheduled = false;
}

}  // namespace tb::ui
