#include "ui/keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "ui/error_boundary.h"

namespace tb::ui {

namespace {

struct Pending {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// The keyboard buffer. Keys typed while it holds any, while it is held or while a wait
// window claims the next one are taken off the event stream and wait here, in order; the
// buffer hands them to the focused control one at a time.
std::deque<Pending> queue;
std::vector<std::deque<Pending>> asides;  // set aside while a question is up, innermost last
int holds = 0;
std::vector<KeyClaim*> claims;       // innermost last
std::vector<const QEvent*> ownKeys;  // being sent by the program itself
std::map<int, int> releasesToDrop;   // presses taken off the stream, by key
std::function<bool(int, Qt::KeyboardModifiers)> shortcutHandler;

// The character a key types when the buffer was given none.
QString textOf(int key, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    if (key == Qt::Key_Space) return QStringLiteral(" ");
    if (key < 0x21 || key > 0x7e) return {};
    QChar c(key);
    return QString(mods & Qt::ShiftModifier ? c.toUpper() : c.toLower());
}

bool own(const QEvent* e) { return std::find(ownKeys.begin(), ownKeys.end(), e) != ownKeys.end(); }

KeyClaim* waitingClaim() {
    return !claims.empty() && claims.back()->waiting() ? claims.back() : nullptr;
}

void arm(bool twoTurns);

// Watches every key press of the application: the bound keys, and the keys that belong
// to the buffer or to a wait window rather than to the control.
class KeyHook : public QObject {
  public:
    bool f10 = false;
    bool f11 = false;
    std::function<void()> endprg;
    int last = 0;
    QTimer ticker;
    bool settled = false;  // the hand-over's first turn of the event loop has passed

    KeyHook() {
        ticker.setSingleShot(true);
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, guard(this, [this] { tick(); }));
    }

    // What the bindings do with a key; true when they took it.
    bool bound(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
        if (!autoRepeat || key != last) last = key;
        const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
        if (key == Qt::Key_F1 && mods == Qt::AltModifier && endprg) {
            endprg();
            return true;
        }
        if (mods != Qt::NoModifier) return false;
        if (key == Qt::Key_F10 && f10) {
            f10key();
            return true;
        }
        if (key == Qt::Key_F11 && f11) {
            f11key();
            return true;
        }
        return false;
    }

    bool eventFilter(QObject* o, QEvent* e) override try {
        const QEvent::Type t = e->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
            return false;
        if (!o->isWidgetType() && !o->isWindowType()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (own(e))
            return t == QEvent::KeyPress && o->isWidgetType() &&
                   (pressesButton(o, k) || altLetter(o, k));
        if (t == QEvent::KeyRelease) {
            // The release of a press the buffer or a wait window took.
            auto it = releasesToDrop.find(k->key());
            if (it == releasesToDrop.end()) return false;
            if (--it->second == 0) releasesToDrop.erase(it);
            return true;
        }
        KeyClaim* claim = waitingClaim();
        const bool intercept = claim || holds > 0 || !queue.empty();
        if (t == QEvent::ShortcutOverride) {
            // Not a shortcut now: the key is typing, handed over later.
            if (!intercept) return false;
            e->accept();
            return true;
        }
        if (intercept) {
            ++releasesToDrop[k->key()];
            if (claim)
                claim->take(k->key());
            else
                keyboard(k->key(), k->modifiers(), k->text());
            return true;
        }
        if (!o->isWidgetType()) return false;
        return bound(k->key(), k->modifiers(), k->isAutoRepeat()) || pressesButton(o, k) ||
               altLetter(o, k);
    } catch (...) {
        return handlerFailed(this);
    }

    // Alt with a letter that no menu or button takes types nothing into a box (Qt would
    // put the letter in); Alt with Ctrl is AltGr and types its character.
    static bool altLetter(QObject* o, const QKeyEvent* k) {
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || k->text().isEmpty() ||
            !k->text().at(0).isPrint())
            return false;
        return qobject_cast<QLineEdit*>(o) || qobject_cast<QAbstractSpinBox*>(o) ||
               qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o);
    }

    // Return or Enter on a button that has the focus presses it, as Space does, wherever it
    // stands (a dialog's buttons do so by themselves).
    static bool pressesButton(QObject* o, const QKeyEvent* k) {
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || k->isAutoRepeat())
            return false;
        auto* b = qobject_cast<QPushButton*>(o);
        if (!b || !b->hasFocus() || !b->isEnabled() || b->autoDefault() || b->isDefault())
            return false;
        b->click();
        return true;
    }

