// The online reverse-geocoding service: the reachability test of its web host and one
// request for a position, answered with the first formatted address of its XML reply.
// The real client speaks HTTP(S) with a time-out and treats the reply as untrusted.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tb::maps {

// Longest address taken from a reply.
inline constexpr int kAddressLength = 100;

class Geocoder {
  public:
    virtual ~Geocoder() = default;
    // The network-reachability test of the service's main web host.
    virtual bool IsReachable() = 0;
    // One request: latitude and longitude as the caller wrote them; sensorFirst puts the
    // "sensor" key before "latlng". The whole reply body (at most the settings' maxReply);
    // nothing on any failure.
    virtual std::optional<QByteArray> ReverseGeocodeReply(const QString& latitude,
                                                          const QString& longitude,
                                                          bool sensorFirst) = 0;
    // The reply read as an XML document: its first formatted address, cleaned and at
    // most kAddressLength long; nothing on any failure or a reply without an address.
    std::optional<QString> ReverseGeocode(const QString& latitude, const QString& longitude,
                                          bool sensorFirst);
};

struct GeocodeSettings {
    QString url = QStringLiteral("https://maps.googleapis.com/maps/api/geocode/xml");
    QString reachHost = QStringLiteral("https://www.google.com");  // scheme://host[:port]
    QString key;                                                   // sent as "key" only when set
    int timeoutMs = 10000;  // per request and per reachability test
    qint64 maxReply = 1 << 20;
};
// The installation's settings ("geocode/url", "geocode/reachHost", "geocode/key",
// "geocode/timeoutMs" in the program's settings).
GeocodeSettings geocodeSettings();

// The first /GeocodeResponse/result/formatted_address of an XML reply, cleaned.
std::optional<QString> firstFormattedAddress(const QByteArray& xml);
// The reply read line by line: the first line holding "<formatted_address>", from the
// character after the tag (leading blanks of the line dropped) to the first "</",
// taken as it stands (no references decoded), counted only after a line with "<type>".
std::optional<QString> lineScanAddress(const QByteArray& reply);
// Control characters out, blanks trimmed, cut to kAddressLength.
QString cleanAddress(const QString& text);

// The client's two requests, for every address of the services: one GET of url (its
// query as given) with a time-out, the whole body of a 2xx reply of at most maxReply
// bytes, else nothing; and the reachability test of scheme://host[:port].
std::optional<QByteArray> httpGet(const QUrl& url, int timeoutMs, qint64 maxReply);
bool hostReachable(const QString& host, int timeoutMs);

class HttpGeocoder : public Geocoder {
  public:
    explicit HttpGeocoder(GeocodeSettings settings = geocodeSettings());
    bool IsReachable() override;
    std::optional<QByteArray> ReverseGeocodeReply(const QString& latitude,
                                                  const QString& longitude,
                                                  bool sensorFirst) override;

  private:
    GeocodeSettings settings;
};

// The geocoder the programs use: the HTTP one unless a test installed another (not owned).
Geocoder& geocoder();
void setGeocoder(Geocoder* g);

}  // namespace tb::maps
