// Reverse geocoding of a record: the position in its coordinate fields is sent to the
// geocoder, the first address is stored in capitals and its parts fill only blank fields.
// reverse1 and reverse2 are the two ends of the current road section.
#pragma once

#include <string>
#include <string_view>

#include "maps/geocoder.h"

namespace tb::data {
class Cursor;
class Session;
}  // namespace tb::data

namespace tb::maps {

// The parts of a stored address, cut at its commas.
struct AddressParts {
    bool made = false;  // false: no comma, or the address begins with one
    std::string location, road, city, state, zip;
};
AddressParts splitAddress(std::string_view address);

// Which fields of the record take part; an empty name is not written.
struct GeocodeFields {
    std::string latitude, longitude;
    std::string address;
    std::string road, location, city, state, zip;
    bool skipZero = true;     // no request when a coordinate is exactly 0
    bool padded = true;       // coordinates right-aligned in 12 characters
    bool sensorFirst = true;  // query key order
    bool lineScan = false;    // the reply read line by line, not as a document
};

GeocodeFields reverse1Fields();
GeocodeFields reverse2Fields();
// A sign's or picture record's position into its address: googeob and googeoe (no zero
// test, bare coordinates, latlng first, the reply scanned by line) and reverseg (the
// road ends' way).
GeocodeFields googeobFields();
GeocodeFields reversegFields();

// A coordinate as the request carries it: six decimals, rounded.
std::string coordinateText(double value, bool padded);

// Updates the cursor's current record through its buffering. True when the record got
// an address.
bool reverseGeocode(data::Cursor& record, const GeocodeFields& fields, Geocoder& service);

// The beginning and the end of the current row of `rdmast` in the session.
bool reverse1(data::Session& session, Geocoder& service = geocoder());
bool reverse2(data::Session& session, Geocoder& service = geocoder());
// The current row of `sign` (googeob, reverseg) or `signpic` (googeoe) in the session.
bool googeob(data::Session& session, Geocoder& service = geocoder());
bool googeoe(data::Session& session, Geocoder& service = geocoder());
bool reverseg(data::Session& session, Geocoder& service = geocoder());

}  // namespace tb::maps
