// The navigation and edit button set of the entry forms: Add/Save, Edit/Revert,
// Delete, Browse, Exit and the four moves, with the states View, Adding and Editing.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/data_context.h"

class QPushButton;

namespace tb::ui {

class FlForm;

class TxtBtns : public QWidget {
    Q_OBJECT
  public:
    explicit TxtBtns(FlForm* form);

    // State of the form.
    bool EditMode = false;
    bool AddMode = false;
    bool TopFile = false;
    bool EndFile = false;
    QString OldAlias;
    int64_t OldRec = 0;
    QString GridAlias;
    bool UseDataEnv = true;
    QString nWorkArea;  // the alias the buttons navigate

    QPushButton* cmdAdd;
    QPushButton* cmdEdit;
    QPushButton* cmdDelete;
    QPushButton* cmdBrowse;
    QPushButton* cmdExit;
    QPushButton* cmdTop;
    QPushButton* cmdPrev;
    QPushButton* cmdNext;
    QPushButton* cmdEnd;

    // Operations a form may replace. Each replacement may call the class behaviour below.
    struct Replace {
        std::function<void()> add, edit, del, browse, exit, navRefresh;
        std::function<bool(const QString&)> navigate;
        std::function<bool()> updateRows;
    };
    Replace replace;
    // Runs just before Delete marks the record (forms that take back their postings).
    std::function<void()> beforeDelete;
    // Runs after the class's NavRefresh (forms that show computed values).
    std::function<void()> afterNavRefresh;
    // What the add or edit in progress saved at once (a grid menu's new row) and Revert
    // takes back, each after the pending changes are discarded. Cleared when an add or
    // edit begins.
    std::vector<std::function<void()>> takeBack;

    // What the buttons run (the replacement when one is set).
    void clickAdd();
    void clickEdit();
    void clickDelete();
    void clickBrowse();
    void clickExit();
    bool Navigate(const QString& direction);
    bool UpdateRows();
    void NavRefresh();

    // The class behaviour.
    bool AddRec();
    void ButtonRefresh();
    void doAdd();   // Add in View state, Save otherwise
    void doEdit();  // Edit in View state, Revert otherwise
    void doSave();
    void doRevert();
    void doDelete();
    void doExit();
    bool doNavigate(const QString& direction);
    bool doUpdateRows();
    void doNavRefresh();
    // The Browse-button pattern around a modal browse screen that leaves the chosen
    // record current.
    void browsePattern(const std::function<void()>& openScreen);
    // Discards the changes of OldAlias and GridAlias (of every table when !UseDataEnv), as
    // the linked edit does; Revert then discards every other pending change of the session.
    void discardPending();

    // The linked edit protocol: save a pending add or edit, remember the record, clear
    // the result variable, run the modal edit form, then save (result true) or discard
    // and go back to the remembered record. Returns the result.
    bool linkedEdit(const std::function<void()>& openEditForm,
                    const QString& resultVariable = QStringLiteral("keepedit"));

    data::Cursor* workCursor() const;

  private:
    FlForm* form;
};

}  // namespace tb::ui
