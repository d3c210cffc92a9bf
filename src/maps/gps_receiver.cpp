/*
 * Obtains a position from a GPS receiver on a serial port and tells the user how that went.
 * connectReceiver drives any GpsReceiver in a fixed order: open, then connected, then fix. For the
 * serial receiver, connected runs readFix on the open port and stores what it finds, so fix has a
 * meaning only after connected has answered with a port number. makeGpsReceiver chooses between an
 * installed factory and the serial receiver.
 */
#include "maps/gps_receiver.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QSettings>
#include <cstdio>

#ifdef TB_HAVE_SERIALPORT
#include <QSerialPort>
#endif

#include "maps/photo.h"
#include "ui/prompter.h"

namespace tb::maps {

std::optional<NmeaFix> readFix(QIODevice& device, int timeoutMs) {
    // One splitter serves all reads, because a read can end in the middle of a sentence.
    NmeaSplitter splitter;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (device.bytesAvailable() <= 0) {
            // A file-like device at its end will deliver nothing more; a sequential one may, so it
            // is waited for.
            if (!device.isSequential() && device.atEnd()) return std::nullopt;
            int left = timeoutMs - int(clock.elapsed());
            if (left <= 0) return std::nullopt;
            // Waits in slices of at most 100 ms and returns to the clock after each one that
            // brings nothing.
            if (!device.waitForReadyRead(std::min(left, 100)) && device.bytesAvailable() <= 0)
                continue;
        }
        for (const QByteArray& s : splitter.feed(device.read(4096)))
            if (auto f = parseNmeaFix(s)) return f;
        // Checked after data as well, otherwise a receiver that keeps sending sentences without a
        // position would hold the loop forever.
        if (clock.elapsed() >= timeoutMs) return std::nullopt;
    }
}

QString gpsPortName(int port, const QString& pattern) {
    // A pattern without %1 comes back unchanged and names the same device for every port number.
    if (!pattern.isEmpty())
        return QString(pattern).replace(QStringLiteral("%1"), QString::number(port));
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // Port 1 is /dev/ttyS0; 0 and negative numbers end there too.
    return QStringLiteral("/dev/ttyS%1").arg(std::max(0, port - 1));
#endif
}

GpsSettings gpsSettings() {
    QSettings s;
    GpsSettings g;
    g.portPattern = s.value(QStringLiteral("gps/portName")).toString();
    g.timeoutMs = s.value(QStringLiteral("gps/timeoutMs"), g.timeoutMs).toInt();
    return g;
}

SerialGpsReceiver::SerialGpsReceiver(GpsSettings s) : settings(std::move(s)) {}

SerialGpsReceiver::~SerialGpsReceiver() { close(); }

std::unique_ptr<QIODevice> openSerialPort(int port, int baud, const GpsSettings& settings) {
#ifdef TB_HAVE_SERIALPORT
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(gpsPortName(port, settings.portPattern));
    if (!serial->open(QIODevice::ReadOnly)) return nullptr;
    // 8 data bits, no parity, 1 stop bit: the NMEA line settings.
    serial->setBaudRate(baud > 0 ? baud : 4800);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    return serial;
#else
    (void)port;
    (void)baud;
    (void)settings;
    return nullptr;
#endif
}

bool SerialGpsReceiver::open(int port, int baud) {
    // Releases a port held from an earlier open before the next is tried, so after a failure no
    // device is left.
    close();
    portNo = port;
    device = openSerialPort(port, baud, settings);
    return device != nullptr;
}

int SerialGpsReceiver::connected() {
    if (!device || !device->isOpen()) return 0;
    auto f = readFix(*device, settings.timeoutMs);
    if (!f) return 0;
    // Stored only on success; a failed test leaves the earlier fix in place.
    last = *f;
    return portNo;
}

void SerialGpsReceiver::close() {
    if (device) device->close();
    device.reset();
}

bool SerialGpsReceiver::isOpen() const { return device && device->isOpen(); }

namespace {

// Right-aligned in 20 characters with 8 decimals: 39.9242 becomes nine blanks and "39.92420000".
QString str208(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%20.8f", v);
    return QString::fromLatin1(buf);
}

}  // namespace

std::optional<NmeaFix> connectReceiver(GpsReceiver& gps, int port, int baud) {
    // connected is asked only when the port opened; both failures give 0 and share one message.
    int answer = gps.open(port, baud) ? gps.connected() : 0;
    // A fix of 0,0 is none: the receiver has not found its position.
    if (answer != 0 && !isPosition(gps.fix().latitude, gps.fix().longitude)) answer = 0;
    if (answer == 0) {
        gps.close();
        ui::prompter().waitKey(QStringLiteral("GPS Receiver not communicating on port ") +
                               QString::number(port).rightJustified(8, u' ') +
                               QStringLiteral(" Check System Variables"));
        return std::nullopt;
    }
    ui::prompter().waitTimed(QStringLiteral("GPS Receiver detected on port ") +
                                 QString::number(answer).rightJustified(8, u' '),
                             1);
    const NmeaFix fix = gps.fix();
    ui::prompter().waitTimed(QStringLiteral("Latitude ") + str208(fix.latitude) +
                                 QStringLiteral(" Longitude ") + str208(fix.longitude),
                             1);
    return fix;
}

int settingNumber(const std::string& text, size_t chars) {
    // The cut comes before the blanks are skipped, so they use up chars: two blanks and "12" with
    // chars 3 give 1.
    std::string t = chars ? text.substr(0, std::min(chars, text.size())) : text;
    const size_t from = t.find_first_not_of(' ');
    if (from == std::string::npos) return 0;
    t = t.substr(from);
    try {
        // Reads the leading digits and ignores what follows, so "48x" is 48. Text without a number
        // and a number too large for int both throw, and give 0.
        return std::stoi(t);
    } catch (const std::exception&) {
        return 0;
    }
}

namespace {
GpsFactory& factory() {
    // Created on first use, so a factory can be set even during static initialization.
    static GpsFactory f;
    return f;
}
}  // namespace

std::unique_ptr<GpsReceiver> makeGpsReceiver() {
    if (factory()) return factory()();
    return std::make_unique<SerialGpsReceiver>();
}

void setGpsFactory(GpsFactory f) { factory() = std::move(f); }

}  // namespace tb::maps
