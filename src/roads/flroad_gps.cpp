// The GPS page of the road form: the receiver's position for one end of the section,
// the dated remark in the notes, and reverse geocoding of the end.
#include <QPushButton>

#include "data/variables.h"
#include "maps/gps_receiver.h"
#include "maps/reverse_geocode.h"
#include "roads/flroad_form.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::roads {

namespace {

data::Date today(const data::Variables* vars) {
    data::Date d = vars ? vars->date("cfsysdate") : data::Date{};
    return d.empty() ? data::Date::today() : d;
}

}  // namespace

void FlRoad::retrieveGps(bool toEnd) {
    if (!inEdit()) return;
    data::Session& s = *context().session;
    int port = 0, baud = 0;
    if (data::Cursor* g = s.find("gpsdeflt")) {
        if (g->eof()) g->goTop();
        port = maps::settingNumber(g->text("portno"), 2);
        // The whole speed: the serial port needs the real rate, not its first two digits.
        baud = maps::settingNumber(g->text("baudrate"));
    }
    std::unique_ptr<maps::GpsReceiver> gps = maps::makeGpsReceiver();
    const std::optional<maps::NmeaFix> got = maps::connectReceiver(*gps, port, baud);
    if (!got) return;
    const maps::NmeaFix fix = *got;
    data::Cursor& c = road();
    data::Date d = today(context().vars);
    c.replace("indate", data::Value::date(d));
    std::string remark = ui::fromQ(QStringLiteral(" GPS %1 COORDINATES ADDED ")
                                       .arg(toEnd ? QStringLiteral("TO") : QStringLiteral("FROM")) +
                                   QString::fromLatin1(d.mdy()));
    c.replace("notes", data::Value::text(data::trimRight(c.text("notes")) + remark));
    c.replace(toEnd ? "latitude2" : "latitude1",
              data::Value::number(data::Decimal::fromDouble(fix.latitude, 8)));
    c.replace(toEnd ? "longitude2" : "longitude1",
              data::Value::number(data::Decimal::fromDouble(fix.longitude, 8)));
    gps->close();
    retrieveLocation(toEnd);
}

void FlRoad::retrieveLocation(bool toEnd) {
    if (!inEdit()) return;
    data::Session& s = *context().session;
    s.select("rdmast");
    if (toEnd)
        maps::reverse2(s);
    else
        maps::reverse1(s);
    refreshForm();
}

}  // namespace tb::roads
