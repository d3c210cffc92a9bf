// A geocoding service of the test's own: reachable or not, one answer for every request,
// given back as the service's XML reply (a <type> line before the address, each element
// on a line of its own), with the requests it was asked.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "maps/geocoder.h"

namespace tbtest {

inline QByteArray geocodeReply(const QString& address) {
    QByteArray a = address.toUtf8();
    a.replace('&', "&amp;").replace('<', "&lt;");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>OK</status>\n"
           " <result>\n  <type>street_address</type>\n  <formatted_address>" +
           a + "</formatted_address>\n </result>\n</GeocodeResponse>\n";
}

class FakeGeocoder : public tb::maps::Geocoder {
  public:
    bool reachable = true;
    std::optional<QString> answer = QStringLiteral("1200 Elm St, Brookfield, WI 53005, USA");
    std::optional<QByteArray> raw;  // a reply of its own instead of the answer's
    int calls = 0;
    QString lat, lon;
    bool sensorFirst = false;
    bool IsReachable() override { return reachable; }
    std::optional<QByteArray> ReverseGeocodeReply(const QString& la, const QString& lo,
                                                  bool sensor) override {
        ++calls;
        lat = la;
        lon = lo;
        sensorFirst = sensor;
        if (raw) return raw;
        if (!answer) return std::nullopt;
        return geocodeReply(*answer);
    }
};

}  // namespace tbtest
