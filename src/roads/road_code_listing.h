// The listings of the road code tables: `selclass` (form object WORKCODE) and `seltype`
// (SELTYPE), the whole table in code order to the printer, the screen, a PDF or a sheet.
#pragma once

#include <filesystem>

#include "ui/rptform.h"

namespace tb::roads {

struct RoadListingDef {
    QString table;     // "rdclass"
    QString tag;       // code order
    QString formName;  // form object: the preset PDF name
    QString caption;
    QString layout;  // report layout name
};

const RoadListingDef& selclassSpec();
const RoadListingDef& seltypeSpec();

class RoadCodeListing : public ui::RptForm {
    Q_OBJECT
  public:
    explicit RoadCodeListing(const RoadListingDef& def,
                             const ui::DataContext& ctx = ui::programContext(),
                             QWidget* parent = nullptr);
    ~RoadCodeListing() override;
    bool ok() const { return opened; }
    std::filesystem::path layoutFolder = "reports";
    void dispatch();

  private:
    const RoadListingDef& def;
    data::Session session{"roadlisting"};
    bool opened = false;
};

}  // namespace tb::roads
