#include "maps/gps_receiver.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QSettings>

#ifdef TB_HAVE_SERIALPORT
#include <QSerialPort>
#endif

namespace tb::maps {

std::optional<NmeaFix> readFix(QIODevice& device, int timeoutMs) {
    NmeaSplitter splitter;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (device.bytesAvailable() <= 0) {
            if (!device.isSequential() && device.atEnd()) return std::nullopt;
            int left = timeoutMs - int(clock.elapsed());
            if (left <= 0) return std::nullopt;
            if (!device.waitForReadyRead(std::min(left, 100)) && device.bytesAvailable() <= 0)
                continue;
        }
        for (const QByteArray& s : splitter.feed(device.read(4096)))
            if (auto f = parseNmeaFix(s)) return f;
        if (clock.elapsed() >= timeoutMs) return std::nullopt;
    }
}

QString gpsPortName(int port, const QString& pattern) {
    if (!pattern.isEmpty())
        return QString(pattern).replace(QStringLiteral("%1"), QString::number(port));
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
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
    close();
    portNo = port;
    device = openSerialPort(port, baud, settings);
    return device != nullptr;
}

int SerialGpsReceiver::connected() {
    if (!device || !device->isOpen()) return 0;
    auto f = readFix(*device, settings.timeoutMs);
    if (!f) return 0;
    last = *f;
    return portNo;
}

void SerialGpsReceiver::close() {
    if (device) device->close();
    device.reset();
}

bool SerialGpsReceiver::isOpen() const { return device && device->isOpen(); }

namespace {
GpsFactory& factory() {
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
