// NMEA sentences, the stream splitter and the serial receiver over a pseudo-terminal.
#include "maps/nmea.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QBuffer>

#include "maps/gps_receiver.h"

using namespace tb::maps;

namespace {

// The checksum is the XOR of the characters between the dollar sign and the star, written as two
// upper-case hex digits: a sum of 5 becomes 05, and 5a becomes 5A. No line end is added, so tests
// that feed a stream append \r\n themselves.
QByteArray withSum(const QByteArray& body) {
    unsigned sum = 0;
    // Where char is signed, a byte from 0x80 up would widen to a negative int and set the high
    // bits of sum, giving eight hex digits instead of two. The cast prevents that.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

// The last two digits before the point, with the decimals, are minutes and the digits ahead of
// them degrees: 4807.038 is 48 + 7.038/60 = 48.1173, and 01131.000 is 11 + 31/60 = 11.516666667.
// South and west turn the sign. A wrong checksum, quality 0 or status V gives no fix.
TEST(Nmea, PositionsOfFixSentences) {
    struct Case {
        QByteArray sentence;
        bool fix;
        // Compared only in rows that expect a fix; in the other rows the zeros are fillers.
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
        // Whole minutes only, and the degrees at their bounds.
        {withSum("GPGGA,1,4807,N,01131,E,1,08,,,M,,M,,"), true, 48.116666667, 11.516666667},
        {withSum("GPGGA,1,9000.000,S,18000.000,W,1,08,,,M,,M,,"), true, -90, -180},
        // 0,0 is no position, whatever the sentence says of its fix; one part 0 is a place.
        {withSum("GPGGA,1,0000.000,N,00000.000,E,1,08,,,M,,M,,"), false, 0, 0},
        {withSum("GPRMC,1,A,0000.000,S,00000.000,W,,,230394,,"), false, 0, 0},
        {withSum("GPGGA,1,0000.000,N,01131.000,E,1,08,,,M,,M,,"), true, 0, 11.516666667},
    };
    // Fields with a good checksum that the sentence format does not allow: no fix.
    const char* badLatitudes[] = {"-403.000",  "431e1",     "48nan",    "4807.03.8", " 4807.038",
                                  "+4807.038", "4807.038 ", "4860.000", "9100.000",  "9000.001",
                                  "807.038",   "48O7.038",  "0x4807",   "inf",       ""};
    // The checksum is computed over the bad text and the other fields are good, so the latitude
    // alone causes the refusal. 4860.000 has sixty minutes, 9000.001 lies just past the pole,
    // 807.038 lacks a degree digit, and 431e1 is a form that a general number conversion would
    // accept.
    for (const char* lat : badLatitudes) {
        const QByteArray s = withSum(QByteArray("GPGGA,1,") + lat + ",N,01131.000,E,1,08,,,M,,M,,");
        EXPECT_FALSE(parseNmeaFix(s).has_value()) << s.constData();
    }
    // Quality is matched as text, not as a number: 1 and 2 give fixes in the table above, while
    // +1, 01 and 1.0, which equal one, are refused.
    for (const char* quality : {"+1", " 1", "1.0", "01", "x", ""}) {
        const QByteArray s =
            withSum(QByteArray("GPGGA,1,4807.038,N,01131.000,E,") + quality + ",08,,,M,,M,,");
        EXPECT_FALSE(parseNmeaFix(s).has_value()) << s.constData();
    }
    const char* badLongitudes[] = {"1131.000",  "18000.001", "18100.000",
                                   "01160.000", "011-31.0",  "0113l.000"};
    // These go through an RMC sentence, so both sentence kinds are shown to check their
    // coordinates. A longitude needs three degree digits, which 1131.000 lacks; 18000.001 just
    // passes the bound that 18000.000 still meets; 0113l.000 holds a letter in place of a digit.
    for (const char* lon : badLongitudes) {
        const QByteArray s = withSum(QByteArray("GPRMC,1,A,4807.038,N,") + lon + ",E,,,230394,,");
        EXPECT_FALSE(parseNmeaFix(s).has_value()) << s.constData();
    }
    for (const Case& c : cases) {
        auto f = parseNmeaFix(c.sentence);
        // Fatal, so a row whose outcome is wrong ends the test and prints its sentence before any
        // value is compared.
        ASSERT_EQ(f.has_value(), c.fix) << c.sentence.constData();
        if (f) {
            // The table rounds repeating fractions to nine decimals; 1e-7 degree of latitude is
            // about a centimetre on the ground.
            EXPECT_NEAR(f->latitude, c.lat, 1e-7);
            EXPECT_NEAR(f->longitude, c.lon, 1e-7);
        }
    }
}

// The splitter keeps an unfinished line between calls: "garbage" ahead of the dollar sign is
// dropped, "$GPG" waits, and "SA,A*00" completes it. It does not check sums, since GPGSA,A would
// need 2F and the line still comes out with 00; parseNmeaFix is where a wrong sum is refused.
TEST(Nmea, SplitterJoinsChunksAndDropsNoise) {
    NmeaSplitter s;
    EXPECT_TRUE(s.feed("garbage$GPG").empty());
    auto out = s.feed("SA,A*00\r\n\n$GPRMC,1");
    // One sentence only: the empty line after the first yields nothing, and $GPRMC,1 has no line
    // end yet and stays held.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "$GPGSA,A*00");
    EXPECT_TRUE(s.feed(QByteArray(300, 'x')).empty());  // overlong line dropped
    // The line end closing the overlong line yields nothing either, so the held $GPRMC,1 does not
    // return with noise attached.
    EXPECT_TRUE(s.feed("\r\n").empty());
}

// The first two sentences carry no position, one being a GSA and the other a GGA of quality 0, so
// the reader has to go past both to reach the third.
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
    // A stream that ends without a usable sentence gives an empty result, not a position of 0,0.
    EXPECT_FALSE(readFix(empty, 1000).has_value());
}

#ifdef TB_HAVE_SERIALPORT
// A pseudo-terminal stands in for the serial line: the test writes to the master end as the
// receiver would, and the code under test opens the slave end by its path.
class PtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[256] = {};
        // openpty takes no length for the name buffer, so the buffer must be large enough for the
        // device path. A failure here is fatal in SetUp, and the test body is then skipped.
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        path = QString::fromLocal8Bit(name);
    }
    void TearDown() override {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    // Minus one marks an end that was not opened, which TearDown leaves alone. The fixture holds
    // its own slave descriptor, so the line stays up when the code under test closes its end.
    int master = -1, slave = -1;
    QString path;
};

