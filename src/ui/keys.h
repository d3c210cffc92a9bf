// The keyboard buffer and the program-wide key bindings: F10 and F11 once bound act
// as F5 and F6, ALT+F1 ends the program at once.
#pragma once

#include <QKeySequence>
#include <functional>

class QObject;

namespace tb::ui {

// Queues a key; it reaches the focused control after the current handler returns. Keys
// typed while some are queued join the queue behind them, so type-ahead keeps its order.
// text is what the key types; empty: the key's own character, if any.
void keyboard(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
// Delivers what is queued now (tests; the event loop does it by itself, one key at a time,
// each once the work the one before left queued has been done).
void flushKeyboard();

// While one lives the buffer hands no key on: keys typed meanwhile join it behind those
// queued, and wait until the last hold has gone.
class KeyHold {
  public:
    KeyHold();
    ~KeyHold();
    KeyHold(const KeyHold&) = delete;
    KeyHold& operator=(const KeyHold&) = delete;
};

// While one lives, the keys queued when it was made are set aside: a question shown now is
// answered only by keys typed once it is up, and the keys typed before it go on to their
// controls after it, ahead of any typed later.
class KeyAside {
  public:
    KeyAside();
    ~KeyAside();
    KeyAside(const KeyAside&) = delete;
    KeyAside& operator=(const KeyAside&) = delete;
};

// A wait window's claim on the keyboard: the next key typed after the one being handled is
// its own, as a keyboard buffer hands it over. That is the buffer's first key when one is
// queued (taken at once), else the next key typed while the claim lives; onKey is called
// when that one comes. Holds the buffer while it lives.
class KeyClaim {
  public:
    explicit KeyClaim(std::function<void()> onKey = {});
    ~KeyClaim();
    KeyClaim(const KeyClaim&) = delete;
    KeyClaim& operator=(const KeyClaim&) = delete;
    bool taken() const { return key_ != 0; }
    int key() const { return key_; }  // Qt::Key; 0 while none
    // Takes no key from now on (the window closed otherwise).
    void stop() { waiting_ = false; }
    bool waiting() const { return waiting_ && !taken(); }
    void take(int key);

  private:
    KeyHold hold_;
    std::function<void()> onKey_;
    int key_ = 0;
    bool waiting_ = true;
};

// Sends a key the program makes itself (a Tab that moves on) straight to a control: it
// never waits in the buffer nor goes to a wait window.
void sendOwnKey(QObject* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Keys that are shortcuts rather than typing (ALT+S opening a pad) go here first;
// a handler returning true has taken the key.
void setShortcutHandler(std::function<bool(int key, Qt::KeyboardModifiers)> handler);

// Puts F5 (f10key) or F6 (f11key) into the keyboard buffer.
void f10key();
void f11key();
// Binds F10 to f10key or F11 to f11key for the rest of the run.
void bindF10();
void bindF11();
bool f10Bound();
bool f11Bound();
// Binds ALT+F1 to endprg, which ends the program without a question.
void bindEndprg(std::function<void()> endprg);
// Starts watching keys (done by every form; harmless to repeat).
void installKeyHook();
// The last key pressed anywhere in the program (Qt::Key), 0 before any.
int lastKey();
// Forgets it, so that lastKey() tells only of keys pressed from now on (a browse screen).
void forgetLastKey();
// Tests only: forget the bindings.
void resetKeyBindings();

}  // namespace tb::ui
