// Reverse geocoding of a road section's ends: cutting the address into parts and
// writing only blank fields, through the cursor's buffering.
#include "maps/reverse_geocode.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "data/session.h"
#include "roads/tables.h"
#include "support/fake_geocoder.h"
#include "support/tables.h"
#include "support/temp_dir.h"
#include "xbase/table.h"

using namespace tb::maps;
namespace fs = std::filesystem;

namespace {

// The location is the text before the first comma, and the road is the location without its first
// word: 1200 ELM ST gives ELM ST, COUNTY ROAD K gives ROAD K, and a single word is kept whole. A
// city counts only with a further comma behind it, so SPRINGFIELD at the end gives none.
TEST(SplitAddress, PartsOfTheUsualForms) {
    struct Case {
        const char* address;
        // False when there is no comma or nothing stands before it; the parts are then blank.
        bool made;
        const char *location, *road, *city, *state, *zip;
    } cases[] = {
        {"1200 ELM ST, BROOKFIELD, WI 53005, USA", true, "1200 ELM ST", "ELM ST", "BROOKFIELD",
         "WI", "53005"},
        {"1200 ELM ST, BROOKFIELD, WI 53005", true, "1200 ELM ST", "ELM ST", "BROOKFIELD", "WI",
         "53005"},
        {"1200 ELM ST, BROOKFIELD, WI 53005-1234, USA", true, "1200 ELM ST", "ELM ST", "BROOKFIELD",
         "WI", "53005-1234"},
        {"COUNTY ROAD K, BROOKFIELD, WI 53005", true, "COUNTY ROAD K", "ROAD K", "BROOKFIELD", "WI",
         "53005"},
        {"MAPLEWAY, BROOKFIELD, WI 53005", true, "MAPLEWAY", "MAPLEWAY", "BROOKFIELD", "WI",
         "53005"},
        {"12 MAIN ST, SPRINGFIELD", true, "12 MAIN ST", "MAIN ST", "", "", ""},
        {"WISCONSIN", false, "", "", "", "", ""},
        {", BROOKFIELD, WI", false, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        AddressParts p = splitAddress(c.address);
        EXPECT_EQ(p.made, c.made) << c.address;
        EXPECT_EQ(p.location, c.location) << c.address;
        EXPECT_EQ(p.road, c.road) << c.address;
        EXPECT_EQ(p.city, c.city) << c.address;
        EXPECT_EQ(p.state, c.state) << c.address;
        EXPECT_EQ(p.zip, c.zip) << c.address;
    }
}

// Padding fills up to 12 characters from the left: 42.500000 has nine and gets three blanks. The
// sixth decimal is rounded, so -88.1234567 ends in 457.
TEST(CoordinateText, SixDecimalsPaddedOrNot) {
    EXPECT_EQ(coordinateText(42.5, true), "   42.500000");
    EXPECT_EQ(coordinateText(42.5, false), "42.500000");
    EXPECT_EQ(coordinateText(-88.1234567, true), "  -88.123457");
}

using tbtest::FakeGeocoder;

class RoadGeocode : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps runs at the same time apart, but the tests of one run share the
        // folder name.
        dir = fs::temp_directory_path() /
              ("tb_maps_" + std::to_string(QCoreApplication::applicationPid()));
        // Clears what an earlier test or a broken-off run with the same number left behind, so the
        // table starts with its one blank row.
        fs::remove_all(dir);
        fs::create_directories(dir);
        tbtest::makeTable(dir, "rdmast", {tbtest::Row{}});  // one blank section
        auto& c = session.open("rdmast", dir / "rdmast.dbf");
        // With table buffering the geocoding changes stay pending, so the tests can see them and
        // revert them.
        c.setBuffering(tb::data::Buffering::Table);
        c.goTop();
    }
    void TearDown() override {
        session.closeAll();
        fs::remove_all(dir);
    }
    tb::data::Cursor& row() { return session.cursor("rdmast"); }
    std::string text(const char* f) { return tb::data::trimRight(row().text(f)); }
    // Takes the field names, so it can set either end of the section.
    void at(const char* lat, double la, const char* lon, double lo) {
        row().replace(lat, tb::xbase::Value::dbl(la));
        row().replace(lon, tb::xbase::Value::dbl(lo));
    }

    fs::path dir;
    tb::data::Session session{"maps"};
    FakeGeocoder service;
};

