// The built-in desktop map: positions back from distances alone, and its distances.
#include "maps/desktop_map.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tb::maps;

// Round trips through calcpos check that a location's distances are enough to get its coordinates
// back, and the later tests pin the distances themselves and the range of positions accepted. Each
// test builds its own app and works on that app's active map. locationAt turns numbers into a
// location, findAddress does the same from typed text, and both must give a false value for a
// position that does not exist.
TEST(CalcposTest, PositionsComeBackFromDistancesAlone) {
    const auto app = builtInMapApp();
    DesktopMap& map = app->activeMap();
    const struct {
        double lat, lon;
    } cases[] = {{0, 0}, {0, -90}, {45, 45}, {-33.9, 151.2}, {89.9999, 0}, {42.5, -83.25}, {-60, -179.5}};
    for (const auto& c : cases) {
        // No case uses -1, so a calcpos that left its outputs untouched would fail here.
        double lat = -1, lon = -1;
        calcpos(map, map.locationAt(c.lat, c.lon), lat, lon);
        EXPECT_NEAR(lat, c.lat, 1e-6) << c.lat << "," << c.lon;
        EXPECT_NEAR(lon, c.lon, 1e-6) << c.lat << "," << c.lon;
    }
    // On the 180th meridian the arccos argument is held to the range (no NaN).
    double lat = 0, lon = 1;
    calcpos(map, map.locationAt(10, 180), lat, lon);
    EXPECT_NEAR(lat, 10, 1e-6);
    // 180 and -180 are the same meridian, so either sign passes. The tolerance is wider because
    // arccos is steep at the end of its range, where a tiny rounding error becomes a much larger
    // angle.
    EXPECT_NEAR(std::abs(lon), 180, 1e-4);
    lat = 0, lon = 1;
    // lon starts at 1, so the exact 0 below has to be written by calcpos.
    calcpos(map, map.locationAt(90, 0), lat, lon);  // at the pole the longitude is 0
    EXPECT_NEAR(lat, 90, 1e-9);
    EXPECT_EQ(lon, 0);
}

TEST(CalcposTest, GreatCircleDistancesAndAddresses) {
    EXPECT_NEAR(greatCircleMiles(0, 0, 0, 180), 3958.8 * M_PI, 1e-6);
    EXPECT_NEAR(greatCircleMiles(90, 0, -90, 0), 3958.8 * M_PI, 1e-6);
    EXPECT_EQ(greatCircleMiles(12, 34, 12, 34), 0);
    const auto app = builtInMapApp();
    DesktopMap& map = app->activeMap();
    EXPECT_TRUE(map.findAddress("42.5, -83.25"));
    EXPECT_FALSE(map.findAddress("1600 MAIN ST"));
    EXPECT_FALSE(map.findAddress("95,0"));
    MapRoute& r = map.activeRoute();
    r.clearWaypoints();
    r.addWaypoint(map.locationAt(0, 0));
    r.addWaypoint(map.locationAt(0, 1));
    r.calculate();
    // One degree along the equator is 1/180 of the half circumference: 12436.94 / 180, about 69.09
    // miles.
    EXPECT_NEAR(r.distance(), 3958.8 * M_PI / 180, 1e-9);
    EXPECT_NEAR(r.drivingTime(), r.distance() / 50 / 24, 1e-12);
}

// Positions the built-in map has no place for, typed or asked for: nothing comes back.
TEST(CalcposTest, NoPlaceOffTheEarthOrForWhatIsNotANumber) {
    const auto app = builtInMapApp();
    DesktopMap& map = app->activeMap();
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double lat, lon;
    } bad[] = {{nan, 0},       {0, nan}, {inf, 0},   {0, -inf},
               {90.000001, 0}, {-91, 0}, {0, 180.5}, {0, -181}};
    // NaN compares false with everything, so a test such as lat > 90 alone would let it through.
    for (const auto& c : bad) EXPECT_FALSE(map.locationAt(c.lat, c.lon)) << c.lat << "," << c.lon;
    for (const char* text : {"nan,inf", "nan,0", "0,nan", "inf,0", "95,0", "0,-180.1"})
        EXPECT_FALSE(map.findAddress(text)) << text;
    // The limits themselves are valid positions.
    EXPECT_TRUE(map.locationAt(90, 180));
    EXPECT_TRUE(map.locationAt(-90, -180));
    EXPECT_TRUE(map.findAddress("-90,180"));
}
