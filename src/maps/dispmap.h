// dispmap: the dialog "Display Google Maps", a browser showing the map service's static
// map image of a fixed sample place (nothing of a record), and "Close". The static-map host
// is a setting ("maps/staticHost"); without one the browser stays empty. Nothing of the
// program runs it; it is reached by name.
#pragma once

#include <QString>
#include <QUrl>

#include "ui/rptform.h"

class QWebEngineView;

namespace tb::maps {

// "maps/staticHost" of the settings: scheme://host[:port]; none built in.
QString staticMapHost();
// The static image's address on host (path /maps/api/staticmap) with the sample centre,
// zoom 15, 800x600, roadmap, two markers, a path and sensor=false; invalid without a host.
QUrl staticMapUrl(const QString& host);

class Dispmap : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Dispmap(const ui::DataContext& ctx, QWidget* parent = nullptr,
                     const QString& host = staticMapHost());
    QWebEngineView* olecontrol1 = nullptr;
    // Where the browser was sent (empty without a host).
    const QUrl& address() const { return shown; }

  private:
    QUrl shown;
};

}  // namespace tb::maps
