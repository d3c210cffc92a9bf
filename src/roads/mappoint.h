// `mappoint`: the road form with a desktop map on its "GPS" page. It attaches to the map
// application when it opens; "Show Map", "Compute Distance" and "Compute Route" take the
// place of the two buttons that only reverse-geocode the stored points. The form has no
// controls for the two point entries, so the compute buttons (and "Show Map" with them)
// stay disabled unless the entries are filled by the program.
#pragma once

#include <QString>
#include <memory>

#include "maps/desktop_map.h"
#include "roads/flroad_form.h"

namespace tb::roads {

// The program-wide map references, kept after the form closes.
struct MapPointGlobals {
    std::unique_ptr<maps::DesktopMapApp> goMapApp;
    maps::DesktopMap* goMap = nullptr;
    maps::Location goLoc1, goLoc2;
    maps::MapRoute* goRoute = nullptr;
};
MapPointGlobals& mapPointGlobals();

class MapPointForm : public FlRoad {
    Q_OBJECT
  public:
    explicit MapPointForm(const ui::DataContext& ctx, QWidget* parent = nullptr);

    // The map state.
    QString icAddress1, icAddress2;
    int chkLatLong1 = 0, chkLatLong2 = 0;
    QString icLocation1, icLocation2;
    double inLatitude1 = 0, inLongitude1 = 0, inLatitude2 = 0, inLongitude2 = 0;
    qint64 inTime1 = 0, inTime2 = 0, inTime3 = 0, inTimeTotal = 0, inLLTime1 = 0, inLLTime2 = 0;
    double inDistance = 0, inMiles = 0;
    qint64 inDriveTime = 0;
    QString icDirections;

    QPushButton* cmdShowMap = nullptr;
    QPushButton* cmdComputeDistance = nullptr;
    QPushButton* cmdComputeRoute = nullptr;

    void getmappointobject();
    bool getlocation1();
    bool getlocation2();
    void computeDistance();
    void computeRoute();
    void showMap();
    // The compute buttons follow the two entries.
    void refreshMapButtons();

  private:
    bool getlocation(const QString& entry, int mark, maps::Location& loc, qint64& time, QString& name,
                     qint64& llTime, double& lat, double& lon);
    bool findBoth();
};

MapPointForm* openMappoint(const ui::DataContext& ctx);

}  // namespace tb::roads
