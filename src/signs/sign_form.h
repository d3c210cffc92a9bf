// The Sign Master File form `sign`: one sign of `sign` on eight pages ("Sign Master",
// "Notes", "Summary", "Materials", "Inspections", "Maintenance", "Pictures", "GPS") with
// its own Add, Save, Delete, moves, Browse and save over all its tables, the look-ups of
// the Sign Master page and the history copy of a changed sign number.
#pragma once

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include "ui/flform.h"

class QLabel;

namespace tb::frame {
struct AppContext;
}

namespace tb::ui {
class TextBox;
class DropDown;
class ImageBox;
class MemoBox;
}  // namespace tb::ui

namespace tb::signs {

inline const QString kCodeNotFound = QStringLiteral("Sign MUTCD Code not found in MUTCD File");
inline const QString kSectionNotFound = QStringLiteral("Road Section not found - Press Y to ADD");
inline const QString kSectionAdded = QStringLiteral("Road Section was added to Road Master File");
inline const QString kSaveFirst =
    QStringLiteral("SAVE CURRENT ENTRY BEFORE ADDING ANOTHER PAYMENT");
inline const QString kDuplicateRecord = QStringLiteral("Duplicate Record");
// Said when the overwrite question is answered No: the edit stays for another try.
inline const QString kNotOverwritten = QStringLiteral("Data has been changed by another user");

class SignForm : public ui::FlFrame {
    Q_OBJECT
  public:
    explicit SignForm(frame::AppContext* app = nullptr,
                      const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
    bool open();

    int64_t headrec = 0;      // the sign shown
    std::string sign_number;  // the number as it stood on entry to its field
    std::string lstrdsec;     // the road section code as it stood on entry to its field
    // The sign's replace, visi, reflect and times when it was positioned for entry or its
    // number last left (the maintenance roll-up restores them).
    data::Value savereplace, savevisi, savereflect, savetime;

    // The bound box of a field of the first three pages ("sign.legend").
    ui::TextBox* box(const QString& source) const;
    ui::DropDown* list(const QString& source) const;
    QLineEdit* replacementDue = nullptr;  // "Replacement Due:", not a field of the record
    QString codePicture() const { return codePictureFile; }
    ui::ImageBox* photo = nullptr;
    // The read-only header of page i (1 Notes ... 7 GPS): type, code, number, description,
    // sign ID as shown.
    QStringList header(int page) const;

    // The button set's steps as this form has them.
    void add(bool duplicate = false);
    void save();
    void deleteSign();
    void browse();
    bool navigate(const QString& direction);
    bool updateRows();
    bool positionCursor();  // false when a new sign could be given no ID
    void duplicateRecord();

    // The rules of the Sign Master page's fields, run when the field is left.
    void legendLeft(bool escaped);
    bool signNumberValid();
    void signNumberLeft();
    void historyPicker();
    void routeLeft();
    void roadSectionLeft();
    void roadlen();
    void logPointLeft();
    void logFeetLeft();
    void dorvaLeft();

    // Redisplays the form with the values that are shown but not stored.
    void refreshSign();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildMasterPage();
    void buildNotesPage();
    void buildSummaryPage();
    void buildHeader(int page);
    void wireButtons();
    void refreshExtras();
    bool inEdit() const;
    data::Cursor& sign() const;
    void keepSaveValues();
    void leaveEdit();

    frame::AppContext* app;
    std::map<QString, ui::TextBox*> boxes;
    std::map<QString, ui::DropDown*> lists;
    std::map<int, std::vector<QLineEdit*>> headers;
    QLabel* codePictureBox = nullptr;
    QString codePictureFile;
};

// Opens the form in the main window; nullptr when its tables could not be opened.
SignForm* openSignForm(frame::AppContext* app = nullptr,
                       const ui::DataContext& ctx = ui::programContext());

}  // namespace tb::signs
