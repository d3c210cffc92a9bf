// The photo imports `getpics` (a new sign with the next sign ID per photo) and `getpicse`
// (a picture record per photo): every *.jpg of a folder gives a record with its path, the
// date, time and position of its EXIF tags, the inspection date and the note, and then
// its address by reverse geocoding.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>

#include "ui/rptform.h"

namespace tb::data {
class Paths;
class Variables;
}  // namespace tb::data

namespace tb::pictures {

struct ImportKind {
    const char* form;   // "getpics"
    const char* table;  // "sign"
    QString caption, title, progress, closing;
    bool picture = false;  // signpic without a sign ID, googeoe; else sign, getsnum, googeob
};
const ImportKind& signImport();
const ImportKind& pictureImport();

// The folder as the import takes it: trailing blanks off, ending in a separator; a blank
// folder is the root folder.
QString normalFolder(const QString& typed);

struct ImportResult {
    int created = 0;
    bool stopped = false;  // no sign ID could be drawn (the counter said why)
};

// The import of every *.jpg in folder (in name order) into the table of the data folder.
// shown, when given, is told each photo's path as its record is made.
ImportResult importPhotos(const ImportKind& kind, const QString& folder, const data::Paths& paths,
                          const data::Variables* vars,
                          const std::function<void(const QString&)>& shown = {});
// " " + the count right-aligned in 5 + the closing text.
QString importClosing(const ImportKind& kind, int count);

class ImportForm : public ui::RptForm {
    Q_OBJECT
  public:
    ImportForm(const ImportKind& kind, const ui::DataContext& ctx,
               QWidget* parent = nullptr);
    // "Select Directory": the folder picker into the box.
    void selectDirectory();
    // Continue: the import, the closing message, then the form closes.
    void run();

    QLabel* Imageviewer1 = nullptr;

  private:
    const ImportKind& kind;
};

}  // namespace tb::pictures
