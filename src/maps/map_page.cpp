/*
 * Builds the HTML text of the map page and the short texts that go with it: point descriptions and
 * the click log's coordinates. mapPage asks the settings whether they are online, which needs a
 * key and a usable script address, and then writes either the page for the online script interface
 * or the one for Leaflet. Both variants define load() and unload() for the body and share one
 * click handler body, which hands the centre to WriteToFile. Nothing here keeps state; the
 * settings are read afresh on each call of mapPageSettings.
 */
#include "maps/map_page.h"

#include <QLocale>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace tb::maps {

namespace {

QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

QString attr(const QString& s) { return s.toHtmlEscaped(); }

// The script address of the online interface, or empty when the host is no http(s) address.
QString scriptAddress(const MapPageSettings& s) {
    // QUrl lowers the scheme's case while parsing, so the comparisons below also accept "HTTPS".
    // An empty setting is not a valid address and gives an empty result.
    QUrl url(s.scriptHost.trimmed());
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || url.host().isEmpty())
        return {};
    // A path or query in the setting is replaced here, so the setting only has to supply the
    // scheme and host.
    url.setPath(QStringLiteral("/maps"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("file"), QStringLiteral("api"));
    q.addQueryItem(QStringLiteral("v"), QStringLiteral("2"));
    // QUrlQuery expects its values already percent-encoded. Without this step a "&" or "%" in the
    // key would be read as part of the query's own syntax.
    q.addQueryItem(QStringLiteral("key"),
                   QString::fromLatin1(QUrl::toPercentEncoding(s.key.trimmed())));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

// The click handler's body, the same on both pages: the centre's alert and its log line.
QString clickBody() {
    // The caller must have put the map's centre in the script variable c. The online interface has
    // lat and lng as functions and Leaflet has them as plain numbers, so the typeof test lets one
    // text serve both.
    return QStringLiteral(
        "      var lat = c.lat, lng = c.lng;\n"
        "      if (typeof lat === \"function\") { lat = c.lat(); lng = c.lng(); }\n"
        "      alert(\"Coordinates at the clicked map point:.....Latitude=\" + lat + "
        "\",Longitude=\" + lng + \"......registered in testfile.txt\");\n"
        "      WriteToFile(lat, lng);\n");
}

}  // namespace

bool MapPageSettings::online() const {
    return !key.trimmed().isEmpty() && !scriptAddress(*this).isEmpty();
}

MapPageSettings mapPageSettings() {
    QSettings q;
    MapPageSettings s;
    s.scriptHost = q.value(QStringLiteral("maps/scriptHost")).toString();
    s.key = q.value(QStringLiteral("maps/key")).toString();
    // With no such entry the struct's default folder is passed back in and stays. The two values
    // above have no default and come out empty, which makes online() false.
    s.leafletDir = q.value(QStringLiteral("maps/leaflet"), s.leafletDir).toString();
    return s;
}

QString coordinateText(double v) { return QString::number(v, 'f', 6); }

QString signDescription(const QString& legend, const QString& roadName, const QString& signNo) {
    // "STOP  ", "Main St " and " 12 " give "STOP-Main St-12". The dashes stay when a part is
    // empty, and the cut takes from the end, so an overlong text loses the sign number first.
    return (rtrim(legend) + "-" + rtrim(roadName) + "-" + signNo.trimmed()).left(kDescriptionLength);
}

QString pictureDescription(const QString& mdyDate, const QString& gpstime) {
    return (mdyDate + "-" + rtrim(gpstime)).left(kDescriptionLength);
}

QString clickLogText(double lat, double lon) {
    // Shortest form means the fewest digits that read back as the same double: 10.5 is written
    // "10.5", without padding zeros.
    const auto num = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    return "......Latitude=" + num(lat) + " Longitude=" + num(lon);
}

QString mapPage(const MapPoint& p, MapType type, QSize view, const MapPageSettings& s) {
    const QString lat = coordinateText(p.lat), lon = coordinateText(p.lon);
    const QString zoom = QString::number(p.zoom);
    QString page;
    page += QStringLiteral(
        "<html>\n<head>\n"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\n"
        "<title>Google Maps</title>\n");
    // The log goes to the window's bridge, which the page reaches only by a message of the
    // two numbers: the channel itself lives in a script world of its own.
    page += QStringLiteral(
        "<script type=\"text/javascript\">\n"
        "function WriteToFile(lat, lng) {\n"
        "  window.postMessage({tbClick: [lat, lng]}, \"*\");\n"
        "}\n"
        "</script>\n");
    if (s.online()) {
        // Escaping turns each "&" of the address into "&amp;", which the browser undoes when it
        // reads the attribute.
        page += "<script src=\"" + attr(scriptAddress(s)) + "\" type=\"text/javascript\"></script>\n";
        // The four texts go into one arg() call, which fills all places in a single pass.
        // clickBody() is appended afterwards and so takes no part in the substitution.
        page += QStringLiteral(
                    "<script type=\"text/javascript\">\n"
                    "function load() {\n"
                    "  if (GBrowserIsCompatible()) {\n"
                    "    var map = new GMap2(document.getElementById(\"map\"));\n"
                    "    map.addControl(new GLargeMapControl());\n"
                    "    map.addControl(new GMapTypeControl());\n"
                    "    map.addControl(new GOverviewMapControl());\n"
                    "    map.setCenter(new GLatLng(%1,%2), %3);\n"
                    "    map.setMapType(%4);\n"
                    "    GEvent.addListener(map, \"click\", function() {\n"
                    "      var c = map.getCenter();\n")
                    .arg(lat, lon, zoom,
                         type == MapType::Hybrid ? QStringLiteral("G_HYBRID_MAP")
                                                 : QStringLiteral("G_NORMAL_MAP"));
        page += clickBody();
        page += QStringLiteral("    });\n  }\n}\nfunction unload() { GUnload(); }\n</script>\n");
    } else {
        const QString dir = QString::fromLatin1(kLeafletBase);
        page += "<link rel=\"stylesheet\" href=\"" + attr(dir + "/leaflet.css") + "\"/>\n";
        page += "<script src=\"" + attr(dir + "/leaflet.js") + "\" type=\"text/javascript\"></script>\n";
        // If the library could not be loaded, L is undefined and load() returns at once, leaving
        // the block empty instead of raising a script error. %1 and %2 stand twice, for the view
        // and for the marker, and arg() fills both.
        page += QStringLiteral(
                    "<script type=\"text/javascript\">\n"
                    "var mapType = \"%4\";\n"
                    "function load() {\n"
                    "  if (typeof L === \"undefined\") return;\n"
                    "  var map = L.map(\"map\", {maxZoom: 22}).setView([%1,%2], %3);\n"
                    "  L.marker([%1,%2]).addTo(map);\n"
                    "  map.on(\"click\", function() {\n"
                    "      var c = map.getCenter();\n")
                    .arg(lat, lon, zoom,
                         type == MapType::Hybrid ? QStringLiteral("hybrid") : QStringLiteral("normal"));
        page += clickBody();
        page += QStringLiteral("  });\n}\nfunction unload() {}\n</script>\n");
    }
    // An unset QSize is -1 by -1, which would be invalid in the style; it becomes 0px by 0px.
    // load() runs from onload, after the scripts in the head and the "map" block exist.
    page += QStringLiteral(
                "</head>\n"
                "<body scroll=\"no\" style=\"overflow:hidden\" bgcolor=\"#CCCCCC\" topmargin=\"0\" "
                "leftmargin=\"0\" onload=\"load()\" onunload=\"unload()\">\n"
                "<div id=\"map\" style=\"width: %1px; height: %2px\"></div>\n"
                "</body>\n</html>\n")
                .arg(std::max(0, view.width()))
                .arg(std::max(0, view.height()));
    return page;
}

}  // namespace tb::maps
