// The picture matching form `signpic`: steps through the picture records in the order they
// were made; the user names the sign a photograph shows by its Sign ID and saves, which
// copies the photograph, its position and address into the sign and deletes the picture
// record. It also makes a picture record from one photograph, shows the record on the map
// and opens the picture browse.
#pragma once

#include <QPushButton>

#include "ui/flform.h"

namespace tb::frame {
struct AppContext;
}

namespace tb::ui {
class ImageBox;
class TextBox;
}  // namespace tb::ui

namespace tb::pictures {

class SignpicForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit SignpicForm(const ui::DataContext& ctx, QWidget* parent = nullptr);

    // The application the browse and the map are reached through; null: the running one.
    frame::AppContext* app = nullptr;
    QLabel* instruction;
    ui::ImageBox* Imageviewer1;
    QPushButton* cmdPhoto;  // "Select Geocoded Photo ", only while editing
    QPushButton* cmdMap;    // "Display on Google Maps"

    // Leaving the Sign ID: the sign it names is shown and gives its number.
    void signIdLeft();
    // Leaving the sign number: a new number for a numbered sign asks for a history copy
    // (Yes makes it and saves at once).
    void signNumberLeft();
    // Add/Save: Save while editing, else a new picture record from the first one.
    void addOrSave();
    void save();
    void browse();
    void selectGeocodedPhoto();
    void displayMap();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    data::Cursor& picture() const;
    data::Cursor& sign() const;
    bool editing() const;
    bool rightb() const;
    void refreshAll();
    // Both or neither: the sign's and the picture's records are locked, and the picture
    // record checked against what another user stored, before the sign is written; the
    // picture record is deleted only once its sign is written.
    bool updateRows();
    // A save run by a field check while the focus moved: the press that moved it is
    // not also a click on the button set.
    bool savedByCheck = false;
};

SignpicForm* openSignpicForm(frame::AppContext* app, const ui::DataContext& ctx);

}  // namespace tb::pictures
