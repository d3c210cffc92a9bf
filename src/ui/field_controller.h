// What every bound control shares: its control source, format and mask, the When,
// Valid, GotFocus and LostFocus hooks, the status-bar text, right-click as F10, and
// moving on when a field is full. A refresh redisplays and never writes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "ui/data_context.h"
#include "ui/input_format.h"

class QWidget;

namespace tb::ui {

class FieldController : public QObject {
    Q_OBJECT
  public:
    explicit FieldController(QWidget* widget);
    ~FieldController() override;

    QWidget* widget() const { return w; }

    // "alias.field" or a variable name; empty binds nothing.
    void setControlSource(const QString& name) { source = name; }
    const QString& controlSource() const { return source; }
    void setContext(const DataContext& c) { ctx = c; }
    const DataContext& context() const { return ctx; }
    void setFormat(const InputFormat& f) { fmt = f; }
    const InputFormat& format() const { return fmt; }

    // Hooks in the family's sense. when() false skips the control; valid() false keeps
    // the focus in it.
    std::function<bool()> when;
    std::function<bool()> valid;
    std::function<void()> gotFocus;
    std::function<void()> lostFocus;
    QString statusText;
    bool rightClickF10 = false;
    bool autoAdvance = true;  // move on when a text field is full
    bool readOnly = false;
    bool enterMovesOn = true;  // Enter leaves the field (not in memo boxes)

    // The widget's side, filled by each bound widget class.
    struct Adapter {
        std::function<void(const data::Value&, const FieldInfo&)> show;
        // The edited value; nullopt when the text is no value of the type.
        std::function<std::optional<data::Value>(const FieldInfo&)> read;
        std::function<bool()> modified;  // typed into since the last show
    };
    Adapter adapter;

    // Redisplays the bound value (blank when the name resolves to nothing).
    void refresh();
    // Writes the edited value when the user changed it. False when it cannot be stored.
    bool commit();
    // Commit and Valid, as on leaving the field; false keeps the focus.
    bool leave();
    // leave() for an action about to move the focus away (a button, a page): on success the
    // focus change that follows runs no second Valid.
    bool leaveForAction();

    std::optional<Target> target() const { return Target::resolve(source, ctx); }
    FieldInfo info() const;
    bool leftWithEsc() const { return escaped; }

    // Asks the controller to move on as when the field is full (text boxes call it).
    void fieldFull();
    // Unbinds from the widget, which is being destroyed: no event reaches the controller
    // any more.
    void detach();

    // An entry form in View state locks its controls: they take no input, and leaving
    // one writes nothing and runs no Valid.
    void setLocked(bool on);
    bool isLocked() const { return locked; }

    // The controller attached to a widget, nullptr when none.
    static FieldController* of(const QWidget* widget);

  signals:
    void interactiveChange();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void moveFocus(bool forward);

    QPointer<QWidget> w;
    QString source;
    DataContext ctx;
    InputFormat fmt;
    bool escaped = false;
    bool refusing = false;
    bool inLeave = false;
    bool locked = false;
    bool ownReadOnly = false;  // the widget's own read-only state, kept while locked
};

// Runs the leaving checks of the box that has the focus inside form (none: true). False when
// it refuses its value: the focus stays there and the action that would leave it is dropped.
bool leaveFocusedField(QWidget* form);
// True from a box refusing its value as a click took the focus away until the focus is back
// in it: the click is dropped.
bool fieldRefusalPending();
// A control other than a box (a grid's cell) refused what it holds as the focus left it:
// the click that took the focus is dropped the same way, until the events queued now ran.
void holdRefusedClick();
// A button that leaves the box unchecked (Revert): its action discards what the box holds.
void setSkipsFieldCheck(QWidget* button, bool skips);
bool skipsFieldCheck(const QWidget* button);

// Said when a typed date or number is no value of its field.
inline const QString kInvalidDate = QStringLiteral("Invalid date");
inline const QString kInvalidNumber = QStringLiteral("Invalid number");

}  // namespace tb::ui
