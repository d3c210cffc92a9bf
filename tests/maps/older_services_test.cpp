// The programs beside the reverse geocoding, against a server on 127.0.0.1: the older
// geocoding address's rows, the second service's reverse geocoding of a sign, the static
// map's address, and the settings store moved into the current folder.
#include "maps/older_services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>

#include "data/session.h"
#include "maps/dispmap.h"
#include "support/loopback_server.h"
#include "support/tables.h"
#include "support/temp_dir.h"

using namespace tb::maps;
namespace fs = std::filesystem;

namespace {

// Listening on port 0 lets the system choose a free port; once the server closes, nothing answers
// there and a connection is refused at once, without waiting for a timeout.
QString closedHost() {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which the server reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

TEST(FittedNumber, FewerDecimalsWhenTheWidthIsShort) {
    struct Case {
        double v;
        int width, decimals;
        const char* text;
    } cases[] = {
        {kSampleLatitude, 9, 6, "4124.8963"},
        {kSampleLongitude, 12, 6, "-8151.683800"},
        {40.123456789, 12, 9, "40.123456789"},
        {-83.7654321, 12, 9, "-83.76543210"},
        {5.1, 12, 9, " 5.100000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(fittedNumber(c.v, c.width, c.decimals), c.text) << c.text;
}

class OlderServices : public ::testing::Test {
  protected:
    OlderServiceSettings settings() {
        OlderServiceSettings s;
        // The three hosts are the same loopback server, so its request count and last target cover
        // both services and the reachability check.
        s.oldHost = s.secondHost = s.secondReachHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        s.oldKey = QStringLiteral("old key");
        // The ampersand here and the blank in the key above must come out as %26 and %20;
        // unescaped, the ampersand would start a new query parameter.
        s.appid = QStringLiteral("app&id");
        s.timeoutMs = 20000;  // the first request loads the network backend
        return s;
    }
    tbtest::LoopbackServer server;
};

// A name line opens a row, and the code and address lines after it fill that row. The code 200
// comes before any name and has no row to go to, "602 and more" is kept as 602, and the name after
// the address opens no third row.
TEST_F(OlderServices, GetgpsadRowsFromTheOlderAddress) {
    server.body =
        "<kml>\n <Response>\n  <code>200</code>\n  <Placemark>\n"
        "   <name>4124.8963,-8151.683800</name>\n   <Status>\n    <code>602 and more</code>\n"
        "   <name>second</name>\n"
        "   <address>12 Elm St, Dover, OH 44622</address>\n   <name>after the address</name>\n";
    const auto rows = getgpsadRows(settings());
    EXPECT_EQ(server.lastTarget.toStdString(),
              "/maps/geo?q=4124.8963,-8151.683800&output=xml&key=old%20key");
    ASSERT_EQ(rows.size(), 2u);  // the code before the first name is dropped
    EXPECT_EQ(rows[0].gps, "4124.8963,-8151.683800");
    EXPECT_EQ(rows[0].code, "602");
    EXPECT_EQ(rows[1].gps, "second");
    EXPECT_EQ(rows[1].adresse, "12 Elm St, Dover, OH 44622");
    // A failed request, or no host set: no rows (and no request).
    server.status = 500;
    // The body is still the good one from above, so the status alone makes the result empty.
    EXPECT_TRUE(getgpsadRows(settings()).empty());
    OlderServiceSettings none;
    // Counted beforehand, because an empty result by itself would not tell a request that was not
    // sent from one that failed.
    const int asked = server.requests;
    EXPECT_TRUE(getgpsadRows(none).empty());
    EXPECT_EQ(server.requests, asked);
}

class Yahoob : public OlderServices {
  protected:
    void SetUp() override {
        dir = tbtest::makeTempDir("tb_yahoob_");
        tbtest::makeTable(dir, "sign", {tbtest::Row{}});
        sign = &session.open("sign", dir / "sign.dbf");
        // Table buffering keeps the changes pending in the cursor, which is what lets at() take
        // them back and the test see them through hasChanges().
        sign->setBuffering(tb::data::Buffering::Table);
        sign->goTop();
    }
    void TearDown() override {
        // The cursors are closed before their files are removed.
        session.closeAll();
        fs::remove_all(dir);
    }
    // The revert drops whatever the previous case left pending, road name and zip included, so
    // those fields are blank again. OLD then shows whether the address was overwritten, and KEPT
    // whether a filled field was left alone.
    void at(double lat, double lon) {
        sign->revert();
        sign->replace("latitude", tb::xbase::Value::dbl(lat));
        sign->replace("longitude", tb::xbase::Value::dbl(lon));
        sign->replace("address", tb::xbase::Value::text("OLD"));
        sign->replace("city", tb::xbase::Value::text("KEPT"));
    }
    std::string text(const char* f) { return tb::data::trimRight(sign->text(f)); }
    fs::path dir;
    tb::data::Session session{"maps"};
    // Owned by the session and usable until closeAll(); null until SetUp has opened the table.
    tb::data::Cursor* sign = nullptr;
};

// A line1 stands before the name and another after the state; neither may reach the sign. The
// blanks around "12 elm st" and the long state name test the trimming and the cut to OH.
const QByteArray kSecondReply =
    "<ResultSet><Error>0</Error><line1>skipped before the name</line1>\n"
    "<Result><name>40.1,-83.7</name><line1>  12 elm st </line1><line2>dover, oh 44622</line2>\n"
    "<street>elm st</street><postal>44622</postal><city>Dover</city><state>Ohio</state>"
    "<line1>after the state</line1></Result></ResultSet>\n";

TEST_F(Yahoob, TheSignTakesTheAddressAndItsBlankParts) {
    at(40.12345678, -83.7654321);  // the field keeps eight decimals
    server.body = kSecondReply;
    ASSERT_TRUE(yahoob(session, settings()));
    // Both numbers are fitted to 12 characters: the latitude gets nine decimals, while the minus
    // sign costs the longitude one. The plus between them stands for a blank in the query.
    EXPECT_EQ(server.lastTarget.toStdString(),
              "/geocode?location=40.123456780+-83.76543210&gflags=R&appid=app%26id");
    EXPECT_EQ(text("address"), "12 ELM ST DOVER, OH 44622");
    EXPECT_EQ(text("road_name"), "ELM ST");
    EXPECT_EQ(text("zip"), "44622");
    EXPECT_EQ(text("state"), "OH");
    EXPECT_EQ(text("city"), "KEPT");
    // The from location takes the first line alone, while the address joins both lines with a
    // blank.
    EXPECT_EQ(text("fromloc"), "12 ELM ST");
    EXPECT_TRUE(sign->hasChanges());  // pending in the caller's buffer
    // One line back: the address is overwritten all the same.
    at(40.0, -83.0);
    server.body = "<name>x</name>\n<line2>dover</line2>\n";
    ASSERT_TRUE(yahoob(session, settings()));
    // The missing first line counts as empty and the joining blank remains; trimRight cuts only
    // the right side, so the blank shows.
    EXPECT_EQ(text("address"), " DOVER");
}

// Without an address line between the name and the end, nothing is written, not even a street or
// state that the reply does hold.
TEST_F(Yahoob, NothingChangesWithoutAnAddressLine) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        bool reachable;
    } cases[] = {
        {"unreachable", 200, kSecondReply, false},
        {"a failed request", 404, kSecondReply, true},
        {"no address line", 200, "<name>x</name><street>elm</street><state>OH</state>", true},
        {"lines only before the name", 200, "<line1>a</line1>\n<name>x</name>\n", true},
    };
    for (const Case& c : cases) {
        at(40.0, -83.0);
        server.status = c.status;
        server.body = c.body;
        OlderServiceSettings s = settings();
        // Only the reachability address is changed. The service itself would still answer with a
        // good reply, so the refusal shows that the check comes first.
        if (!c.reachable) s.secondReachHost = closedHost();
        EXPECT_FALSE(yahoob(session, s)) << c.what;
        EXPECT_EQ(text("address"), "OLD") << c.what;
        EXPECT_EQ(text("road_name"), "") << c.what;
    }
}

TEST(Dispmap, TheSampleMapOnTheStaticHost) {
    const QUrl url = staticMapUrl(QStringLiteral("https://maps.example.org"));
    EXPECT_EQ(url.toString(QUrl::RemoveQuery).toStdString(), "https://maps.example.org/maps/api/staticmap");
    // Compared decoded, so the bars, colons and commas can be read as they are.
    EXPECT_EQ(url.query(QUrl::FullyDecoded).toStdString(),
              "center=100 Main St,Springfield,OH"
              "&zoom=15&size=800x600&maptype=roadmap"
              "&markers=color:green|label:A|100 Main St,Springfield,OH"
              "&markers=color:0x60E1DC|label:1|39.924200,-83.808800"
              "&path=color:0x0000ff|weight:5|39.924200,-83.808800|39.930000,-83.800000"
              "&sensor=false");
    // With no host there is no address to build, and the form below, given an empty host, has an
    // empty address as well.
    EXPECT_FALSE(staticMapUrl(QString()).isValid());
    Dispmap form(tb::ui::DataContext{}, nullptr, QString());
    EXPECT_EQ(form.windowTitle(), "Display Google Maps");
    EXPECT_TRUE(form.address().isEmpty());
    form.show();
    form.findChild<QPushButton*>("cmdclose")->click();
    EXPECT_FALSE(form.isVisible());
}

// getlocal changes settings that hold for the whole process, so the current folder and the
// settings path are noted first and put back at the end.
TEST(Getlocal, SettingsFromTheCurrentFolder) {
    const fs::path dir = tbtest::makeTempDir("tb_getlocal_");
    const QString saved = QDir::currentPath();
    // A throwaway settings object is asked for its file name to learn the folder in use; this has
    // to happen before getlocal() moves it.
    const QString before =
        QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("x")).fileName())
            .absolutePath();
    QDir::setCurrent(QString::fromStdString(dir.string()));
    const QString file = getlocal();
    // A default-constructed QSettings uses the process-wide format and path, so this value lands
    // in the moved store.
    QSettings().setValue(QStringLiteral("getlocal/probe"), 1);
    // Forces the value to disk, so the existence check below finds a file.
    QSettings().sync();
    // The process leaves the folder before it is removed; otherwise later relative paths would
    // start from a folder that is gone.
    QDir::setCurrent(saved);
    EXPECT_TRUE(file.startsWith(QString::fromStdString(dir.string()))) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    // Back to the run's own store for the other tests.
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, before);
    fs::remove_all(dir);
}

}  // namespace
