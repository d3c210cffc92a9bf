// The HTTP geocoding client against a loopback server answering the service's XML.
#include "maps/geocoder.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include "support/loopback_server.h"

using tb::maps::GeocodeSettings;
using tb::maps::HttpGeocoder;

namespace {

// Each test sets the reply the loopback server will give, makes one blocking call through
// HttpGeocoder, then checks the returned address or the request target the server recorded. This
// reply holds two results, so a test can tell that the first address is taken. An empty optional
// is the single sign of failure, whatever went wrong.
const QByteArray kTwoResults =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>OK</status>\n"
    " <result>\n  <type>street_address</type>\n"
    "  <formatted_address>1200 Elm St, Brookfield, WI 53005, USA</formatted_address>\n"
    " </result>\n <result>\n  <type>locality</type>\n"
    "  <formatted_address>Brookfield, WI, USA</formatted_address>\n </result>\n"
    "</GeocodeResponse>\n";

class GeocoderTest : public ::testing::Test {
  protected:
    // Builds the client from the running server's address, so a test must set the server's reply
    // before it makes the call, not before it makes the client. The timeout bounds how long a
    // broken exchange can hold up a test.
    HttpGeocoder client() {
        GeocodeSettings s;
        s.url = server.url();
        s.reachHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        s.timeoutMs = 2000;
        return HttpGeocoder(s);
    }
    tbtest::LoopbackServer server;
};

TEST_F(GeocoderTest, FirstFormattedAddressOfAnOkReply) {
    server.body = kTwoResults;
    // Both coordinates are padded to 12 characters: three blanks before 43.050000 and two before
    // -88.100000, which gives three and two %20 in the target. The last argument, true here, puts
    // sensor ahead of latlng; the next test passes false and gets the other order.
    auto a = client().ReverseGeocode("   43.050000", "  -88.100000", true);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, "1200 Elm St, Brookfield, WI 53005, USA");
    // sensor first, right-aligned coordinates with their blanks escaped.
    EXPECT_EQ(server.lastTarget,
              "/maps/api/geocode/xml?sensor=false&latlng=%20%20%2043.050000,%20%20-88.100000");
}

TEST_F(GeocoderTest, KeyOrderAndKeyFromSettings) {
    server.body = kTwoResults;
    GeocodeSettings s;
    s.url = server.url();
    // The key goes last in the target, and only when it is set: the request in the test above
    // carries none.
    s.key = QStringLiteral("abc");
    HttpGeocoder(s).ReverseGeocode("1.000000", "2.000000", false);
    EXPECT_EQ(server.lastTarget,
              "/maps/api/geocode/xml?latlng=1.000000,2.000000&sensor=false&key=abc");
}

TEST_F(GeocoderTest, FailuresGiveNoAddress) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
    } cases[] = {
        {"error status", 500, kTwoResults},
        {"no result", 200, "<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>"},
        {"address outside a result", 200,
         "<GeocodeResponse><formatted_address>X</formatted_address></GeocodeResponse>"},
        {"not XML", 200, "<html><body>hello"},
        {"oversized", 200, QByteArray(2 << 20, ' ') + kTwoResults},
    };
    for (const Case& c : cases) {
        // One server serves all the cases, so status and body are both set anew each round;
        // otherwise the 500 of the first case would carry over.
        server.status = c.status;
        server.body = c.body;
        EXPECT_FALSE(client().ReverseGeocode("1", "2", true).has_value()) << c.what;
    }
}

TEST_F(GeocoderTest, ReplyIsCleanedAndCut) {
    // The cleaned text is 12 characters of "12 & Main St" plus 150 letters, 162 in all, which is
    // long enough to show the cut. The tab goes but the blank after it stays, so the words remain
    // apart.
    QByteArray longName(150, 'A');
    server.body = "<GeocodeResponse><result><formatted_address>12 &amp; Main\t St&#10;" + longName +
                  "</formatted_address></result></GeocodeResponse>";
    auto a = client().ReverseGeocode("1", "2", true);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->size(), tb::maps::kAddressLength);
    EXPECT_TRUE(a->startsWith("12 & Main St"));  // entities decoded, controls dropped
}

TEST_F(GeocoderTest, SilentServerTimesOut) {
    server.silent = true;
    GeocodeSettings s;
    s.url = server.url();
    s.timeoutMs = 300;
    EXPECT_FALSE(HttpGeocoder(s).ReverseGeocode("1", "2", true).has_value());
    // The request did reach the server, and the client did not try again after its timeout.
    EXPECT_EQ(server.requests, 1);
}

TEST_F(GeocoderTest, ReachabilityOfTheWebHost) {
    EXPECT_TRUE(client().IsReachable());
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener then leaves a port number with
    // nothing behind it, so the connection fails.
    closed.listen(QHostAddress::LocalHost, 0);
    quint16 port = closed.serverPort();
    closed.close();
    GeocodeSettings s;
    s.reachHost = QStringLiteral("http://127.0.0.1:%1").arg(port);
    s.timeoutMs = 500;
    EXPECT_FALSE(HttpGeocoder(s).IsReachable());
}

}  // namespace
