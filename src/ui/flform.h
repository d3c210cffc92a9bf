// The entry form classes: flform (one record of one main table at a time) and flframe
// (its fields on the pages of flframe1). Each entry form owns its data session (the
// caller's context gives only the variables and folders); a child a form opens for itself
// may work in its caller's session instead. Tables are opened after the data path rewrite;
// F5 and F6 run the form's pop-up dispatchers.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "data/cursor.h"
#include "ui/data_context.h"
#include "ui/dispatcher.h"

class QMdiArea;

namespace tb::ui {

class TxtBtns;
class PageFrame;
class Grid;
class FieldController;
class TextBox;

inline const QString kPlaceCursor = QStringLiteral("Place cursor in textbox first");
inline const QString kDeleteQuestion = QStringLiteral("Do you want to delete this record?");
inline const QString kSaveOnClose =
    QStringLiteral("Do you want to save the changes to this record?");

// A table of a form's list: opened under alias from the data folder.
struct FormTable {
    QString alias{};
    QString designPath{};  // design-time location; only its file name counts when re-pointed
    QString order{};       // initial tag, empty for record order
    data::Buffering buffering = data::Buffering::Table;
};

// Opens a form's table list into ctx's session after the data path rewrite; on failure
// says why, closes what it opened and returns false. opened receives the aliases.
bool openFormTables(const std::vector<FormTable>& tables, const DataContext& ctx,
                    std::vector<QString>& opened);
void closeFormTables(const DataContext& ctx, std::vector<QString>& opened);

// What the Browse button does when the screen left the table at its end (nothing chosen):
// begin an Add without the filter, or go back to the record it left, without the filter
// (an Add that would draw a number is not started).
enum class EmptyBrowse { BeginAdd, ReturnToRecord };

// Which pop-up keys the Browse-button guard covers.
enum class PopupGuard { None, F5, Both };

// The control resizer: the layouts follow the window's size; AdjustControls re-lays
// them at once for forms that handle resizing themselves.
// Where a form's tables are opened: a session of its own, or its caller's.
enum class SessionUse { Own, Caller };

class Resizable {
  public:
    explicit Resizable(QWidget* form) : form(form) {}
    void AdjustControls();

  private:
    QWidget* form;
};

// The text box bound to source ("alias.field") among form's controls, the one shown
// when two show the field; nullptr when there is none.
TextBox* boundBox(const QWidget& form, const QString& source);

class FlForm : public QWidget {
    Q_OBJECT
  public:
    explicit FlForm(const DataContext& ctx, QWidget* parent = nullptr,
                    SessionUse use = SessionUse::Own);
    ~FlForm() override;

    QLabel* Label1;
    QWidget* body;  // the form's own controls go here
    TxtBtns* txtbtns1;
    Resizable Resizable2{this};
    // The form's session, variables and folders: what its controls, grids, pickers and
    // linked editors work in.
    const DataContext& context() const { return ctx; }
    bool ownsSession() const { return own != nullptr; }

    // The form's table list; the first is selected and navigated.
    std::vector<FormTable> tables;
    // Opens the table list (data path rewrite first). False after a message when a
    // table cannot be opened; what was opened is closed again.
    bool openTables();
    // What opening the form takes: its tables, and whatever a form adds to that.
    virtual bool open() { return openTables(); }
    void closeTables();
    data::Cursor* mainCursor() const;

    // Pop-up keys.
    const Dispatcher* popup1 = nullptr;  // F5
    const Dispatcher* popup2 = nullptr;  // F6
    PopupGuard guard = PopupGuard::F5;
    bool textBoxCheck = false;
    // Runs the dispatcher for the focused control; true when a dispatcher ran.
    bool popupKey(int key);

    // Every entry form's own step after an Add began and after each Edit click.
    std::function<void()> positioncursor;

    // Redisplays every bound control and grid of the form; never writes.
    void refreshForm();
    // Re-reads the current record of each of the form's tables as stored now (what other
    // forms and stations saved since); keeps them while an add or edit is in progress or
    // a table holds changes not saved, and then returns false. Entering Edit does it.
    bool rereadRecords();
    // The same, then the form shows them: when the form becomes active again.
    void showStored();
    std::vector<FieldController*> controllers() const;
    // The form's own controls take input only while an add or edit is in progress.
    void lockControls();

    // The Go pad on the active form. goMove moves as the navigation buttons do; followRecord
    // follows a move made otherwise (Go to, Locate, a sort or a filter). Neither acts while
    // an add or edit is in progress, when the buttons are disabled too.
    bool goMove(const QString& direction);
    void followRecord();

    // The text box bound to source on whichever page it stands (boundBox).
    TextBox* box(const QString& source) const { return boundBox(*this, source); }

    // Opens the form in the main window (maximised when the zarq marker exists); the
    // main window's frame then owns the form and deletes it when it closes.
    void present();
    bool opensMaximised() const;

    // An add or edit in progress is settled as closing the form settles it: the focused box
    // accepts its value, then the save question (Yes saves, No reverts). False when it stays
    // in progress (Cancel, a refused value or a failed save).
    bool settlePendingEdit();

    // Replaced by forms with a browse screen of their own; the default lets the user
    // pick a record of the main table in a list.
    std::function<void()> browseScreen;
    void defaultBrowseScreen();
    EmptyBrowse emptyBrowse = EmptyBrowse::BeginAdd;

  signals:
    void closed();

  protected:
    // Activation (of the form's frame or of the window it stands in) shows the stored record.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The layouts follow the window's size at once (Resizable2).
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::unique_ptr<data::Session> own;
    DataContext ctx;
    std::vector<QString> opened;
    void queueShowStored();
    bool showQueued = false;
    bool tablesClosed = false;  // closed, the window not yet gone: nothing to show
    QWidget* followedFrame = nullptr;  // the frame whose activation is followed
};

// Opens a new entry form and shows it in the main window; nullptr (and the form deleted)
// when it could not be opened.
template <class Form>
Form* openMadeForm(Form* form) {
    if (!form->open()) {
        delete form;
        return nullptr;
    }
    form->present();
    return form;
}

// Makes an entry form, opens it and shows it in the main window; nullptr (and no form)
// when it could not be opened.
template <class Form, class... Args>
Form* openEntryForm(Args&&... args) {
    return openMadeForm(new Form(std::forward<Args>(args)...));
}

// The same for a form that runs with an application context in its app member, set
// before the form opens.
template <class Form, class App, class... Args>
Form* openEntryFormWithApp(App* app, Args&&... args) {
    auto* form = new Form(std::forward<Args>(args)...);
    form->app = app;
    return openMadeForm(form);
}

// Before the program ends: every form of area with an add or edit in progress is made the
// active one and settled in turn (settlePendingEdit). False at the first that stays in
// progress; no form is closed either way.
bool settlePendingEdits(QMdiArea* area);

// An flform whose fields lie on the pages of flframe1; the buttons stay outside.
class FlFrame : public FlForm {
    Q_OBJECT
  public:
    explicit FlFrame(const QStringList& pageCaptions, const DataContext& ctx,
                     QWidget* parent = nullptr, SessionUse use = SessionUse::Own);
    PageFrame* flframe1;
    QWidget* page(int i) const;
};

}  // namespace tb::ui
