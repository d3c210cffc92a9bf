// Every message box, wait window and dialog the forms show goes through the prompter,
// so tests can answer them in order and see what was shown. What they show is plain text.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QPrinter;

namespace tb::ui {

enum class Icon { None, Information, Question, Exclamation, Stop };
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageSpec {
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString title;          // empty: the application's caption
    int defaultButton = 1;  // 1-based position among the buttons
};

// The answer a box gives when Enter is pressed on it (its default button).
Answer defaultAnswer(Buttons buttons, int defaultButton);
// The answer of Esc or the close box: the last button (Ok for a single one).
Answer escapeAnswer(Buttons buttons);

// A window that waits takes one key: the next one typed after the key being handled, from
// the keyboard buffer when it was typed ahead (ui/keys.h). A window that does not wait takes
// none. Text is shown as it is, never as markup.
enum class WaitKind {
    NoWait,  // shown, the program goes on at once
    Key,     // waits for a key press or a click and returns the key (0 for a click)
    Timed    // waits for a key or the timeout
};

struct WaitSpec {
    QString text;
    WaitKind kind = WaitKind::Key;
    double seconds = 0;  // Timed only
};

struct FileSpec {
    QString caption;
    QString filter;  // "PDF files (*.pdf)"
    QString start;   // folder or file to start in
    bool save = false;
};

// A long task's progress window; closed when destroyed.
class Progress {
  public:
    virtual ~Progress() = default;
    virtual void setValue(int value) = 0;
    virtual void setText(const QString& text) = 0;
    virtual bool cancelled() const = 0;
};

class Prompter {
  public:
    virtual ~Prompter() = default;

    virtual Answer message(const MessageSpec& req) = 0;
    // Returns the key pressed (Qt::Key), 0 when none (no wait, timed out).
    virtual int wait(const WaitSpec& req) = 0;
    // Empty optional when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& initial) = 0;
    // Empty string when cancelled.
    virtual QString file(const FileSpec& req) = 0;
    virtual QString folder(const QString& caption, const QString& start) = 0;
    // Lets the user choose and set up the printer; false when cancelled.
    virtual bool printer(QPrinter* printer) = 0;
    virtual std::unique_ptr<Progress> progress(const QString& title, int maximum) = 0;

    // Shortcuts for the common forms.
    Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const QString& title = {}, int defaultButton = 1) {
        return message(MessageSpec{text, buttons, icon, title, defaultButton});
    }
    void waitNoWait(const QString& text) { wait(WaitSpec{text, WaitKind::NoWait, 0}); }
    int waitKey(const QString& text) { return wait(WaitSpec{text, WaitKind::Key, 0}); }
    int waitTimed(const QString& text, double seconds) {
        return wait(WaitSpec{text, WaitKind::Timed, seconds});
    }
};

// When it goes, hands the keyboard back to the window that was active when it was made: for
// a dialog opened over that window, which without a window manager's help would leave the
// keyboard with the main window.
class KeyboardBack {
  public:
    KeyboardBack();
    ~KeyboardBack();
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;
    QWidget* window() const { return owner; }

  private:
    QPointer<QWidget> owner;
};

// The program's prompter: the Qt one unless a test installed another.
Prompter& prompter();
// Installs p (not owned); nullptr goes back to the Qt prompter.
void setPrompter(Prompter* p);
// The installed prompter, nullptr when the Qt one is in use.
Prompter* installedPrompter();

// Caption used when a message has no title of its own.
void setApplicationCaption(const QString& caption);
QString applicationCaption();

}  // namespace tb::ui
