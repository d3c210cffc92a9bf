// NMEA sentences, the stream splitter and the serial receiver over a pseudo-terminal.
#include "maps/nmea.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QBuffer>

#include "maps/gps_receiver.h"

using namespace tb::maps;

namespace {

QByteArray withSum(const QByteArray& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

TEST(Nmea, PositionsOfFixSentences) {
    struct Case {
        QByteArray sentence;
        bool fix;
        double lat, lon;
    } cases[] = {
        {withSum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), true, 48.1173,
         11.516666667},
        {withSum("GPGGA,123519,4303.000,N,08806.000,W,2,08,0.9,545.4,M,46.9,M,,"), true, 43.05,
         -88.1},
        {withSum("GNRMC,123519,A,3345.000,S,15112.000,E,0.0,0.0,230394,,"), true, -33.75, 151.2},
        {withSum("GPGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,"), false, 0, 0},
        {withSum("GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,"), false, 0, 0},
        {withSum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), false, 0, 0},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00", false, 0, 0},
        {withSum("GPGGA,123519,48xx.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), false, 0, 0},
    };
    for (const Case& c : cases) {
        auto f = parseNmeaFix(c.sentence);
        ASSERT_EQ(f.has_value(), c.fix) << c.sentence.constData();
        if (f) {
            EXPECT_NEAR(f->latitude, c.lat, 1e-7);
            EXPECT_NEAR(f->longitude, c.lon, 1e-7);
        }
    }
}

TEST(Nmea, SplitterJoinsChunksAndDropsNoise) {
    NmeaSplitter s;
    EXPECT_TRUE(s.feed("garbage$GPG").empty());
    auto out = s.feed("SA,A*00\r\n\n$GPRMC,1");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "$GPGSA,A*00");
    EXPECT_TRUE(s.feed(QByteArray(300, 'x')).empty());  // overlong line dropped
    EXPECT_TRUE(s.feed("\r\n").empty());
}

TEST(Nmea, ReadFixFromARecordedStream) {
    QByteArray rec = withSum("GPGSA,A,1,,,,,,,,,,,,,,,") + "\r\n" +
                     withSum("GPGGA,1,,,,,0,00,,,M,,M,,") + "\r\n" +
                     withSum("GPGGA,1,4303.000,N,08806.000,W,1,05,1.0,200,M,0,M,,") + "\r\n";
    QBuffer buf(&rec);
    buf.open(QIODevice::ReadOnly);
    auto f = readFix(buf, 1000);
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->longitude, -88.1, 1e-9);

    QByteArray none = withSum("GPGSA,A,1,,,,,,,,,,,,,,,") + "\r\n";
    QBuffer empty(&none);
    empty.open(QIODevice::ReadOnly);
    EXPECT_FALSE(readFix(empty, 1000).has_value());
}

#ifdef TB_HAVE_SERIALPORT
class PtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        path = QString::fromLocal8Bit(name);
    }
    void TearDown() override {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    int master = -1, slave = -1;
    QString path;
};

TEST_F(PtyTest, SilentReceiverAnswersZeroAndCloses) {
    SerialGpsReceiver r({path, 300});
    ASSERT_TRUE(r.open(3, 4800));
    EXPECT_TRUE(r.isOpen());
    EXPECT_EQ(r.connected(), 0);
    r.close();
    EXPECT_FALSE(r.isOpen());
}

TEST_F(PtyTest, ReceiverWithAFixAnswersItsPort) {
    QByteArray data = withSum("GPGGA,1,4303.000,N,08806.000,W,1,05,1.0,200,M,0,M,,") + "\r\n";
    SerialGpsReceiver r({path, 2000});
    ASSERT_TRUE(r.open(6, 9600));
    ASSERT_EQ(::write(master, data.constData(), size_t(data.size())), data.size());
    EXPECT_EQ(r.connected(), 6);
    EXPECT_NEAR(r.fix().latitude, 43.05, 1e-9);
    r.close();
}

TEST(GpsPort, MissingPortDoesNotOpen) {
    SerialGpsReceiver r({QStringLiteral("/nonexistent/gps%1"), 100});
    EXPECT_FALSE(r.open(1, 4800));
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.connected(), 0);
}
#endif

TEST(GpsPort, NamesFromPattern) {
    EXPECT_EQ(gpsPortName(4, QStringLiteral("/dev/ttyUSB%1")), "/dev/ttyUSB4");
#ifndef Q_OS_WIN
    EXPECT_EQ(gpsPortName(1), "/dev/ttyS0");
#endif
}

}  // namespace