// The path has no %1, so port number 3 does not choose the device. Nothing is written to the
// master, and connected() answers 0 once its wait of 300 has passed; the port stays open until
// close().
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
    // The answer is the port number passed to open(), with 0 kept for no fix. The position, 43 +
    // 3/60 = 43.05, is read from fix() after this call has taken in the sentence.
    EXPECT_EQ(r.connected(), 6);
    EXPECT_NEAR(r.fix().latitude, 43.05, 1e-9);
    r.close();
}

// Asking a receiver that failed to open is allowed: connected() answers 0 there too.
TEST(GpsPort, MissingPortDoesNotOpen) {
    SerialGpsReceiver r({QStringLiteral("/nonexistent/gps%1"), 100});
    EXPECT_FALSE(r.open(1, 4800));
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.connected(), 0);
}
#endif

// With a pattern given, the number goes in unchanged, 4 becoming ttyUSB4. The default name counts
// from zero, so port 1 is ttyS0.
TEST(GpsPort, NamesFromPattern) {
    EXPECT_EQ(gpsPortName(4, QStringLiteral("/dev/ttyUSB%1")), "/dev/ttyUSB4");
#ifndef Q_OS_WIN
    EXPECT_EQ(gpsPortName(1), "/dev/ttyS0");
#endif
}

}  // namespace

// ---- gpsread: the literal sentence tests, the reader and the logging routine

#include <QTemporaryDir>
#include <fstream>

#include "data/session.h"
#include "maps/gpsread.h"
#include "support/tables.h"
#include "ui/scripted_prompter.h"

namespace {

// Neither constant ends in a line end, which lets the tests below decide whether and where one
// stands.
const QByteArray kGga = withSum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const QByteArray kGsa = withSum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");

// The check looks for the first $GPGSA and wants it behind the first $GPGGA. In GSA, GGA, GSA the
// first GSA stands in front, so the later one does not help. Neither fields nor a line end are
// needed, as the last case shows.
TEST(GpsRead, CompleteOnlyWithAGsaAfterTheFirstGga) {
    EXPECT_TRUE(completeFix("noise" + kGga + "\r\n" + kGsa + "\r\n"));
    EXPECT_FALSE(completeFix(kGsa + "\r\n" + kGga + "\r\n" + kGsa)) << "the first GSA counts";
    EXPECT_FALSE(completeFix(kGga + "\r\n"));
    EXPECT_FALSE(completeFix(kGga + "\r\n$GNGSA,A,3*00\r\n")) << "the talker is literal";
    EXPECT_TRUE(completeFix(kGga + "$GPGSA"));
}

// Text before and after the wanted pair does no harm, and the text read is handed back with the
// GGA in it. A stream that ends after the GGA alone is not complete.
TEST(GpsRead, ReaderOnABuffer) {
    QByteArray data = "$GPRMC,x*00\r\n" + kGga + "\r\n" + kGsa + "\r\nrest";
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    SentenceRead r = readSentences(buf, 1000);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.text.contains(kGga));
    QByteArray only = kGga + "\r\n";
    QBuffer short_(&only);
    short_.open(QIODevice::ReadOnly);
    EXPECT_FALSE(readSentences(short_, 1000).complete);
}

