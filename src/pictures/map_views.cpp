/*
 * Builds map points from sign and picture records and hands them to the map window. The
 * single-record programs find the caller's cursor through positioned and read it without moving
 * it. viewmap2 instead reads the whole sign table through allSignPoints, driveOrderPoints and
 * signPoints in a session of its own, as that walk changes both order and position.
 */
#include "pictures/map_views.h"

#include <cstdio>

#include "data/cursor.h"
#include "data/session.h"
#include "maps/map_window.h"
#include "ui/flform.h"
#include "ui/input_format.h"

namespace tb::pictures {

namespace {

// Table text in the table's code page, as the forms show it; plain ASCII taken as it stands.
QString tableText(const std::string& s) {
    // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and
    // the test would miss it.
    for (unsigned char c : s)
        if (c >= 0x80) return ui::toQ(s);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

double coordinate(const data::Cursor& c, std::string_view field) {
    // A missing field gives 0; otherwise the decimal is brought to six places before it becomes a
    // double.
    return c.fieldIndex(field) < 0 ? 0.0 : c.number(field).rescaled(6).toDouble();
}

QString text(const data::Cursor& c, std::string_view field) {
    return c.fieldIndex(field) < 0 ? QString() : tableText(c.text(field));
}

// Null covers no session, no such alias, and a cursor before its first or past its last record, so
// callers need only one test.
data::Cursor* positioned(const ui::DataContext& ctx, std::string_view alias) {
    data::Cursor* c = ctx.session ? ctx.session->find(alias) : nullptr;
    return c && !c->eof() && !c->bof() ? c : nullptr;
}

}  // namespace

maps::MapPoint signPoint(const data::Cursor& sign) {
    return {maps::signDescription(text(sign, "legend"), text(sign, "road_name"), text(sign, "sign_no")),
            coordinate(sign, "latitude"), coordinate(sign, "longitude"), 20};
}

// Moves the cursor and does not put it back.
std::vector<maps::MapPoint> signPoints(data::Cursor& sign) {
    std::vector<maps::MapPoint> out;
    out.reserve(sign.recordCount());
    if (!sign.goTop()) return out;
    // The fields looked up once for the whole read.
    const int legend = sign.fieldIndex("legend"), road = sign.fieldIndex("road_name");
    const int number = sign.fieldIndex("sign_no"), lat = sign.fieldIndex("latitude");
    const int lon = sign.fieldIndex("longitude");
    // These two lambdas hide the functions of the same name and take a field index instead of a
    // name.
    const auto text = [&](int f) { return f < 0 ? QString() : tableText(sign.get(f).asText()); };
    const auto coordinate = [&](int f) {
        return f < 0 ? 0.0 : sign.get(f).asDecimal().rescaled(6).toDouble();
    };
    // goTop has already reached the first record, so it is read before the first skip.
    do {
        out.push_back({maps::signDescription(text(legend), text(road), text(number)), coordinate(lat),
                       coordinate(lon), 20});
    } while (sign.skip() && !sign.eof());
    return out;
}

maps::MapPoint picturePoint(const data::Cursor& signpic) {
    const xbase::Date d = signpic.fieldIndex("date") < 0 ? xbase::Date{} : signpic.date("date");
    return {maps::pictureDescription(QString::fromLatin1(d.mdy()), text(signpic, "gpstime")),
            coordinate(signpic, "latitude"), coordinate(signpic, "longitude"), 20};
}

std::vector<maps::MapPoint> driveOrderPoints(data::Cursor& sign) {
    // The order stays set afterwards.
    sign.setOrder("drive");
    return signPoints(sign);
}

std::vector<maps::MapPoint> allSignPoints(const ui::DataContext& ctx) {
    data::Session own("viewmap2");
    const ui::DataContext mine{&own, ctx.vars, ctx.paths};
    std::vector<QString> opened;
    if (!ui::openFormTables({{QStringLiteral("sign"), QStringLiteral("sign.dbf"), QString(),
                              data::Buffering::None}},
                            mine, opened))
        return {};
    // The points are gathered before the tables close, since the cursor is needed to read them.
    std::vector<maps::MapPoint> points = driveOrderPoints(own.cursor("sign"));
    ui::closeFormTables(mine, opened);
    return points;
}

void viewmaps(const ui::DataContext& ctx) {
    if (data::Cursor* sign = positioned(ctx, "sign"))
        maps::MapWindow::open(maps::MapWindowSetup{}, {signPoint(*sign)});
}

void viewmap2(const ui::DataContext& ctx) {
    maps::MapWindowSetup setup;
    setup.type = maps::MapType::Hybrid;
    // The window opens even when no points came back.
    maps::MapWindow::open(setup, allSignPoints(ctx));
}

void viewpics(const ui::DataContext& ctx) {
    if (data::Cursor* pic = positioned(ctx, "signpic"))
        maps::MapWindow::open(maps::MapWindowSetup{}, {picturePoint(*pic)});
}

void viewgoo2(const ui::DataContext& ctx) {
    data::Cursor* sign2 = positioned(ctx, "sign2");
    if (!sign2) return;
    maps::MapWindowSetup setup;
    setup.caption = QStringLiteral("Example with Google Maps");
    setup.button = QStringLiteral("Show map");
    setup.resetLog = false;
    setup.layout = false;
    maps::MapPoint p = signPoint(*sign2);
    // Replaces the description that signPoint built from the record.
    p.descri = QStringLiteral("Mark1");
    p.zoom = 14;
    maps::MapWindow::open(setup, {p});
}

}  // namespace tb::pictures
