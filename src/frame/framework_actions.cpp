// The framework's bars of the File, Edit, Tools, Window, Favorites and Help pads.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "data/variables.h"
#include "frame/app_application.h"
#include "frame/document_picker.h"
#include "frame/error_log.h"
#include "ui/error_boundary.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::frame {

namespace {

// Shared by Find, Find Again and Replace for as long as the program runs; empty means nothing has
// been searched for yet.
QString lastFind;

QLineEdit* focusedLine() {
    QWidget* w = QApplication::focusWidget();
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l;
    // An editable combo box can hold the focus on behalf of its inner line, so that line is
    // fetched here. A box that is not editable gives null.
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
    return nullptr;
}

QTextEdit* focusedText() { return qobject_cast<QTextEdit*>(QApplication::focusWidget()); }
QPlainTextEdit* focusedPlain() {
    return qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
}

// Runs the matching operation on whichever kind of text control has the focus.
template <typename L, typename T, typename P>
void onFocused(L line, T text, P plain) {
    // At most one of the three operations runs; with the focus on another kind of control nothing
    // happens.
    if (QLineEdit* l = focusedLine())
        line(l);
    else if (QTextEdit* t = focusedText())
        text(t);
    else if (QPlainTextEdit* p = focusedPlain())
        plain(p);
}

// Returns false for an empty word, for no match and when no text control has the focus.
bool findIn(const QString& what) {
    if (what.isEmpty()) return false;
    bool found = false;
    onFocused(
        [&](QLineEdit* l) {
            // Starting one past the selection's start lets a repeated search move on. In "abcabc"
            // with the first "abc" selected, the search starts at 1 and hits at 3; the next starts
            // at 4, finds nothing and wraps round to 0.
            const int from = l->hasSelectedText() ? l->selectionStart() + 1 : l->cursorPosition();
            int at = l->text().indexOf(what, from, Qt::CaseInsensitive);
            if (at < 0) at = l->text().indexOf(what, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                l->setSelection(at, int(what.size()));
                found = true;
            }
        },
        [&](QTextEdit* t) { found = t->find(what); },
        [&](QPlainTextEdit* p) { found = p->find(what); });
    return found;
}

// Replaces every match in the focused control, whatever its case and without regard to the cursor
// or selection. The text is set anew as a whole, which also clears the control's undo history.
void replaceIn(const QString& what, const QString& with) {
    if (what.isEmpty()) return;
    onFocused(
        [&](QLineEdit* l) {
            // Read-only stops typing but not setText(), so it has to be tested here.
            if (!l->isReadOnly()) {
                QString t = l->text();
                t.replace(what, with, Qt::CaseInsensitive);
                l->setText(t);
            }
        },
        [&](QTextEdit* t) {
            if (!t->isReadOnly()) {
                QString s = t->toPlainText();
                s.replace(what, with, Qt::CaseInsensitive);
                t->setPlainText(s);
            }
        },
        [&](QPlainTextEdit* p) {
            if (!p->isReadOnly()) {
                QString s = p->toPlainText();
                s.replace(what, with, Qt::CaseInsensitive);
                p->setPlainText(s);
            }
        });
}

// Runs a slot of the active form by name; false when it has none.
bool invokeOnActiveForm(ui::MainWindow& w, const char* slot) {
    QMdiSubWindow* sub = w.mdi()->activeSubWindow();
    // No active form, or a subwindow without content, counts the same as a form without the slot.
    if (!sub || !sub->widget()) return false;
    // The slot is found by name through Qt's meta-object system, so it must be declared as a slot
    // or invokable and take no arguments.
    return QMetaObject::invokeMethod(sub->widget(), slot);
}

void showLog(const ErrorLog& log, const QString& caption) {
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(QStringLiteral("Error Log - ") + caption);
    auto* box = new QVBoxLayout(&d);
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("errorlog"));
    text->setReadOnly(true);
    // The entries are read once as the dialog opens; errors logged while it is shown do not
    // appear.
    for (const std::string& e : log.entries()) text->appendPlainText(QString::fromStdString(e));
    box->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    box->addWidget(buttons);
    d.resize(720, 400);
    d.exec();
}

}  // namespace

