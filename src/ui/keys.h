// The keyboard buffer and the program-wide key bindings: F10 and F11 once bound act
// as F5 and F6, ALT+F1 ends the program at once.
#pragma once

#include <QKeySequence>
#include <functional>

namespace tb::ui {

// Queues a key; it reaches the focused control after the current handler returns. Keys
// typed while some are queued join the queue behind them, so type-ahead keeps its order.
// text is what the key types; empty: the key's own character, if any.
void keyboard(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {});
// True while the buffer hands a queued key to a control (a wait window lets it pass).
bool deliveringKeys();
// Delivers what is queued now (tests; the event loop does it by itself).
void flushKeyboard();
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
