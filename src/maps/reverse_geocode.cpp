/*
 * Turns the position of a cursor's current record into an address and stores it. The entry
 * functions find a cursor by alias and pass it, with a set of field names and request settings, to
 * reverseGeocode. That function asks the service, replaces the address field, reads it back and
 * has splitAddress cut it into parts, which fillBlank then writes. No commit is made here, so a
 * caller that buffers its changes must commit them itself.
 */
#include "maps/reverse_geocode.h"

#include <cmath>
#include <cstdio>

#include "data/session.h"
#include "ui/input_format.h"

namespace tb::maps {

namespace {

// A start past the end, or an end before the start, gives an empty view, and an end past the text
// is cut to it. sub("TEXAS", 2, 9) gives "EXAS".
std::string_view sub(std::string_view s, size_t from, size_t to) {  // 1-based, inclusive
    if (from < 1 || to < from || from > s.size()) return {};
    return s.substr(from - 1, std::min(to, s.size()) - from + 1);
}

std::string ltrim(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

// A part into a blank field, cut to the field's width.
void fillBlank(data::Cursor& c, const std::string& name, const std::string& part) {
    if (name.empty()) return;
    int i = c.fieldIndex(name);
    // A field missing from the table is skipped as quietly as one that already holds text.
    if (i < 0 || !data::trim(c.text(name)).empty()) return;
    size_t width = c.fields()[size_t(i)].length;
    c.replace(i, data::Value::text(part.substr(0, std::min(width, part.size()))));
}

}  // namespace

AddressParts splitAddress(std::string_view whole) {
    AddressParts p;
    std::string a = data::trimRight(whole);
    std::string_view A = a;
    // Gives the 1-based position of the next comma, 0 for none. That number is also the 0-based
    // index just after the comma, so a result serves as the next start. In "12 MAIN ST, AUSTIN, TX
    // 78701, USA" the commas are at 11, 19 and 29.
    auto nth = [&](size_t from) -> size_t {
        size_t at = A.find(',', from);
        return at == std::string_view::npos ? 0 : at + 1;
    };
    size_t c1 = nth(0);
    size_t c2 = c1 ? nth(c1) : 0;
    size_t c3 = c2 ? nth(c2) : 0;
    if (c1 <= 1) return p;
    p.made = true;
    std::string_view loc = sub(A, 1, c1 - 1);
    p.location = std::string(loc);
    size_t s1 = loc.find(' ');
    p.road = s1 == std::string_view::npos ? p.location : std::string(loc.substr(s1 + 1));
    if (c2 == 0) return p;  // no city, state or zip without a second comma
    p.city = ltrim(sub(A, c1 + 1, c2 - 1));
    size_t end = c3 ? c3 - 1 : A.size();
    std::string_view third = sub(A, c2 + 1, end);
    // The third segment begins with the blank after its comma: " TX 78701" gives "TX" from
    // characters 2 and 3, and "78701" after the last blank.
    p.state = std::string(sub(third, 2, 3));
    size_t s2 = third.rfind(' ');
    // A third segment without a blank gives no zip.
    if (s2 != std::string_view::npos) p.zip = std::string(third.substr(s2 + 1));
    return p;
}

GeocodeFields reverse1Fields() {
    GeocodeFields f;
    f.latitude = "latitude1";
    f.longitude = "longitude1";
    f.address = "address";
    f.road = "roadname";
    f.location = "fromloc";
    return f;
}

GeocodeFields reverse2Fields() {
    // Both ends keep the same roadname field, so the first one to find it blank fills it.
    GeocodeFields f = reverse1Fields();
    f.latitude = "latitude2";
    f.longitude = "longitude2";
    f.address = "address2";
    f.location = "toloc";
    return f;
}

GeocodeFields reversegFields() {
    GeocodeFields f;
    f.latitude = "latitude";
    f.longitude = "longitude";
    f.address = "address";
    f.road = "road_name";
    f.location = "fromloc";
    f.city = "city";
    f.state = "state";
    f.zip = "zip";
    return f;
}

GeocodeFields googeobFields() {
    GeocodeFields f = reversegFields();
    // A zero position would be sent, so the batch pass and the photo import test the position
    // before they call.
    f.skipZero = false;
    f.padded = false;
    f.sensorFirst = false;
    f.lineScan = true;
    return f;
}

std::string coordinateText(double value, bool padded) {
    char buf[64];
    std::snprintf(buf, sizeof buf, padded ? "%12.6f" : "%.6f", value);
    return buf;
}

bool reverseGeocode(data::Cursor& c, const GeocodeFields& f, Geocoder& service) {
    if (c.eof() || !service.IsReachable()) return false;
    double lat = c.get(f.latitude).asDouble();
    double lon = c.get(f.longitude).asDouble();
    if (f.skipZero && (lat == 0 || lon == 0)) return false;
    const QString la = QString::fromLatin1(coordinateText(lat, f.padded));
    const QString lo = QString::fromLatin1(coordinateText(lon, f.padded));
    std::optional<QString> reply;
    if (f.lineScan) {
        if (auto body = service.ReverseGeocodeReply(la, lo, f.sensorFirst))
            reply = lineScanAddress(*body);
    } else {
        reply = service.ReverseGeocode(la, lo, f.sensorFirst);
    }
    // Without a reply the record is left untouched.
    if (!reply || reply->isEmpty()) return false;
    // Stored in the table's code page.
    std::string address = ui::fromQ(reply->toUpper().left(kAddressLength));
    int ai = c.fieldIndex(f.address);
    if (ai < 0) return false;
    // Replaces even an address already there, unlike the parts below. The field is then read back,
    // so the parts come from what it holds and not from the reply.
    c.replace(ai, data::Value::text(address));
    AddressParts p = splitAddress(data::trimRight(c.text(f.address)));
    if (!p.made) return true;
    fillBlank(c, f.road, p.road);
    fillBlank(c, f.location, p.location);
    fillBlank(c, f.city, p.city);
    fillBlank(c, f.state, p.state);
    fillBlank(c, f.zip, p.zip);
    return true;
}

bool reverse1(data::Session& session, Geocoder& service) {
    data::Cursor* c = session.find("rdmast");
    return c && reverseGeocode(*c, reverse1Fields(), service);
}

bool reverse2(data::Session& session, Geocoder& service) {
    data::Cursor* c = session.find("rdmast");
    return c && reverseGeocode(*c, reverse2Fields(), service);
}

namespace {
bool current(data::Session& session, const char* alias, const GeocodeFields& f, Geocoder& g) {
    data::Cursor* c = session.find(alias);
    return c && reverseGeocode(*c, f, g);
}
}  // namespace

bool googeob(data::Session& session, Geocoder& service) {
    return current(session, "sign", googeobFields(), service);
}

bool googeoe(data::Session& session, Geocoder& service) {
    return current(session, "signpic", googeobFields(), service);
}

bool reverseg(data::Session& session, Geocoder& service) {
    return current(session, "sign", reversegFields(), service);
}

}  // namespace tb::maps