// The address is replaced although the user typed one, whereas the road name is filled and stays.
// The location goes to fromloc, and toloc, which belongs to the other end, stays blank.
TEST_F(RoadGeocode, FromEndFillsBlankPartsAndAlwaysTheAddress) {
    at("latitude1", 43.05, "longitude1", -88.1);
    row().replace("address", tb::xbase::Value::text("TYPED BY THE USER"));
    row().replace("roadname", tb::xbase::Value::text("KEPT ROAD"));
    service.answer = QStringLiteral("1200 Elm St, Brookfield, WI 53005, USA");
    EXPECT_TRUE(reverse1(session, service));
    // This end sends its coordinates padded to 12 characters.
    EXPECT_EQ(service.lat, "   43.050000");
    EXPECT_EQ(service.lon, "  -88.100000");
    EXPECT_EQ(text("address"), "1200 ELM ST, BROOKFIELD, WI 53005, USA");
    EXPECT_EQ(text("fromloc"), "1200 ELM ST");
    EXPECT_EQ(text("roadname"), "KEPT ROAD");
    EXPECT_EQ(text("toloc"), "");
    EXPECT_TRUE(row().hasChanges());  // pending in the caller's buffer, nothing saved
}

// The order of the calls matters: reverse1 finds the road name blank and writes FIRST AVE, so
// reverse2 finds it filled and leaves it. The location and address have separate fields for the
// two ends and do not collide.
TEST_F(RoadGeocode, ToEndFillsToLocAndTheFirstEndDecidesTheRoad) {
    at("latitude1", 43.0, "longitude1", -88.0);
    at("latitude2", 44.0, "longitude2", -89.0);
    service.answer = QStringLiteral("5 First Ave, A, WI 1");
    reverse1(session, service);
    service.answer = QStringLiteral("9 Second Ave, B, WI 2");
    reverse2(session, service);
    EXPECT_EQ(text("roadname"), "FIRST AVE");
    EXPECT_EQ(text("fromloc"), "5 FIRST AVE");
    EXPECT_EQ(text("toloc"), "9 SECOND AVE");
    EXPECT_EQ(text("address2"), "9 SECOND AVE, B, WI 2");
}

TEST_F(RoadGeocode, NothingChangesWithoutAnAnswer) {
    struct Case {
        const char* what;
        double lat, lon;
        bool reachable;
        std::optional<QString> answer;
        // How often the geocoder is asked: a zero coordinate or an unreachable service ends the
        // work before the question, while a missing address is known only after it.
        int calls;
    } cases[] = {
        {"zero latitude", 0, -88.0, true, QStringLiteral("1 A St, B, WI 1"), 0},
        {"zero longitude", 43.0, 0, true, QStringLiteral("1 A St, B, WI 1"), 0},
        {"unreachable", 43.0, -88.0, false, QStringLiteral("1 A St, B, WI 1"), 0},
        {"no address", 43.0, -88.0, true, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        // Undone first, because the values set below would otherwise lie on top of what the
        // previous case left pending.
        row().revert();
        at("latitude1", c.lat, "longitude1", c.lon);
        row().replace("address", tb::xbase::Value::text("OLD"));
        service.calls = 0;
        service.reachable = c.reachable;
        service.answer = c.answer;
        EXPECT_FALSE(reverse1(session, service)) << c.what;
        EXPECT_EQ(service.calls, c.calls) << c.what;
        EXPECT_EQ(text("address"), "OLD") << c.what;
        EXPECT_EQ(text("fromloc"), "") << c.what;
    }
}

// The address is 42 characters of street, a comma and blank, 80 of city and the zip part, and is
// cut to the field's 100.
TEST_F(RoadGeocode, LongAddressIsCutAndPartsComeFromTheStoredText) {
    at("latitude1", 43.0, "longitude1", -88.0);
    QString street(40, u'x');
    service.answer = "1 " + street + ", " + QString(80, u'c') + ", WI 53005";
    reverse1(session, service);
    EXPECT_EQ(text("address").size(), 100u);
    EXPECT_EQ(text("fromloc").size(), 30u);   // cut to the field
    EXPECT_EQ(text("roadname").size(), 32u);  // cut to the field
    // The road is taken from the address, not from fromloc: the street has 40 letters after "1 "
    // and fills all 32 places, whereas the cut fromloc holds only 28 of them.
    EXPECT_EQ(text("roadname"), std::string(32, 'X'));
}

// The result is true because the address was written. Without a comma there are no parts, so the
// road name and location stay blank.
TEST_F(RoadGeocode, AddressWithoutCommaWritesOnlyTheAddress) {
    at("latitude2", 43.0, "longitude2", -88.0);
    service.answer = QStringLiteral("Somewhere");
    EXPECT_TRUE(reverse2(session, service));
    EXPECT_EQ(text("address2"), "SOMEWHERE");
    EXPECT_EQ(text("roadname"), "");
    EXPECT_EQ(text("toloc"), "");
}

}  // namespace

