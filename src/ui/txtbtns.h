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

    // State of the form, set through the state changes below.
    bool EditMode() const { return editMode_; }
    bool AddMode() const { return addMode_; }
    bool TopFile() const { return topFile_; }
    bool EndFile() const { return endFile_; }
    const QString& OldAlias() const { return oldAlias_; }
    int64_t OldRec() const { return oldRec_; }
    const QString& GridAlias() const { return gridAlias_; }
    bool UseDataEnv() const { return useDataEnv_; }
    QString nWorkArea;  // the alias the buttons navigate

    // State changes. Each sets the flags and refreshes what they show.
    // Adding the record just appended: EditMode and AddMode on, TopFile off, the buttons and
    // the navigation refreshed; EndFile goes off after that unless keepEnd.
    void enterAdd(bool keepEnd = false);
    // Editing: the record rec of alias is the one Revert goes back to.
    void enterEdit(const QString& alias, int64_t rec);
    // View state after a save: TopFile off, the buttons and the navigation refreshed;
    // EndFile goes off after that unless keepEnd.
    void leaveEdit(bool keepEnd = false);
    // View state with the position flags as they stand (after a revert).
    void backToView();
    // View state at a position the form moved to (a refused add, a saved record gone).
    void backToView(bool top, bool end);
    // The buttons and the navigation shown for a position (after opening, after a delete).
    void showPosition(bool top, bool end);
    // The navigation refreshed for a position the form moved to itself.
    void atEnds(bool top, bool end);
    void atEnd(bool end);
    // The position flags alone; a later NavRefresh shows them (a browse begun).
    void setEnds(bool top, bool end);
    // The record a Revert or a discarded linked edit goes back to.
    void rememberRecord(const QString& alias, int64_t rec);
    // The table of the grid page shown, reverted together with OldAlias.
    void setGridAlias(const QString& alias);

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
    // the linked edit does; Revert discards every pending change of the session.
    void discardPending();

    // The linked edit protocol: save a pending add or edit, remember the record, clear
    // the result variable, run the modal edit form, then save (result true) or discard
    // and go back to the remembered record. Returns the result.
    bool linkedEdit(const std::function<void()>& openEditForm,
                    const QString& resultVariable = QStringLiteral("keepedit"));

    data::Cursor* workCursor() const;

  private:
    void ButtonRefresh();
    // Add (on) or View state after a save (off): see enterAdd and leaveEdit.
    void setAdding(bool on, bool keepEnd);

    FlForm* form;
    bool editMode_ = false;
    bool addMode_ = false;
    bool topFile_ = false;
    bool endFile_ = false;
    QString oldAlias_;
    int64_t oldRec_ = 0;
    QString gridAlias_;
    bool useDataEnv_ = true;
};

}  // namespace tb::ui
