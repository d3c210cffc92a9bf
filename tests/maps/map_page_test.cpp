// The map page as text: numbers with a point whatever the locale, the service's address and
// key from the settings, the offline page on the local map library, and the descriptions.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <clocale>

#include "maps/map_page.h"

using namespace tb::maps;

namespace {

// Pages are built as strings from a point, a map type, a size and settings, then compared whole
// with stored files or searched for the fragments that matter. Most tests run under a German
// locale, where a decimal comma would break the page's script. Settings decide between two kinds
// of page: the online one needs both a key and a usable script host, and anything less gives the
// page on the local library.
QString golden(const char* name) { return QStringLiteral(TB_SOURCE_DIR "/tests/maps/golden/") + name; }

// Compares with the golden file; TB_UPDATE_GOLDEN=1 writes it instead.
void expectGolden(const QString& page, const char* name) {
    QFile f(golden(name));
    // In this mode nothing is compared, so a run with the variable set passes whatever the page
    // holds, as long as the file can be written.
    if (qEnvironmentVariableIsSet("TB_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(page.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(page.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name;
}

// Qt and the C library each keep their own numeric locale, and code using either could write 40,5
// for 40.5, so both are switched. Both settings are process-wide and must be put back, or later
// tests would inherit them. If the system lacks de_DE.UTF-8, setlocale changes nothing and only
// the Qt half applies.
class GermanLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    void TearDown() override {
        QLocale::setDefault(saved);
        std::setlocale(LC_NUMERIC, "C");
    }
    QLocale saved;
};

// A complete set of settings that gives the online page; tests copy it and spoil one field at a
// time.
MapPageSettings online() {
    MapPageSettings s;
    s.scriptHost = QStringLiteral("https://maps.example.test");
    s.key = QStringLiteral("ABQIAAAAkey0123456789abcdefghijklmnopq");
    s.leafletDir = QStringLiteral("/usr/share/javascript/leaflet");
    return s;
}

}  // namespace

TEST_F(GermanLocale, OnlinePageHasTheCentreZoomTypeSizeAndKey) {
    const MapPoint p{QStringLiteral("STOP-MILL CREEK ROAD-12"), 40.1234567, -83.7654321, 20};
    expectGolden(mapPage(p, MapType::Hybrid, QSize(473, 338), online()), "online_hybrid.htm");
    const QString normal = mapPage(MapPoint{{}, -33.9, 151.2, 14}, MapType::Normal, QSize(450, 300), online());
    EXPECT_TRUE(normal.contains("map.setCenter(new GLatLng(-33.900000,151.200000), 14);"));
    EXPECT_TRUE(normal.contains("map.setMapType(G_NORMAL_MAP);"));
    EXPECT_TRUE(normal.contains("width: 450px; height: 300px"));
    // Inside an HTML attribute each & of the address is written as &amp;, which the browser turns
    // back before it asks for the script.
    EXPECT_TRUE(normal.contains("https://maps.example.test/maps?file=api&amp;v=2&amp;key=ABQIAAAAkey0123456789abcdefghijklmnopq"));
    EXPECT_FALSE(normal.contains("STOP"));
}

TEST_F(GermanLocale, WithoutAddressOrKeyThePageRunsOnTheLocalLibrary) {
    const MapPoint p{QStringLiteral("x"), 0, 0, 20};
    expectGolden(mapPage(p, MapType::Normal, QSize(473, 338), MapPageSettings{}), "offline.htm");
    // Each copy lacks one thing: the key, the host, or a host that is a web address. n names the
    // failing copy as 1, 2 or 3.
    MapPageSettings noKey = online(), noHost = online(), badHost = online();
    noKey.key.clear();
    noHost.scriptHost.clear();
    badHost.scriptHost = QStringLiteral("javascript:alert(1)");
    int n = 0;
    for (const MapPageSettings& s : {noKey, noHost, badHost}) {
        ++n;
        const QString page = mapPage(p, MapType::Normal, QSize(10, 10), s);
        EXPECT_TRUE(page.contains("leaflet.js")) << n;
        EXPECT_FALSE(page.contains("GMap2")) << n;
        EXPECT_FALSE(page.contains("alert(1)")) << n;
    }
}

TEST_F(GermanLocale, SettingsCannotBreakOutOfThePage) {
    MapPageSettings s = online();
    // A raw quote and > would end the attribute and the tag, and the rest would run as script; the
    // page must carry them escaped or not at all.
    s.key = QStringLiteral("k\"><script>evil()</script>");
    s.scriptHost = QStringLiteral("https://maps.example.test/\"><b>");
    const QString page = mapPage(MapPoint{}, MapType::Normal, QSize(1, 1), s);
    EXPECT_FALSE(page.contains("<script>evil"));
    EXPECT_FALSE(page.contains("<b>"));
    MapPageSettings offline;
    offline.leafletDir = QStringLiteral("/opt/a\"b<c");
    EXPECT_FALSE(mapPage(MapPoint{}, MapType::Normal, QSize(1, 1), offline).contains("a\"b<c"));
}

TEST_F(GermanLocale, NumbersAndDescriptions) {
    // Six decimals, rounded and not cut: 40.1234567 becomes 40.123457.
    EXPECT_EQ(coordinateText(40.1234567), "40.123457");
    EXPECT_EQ(coordinateText(-0.5), "-0.500000");
    EXPECT_EQ(coordinateText(0), "0.000000");
    EXPECT_EQ(signDescription("STOP    ", "MILL CREEK ROAD   ", "   12"), "STOP-MILL CREEK ROAD-12");
    // Joined in full this is 40 + 1 + 30 + 1 + 1 = 73 characters. The cut to 60 leaves 40 + 1 +
    // 19, so the last part is lost altogether.
    const QString longOne = signDescription(QString(40, 'L'), QString(30, 'R'), "1");
    EXPECT_EQ(longOne.size(), 60);
    EXPECT_EQ(longOne, QString(40, 'L') + "-" + QString(19, 'R'));
    EXPECT_EQ(pictureDescription("06/09/2025", "10:42:17  "), "06/09/2025-10:42:17");
    // The log line uses the short form of a number, unlike the page's six decimals.
    EXPECT_EQ(clickLogText(40.5, -83.25), "......Latitude=40.5 Longitude=-83.25");
}

TEST(MapPageSettingsTest, ReadFromTheProgramSettingsWithNoKeyBuiltIn) {
    QSettings q;
    // Stored settings outlive the process, so the group is cleared first to drop leftovers and
    // again at the end for the tests that follow.
    q.remove(QStringLiteral("maps"));
    EXPECT_FALSE(mapPageSettings().online());
    EXPECT_TRUE(mapPageSettings().key.isEmpty());
    q.setValue(QStringLiteral("maps/scriptHost"), QStringLiteral("https://maps.example.test"));
    q.setValue(QStringLiteral("maps/key"), QStringLiteral("abc"));
    EXPECT_TRUE(mapPageSettings().online());
    EXPECT_EQ(mapPageSettings().key, "abc");
    q.remove(QStringLiteral("maps"));
}
