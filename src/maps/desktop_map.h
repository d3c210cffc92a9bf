// The desktop map application the road form drives, by the operations the form uses. The
// built-in implementation works on great-circle distances over a spherical earth; the
// real application's automation exists only where that product is installed.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace tb::maps {

class MapLocation {
  public:
    virtual ~MapLocation() = default;
    virtual QString name() const = 0;
};
using Location = std::shared_ptr<const MapLocation>;

class MapRoute {
  public:
    virtual ~MapRoute() = default;
    virtual void clearWaypoints() = 0;
    virtual void addWaypoint(const Location& at) = 0;
    virtual void calculate() = 0;
    virtual double distance() const = 0;     // the map's distance unit
    virtual double drivingTime() const = 0;  // days
};

class DesktopMap {
  public:
    virtual ~DesktopMap() = default;
    // Nothing when the position is not on the map (the built-in map: a latitude beyond
    // ±90, a longitude beyond ±180, or either not a number).
    virtual Location locationAt(double lat, double lon) = 0;
    // Nothing when the address is not found.
    virtual Location findAddress(const QString& address) = 0;
    // The great-circle distance in the map's unit.
    virtual double distance(const Location& a, const Location& b) = 0;
    virtual void setMapStyle(int style) = 0;
    virtual MapRoute& activeRoute() = 0;
    // The active route's directions as text (the real application goes through the clipboard).
    virtual QString copyDirections() = 0;
};

class DesktopMapApp {
  public:
    virtual ~DesktopMapApp() = default;
    // Throws std::runtime_error once the user has closed the application.
    virtual QString version() = 0;
    virtual DesktopMap& activeMap() = 0;
    virtual void setPaneState(int state) = 0;
    virtual void setWindowState(int state) = 0;
    virtual void setVisible(bool visible) = 0;
};

// The built-in application: miles, a route straight from waypoint to waypoint at 50 mph,
// addresses found only when written as "latitude,longitude".
std::unique_ptr<DesktopMapApp> builtInMapApp();
// The application the road form attaches to; tests may install a factory of their own.
using MapAppFactory = std::unique_ptr<DesktopMapApp> (*)();
void setMapAppFactory(MapAppFactory f);
std::unique_ptr<DesktopMapApp> createMapApp();

// The position of a location from the map's distances alone. The arccos argument is held
// to [-1, 1]; at a pole the longitude is 0.
void calcpos(DesktopMap& map, const Location& loc, double& lat, double& lon);

// Great-circle distance in miles between two positions (haversine).
double greatCircleMiles(double lat1, double lon1, double lat2, double lon2);

}  // namespace tb::maps
