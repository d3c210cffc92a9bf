// The Road Master File form `flroad`: one road section of `rdmast` on the pages "Road
// Section", "History" and "GPS", with its own Add, Save, Edit, Revert, Browse and
// moves, the duplicate record, and the GPS receiver and reverse geocoding of both ends.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/flform.h"
#include "ui/form_builder.h"

class QPushButton;

namespace tb::ui {
class TextBox;
}  // namespace tb::ui

namespace tb::roads {

// The fields of the road form's "Road Section" page, shared with the quick edit.
std::vector<ui::FieldRow> roadSectionRows();

class Roaddet;

inline const QString kTruckPct = QStringLiteral("PERCENTAGE SHOULD BE 100 OR LESS");
inline const QString kDuplicate = QStringLiteral("Create Duplicate Record");

class FlRoad : public ui::FlFrame {
    Q_OBJECT
  public:
    explicit FlRoad(const ui::DataContext& ctx, QWidget* parent = nullptr);
    // Opens the tables and binds the history grid to the section's rows.
    bool open() override;

    int64_t headrec = 0;  // stored-row number of the current section
    int64_t detrec = 0;   // history row the grid shows as current

    // The bound box of a source on a page (0 Road Section, 1 History, 2 GPS).
    ui::TextBox* box(int page, const QString& source) const;
    Roaddet* Roaddet1 = nullptr;
    QPushButton* cmdGpsFrom = nullptr;
    QPushButton* cmdGpsTo = nullptr;
    QPushButton* cmdLocFrom = nullptr;
    QPushButton* cmdLocTo = nullptr;

    void createDuplicateRecord();
    // "Retrieve GPS FROM/TO Location" and "Retrieve FROM/TO Location".
    void retrieveGps(bool toEnd);
    void retrieveLocation(bool toEnd);

  protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    void buildSectionPage();
    void buildHistoryPage();
    void buildGpsPage();
    void wireButtons();
    void positionCursor();
    void addSection();
    void saveSection();
    void editSection();
    void revertSection();
    void browseSections();
    bool inEdit() const;
    data::Cursor& road() const;
};

FlRoad* openFlroad(const ui::DataContext& ctx);

}  // namespace tb::roads