// Fills the framework table with one callable per bar; nothing runs until a bar is chosen. The
// callables keep this object and the main window by pointer or reference, so both must outlive
// them.
void Application::registerFramework() {
    ui::MainWindow& w = ctx.window;
    auto favoritesNotSaved = [this] {
        ui::prompter().message(QStringLiteral("The favorites could not be saved to ") +
                                   QString::fromStdString(favs.file().string()),
                               ui::Buttons::Ok, ui::Icon::Exclamation, config.caption);
    };
    // Lists the documents of a pad and runs the chosen one. The index is applied to the picker's
    // own entries, so caption and action cannot drift apart; a cancelled picker gives -1 and runs
    // nothing.
    auto pick = [this](const QString& title, const QString& pad) {
        DocumentPicker picker(title, documents(pad), &ctx.window);
        const int i = picker.choose();
        if (i >= 0) run(picker.entries()[size_t(i)].second);
    };
    // Builds an action that looks up the active form when it runs, not when it is registered. The
    // slot name is kept as a bare pointer, so pass a string literal.
    auto onForm = [this](const char* slot) {
        return [this, slot] {
            if (!invokeOnActiveForm(ctx.window, slot)) featureNotAvailable();
        };
    };

    // New, Open and Quick Start differ only in their title; each passes an empty pad name.
    framework[fw::kNew] = [pick] { pick(QStringLiteral("New"), {}); };
    framework[fw::kOpen] = [pick] { pick(QStringLiteral("Open"), {}); };
    framework[fw::kClose] = [&w] {
        if (QMdiSubWindow* sub = w.mdi()->activeSubWindow()) sub->close();
    };
    // An entry form saves or reverts its own session's edit as its buttons do.
    auto onEntryForm = [this, onForm](const char* slot, bool save) {
        // The by-name action is prepared here as the fallback for other windows and for an entry
        // form that is not being edited.
        return [this, slot, save, other = onForm(slot)] {
            QMdiSubWindow* sub = ctx.window.mdi()->activeSubWindow();
            auto* form = sub ? qobject_cast<ui::FlForm*>(sub->widget()) : nullptr;
            if (!form || !form->txtbtns1->EditMode()) {
                other();
                return;
            }
            // During an edit the form's Add button does the saving and its Edit button the
            // reverting, so the menu goes through those same clicks.
            if (save) {
                // The box left by the menu accepts its value first, as a click on Save needs.
                if (!ui::leaveFocusedField(form)) return;
                form->txtbtns1->clickAdd();
            } else {
                form->txtbtns1->clickEdit();
            }
        };
    };
    framework[fw::kSave] = onEntryForm("save", true);
    framework[fw::kRevert] = onEntryForm("revert", false);
    framework[fw::kPrint] = onForm("print");
    framework[fw::kPrintReports] = [pick] {
        pick(QStringLiteral("Print Reports"), QStringLiteral("Reports"));
    };
    framework[fw::kPrintSetup] = [this] { ui::prompter().printer(&printer()); };
    framework[fw::kQuickStart] = [pick] { pick(QStringLiteral("Quick Start"), {}); };
    framework[fw::kExit] = [&w] {
        // Every pending edit is asked about before any form closes; Cancel leaves them all.
        if (!ui::settlePendingEdits(w.mdi())) return;
        w.mdi()->closeAllSubWindows();
        if (!w.mdi()->subWindowList().isEmpty()) return;  // a form kept its edit open
        // This only ends the event loop; exec() then returns 0 to its caller.
        QCoreApplication::exit(0);
    };

    // The Edit bars from here to Select All act through onFocused, so they do nothing when the
    // focus is outside a text control.
    framework[fw::kUndo] = [] {
        onFocused([](QLineEdit* l) { l->undo(); }, [](QTextEdit* t) { t->undo(); },
                  [](QPlainTextEdit* p) { p->undo(); });
    };
    framework[fw::kRedo] = [] {
        onFocused([](QLineEdit* l) { l->redo(); }, [](QTextEdit* t) { t->redo(); },
                  [](QPlainTextEdit* p) { p->redo(); });
    };
    framework[fw::kCut] = [] {
        onFocused([](QLineEdit* l) { l->cut(); }, [](QTextEdit* t) { t->cut(); },
                  [](QPlainTextEdit* p) { p->cut(); });
    };
    framework[fw::kCopy] = [] {
        onFocused([](QLineEdit* l) { l->copy(); }, [](QTextEdit* t) { t->copy(); },
                  [](QPlainTextEdit* p) { p->copy(); });
    };
    framework[fw::kPaste] = [] {
        onFocused([](QLineEdit* l) { l->paste(); }, [](QTextEdit* t) { t->paste(); },
                  [](QPlainTextEdit* p) { p->paste(); });
    };
    framework[fw::kClear] = [] {
        // In a single line del() removes the selection or, without one, the character to the right
        // of the cursor. The two editors below remove a selection and nothing else.
        onFocused([](QLineEdit* l) { l->del(); },
                  [](QTextEdit* t) { t->textCursor().removeSelectedText(); },
                  [](QPlainTextEdit* p) { p->textCursor().removeSelectedText(); });
    };
    framework[fw::kSelectAll] = [] {
        onFocused([](QLineEdit* l) { l->selectAll(); }, [](QTextEdit* t) { t->selectAll(); },
                  [](QPlainTextEdit* p) { p->selectAll(); });
    };
    framework[fw::kFind] = [this] {
        auto what = ui::prompter().input(QStringLiteral("Find:"), QStringLiteral("Find"), lastFind);
        // Cancel and an empty word both leave the previous search word in place.
        if (!what || what->isEmpty()) return;
        lastFind = *what;
        findIn(lastFind);
    };
    framework[fw::kFindAgain] = [this] {
        // Before any search has been made, this opens the Find prompt instead.
        if (lastFind.isEmpty())
            framework[fw::kFind]();
        else
            findIn(lastFind);
    };
    framework[fw::kReplace] = [] {
        auto what =
            ui::prompter().input(QStringLiteral("Find:"), QStringLiteral("Replace"), lastFind);
        if (!what || what->isEmpty()) return;
        auto with =
            ui::prompter().input(QStringLiteral("Replace with:"), QStringLiteral("Replace"), {});
        // Only Cancel stops here: an empty replacement is accepted and deletes the matches.
        if (!with) return;
        // Remembered once both prompts are answered, so a cancelled Replace does not change what
        // Find Again looks for.
        lastFind = *what;
        replaceIn(*what, *with);
    };

    framework[fw::kLogDisplay] = [this] { showLog(ctx.log, config.caption); };
    framework[fw::kLogExport] = [this] {
        ui::FileSpec dlg;
        dlg.caption = QStringLiteral("Export Log");
        dlg.filter = QStringLiteral("Text files (*.txt)");
        dlg.save = true;
        const QString dest = ui::prompter().file(dlg);
        // An empty name means that no file was chosen.
        if (dest.isEmpty()) return;
        if (!ctx.log.exportTo(dest.toStdString())) {
            ui::prompter().message(QStringLiteral("The log could not be written to ") + dest,
                                   ui::Buttons::Ok, ui::Icon::Exclamation, config.caption);
        }
    };
    framework[fw::kLogPurge] = [this] { ctx.log.purge(); };

    framework[fw::kCascade] = [&w] { w.cascade(); };
    framework[fw::kArrange] = [&w] { w.arrangeAll(); };
    framework[fw::kCycle] = [&w] { w.mdi()->activateNextSubWindow(); };

    framework[fw::kFavAdd] = [this, favoritesNotSaved] {
        DocumentPicker picker(QStringLiteral("Add to Favorites"), documents(), &ctx.window);
        const int i = picker.choose();
        if (i < 0) return;
        // These names refer into the picker's entries, so they are valid only while the picker
        // exists.
        const auto& [path, action] = picker.entries()[size_t(i)];
        // The favourite is named by the last part of its caption path: "Reports > Signs > List"
        // becomes "List". After a failed save the list in memory still has it, so the menus are
        // rebuilt either way.
        if (!favs.add({path.section(QStringLiteral(" > "), -1), action})) favoritesNotSaved();
        // The bar that asked is still running; rebuild the menus after it returns.
        QTimer::singleShot(0, this, ui::guard(this, [this] { install(); }));
    };
    framework[fw::kFavClear] = [this, favoritesNotSaved] {
        if (!favs.clear()) favoritesNotSaved();
        // Deferred for the same reason as in Add: rebuilding the menus at once would disturb the
        // bar that is still running.
        QTimer::singleShot(0, this, ui::guard(this, [this] { install(); }));
    };

    framework[fw::kAbout] = [this] {
        // The company name is read each time the box opens, so a changed `cfcompany` shows without
        // a restart.
        ui::AboutBox box(appInfo(config), QString::fromStdString(ctx.vars.text("cfcompany")),
                         &ctx.window);
        box.exec();
    };
}

}  // namespace tb::frame
