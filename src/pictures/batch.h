// The batch address updates `getsadd` (signs, by sign ID) and `getspadd` (picture records,
// in file order): every record with a position and a blank address is handed to reverse
// geocoding once, with the progress shown and the count of records handed over.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ui/rptform.h"

namespace tb::data {
class Paths;
}

namespace tb::pictures {

struct BatchKind {
    const char* form;   // "getsadd"
    const char* table;  // "sign"
    const char* order;  // tag of the pass, "" for file order
    QString caption, title, line1, line2, closing;
    bool picture = false;  // googeoe over signpic, else googeob over sign
};
const BatchKind& signBatch();
const BatchKind& pictureBatch();

inline const QString kBatchProgress =
    QStringLiteral("ATTEMPTING TO REVERSE GEO-CODE SIGN RECORD ");

struct BatchResult {
    int count = 0;                  // records handed to reverse geocoding
    std::vector<std::string> held;  // records another user held (record numbers)
    // Records another user changed during the request: a field the pass fills is no longer
    // blank as stored, or the position moved. They keep what that user stored.
    std::vector<std::string> changed;
    bool opened = false;
};

// The pass over the table of the data folder in a session of its own. Each record's
// address and parts are written under its lock, and only while every field written is
// still blank as stored and the position is the one asked about.
BatchResult geocodeBatch(const BatchKind& kind, const data::Paths& paths);
// " " + the count right-aligned in 5 + the closing text.
QString batchClosing(const BatchKind& kind, int count);

class BatchForm : public ui::RptForm {
    Q_OBJECT
  public:
    BatchForm(const BatchKind& kind, const ui::DataContext& ctx,
              QWidget* parent = nullptr);
    // Continue: the pass, the closing message, then the form closes.
    void pass();

  private:
    const BatchKind& kind;
};

}  // namespace tb::pictures