namespace {

// The line scan of googeob and googeoe: a <type> line first, the text taken as it stands.
TEST(LineScan, FirstAddressAfterATypeLine) {
    struct Case {
        const char* what;
        QByteArray reply;
        std::optional<QString> address;
    } cases[] = {
        {"usual", tbtest::geocodeReply("1 Elm St, A, WI 1"), QStringLiteral("1 Elm St, A, WI 1")},
        {"no type before", "<GeocodeResponse>\n<result>\n<formatted_address>1 A St</formatted_address>\n<type>x</type>\n",
         std::nullopt},
        {"references kept", "<type>a</type>\r<formatted_address>A &amp; B, C</formatted_address>\r",
         QStringLiteral("A &amp; B, C")},
        {"second result not taken",
         "<type>a</type>\n  <formatted_address>First</formatted_address>\n"
         "<formatted_address>Second</formatted_address>\n",
         QStringLiteral("First")},
        {"nothing", "<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>",
         std::nullopt},
    };
    // An address counts only if a type line came before it, and the first such address ends the
    // search. A lone \r ends a line as \n does, and &amp; stays undecoded because the reply is not
    // read as XML.
    for (const Case& c : cases) EXPECT_EQ(lineScanAddress(c.reply), c.address) << c.what;
}

// The same arrangement as for road sections, with one blank sign whose changes stay pending in the
// cursor.
class SignGeocode : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tbtest::makeTempDir("tb_signgeo_");
        tbtest::makeTable(dir, "sign", {tbtest::Row{}});
        auto& c = session.open("sign", dir / "sign.dbf");
        c.setBuffering(tb::data::Buffering::Table);
        c.goTop();
    }
    void TearDown() override {
        session.closeAll();
        fs::remove_all(dir);
    }
    tb::data::Cursor& row() { return session.cursor("sign"); }
    std::string text(const char* f) { return tb::data::trimRight(row().text(f)); }
    fs::path dir;
    tb::data::Session session{"maps"};
    FakeGeocoder service;
};

// The two functions run on the same row with longitude 0. reverseg comes first and must leave the
// count at 0, so the single call counted afterwards belongs to googeob.
TEST_F(SignGeocode, GoogeobAsksForZeroAndReadsByLineReversegDoesNot) {
    row().replace("latitude", tb::xbase::Value::dbl(42.5));
    row().replace("longitude", tb::xbase::Value::dbl(0));
    EXPECT_FALSE(reverseg(session, service));
    EXPECT_EQ(service.calls, 0) << "reverseg skips a zero coordinate";
    EXPECT_TRUE(googeob(session, service));
    EXPECT_EQ(service.calls, 1);
    // googeob sends its coordinates without padding, while reverseg pads the same latitude to 12
    // characters further down.
    EXPECT_EQ(service.lat, "42.500000");
    EXPECT_EQ(service.lon, "0.000000");
    EXPECT_FALSE(service.sensorFirst) << "latlng first";
    EXPECT_EQ(text("address"), "1200 ELM ST, BROOKFIELD, WI 53005, USA");
    EXPECT_EQ(text("zip"), "53005");
    // A reply whose address stands before any <type> line gives nothing to googeob.
    row().replace("address", tb::xbase::Value::text(""));
    service.raw = QByteArray("<formatted_address>9 Oak Rd, X, WI 2</formatted_address>\n");
    // The address was blanked beforehand, so a blank afterwards shows that nothing was written and
    // not that an old value survived.
    EXPECT_FALSE(googeob(session, service));
    EXPECT_EQ(text("address"), "");
    // reverseg reads the same client's reply as a document.
    row().replace("longitude", tb::xbase::Value::dbl(-88.0));
    service.raw = QByteArray("<GeocodeResponse><result><formatted_address>9 Oak Rd, X, WI 2"
                             "</formatted_address></result></GeocodeResponse>");
    // This reply has no type line either, yet reverseg finds the address by its place in the
    // document.
    EXPECT_TRUE(reverseg(session, service));
    EXPECT_EQ(service.lat, "   42.500000");
    EXPECT_TRUE(service.sensorFirst);
    EXPECT_EQ(text("address"), "9 OAK RD, X, WI 2");
}

}  // namespace
