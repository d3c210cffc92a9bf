// The road form with the desktop map: the GPS page's buttons, the attaching, and the compute
// steps over the built-in map.
#include <QPushButton>

#include "roads/mappoint.h"
#include "roads_fixture.h"

using namespace tb;
using roads::MapPointForm;

namespace {

int created = 0;
std::unique_ptr<maps::DesktopMapApp> countingFactory() {
    ++created;
    return maps::builtInMapApp();
}

class MapPointTest : public tbtest::RoadsTest {
  protected:
    void SetUp() override {
        RoadsTest::SetUp();
        addRows("rdmast", {{{"recnum", num(5)}, {"loccode", txt("S1")}, {"route", txt("R1")}}});
        setFirst("rdrec", "recnum", num(120));
        roads::mapPointGlobals() = {};
        created = 0;
        maps::setMapAppFactory(&countingFactory);
        form = std::make_unique<MapPointForm>(ctx);
        ASSERT_TRUE(form->open());
    }
    void TearDown() override {
        form.reset();
        maps::setMapAppFactory(nullptr);
        roads::mapPointGlobals() = {};
        RoadsTest::TearDown();
    }
    std::unique_ptr<MapPointForm> form;
};

}  // namespace

TEST_F(MapPointTest, GpsPageHasTheMapButtonsInPlaceOfTheGeocodingOnes) {
    EXPECT_TRUE(prompter.showed("Opening MapPoint..."));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(form->cmdLocFrom, nullptr);
    EXPECT_EQ(form->cmdLocTo, nullptr);
    QStringList captions;
    for (auto* b : form->page(2)->findChildren<QPushButton*>()) captions << b->text();
    EXPECT_FALSE(captions.contains("Retrieve FROM Location"));
    EXPECT_TRUE(captions.contains("Retrieve GPS FROM Location"));
    for (QPushButton* b : {form->cmdShowMap, form->cmdComputeDistance, form->cmdComputeRoute})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // No control fills the entries, so refreshing keeps the compute buttons off.
    form->refreshMapButtons();
    EXPECT_FALSE(form->cmdComputeDistance->isEnabled());
    // A second form in the same run finds the application again.
    MapPointForm again(ctx);
    EXPECT_EQ(created, 1);
}

TEST_F(MapPointTest, ComputeStepsOverTheBuiltInMap) {
    form->icAddress1 = "42.5,x,-83.25";
    form->chkLatLong1 = 1;
    form->icAddress2 = "42.5,-83.5";  // an address to the built-in map: found, then calcpos
    form->refreshMapButtons();
    EXPECT_TRUE(form->cmdComputeDistance->isEnabled());
    form->computeDistance();
    EXPECT_DOUBLE_EQ(form->inLatitude1, 42.5);
    EXPECT_DOUBLE_EQ(form->inLongitude1, -83.25);
    EXPECT_NEAR(form->inLatitude2, 42.5, 1e-6);
    EXPECT_NEAR(form->inLongitude2, -83.5, 1e-6);
    EXPECT_NEAR(form->inDistance, maps::greatCircleMiles(42.5, -83.25, 42.5, -83.5), 1e-9);
    EXPECT_EQ(form->inTimeTotal, form->inTime1 + form->inTime2 + form->inTime3);
    EXPECT_TRUE(form->cmdShowMap->isEnabled());
    form->computeRoute();
    EXPECT_DOUBLE_EQ(form->inMiles, std::round(form->inDistance * 10) / 10);
    EXPECT_FALSE(form->icDirections.isEmpty());

    // A point not found: the to point is not looked up and the distance stays.
    const double distance = form->inDistance;
    form->icAddress1 = "NOWHERE ROAD";
    form->chkLatLong1 = 0;
    form->icLocation2.clear();
    form->computeDistance();
    EXPECT_TRUE(prompter.showed("Cannot find NOWHERE ROAD"));
    EXPECT_TRUE(form->icLocation2.isEmpty());
    EXPECT_EQ(form->inDistance, distance);
    EXPECT_EQ(form->inLatitude2, 0);
}

TEST_F(MapPointTest, MarkedEntryWithoutACommaIsTheLongitude) {
    form->icAddress1 = " 12.5 ";
    form->chkLatLong1 = 1;
    ASSERT_TRUE(form->getlocation1());
    EXPECT_EQ(form->inLatitude1, 0);
    EXPECT_EQ(form->inLongitude1, 12.5);
}

// A marked entry the built-in map has no place for: off the earth or not a number. It is
// not found, and neither the distance nor the route is computed from it.
TEST_F(MapPointTest, MarkedEntriesOffTheMapAreNotFound) {
    form->chkLatLong1 = 1;
    form->icAddress2 = "42.5,-83.5";
    const char* bad[] = {"nan,inf",     "nan,0",  "0,nan",    "inf,0",  "0,-inf",
                         "90.000001,0", "-91,10", "10,180.5", "0,-181", "1e300,0"};
    for (const char* entry : bad) {
        SCOPED_TRACE(entry);
        form->icAddress1 = entry;
        prompter.clear();
        EXPECT_FALSE(form->getlocation1());
        EXPECT_TRUE(prompter.showed(QStringLiteral("Cannot find ") + entry));
        const double miles = form->inMiles;
        form->computeRoute();
        EXPECT_EQ(form->inMiles, miles);
    }
    for (const char* edge : {"90,180", "-90,-180", "0,0"}) {
        SCOPED_TRACE(edge);
        form->icAddress1 = edge;
        EXPECT_TRUE(form->getlocation1());
    }
}
