// The Road Master File Report Selection form `selrdmast` (form object RDMAST): eleven
// ranges, six orders and eight report types over `rdmast`, selected into `mycursor` with
// each row linked to its township, to the printer, the screen, a PDF or a sheet.
#pragma once

#include <filesystem>

#include "data/session.h"
#include "ui/rptform.h"

namespace tb::roads {

class Selrdmast : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Selrdmast(const ui::DataContext& ctx = ui::programContext(),
                       QWidget* parent = nullptr);
    ~Selrdmast() override;
    bool ok() const { return opened; }
    std::filesystem::path layoutFolder = "reports";

    // The report dispatcher, entered with the target in prtwhere.
    void dispatch();
    // The result set of the last run, nullptr before the first.
    data::Cursor* mycursor() const { return session.find("mycursor"); }

  private:
    data::Session session{"selrdmast"};
    bool opened = false;
};

}  // namespace tb::roads
