/*
 * Answers positions, distances and routes by arithmetic on a sphere. createMapApp hands out an
 * installed factory's application or the built-in one, whose map makes the locations and whose
 * single route sums the great-circle legs between them. The route's totals change only in
 * clearWaypoints and calculate, so waypoints are added first, then calculate runs, then distance,
 * time or directions are read. calcpos goes the other way and recovers a latitude and longitude
 * purely from distances the map reports, so it depends on no particular map class.
 */
#include "maps/desktop_map.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tb::maps {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kEarthMiles = 3958.8;

double rad(double deg) { return deg * M_PI / 180.0; }

class Point : public MapLocation {
  public:
    Point(double lat, double lon, QString name) : lat(lat), lon(lon), label(std::move(name)) {}
    QString name() const override { return label; }
    double lat, lon;

  private:
    QString label;
};

// The cast is unchecked: the location must be non-null and made by this map's own locationAt or
// findAddress.
const Point& point(const Location& l) { return static_cast<const Point&>(*l); }

class StraightRoute : public MapRoute {
  public:
    void clearWaypoints() override { stops.clear(), miles = 0; }
    void addWaypoint(const Location& at) override { stops.push_back(at); }
    // Starts again from zero, so repeated calls do not add up; with no stop or a single one the
    // distance is 0.
    void calculate() override {
        miles = 0;
        for (size_t i = 1; i < stops.size(); ++i) {
            const Point &a = point(stops[i - 1]), &b = point(stops[i]);
            miles += greatCircleMiles(a.lat, a.lon, b.lat, b.lon);
        }
    }
    double distance() const override { return miles; }
    // Miles at 50 mph give hours, and 24 hours a day: 600 miles are 12 hours, so 0.5.
    double drivingTime() const override { return miles / 50.0 / 24.0; }
    std::vector<Location> stops;
    double miles = 0;
};

class GreatCircleMap : public DesktopMap {
  public:
    Location locationAt(double lat, double lon) override {
        // Not a number, or off the earth: no place on the map.
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
            return nullptr;
        return std::make_shared<Point>(lat, lon, QString::number(lat, 'f', 6) + "," + QString::number(lon, 'f', 6));
    }
    Location findAddress(const QString& address) override {
        const QStringList parts = address.split(',');
        if (parts.size() != 2) return nullptr;
        bool okLat = false, okLon = false;
        const double lat = parts[0].trimmed().toDouble(&okLat), lon = parts[1].trimmed().toDouble(&okLon);
        if (!okLat || !okLon) return nullptr;
        return locationAt(lat, lon);
    }
    double distance(const Location& a, const Location& b) override {
        return greatCircleMiles(point(a).lat, point(a).lon, point(b).lat, point(b).lon);
    }
    void setMapStyle(int s) override { style = s; }
    MapRoute& activeRoute() override { return route; }
    QString copyDirections() override {
        QStringList lines;
        for (size_t i = 0; i < route.stops.size(); ++i)
            lines << QString::number(i + 1) + ". " + route.stops[i]->name();
        // The total is that of the last calculate; stops added since are listed but not counted.
        lines << "Total: " + QString::number(route.miles, 'f', 1) + " mi";
        return lines.join('\n');
    }
    int style = 0;
    StraightRoute route;
};

class BuiltInApp : public DesktopMapApp {
  public:
    QString version() override { return QStringLiteral("built-in"); }
    DesktopMap& activeMap() override { return map; }
    void setPaneState(int) override {}
    void setWindowState(int) override {}
    void setVisible(bool) override {}
    GreatCircleMap map;
};

MapAppFactory factory = nullptr;

}  // namespace

double greatCircleMiles(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = rad(lat2 - lat1), dLon = rad(lon2 - lon1);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(rad(lat1)) * std::cos(rad(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift h just above 1 for opposite points, where asin would give NaN. From 0,0 to
    // 0,90 h is 0.5, the angle a quarter turn and the result about 6218 miles.
    return 2 * kEarthMiles * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

std::unique_ptr<DesktopMapApp> builtInMapApp() { return std::make_unique<BuiltInApp>(); }
void setMapAppFactory(MapAppFactory f) { factory = f; }
std::unique_ptr<DesktopMapApp> createMapApp() { return factory ? factory() : builtInMapApp(); }

void calcpos(DesktopMap& map, const Location& loc, double& lat, double& lon) {
    const Location north = map.locationAt(90, 0);
    const Location ref = map.locationAt(0, -90);
    // Pole to pole is half the circumference. Everything below is a ratio to h, so the map's unit
    // cancels out.
    const double h = map.distance(north, map.locationAt(-90, 0));
    const double q = h / 2;
    // Distance from the north pole grows evenly with the angle: a location at h / 4 lies at 90 -
    // 45 = 45 degrees.
    lat = 90 - 180 * map.distance(north, loc) / h;
    // Distance to the point of the same latitude on the zero meridian; with the latitude known it
    // fixes the size of the longitude, not its side.
    const double d = map.distance(map.locationAt(lat, 0), loc);
    const double l = lat / 180 * kPi;
    const double cos2 = std::cos(l) * std::cos(l);
    if (cos2 <= 0) {
        lon = 0;
        return;
    }
    // (cos x - sin²L) / cos²L, written as 1 - 2 sin²(x/2) / cos²L: the same number without
    // the cancellation near the poles.
    const double half = std::sin(d * 2 * kPi / (2 * h) / 2);
    const double arg = 1 - 2 * half * half / cos2;
    // On the equator with d = h / 2, half squared is 0.5, arg is 0 and the longitude 90. The clamp
    // keeps rounding from handing acos a value outside its domain.
    lon = 180 * std::acos(std::clamp(arg, -1.0, 1.0)) / kPi;
    // acos yields only 0 to 180. A location nearer than a quarter circumference to 90 degrees west
    // on the equator lies in the western half, so its longitude turns negative.
    if (map.distance(ref, loc) < q) lon = -lon;
}

}  // namespace tb::maps
