// The Sign Master File form `sign`: one sign of `sign` on eight pages ("Sign Master",
// "Notes", "Summary", "Materials", "Inspections", "Maintenance", "Pictures", "GPS") with
// its own Add, Save, Delete, moves, Browse and save over all its tables, the look-ups of
// the Sign Master page and the history copy of a changed sign number.
#pragma once

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "rules/sign_rules.h"
#include "ui/detail_grid.h"
#include "ui/flform.h"

class QLabel;
class QPushButton;

namespace tb::rules {
class UsagePosting;
}
namespace tb::purchasing {
class MaterialGrid;
}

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
    SignForm(frame::AppContext* app, const ui::DataContext& ctx, QWidget* parent = nullptr);
    bool open();

    int64_t headrec = 0;      // the sign shown
    std::string sign_number;  // the number as it stood on entry to its field
    std::string lstrdsec;     // the road section code as it stood on entry to its field
    // The sign's replace, visi, reflect and times when it was positioned for entry or its
    // number last left (the maintenance roll-up restores them).
    data::Value savereplace, savevisi, savereflect, savetime;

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

    // ---- pages 4 to 6: the materials, inspections and maintenance grids
    purchasing::MaterialGrid* Grid1 = nullptr;  // rsal by signnum
    ui::DetailGrid* Grid2 = nullptr;            // insp2 by sign_id
    ui::DetailGrid* Grid3 = nullptr;            // maint2 by sign_id
    // The row each grid returns to after its menu.
    int64_t matrec = 1, insprec = 1, maintrec = 1;
    // The menu handlers, given the bar chosen (1 Add, 2 Remove, 3 Duplicate, 4 Edit).
    void gridpop(int bar);
    void gridpop2(int bar);
    void gridpop3(int bar);
    // The roll-ups of the current inspection and job into the sign.
    void updinsp();
    void updmaint();
    // The grid of page i (3, 4, 5), nullptr for another page.
    ui::DetailGrid* grid(int page) const;
    // grid1order ... : the saved layout applied; grid1save ... : the layout saved.
    void gridOrder(int page);
    void gridSave(int page);

    // ---- page 7, Pictures: four paths with captions, a file button and a frame each
    QPushButton* pictureButton[4] = {};
    ui::ImageBox* pictureFrame[4] = {};
    // The file dialog of slot n (1 to 4): the chosen path, or an empty one when cancelled.
    void selectPicture(int n);
    void refreshPictures();

    // ---- page 8, GPS: the position from a photo's tags or from the receiver
    QPushButton* cmdPhoto = nullptr;  // "Select Geocoded Photo "
    QPushButton* cmdGps = nullptr;    // "Retrieve GPS Location"
    QPushButton* cmdMap = nullptr;    // "Display on Google Maps"
    ui::ImageBox* Imageviewer1 = nullptr;
    void selectGeocodedPhoto();
    void retrieveGps();
    void displayMap();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildMasterPage();
    void buildNotesPage();
    void buildSummaryPage();
    void buildHeader(int page);
    void buildPicturesPage();
    void buildGpsPage();
    void refreshPageButtons();
    void wireButtons();
    void refreshExtras();
    bool inEdit() const;
    data::Cursor& sign() const;
    void keepSaveValues();
    void leaveEdit();
    void buildGridPages();
    void followGrids();
    void afterGridMenu(ui::DetailGrid* g, const char* table, int64_t row);
    void refreshFields();  // the bound fields and the shown values, not the grids
    void inspectorLeft(const char* initials, const char* rate, const char* hours,
                       const char* labor);
    void inspectionHoursLeft(const char* rate, const char* hours, const char* labor);
    void employeeEntered();
    void employeeLeft();
    void maintenanceHoursLeft();
    ui::DetailOps inspectionOps();
    ui::DetailOps maintenanceOps();
    ui::DetailHost host(ui::DetailGrid* g, int64_t* row);

    frame::AppContext* app;
    std::map<QString, ui::DropDown*> lists;
    std::map<int, std::vector<QLineEdit*>> headers;
    QLabel* codePictureBox = nullptr;
    QString codePictureFile;
    rules::MaintRollup maintRollup;
    std::shared_ptr<rules::UsagePosting> usage;
};

// Opens the form in the main window; nullptr when its tables could not be opened.
SignForm* openSignForm(frame::AppContext* app, const ui::DataContext& ctx);

}  // namespace tb::signs
