// The Township Master File Report Selection form `seltown` (form object TOWNSHIP): the
// townships of `town` in a township I.D. range, by name or I.D., in the layout `Town` or
// `Townc`, selected into `mycursor`.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>

#include "data/record_store.h"
#include "data/session.h"
#include "ui/rptform.h"

namespace tb::roads {

// "Detail" runs Town, "One Line Format" Townc; empty for anything else.
QString seltownLayout(const QString& type);

// Not deleted townships whose unit in capitals lies from..to over the shorter length,
// sorted by tname ("Township Name") or unit ("Township I.D.").
std::shared_ptr<data::MemoryStore> selectTown(data::Cursor& town, const std::string& from,
                                              const std::string& to, const QString& order);

class Seltown : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Seltown(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
    ~Seltown() override;
    bool ok() const { return opened; }
    std::filesystem::path layoutFolder = "reports";

    void dispatch();
    data::Cursor* mycursor() const { return session.find("mycursor"); }

  private:
    data::Session session{"seltown"};
    bool opened = false;
};

}  // namespace tb::roads
