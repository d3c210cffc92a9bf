// The MUTCD code entry form `sleg`: the code's fields, its picture, F5 and F6 while adding
// or editing, and Browse through the browse screen of the code file.
#pragma once

#include "ui/bound_widgets.h"
#include "ui/flform.h"

namespace tb::codes {

class SlegForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit SlegForm(const ui::DataContext& ctx, QWidget* parent = nullptr);

    ui::ImageBox* MUTCDPIC;

    // The picture path of the record shown (empty for a code that names no file).
    QString picturePath() const;
};

// Replaces the browse screen the Browse button opens (`brssleg`); nullptr restores it.
using SlegBrowseScreen = void (*)(ui::FlForm& form);
void setSlegBrowseScreen(SlegBrowseScreen screen);

// Opens the form in the main window; nullptr when `sleg` cannot be opened.
SlegForm* openSlegForm(const ui::DataContext& ctx);

}  // namespace tb::codes