// One call takes the first GGA in the text and adds one line to the log and one record to the
// table. A text without a GGA returns false and leaves both untouched, so the log file is not even
// created.
TEST(GpsRead, LogsTheFirstFixSentence) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    tbtest::makeTable(folder, nmeadataTable(), {});
    tb::data::Session s("gpsread");
    tb::data::Cursor& table = s.open("nmeadata", folder / "nmeadata.dbf");
    const std::filesystem::path log = folder / "NMEAData.log";
    const tb::data::DateTime when{tb::data::Date::fromYmd(2024, 3, 15).jdn, 3600000};
    EXPECT_FALSE(logFix(kGsa + "\r\n", when, log, table));
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(table.recordCount(), 0u);
    EXPECT_TRUE(logFix("junk\r\n" + kGsa + "\r\n" + kGga + "\r\n" + kGga + "\r\n", when, log, table));
    EXPECT_TRUE(logFix(kGga, when, log, table)) << "appended again";
    std::ifstream in(log);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // getline removes the \n and leaves the \r. The second text had no line end at all, so the
    // \r\n found in the log was written by logFix itself.
    EXPECT_EQ(first, kGga.toStdString() + "\r");
    EXPECT_EQ(second, kGga.toStdString() + "\r");
    // Two calls give two records, although the first text held two GGA sentences.
    ASSERT_EQ(table.recordCount(), 2u);
    table.goTop();
    EXPECT_EQ(tb::data::trimRight(table.text("sentence")), "$GPGGA");
    // The table keeps the sentence's own text, degrees and minutes run together, not the converted
    // 48.1173.
    EXPECT_EQ(tb::data::trimRight(table.text("latitude")), "4807.038");
    EXPECT_EQ(tb::data::trimRight(table.text("lonhemi")), "E");
    EXPECT_EQ(tb::data::trimRight(table.text("altitude")), "545.4");
    EXPECT_EQ(table.get("datetime").asDateTime(), when);
}

#ifdef TB_HAVE_SERIALPORT
TEST_F(PtyTest, SentenceReaderShowsWhatArrivedOrTimesOut) {
    tb::ui::ScriptedPrompter prompter;
    QByteArray data = kGga + "\r\n" + kGsa + "\r\n";
    // Written before the port is opened: the terminal holds the bytes until gpsread reads them, so
    // no second thread is needed.
    ASSERT_EQ(::write(master, data.constData(), size_t(data.size())), data.size());
    SentenceRead r = gpsread({path, 300});
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("data is $GPGGA")));
    // A silent receiver: the five seconds, then the message; the port is closed again.
    prompter.clear();
    r = gpsread({path, 300});
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(prompter.texts(), QStringList{kGpsTimedOut});
    EXPECT_EQ(prompter.shown.back().wait, tb::ui::WaitKind::Timed);
    SerialGpsReceiver again({path, 100});
    EXPECT_TRUE(again.open(6, 4800)) << "the reader let the port go";
}
#endif

// Error number 1 shows nothing, while 1429 shows the one message kNoGps.
TEST(GpsRead, NogpsSpeaksOnlyForTheControlsError) {
    tb::ui::ScriptedPrompter prompter;
    nogps(1);
    EXPECT_TRUE(prompter.texts().isEmpty());
    nogps(1429);
    EXPECT_EQ(prompter.texts(), QStringList{kNoGps});
}

}  // namespace

namespace {

// A receiver that answers on its port with a fixed position.
class FixedReceiver : public GpsReceiver {
  public:
    explicit FixedReceiver(NmeaFix f) : f(f) {}
    bool open(int, int) override { return on = true; }
    // A non-zero answer whatever port was opened, so connectReceiver goes on to the position and
    // that alone decides each case.
    int connected() override { return 3; }
    NmeaFix fix() const override { return f; }
    void close() override { on = false; }
    bool isOpen() const override { return on; }

  private:
    NmeaFix f;
    bool on = false;
};

}  // namespace

// A receiver reporting exactly 0,0 has no fix: the forms are told it is not communicating
// and get no position; any other position is one.
TEST(GpsRead, AFixOfZeroZeroIsNoFix) {
    struct Case {
        NmeaFix fix;
        bool given;
    } cases[] = {{{0, 0}, false}, {{43.05, -88.1}, true}, {{0, -88.1}, true}, {{43.05, 0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fix.latitude);
        // A new prompter for each case, so a message from the 0,0 case cannot be counted against
        // the next one.
        tb::ui::ScriptedPrompter prompter;
        FixedReceiver gps(c.fix);
        const std::optional<NmeaFix> got = connectReceiver(gps, 3, 4800);
        EXPECT_EQ(got.has_value(), c.given);
        // The receiver stays open when a position is given, and closing it is then up to the
        // caller.
        EXPECT_EQ(gps.isOpen(), c.given) << "closed when nothing is given";
        // value(0) gives an empty string when nothing was shown, so the cases with a position
        // compare as false without reading past the end of the list.
        EXPECT_EQ(prompter.texts().value(0).startsWith(u"GPS Receiver not communicating"), !c.given);
    }
}
