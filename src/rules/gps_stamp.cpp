/*
 * Writes a position, its dates and a note into a record held by the caller; saving the record is
 * left to the caller.
 */
#include "rules/gps_stamp.h"

namespace tb::rules {

namespace {

void note(Record& r, Date today) {
    // Trailing blanks go first; the constant brings its own single blank as separator.
    r.set("notes", Value::text(data::trimRight(r.text("notes")) + kGpsAdded + today.mdy()));
}

void forward(Record& r, Date d) {
    if (d.empty()) return;
    if (r.date("rdate").jdn < d.jdn) r.set("rdate", Value::date(d));
}

}  // namespace

void stampPhoto(Record& r, const PhotoStamp& p, Date today) {
    r.set("gpspic", Value::text(p.path));
    if (p.date) {
        forward(r, *p.date);
        r.set("date", Value::date(*p.date));
        r.set("gpstime", Value::text(p.time));
    }
    // rdate ends as the latest of its old value, the photo's date and today: 5 May, 3 June and 10
    // June give 10 June.
    forward(r, today);
    note(r, today);
    r.set("longitude", Value::number(p.longitude));
    r.set("latitude", Value::number(p.latitude));
}

void stampReceiver(Record& r, double latitude, double longitude, Date today) {
    r.set("rdate", Value::date(today));
    r.set("date", Value::date(today));
    note(r, today);
    r.set("latitude", Value::number(Decimal::fromDouble(latitude, 8)));
    r.set("longitude", Value::number(Decimal::fromDouble(longitude, 8)));
}

}  // namespace tb::rules
