// The GPS receiver the road and sign forms read their position from: a port opened at a
// speed, a connection test and the position in decimal degrees. The real one reads
// NMEA sentences from a serial port; tests install their own.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "maps/nmea.h"

class QIODevice;

namespace tb::maps {

class GpsReceiver {
  public:
    virtual ~GpsReceiver() = default;
    // False when the port cannot be opened.
    virtual bool open(int port, int baud) = 0;
    // The connection test: the port number once a receiver has reported a position,
    // 0 when nothing usable arrives in time.
    virtual int connected() = 0;
    // The position found by the connection test.
    virtual NmeaFix fix() const = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// Reads sentences from device until one carries a position or timeoutMs has passed.
std::optional<NmeaFix> readFix(QIODevice& device, int timeoutMs);

// The device name of a port number: the pattern with %1 replaced by the number; without
// a pattern COMn on Windows and /dev/ttyS(n-1) elsewhere.
QString gpsPortName(int port, const QString& pattern = {});

struct GpsSettings {
    QString portPattern;   // see gpsPortName
    int timeoutMs = 3000;  // how long the connection test listens
};
// The installation's settings ("gps/portName", "gps/timeoutMs" in the program's settings).
GpsSettings gpsSettings();

// The serial port of a port number at a speed (8 data bits, no parity, 1 stop bit), open
// for reading; nullptr when it cannot be opened or the program has no serial support.
std::unique_ptr<QIODevice> openSerialPort(int port, int baud, const GpsSettings& settings);

class SerialGpsReceiver : public GpsReceiver {
  public:
    explicit SerialGpsReceiver(GpsSettings settings = gpsSettings());
    ~SerialGpsReceiver() override;
    bool open(int port, int baud) override;
    int connected() override;
    NmeaFix fix() const override { return last; }
    void close() override;
    bool isOpen() const override;

  private:
    GpsSettings settings;
    std::unique_ptr<QIODevice> device;
    int portNo = 0;
    NmeaFix last{};
};

// The forms' connection test: the receiver opened on port at baud and asked; when it
// answers, "GPS Receiver detected on port " with the answer and the position's wait window
// (one second each) and the fix; otherwise "GPS Receiver not communicating on port ... Check
// System Variables" (waiting for a key) and nothing, the receiver closed. The caller closes
// it after a fix.
std::optional<NmeaFix> connectReceiver(GpsReceiver& gps, int port, int baud);

// The number a setting's text begins with, of its first chars characters (0: all of it):
// "6 " is 6, "4800" is 4800, anything else 0.
int settingNumber(const std::string& text, size_t chars = 0);

using GpsFactory = std::function<std::unique_ptr<GpsReceiver>()>;
// Makes the receiver the forms use: the serial one unless a test installed another.
std::unique_ptr<GpsReceiver> makeGpsReceiver();
void setGpsFactory(GpsFactory f);  // empty goes back to the serial receiver

}  // namespace tb::maps
