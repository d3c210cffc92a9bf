// The main window: the menu bar built from the registry, the MDI area the forms open
// in, and the status bar.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <vector>

#include "ui/menu_registry.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QAction;

namespace tb::ui {

// Closes a form, with its MDI frame when it has one.
void closeForm(QWidget* form);

// The access letter of a caption ("&Add" -> 'A'), 0 when it has none.
QChar accessLetter(const QString& caption);
// The controls of a form that answer Alt + letter now (shown and enabled): buttons, boxes
// through their labels, and pages.
QList<QWidget*> accessKeyControls(QWidget* form, QChar letter);
// Runs a form's access key as the user's Alt + letter does; false when none answers it.
bool runAccessKey(QWidget* form, QChar letter);
// Turns the form's pages by step (wrapping), from any control on it, as Ctrl+PgDn and
// Ctrl+PgUp do: the page frame holding the focus, else the form's first. False when the form
// has no pages.
bool turnPage(QWidget* form, int step);
// The control the form's Tab order starts with (shown, enabled, taking focus); nullptr
// when it has none.
QWidget* firstControl(QWidget* form);

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one main window, nullptr before it exists.
    static MainWindow* instance();

    ActionRegistry& actions() { return registry; }
    // Replaces the menu bar with these pads.
    void setMenus(const std::vector<MenuPad>& pads);
    // Finds a built action by its captions without "&", e.g. {"Data Entry", "Table Files",
    // "Color Table File"}; nullptr when absent. Pads are found the same way (their menu action).
    QAction* findAction(const QStringList& path) const;

    QMdiArea* mdi() const { return area; }
    // Shows a form inside the MDI area; maximised on request.
    QMdiSubWindow* addForm(QWidget* form, bool maximised);
    void setBackdrop(const QPixmap& picture);
    void showStatus(const QString& text);
    // Opens the pad whose key this is (its shortcut or ALT + its hot-key letter); false
    // when no pad answers it. Keys from the keyboard buffer come here first.
    bool openPad(int key, Qt::KeyboardModifiers modifiers);
    // The form of the active frame, nullptr when none.
    QWidget* activeForm() const;
    // Gives the keyboard to the active form, to the control it last had focused, else to
    // its first control.
    void focusActiveForm();
    // Window > Arrange All and Cascade: every open window placed wholly in the part of the
    // area in view, tiled side by side or stepped down from the corner; a form larger
    // than its place scrolls inside its frame.
    void arrangeAll();
    void cascade();

  protected:
    // The active form's access keys win over the pads' letters.
    bool eventFilter(QObject* o, QEvent* e) override;
    // Closes the forms first; one that stays open (its edit kept) keeps the window open.
    void closeEvent(QCloseEvent* e) override;

  private:
    void addItems(QMenu* menu, const std::vector<MenuItem>& items);
    QAction* makeAction(QObject* parent, const MenuItem& item);

    ActionRegistry registry;
    QMdiArea* area = nullptr;
};

}  // namespace tb::ui
