/*
 * Carries a value between an input widget and its bound target, and decides whether the focus may
 * leave. An event filter on the widget drives it: gaining focus asks when and runs gotFocus, while
 * Tab, Enter or losing focus goes through leave, which commits the edit, asks valid and then runs
 * lostFocus. A refusal keeps the focus or brings it back. The flags inLeave and refusing stop one
 * departure from being validated twice, and zero-delay timers clear the flags that must outlast
 * the current event.
 */
#include "ui/field_controller.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "ui/error_boundary.h"
#include "ui/grid.h"
#include "ui/keys.h"
#include "ui/prompter.h"
#include "ui/status.h"

namespace tb::ui {

namespace {
const char* kProperty = "tbFieldController";
// Shared by all controllers: set when a lost focus is refused, and down again once the event loop
// comes round.
bool refusalPending = false;
}  // namespace

bool fieldRefusalPending() { return refusalPending; }

void holdRefusedClick() {
    refusalPending = true;
    QTimer::singleShot(0, qApp, [] { refusalPending = false; });
}

FieldController::FieldController(QWidget* widget)
    : QObject(widget), w(widget), ctx(programContext()) {
    // Stored as QObject*, the type that of() asks the variant for; another pointer type would not
    // be found there.
    widget->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    widget->installEventFilter(this);
}

FieldController::~FieldController() = default;

FieldController* FieldController::of(const QWidget* widget) {
    for (const QWidget* p = widget; p; p = p->parentWidget()) {
        QVariant v = p->property(kProperty);
        if (v.isValid()) return qobject_cast<FieldController*>(v.value<QObject*>());
        // Only the widget itself or its inner editor (a spin box's line edit).
        if (p != widget) break;
    }
    return nullptr;
}

FieldInfo FieldController::info() const {
    if (auto t = target()) return t->info();
    return {};
}

void FieldController::refresh() {
    if (!adapter.show) return;
    auto t = target();
    if (!t) {
        // Without a target the box is shown empty and does not keep its old value.
        adapter.show(data::Value(), {});
        return;
    }
    adapter.show(t->read(), t->info());
}

// False means the edit could not be read or stored and is still in the box. True also covers
// having nothing to store: no change, a read-only box, no target or a cursor at end of file.
bool FieldController::commit() {
    if (locked) {
        // Nothing typed now is kept: the box shows the stored value again.
        if (adapter.modified && adapter.modified()) refresh();
        return true;
    }
    if (readOnly || !adapter.read || (adapter.modified && !adapter.modified())) return true;
    auto t = target();
    if (!t) return true;
    FieldInfo fi = t->info();
    auto v = adapter.read(fi);
    if (!v) {
        // Focus stays in the box; the user is told why.
        if (fi.type == 'D' || fi.type == 'T')
            prompter().waitKey(kInvalidDate);
        else if (QByteArrayView("NFIYB").contains(fi.type))
            prompter().waitKey(kInvalidNumber);
        return false;
    }
    if (t->isField() && t->fieldCursor()->eof()) return true;  // nothing to write into
    data::Value old = t->read();
    // An unchanged value is neither written nor announced by interactiveChange, but the box is
    // still redrawn as stored.
    if (!(old == *v)) {
        try {
            t->write(*v);
        } catch (const std::exception& e) {
            // Not stored (a record held elsewhere, a failed write): said, and the edit
            // stays for the user to try again or revert.
            reportError(describe(w.data()), e);
            return false;
        }
        emit interactiveChange();
    }
    // Shown as stored (padding, upper case, rounding).
    refresh();
    return true;
}

bool FieldController::leave() {
    // The valid check may itself move the focus, by showing a message for example, and the
    // FocusOut then calls leave again; that inner call answers true and leaves the decision to the
    // outer one.
    if (inLeave) return true;
    inLeave = true;
    bool ok = commit();
    if (ok && valid && !locked) ok = valid();
    inLeave = false;
    if (ok && lostFocus && !locked) lostFocus();
    return ok;
}

bool FieldController::leaveForAction() {
    if (locked || !w) return true;
    if (!leave()) return false;
    // Stays up until the event loop's next turn, so the focus change that the action causes does
    // not validate the field again.
    refusing = true;  // already validated
    QTimer::singleShot(0, this, guard(this, [this] { refusing = false; }));
    return true;
}

bool leaveFocusedField(QWidget* form) {
    QWidget* f = QApplication::focusWidget();
    // Focus outside the form, or none at all, leaves nothing to validate and so does not hold up
    // the action.
    if (!form || !f || !form->isAncestorOf(f)) return true;
    FieldController* c = FieldController::of(f);
    if (c) return c->leaveForAction();
    // A grid's cell being edited is left the same way.
    for (QWidget* p = f->parentWidget(); p && p != form; p = p->parentWidget())
        if (auto* grid = qobject_cast<Grid*>(p)) return grid->editorReadable();
    return true;
}

void setSkipsFieldCheck(QWidget* button, bool skips) {
    button->setProperty("tbSkipsFieldCheck", skips);
}

bool skipsFieldCheck(const QWidget* button) {
    return button->property("tbSkipsFieldCheck").toBool();
}

void FieldController::setLocked(bool on) {
    // Locking twice would otherwise save the read-only state set by the lock itself, and unlocking
    // would then leave the box read-only.
    if (on == locked) return;
    locked = on;
    auto apply = [this, on](auto* edit) {
        if (on) {
            ownReadOnly = edit->isReadOnly();
            edit->setReadOnly(true);
        } else {
            edit->setReadOnly(ownReadOnly);
        }
    };
    // Buttons and combo boxes without a line edit match no branch here; eventFilter holds back
    // their input while locked.
    if (auto* l = qobject_cast<QLineEdit*>(w.data()))
        apply(l);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w.data()))
        apply(p);
    else if (auto* t = qobject_cast<QTextEdit*>(w.data()))
        apply(t);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w.data()))
        apply(s);
    else if (auto* c = qobject_cast<QComboBox*>(w.data()); c && c->lineEdit())
        apply(c->lineEdit());
}

