/*
 * Extends the road form's GPS page with distance, route and map display from a desktop map
 * program. Both compute buttons go through findBoth, which makes sure the program answers and then
 * resolves the two entries to locations; the results go into the form's fields and refreshForm
 * follows. Program, map, route and locations sit in one static object shared by open forms, and
 * getmappointobject has to run before the map pointer is used.
 */
#include "roads/mappoint.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QPushButton>
#include <cmath>
#include <stdexcept>

#include "ui/error_boundary.h"
#include "ui/prompter.h"

namespace tb::roads {

MapPointGlobals& mapPointGlobals() {
    static MapPointGlobals g;
    return g;
}

// FlRoad's constructor has already built the GPS page, so its buttons can be removed here.
// Deleting a QObject also ends its connections, and clearing the inherited pointers keeps them
// from dangling.
MapPointForm::MapPointForm(const ui::DataContext& ctx, QWidget* parent) : FlRoad(ctx, parent) {
    setObjectName(QStringLiteral("mappoint"));
    // The two reverse-geocoding buttons give way to the map's three.
    delete cmdLocFrom;
    delete cmdLocTo;
    cmdLocFrom = cmdLocTo = nullptr;
    QWidget* p = page(2);
    auto* grid = qobject_cast<QGridLayout*>(p->layout());
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, p);
        b->setAutoDefault(false);
        b->setEnabled(false);
        if (grid) grid->addWidget(b, grid->rowCount(), 1);
        return b;
    };
    cmdShowMap = button(QStringLiteral("Show Map"));
    cmdComputeDistance = button(QStringLiteral("Compute Distance"));
    cmdComputeRoute = button(QStringLiteral("Compute Route"));
    connect(cmdShowMap, &QPushButton::clicked, this,
            ui::guard(cmdShowMap, this, &MapPointForm::showMap));
    connect(cmdComputeDistance, &QPushButton::clicked, this,
            ui::guard(cmdComputeDistance, this, &MapPointForm::computeDistance));
    connect(cmdComputeRoute, &QPushButton::clicked, this,
            ui::guard(cmdComputeRoute, this, &MapPointForm::computeRoute));

    ui::prompter().waitNoWait(QStringLiteral("Opening MapPoint..."));
    getmappointobject();
}

// Asking for the version tests whether the program still runs: an answer keeps the shared object,
// an exception drops it and a new one is created. goMap and goRoute are then set anew, because
// they pointed into the old program.
void MapPointForm::getmappointobject() {
    MapPointGlobals& g = mapPointGlobals();
    if (g.goMapApp) {
        try {
            g.goMapApp->version();
            return;
        } catch (const std::exception&) {
            g.goMapApp.reset();
        }
    }
    g.goMapApp = maps::createMapApp();
    g.goMap = &g.goMapApp->activeMap();
    g.goRoute = nullptr;
}

// With mark 1 the entry is read as coordinates, otherwise as an address whose position calcpos
// supplies. A failed search shows a message and returns false with name unchanged; time is set in
// both cases.
bool MapPointForm::getlocation(const QString& entry, int mark, maps::Location& loc, qint64& time,
                               QString& name, qint64& llTime, double& lat, double& lon) {
    maps::DesktopMap& map = *mapPointGlobals().goMap;
    const QString text = entry.trimmed();
    QElapsedTimer timer;
    if (mark == 1) {
        const auto num = [](const QString& s) { return std::round(s.trimmed().toDouble() * 1e6) / 1e6; };
        // For 41.25, -95.9 the part before the first comma gives the latitude and the part after
        // the last one the longitude. Values are rounded to six decimals, so 41.1234567 becomes
        // 41.123457.
        const qsizetype first = text.indexOf(','), last = text.lastIndexOf(',');
        lat = first < 0 ? 0 : num(text.left(first));
        lon = num(last < 0 ? text : text.mid(last + 1));
        timer.start();
        loc = map.locationAt(lat, lon);
    } else {
        timer.start();
        loc = map.findAddress(text);
    }
    time = timer.elapsed();
    if (!loc) {
        ui::prompter().message("Cannot find " + text, ui::Buttons::Ok, ui::Icon::Question, QStringLiteral(" "));
        return false;
    }
    name = loc->name();
    if (mark != 1) {
        QElapsedTimer ll;
        ll.start();
        maps::calcpos(map, loc, lat, lon);
        llTime = ll.elapsed();
    }
    return true;
}

