// The item history viewers of the item browses: F1 the receipts (`viewrrcp`), F2 the usage
// lines (`viewrsal`), F3 the adjustments (`viewradj`) of the highlighted item at its
// location, F4 its manufacturer part numbers (`viewmfgr`). Each is a browse of its rows
// whose descriptive columns can be corrected in place; Esc leaves dropping the cell being
// edited, Ctrl+W keeps it. While a viewer is open the keys do nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ui/data_context.h"
#include "ui/grid.h"

namespace tb::items {

enum class History { Receipts, Usage, Adjustments, MfgParts };

struct HistoryViewer {
    History which;
    const char* program;  // also the name its column arrangement is kept under
    int key;              // Qt::Key_F1 ...
    const char* table;
    const char* alias;  // empty: the table open in the session is used
    const char* order;
    const char* title;
    bool byLocation;
};
const std::vector<HistoryViewer>& historyViewers();
const HistoryViewer* historyViewer(int key);

inline const QString kMustBeYN = QStringLiteral("Must be Y or N");

// The columns of a viewer over alias.
std::vector<ui::GridColumn> historyColumns(History which, const QString& alias);

// The browse window of a viewer.
class HistoryWindow : public QDialog {
    Q_OBJECT
  public:
    HistoryWindow(const HistoryViewer& v, data::Cursor& rows, QWidget* parent = nullptr);
    ~HistoryWindow() override;
    ui::Grid* grid() const { return grid_; }
    // Esc: the cell being edited is dropped; Ctrl+W: it is kept. Both leave.
    void leave(bool keep);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    const HistoryViewer& viewer;
    ui::Grid* grid_;
};

// Runs a viewer on the current record of `raw` in ctx's session.
void viewHistory(History which, const ui::DataContext& ctx);

// The program-wide keys of an item browse: binds the given keys (F1 to F4, or F1 to F3 in
// the road-inventory browse) to the viewers while it lives, and releases all four after.
class HistoryKeys {
  public:
    HistoryKeys(std::vector<int> keys, const ui::DataContext& ctx);
    ~HistoryKeys();
    HistoryKeys(const HistoryKeys&) = delete;
    HistoryKeys& operator=(const HistoryKeys&) = delete;
};

// The keys bound now.
bool historyKeyBound(int key);

}  // namespace tb::items