void FieldController::moveFocus(bool forward) {
    if (!w) return;
    QWidget* win = w->window();
    // focusNextPrevChild is protected; a Tab key to the window does the same.
    refusing = true;  // already validated
    sendOwnKey(win, forward ? Qt::Key_Tab : Qt::Key_Backtab,
               forward ? Qt::NoModifier : Qt::ShiftModifier);
    refusing = false;
}

// With w and the adapter emptied, later calls to refresh, commit, moveFocus and fieldFull do
// nothing.
void FieldController::detach() {
    if (w) w->removeEventFilter(this);
    w = nullptr;
    adapter = {};
}

void FieldController::fieldFull() {
    if (!autoAdvance || !w || !w->hasFocus()) return;
    if (leave()) moveFocus(true);
}

bool FieldController::eventFilter(QObject* o, QEvent* e) try {
    if (o != w) return false;
    // Lists and check boxes have no read-only state: a locked one ignores the mouse and
    // every key but those that move on or ask for a pop-up.
    if (locked && (qobject_cast<QComboBox*>(w.data()) || qobject_cast<QAbstractButton*>(w.data()))) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::Wheel:
                return true;
            case QEvent::KeyPress: {
                int key = static_cast<QKeyEvent*>(e)->key();
                bool passes = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                              key == Qt::Key_Return || key == Qt::Key_Enter ||
                              key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F35);
                if (!passes) return true;
                break;
            }
            default:
                break;
        }
    }
    switch (e->type()) {
        case QEvent::FocusIn: {
            auto* fe = static_cast<QFocusEvent*>(e);
            escaped = false;
            if (when && !when()) {
                // A refused field is passed over in the direction of travel: Shift+Tab goes on
                // backwards, any other arrival forwards. The step waits for the timer because the
                // focus change is still under way, and the captured hold lives as long as the
                // timer's function.
                bool back = fe->reason() == Qt::BacktabFocusReason;
                // Keys typed ahead wait until the focus has moved on.
                auto hold = std::make_shared<KeyHold>();
                QTimer::singleShot(0, this, guard(this, [this, back, hold] {
                                       if (w && w->hasFocus())
                                           sendOwnKey(w->window(),
                                                      back ? Qt::Key_Backtab : Qt::Key_Tab,
                                                      back ? Qt::ShiftModifier : Qt::NoModifier);
                                   }));
                return false;
            }
            showStatus(statusText);
            if (gotFocus) gotFocus();
            return false;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            int key = k->key();
            if (key == Qt::Key_Escape) escaped = true;
            bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && enterMovesOn;
            bool leaving = key == Qt::Key_Tab || key == Qt::Key_Backtab || enter;
            if (leaving && !refusing) {
                if (!leave()) return true;  // refused: the key is swallowed, focus stays
                if (enter) {
                    moveFocus(true);
                    return true;
                }
                // The Tab key goes on to the widget, and the FocusOut it causes must not run leave
                // a second time. The timer lowers the flag even if the focus did not move.
                refusing = true;
                QTimer::singleShot(0, this, guard(this, [this] { refusing = false; }));
            }
            return false;
        }
        case QEvent::FocusOut: {
            auto* fe = static_cast<QFocusEvent*>(e);
            Qt::FocusReason r = fe->reason();
            // Switching windows or opening a menu or popup is not leaving the field, so the edit
            // stays uncommitted.
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason ||
                r == Qt::MenuBarFocusReason)
                return false;
            if (refusing) return false;  // left through a key that was validated
            if (!leave()) {
                // The click that took the focus is dropped (see fieldRefusalPending).
                refusalPending = true;
                // A FocusOut cannot be stopped, so the focus is set back on the next turn, if the
                // widget still exists by then.
                QPointer<QWidget> self = w;
                QTimer::singleShot(0, this, guard(this, [self] {
                                       refusalPending = false;
                                       if (self) self->setFocus(Qt::OtherFocusReason);
                                   }));
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::RightButton && rightClickF10) {
                w->setFocus(Qt::MouseFocusReason);
                keyboard(Qt::Key_F10);
                return true;
            }
            return false;
        }
        case QEvent::ContextMenu:
            // Where the right button stands for F10, the widget's own context menu is kept from
            // opening as well.
            return rightClickF10;
        default:
            return false;
    }
} catch (...) {
    // Returns true by default, so an event whose handling threw does not reach the widget.
    return handlerFailed(this);
}

}  // namespace tb::ui