bool MapPointForm::getlocation1() {
    return getlocation(icAddress1, chkLatLong1, mapPointGlobals().goLoc1, inTime1, icLocation1, inLLTime1,
                       inLatitude1, inLongitude1);
}

bool MapPointForm::getlocation2() {
    return getlocation(icAddress2, chkLatLong2, mapPointGlobals().goLoc2, inTime2, icLocation2, inLLTime2,
                       inLatitude2, inLongitude2);
}

// Old coordinates and times are cleared before the search. The second entry is not tried when the
// first fails.
bool MapPointForm::findBoth() {
    inLatitude1 = inLongitude1 = inLatitude2 = inLongitude2 = 0;
    inTime1 = inTime2 = inTime3 = inTimeTotal = 0;
    getmappointobject();
    return getlocation1() && getlocation2();
}

// The button is disabled during the search and gets its state back from refreshMapButtons, also
// when an entry is not found. Times of 120, 80 and 15 ms add up to a total of 215.
void MapPointForm::computeDistance() {
    cmdComputeDistance->setEnabled(false);
    if (findBoth()) {
        MapPointGlobals& g = mapPointGlobals();
        QElapsedTimer t;
        t.start();
        inDistance = g.goMap->distance(g.goLoc1, g.goLoc2);
        inTime3 = t.elapsed();
        inTimeTotal = inTime1 + inTime2 + inTime3;
        cmdShowMap->setEnabled(true);
        refreshForm();
    }
    refreshMapButtons();
}

void MapPointForm::computeRoute() {
    cmdComputeRoute->setEnabled(false);
    if (findBoth()) {
        MapPointGlobals& g = mapPointGlobals();
        QElapsedTimer t;
        t.start();
        g.goRoute = &g.goMap->activeRoute();
        // The active route is kept by the map, so earlier stops are cleared before the new pair is
        // added; calculate must come before the results are read.
        g.goRoute->clearWaypoints();
        g.goRoute->addWaypoint(g.goLoc1);
        g.goRoute->addWaypoint(g.goLoc2);
        g.goRoute->calculate();
        inTime3 = t.elapsed();
        inMiles = std::round(g.goRoute->distance() * 10) / 10;
        // Multiplying by 24 and 60 turns a fraction of a day into minutes, and floor drops the
        // rest: 0.0517 gives 74.
        inDriveTime = static_cast<qint64>(std::floor(g.goRoute->drivingTime() * 24 * 60));
        icDirections = g.goMap->copyDirections();
        inTimeTotal = inTime1 + inTime2 + inTime3;
        cmdShowMap->setEnabled(true);
        refreshForm();
    }
    refreshMapButtons();
}

void MapPointForm::showMap() {
    getmappointobject();
    MapPointGlobals& g = mapPointGlobals();
    g.goMapApp->setPaneState(3);
    g.goMapApp->setWindowState(0);
    g.goMap->setMapStyle(3);
    g.goMapApp->setVisible(true);
}

// Computing needs both entries. Show Map is left alone here, as a successful computation enables
// it.
void MapPointForm::refreshMapButtons() {
    const bool both = !icAddress1.isEmpty() && !icAddress2.isEmpty();
    cmdComputeDistance->setEnabled(both);
    cmdComputeRoute->setEnabled(both);
}

MapPointForm* openMappoint(const ui::DataContext& ctx) { return ui::openEntryForm<MapPointForm>(ctx); }

}  // namespace tb::roads
