// The drive-by inspection `driveby`: a dialog that stamps a condition, the inspection
// date and a note on every sign of the township, road, route, side and log-point ranges
// (history copies included) and writes one inspection with the inspectors' hours and
// labour on the drive-by log record, the sign whose ID is twenty nines.
#pragma once

#include <vector>

#include "data/session.h"
#include "ui/report_selection.h"
#include "ui/rptform.h"

namespace tb::upkeep {

inline const QString kNoInspector =
    QStringLiteral("Inspector must be entered-Drive By Inspection Entry has not been made");
inline const QString kDriveByMade = QStringLiteral("Drive By Inspection Entry has been made ");
inline constexpr const char* kDriveByRoad = "DRIVE BY LOG RECORD";
inline const QStringList kDriveByConditions = {" ",    "Excellent", "Good", "Fair",
                                               "Poor", "Unknown",   "Same"};

// The sign ranges of the dialog, From and To values as it declares them.
std::vector<ui::SelectionRange> drivebyRanges();

class Driveby : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Driveby(const ui::DataContext& ctx, QWidget* parent = nullptr);
    ~Driveby() override;
    bool ok() const { return opened; }

    // "Continue": the entry over the values the dialog holds; the dialog stays open.
    void enter();

  private:
    data::Session& session = *context().session;  // the form's own
    bool opened = false;
};

}  // namespace tb::upkeep
