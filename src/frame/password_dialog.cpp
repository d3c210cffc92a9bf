/*
 * Asks for the password in a modal dialog with one masked box. ask runs the dialog until leave
 * accepts it, then takes the text and empties the box, so one object can serve several tries.
 */
#include "frame/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frame/password.h"
#include "ui/error_boundary.h"

namespace tb::frame {

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("password"));
    setWindowTitle(QStringLiteral("Please Enter Password"));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Please Enter password to Begin Program"));
    title->setObjectName(QStringLiteral("Label1"));
    box->addWidget(title);
    okpass = new QLineEdit;
    okpass->setObjectName(QStringLiteral("okpass"));
    okpass->setMaxLength(static_cast<int>(kPasswordBoxWidth));
    okpass->setEchoMode(QLineEdit::Password);
    box->addWidget(okpass);
    connect(okpass, &QLineEdit::editingFinished, this,
            ui::guard(okpass, this, &PasswordDialog::leave));
}

PasswordDialog::~PasswordDialog() = default;

void PasswordDialog::leave() {
    // editingFinished can come twice, on Enter and again when the box loses focus; only the first
    // ends the try.
    if (left) return;
    left = true;
    accept();
}

std::string PasswordDialog::ask() {
    // Without this reset, leave would return at once on a second try and not close the dialog.
    left = false;
    okpass->clear();
    okpass->setFocus();
    exec();
    QString typed = okpass->text();
    std::string out = typed.toStdString();
    typed.fill(QChar(' '));
    okpass->clear();
    return out;
}

}  // namespace tb::frame
