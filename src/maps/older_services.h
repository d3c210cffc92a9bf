// Three small programs beside the reverse geocoding that nothing of the program runs (they
// are reached by name): `getgpsad` asks the older geocoding address about a fixed sample
// position and shows the rows of its reply, `yahoob` reverse-geocodes the current sign
// through the second geocoding service, and `getlocal` moves the settings store into the
// current folder. Every address and key is a setting; none is built in, and with a host
// unset nothing is asked.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "ui/data_context.h"

namespace tb::data {
class Session;
}

namespace tb::maps {

struct OlderServiceSettings {
    QString oldHost;          // "geocode/oldHost": scheme://host[:port] of the older address
    QString oldKey;           // "geocode/oldKey", sent as "key"
    QString secondHost;       // "geocode2/host": the second service's geocoding address
    QString secondReachHost;  // "geocode2/reachHost": its main web host
    QString appid;            // "geocode2/appid"
    int timeoutMs = 10000;    // "geocode/timeoutMs"
    qint64 maxReply = 1 << 20;
};
OlderServiceSettings olderServiceSettings();

// value right-aligned in width with decimals, fewer decimals while it does not fit.
std::string fittedNumber(double value, int width, int decimals);

// The sample position, as a receiver gives it: degrees and minutes run together.
inline constexpr double kSampleLatitude = 4124.8963;
inline constexpr double kSampleLongitude = -8151.6838;

struct GpsAddressRow {
    QString gps;      // 27
    QString code;     // 3
    QString adresse;  // 100
};
// The reply read line by line: "<name>" starts a row, "<code>" and the first "<address>"
// (which ends the scan) fill it; what comes before the first row is dropped.
std::vector<GpsAddressRow> gpsAddressRows(const QByteArray& reply);
// The sample position's rows from the older address; none when it is unset or fails.
std::vector<GpsAddressRow> getgpsadRows(const OlderServiceSettings& s = olderServiceSettings());
// getgpsad: the rows in a read-only browse window, waiting for it to close.
void getgpsad(const ui::DataContext& ctx);

// The working row of the second service's reply.
struct SecondReply {
    QString gps, adresse, adresse2, cityy, statey, zipy, streety;
};
// The reply cut at line breaks and at "/": the element tags' values, from the first
// "<name>" to the first "<state>".
SecondReply secondServiceScan(const QByteArray& reply);
// The request's query: location (latitude "+" longitude, twelve wide with nine
// decimals), gflags R and appid.
QString secondServiceQuery(double latitude, double longitude, const QString& appid);
// yahoob on the session's current `sign`, through its buffering. True when the sign got
// an address; false, the sign unchanged and nothing said, when the host is unreachable,
// the request fails or the reply holds no address line.
bool yahoob(data::Session& session, const OlderServiceSettings& s = olderServiceSettings());

// getlocal: the program's settings are read from and written to the settings file of the
// current folder from now on. Its path.
QString getlocal();

}  // namespace tb::maps
