// The login dialog "Please Enter Password": one ten-character box; leaving it ends the try.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace tb::frame {

class PasswordDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    ~PasswordDialog() override;

    // Shows the dialog modally once and hands back what was typed; the box is cleared.
    std::string ask();

    QLineEdit* box() const { return okpass; }

  private:
    void leave();
    QLineEdit* okpass = nullptr;
    bool left = false;
};

}  // namespace tb::frame
