// A list of the application's forms and programs to choose one from: the New/Open
// dialog, Quick Start, the report picker and the favourite picker.
#pragma once

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

class QListWidget;

namespace tb::frame {

class DocumentPicker : public QDialog {
    Q_OBJECT
  public:
    // entries: caption path and bar action name.
    DocumentPicker(const QString& title, std::vector<std::pair<QString, QString>> entries,
                   QWidget* parent = nullptr);
    // Index of the chosen entry, -1 when cancelled.
    int choose();
    const std::vector<std::pair<QString, QString>>& entries() const { return rows; }
    QListWidget* list() const { return view; }

  private:
    std::vector<std::pair<QString, QString>> rows;
    QListWidget* view = nullptr;
};

}  // namespace tb::frame
