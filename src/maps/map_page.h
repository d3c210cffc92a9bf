// The page the map window shows for one point: written as text from numbers only (the
// point's position and zoom, the map type, the view's size), with the map service's script
// address and key taken from the installation's settings. Without both, the page runs on
// the local map library, so markers and clicks work offline too. A click reports the map's
// centre to the window's bridge (a message `{tbClick: [lat, lon]}` to the page's window).
#pragma once

#include <QSize>
#include <QString>

namespace tb::maps {

enum class MapType { Normal, Hybrid };

struct MapPoint {
    QString descri;  // shown in the window's list, never written into the page
    double lat = 0;
    double lon = 0;
    int zoom = 20;
};

// The map window serves its pages and the local map library from an origin of its own, never
// from files: the page at kPageBase + "<n>/MiHtml.htm", the library under kLeafletBase.
inline constexpr char kPageScheme[] = "tbmap";
inline constexpr char kPageBase[] = "tbmap://map/";
inline constexpr char kLeafletBase[] = "tbmap://map/leaflet";

struct MapPageSettings {
    QString scriptHost;  // scheme://host of the map service's script address
    QString key;         // the installation's browser key
    // The folder of the local map library that kLeafletBase serves.
    QString leafletDir = QStringLiteral("/usr/share/javascript/leaflet");
    bool online() const;
};
// "maps/scriptHost", "maps/key" and "maps/leaflet" of the program's settings; none built in.
MapPageSettings mapPageSettings();

// Longest description of a point.
inline constexpr int kDescriptionLength = 60;

// A coordinate with six decimals and a point, whatever the locale.
QString coordinateText(double v);
// "legend-road_name-sign_no" (legend and road name without trailing blanks, the number
// without blanks either side), cut at kDescriptionLength.
QString signDescription(const QString& legend, const QString& roadName, const QString& signNo);
// "MM/DD/YYYY-gpstime" (gpstime without trailing blanks), cut at kDescriptionLength.
QString pictureDescription(const QString& mdyDate, const QString& gpstime);

// The page for a point: the map centred on it at its zoom, its marker, the map type, a
// block "map" of the view's size.
QString mapPage(const MapPoint& point, MapType type, QSize view, const MapPageSettings& settings);

// The click log's line after the date and time: "......Latitude=<lat> Longitude=<lon>",
// numbers as the browser writes them.
QString clickLogText(double lat, double lon);

}  // namespace tb::maps
