// `adsmnt2`: the maintenance job of a road-maintenance code line (the caller's current
// `rm3code` record: sign ID `sign_no`, `date`, project code `special`), found by sign and
// date or added with the next maintenance ID, edited on `maint3a` ("Add Sign Maintenance
// Record"), which writes straight into the job. The caller has `sign` on the job's sign
// and `dwsfmast` open; nothing in the program's menus opens either.
#pragma once

#include "upkeep/editors.h"

namespace tb::upkeep {

inline const QString kMaint3aWorkOrders =
    QStringLiteral("Press F10 for popup of valid Work Orders/F11 for Response Log entries");
inline const QString kMaint3aSignNumber =
    QStringLiteral("Press F10 to assign next sign number (System Variables form)");

class Maint3a : public UpkeepEditor {
    Q_OBJECT
  public:
    explicit Maint3a(const ui::DataContext& ctx, QWidget* parent = nullptr);
    std::string sign_number;  // the sign's number when its box last got the focus
    void signNumberLeft();

  private:
    void deleteJob();
};

// The program over ctx's session; the alias selected before is selected again after.
void adsmnt2(const ui::DataContext& ctx);

// The form itself, run modally on the current job (tests replace it).
void setMaint3aRunner(std::function<void(Maint3a&)> run);

}  // namespace tb::upkeep