    // Hands the first queued key over once what the one before left queued (a box selecting
    // its text as it takes the focus) has been done: the next turn of the event loop after
    // a key, the second after the buffer was let go in the middle of a step (a wait window
    // closing), so that the step's own queued work comes first. A key that opens a dialog
    // finds the keys after it handed to the dialog from within its loop.
    void tick() {
        if (holds > 0 || queue.empty()) return;
        if (!settled) {
            settled = true;
            ticker.start();
            return;
        }
        const Pending p = queue.front();
        queue.pop_front();
        settled = false;
        ticker.start();
        deliver(p);
        if (queue.empty()) {
            ticker.stop();
        } else {
            settled = true;
            ticker.start();
        }
    }

    void deliver(const Pending& p) {
        last = p.key;
        const Qt::KeyboardModifiers mods = p.modifiers & ~Qt::KeypadModifier;
        if (p.key == Qt::Key_F1 && mods == Qt::AltModifier && endprg) {
            endprg();
            return;
        }
        // A bound key in place of the one it stands for.
        if (mods == Qt::NoModifier &&
            ((p.key == Qt::Key_F10 && f10) || (p.key == Qt::Key_F11 && f11))) {
            deliver({p.key == Qt::Key_F10 ? int(Qt::Key_F5) : int(Qt::Key_F6), {}, {}});
            return;
        }
        if (shortcutHandler && shortcutHandler(p.key, p.modifiers)) return;
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) return;
        const QString text = p.text.isEmpty() ? textOf(p.key, p.modifiers) : p.text;
        QKeyEvent press(QEvent::KeyPress, p.key, p.modifiers, text);
        QPointer<QWidget> to = target;
        ownKeys.push_back(&press);
        QApplication::sendEvent(target, &press);
        ownKeys.pop_back();
        if (QWidget* now = QApplication::focusWidget()) to = now;
        if (!to) return;
        QKeyEvent release(QEvent::KeyRelease, p.key, p.modifiers, text);
        ownKeys.push_back(&release);
        QApplication::sendEvent(to, &release);
        ownKeys.pop_back();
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

// Schedules the hand-over; twoTurns when let go in the middle of a step.
void arm(bool twoTurns) {
    if (holds > 0 || queue.empty()) return;
    KeyHook* h = hook();
    if (!h) return;
    if (h->ticker.isActive()) {
        if (twoTurns) h->settled = false;
        return;
    }
    h->settled = !twoTurns;
    h->ticker.start();
}

}  // namespace

KeyHold::KeyHold() {
    hook();
    ++holds;
}

KeyHold::~KeyHold() {
    --holds;
    arm(true);
}

KeyAside::KeyAside() {
    hook();
    asides.push_back(std::move(queue));
    queue.clear();
}

KeyAside::~KeyAside() {
    std::deque<Pending> before = std::move(asides.back());
    asides.pop_back();
    before.insert(before.end(), queue.begin(), queue.end());
    queue = std::move(before);
    arm(true);
}

KeyClaim::KeyClaim(std::function<void()> onKey) : onKey_(std::move(onKey)) {
    if (!queue.empty()) {
        // Typed ahead: the buffer's first key is the one after the key being handled.
        key_ = queue.front().key;
        queue.pop_front();
        return;
    }
    claims.push_back(this);
}

KeyClaim::~KeyClaim() {
    claims.erase(std::remove(claims.begin(), claims.end(), this), claims.end());
}

void KeyClaim::take(int key) {
    if (!waiting()) return;
    key_ = key;
    if (onKey_) onKey_();
}

void sendOwnKey(QObject* to, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, textOf(key, modifiers));
    ownKeys.push_back(&press);
    QApplication::sendEvent(to, &press);
    ownKeys.pop_back();
}

void flushKeyboard() {
    KeyHook* h = hook();
    if (!h) return;
    while (holds == 0 && !queue.empty()) {
        const Pending p = queue.front();
        queue.pop_front();
        h->deliver(p);
    }
}

void keyboard(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    hook();
    queue.push_back({key, modifiers, text});
    arm(false);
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
    releasesToDrop.clear();
}

}  // namespace tb::ui
