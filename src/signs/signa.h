// The quick Add/Update Sign form `signa` ("Add/Update Sign Record"), opened by `adsign`
// from the active-sign pickers over the caller's `sign2` record, with its own buffering
// of `sign2`, the code fill, the log-point rules and the map button.
#pragma once

#include <QString>

#include "ui/rptform.h"

namespace tb::ui {
class TextBox;
}

namespace tb::signs {

class Signa : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Signa(const ui::DataContext& ctx, QWidget* parent = nullptr);

    // "End Edit/SAVE": commits every pending change of sign2 with the conflict check; the
    // form stays open (with the changes) when the commit fails.
    void saveAndClose();
    // "End Edit/REVERT" (and any other close): discards every pending change of sign2.
    void revertAndClose();
    void showMap();

    void legendLeft();
    void signNumberLeft();
    void logPointLeft();
    void logFeetLeft();
    void dorvaLeft();

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void reject() override;

  private:
    void buffer();
    data::Cursor* sign2() const;
    bool closing = false;
};

// Opens the quick form modally on the current `sign2` record and returns when it closes:
// true when it saved.
bool adsign(const ui::DataContext& ctx);

}  // namespace tb::signs
