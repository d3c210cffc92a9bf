// The GPS page of the road form: the receiver's position for one end of the section,
// the dated remark in the notes, and reverse geocoding of the end.
#include <QPushButton>
#include <cstdio>

#include "data/variables.h"
#include "maps/gps_receiver.h"
#include "maps/reverse_geocode.h"
#include "roads/flroad_form.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::roads {

namespace {

QString padl(const QString& s, int width) { return s.rightJustified(width, u' '); }

QString str208(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%20.8f", v);
    return QString::fromLatin1(buf);
}

// The number at the start of a setting's text ("6 ", "4800").
int leadingNumber(const std::string& text, size_t chars) {
    std::string t = data::trim(chars ? text.substr(0, std::min(chars, text.size())) : text);
    try {
        return t.empty() ? 0 : std::stoi(t);
    } catch (const std::exception&) {
        return 0;
    }
}

data::Date today(const data::Variables* vars) {
    data::Date d = vars ? vars->date("cfsysdate") : data::Date{};
    return d.empty() ? data::Date::today() : d;
}

QString mdy(data::Date d) {
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    return QStringLiteral("%1/%2/%3")
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(y, 4, 10, QLatin1Char('0'));
}

}  // namespace

void FlRoad::retrieveGps(bool toEnd) {
    if (!inEdit()) return;
    data::Session& s = *context().session;
    int port = 0, baud = 0;
    if (data::Cursor* g = s.find("gpsdeflt")) {
        if (g->eof()) g->goTop();
        port = leadingNumber(g->text("portno"), 2);
        // The whole speed: the serial port needs the real rate, not its first two digits.
        baud = leadingNumber(g->text("baudrate"), 0);
    }
    std::unique_ptr<maps::GpsReceiver> gps = maps::makeGpsReceiver();
    int answer = gps->open(port, baud) ? gps->connected() : 0;
    if (answer == 0) {
        gps->close();
        ui::prompter().waitKey(QStringLiteral("GPS Receiver not communicating on port ") +
                               padl(QString::number(port), 8) +
                               QStringLiteral(" Check System Variables"));
        return;
    }
    ui::prompter().waitTimed(
        QStringLiteral("GPS Receiver detected on port ") + padl(QString::number(answer), 8), 1);
    maps::NmeaFix fix = gps->fix();
    ui::prompter().waitTimed(QStringLiteral("Latitude ") + str208(fix.latitude) +
                                 QStringLiteral(" Longitude ") + str208(fix.longitude),
                             1);
    data::Cursor& c = road();
    data::Date d = today(context().vars);
    c.replace("indate", data::Value::date(d));
    std::string remark = ui::fromQ(QStringLiteral(" GPS %1 COORDINATES ADDED ")
                                       .arg(toEnd ? QStringLiteral("TO") : QStringLiteral("FROM")) +
                                   mdy(d));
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
