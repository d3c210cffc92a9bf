#include "rules/gps_stamp.h"

#include <cstdio>

namespace tb::rules {

namespace {

std::string mdy(Date d) {
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, day, y % 10000);
    return buf;
}

void note(Record& r, Date today) {
    std::string notes = r.text("notes");
    while (!notes.empty() && (notes.back() == ' ' || notes.back() == '\0')) notes.pop_back();
    r.set("notes", Value::text(notes + kGpsAdded + mdy(today)));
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
