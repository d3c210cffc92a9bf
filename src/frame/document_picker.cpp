/*
 * Shows captions in a list and reports the chosen position. Rows enter the view in the order of
 * the stored entries, so the index from choose() can be used directly on entries().
 */
#include "frame/document_picker.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace tb::frame {

DocumentPicker::DocumentPicker(const QString& title,
                               std::vector<std::pair<QString, QString>> entries, QWidget* parent)
    : QDialog(parent), rows(std::move(entries)) {
    setWindowTitle(title);
    auto* box = new QVBoxLayout(this);
    view = new QListWidget;
    for (const auto& [caption, action] : rows) view->addItem(caption);
    if (!rows.empty()) view->setCurrentRow(0);
    box->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a row ends the dialog just as OK does.
    connect(view, &QListWidget::itemActivated, this, &QDialog::accept);
    box->addWidget(buttons);
    resize(520, 420);
}

int DocumentPicker::choose() {
    if (exec() != QDialog::Accepted) return -1;
    // An empty list has no current row, so OK then gives -1, the same as Cancel.
    return view->currentRow();
}

}  // namespace tb::frame
