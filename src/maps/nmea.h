// NMEA-0183 sentences from a GPS receiver: checksum test, GGA and RMC positions in
// decimal degrees, and a stream splitter that turns received bytes into sentences.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tb::maps {

struct NmeaFix {
    double latitude = 0;   // decimal degrees, negative south
    double longitude = 0;  // decimal degrees, negative west
};

// True when the sentence starts with '$', carries "*hh" and the checksum matches.
bool nmeaChecksumOk(const QByteArray& sentence);

// The position of a valid GGA (fix quality above 0) or RMC (status A) sentence of any
// talker; nothing for other sentences, bad checksums or sentences without a fix.
std::optional<NmeaFix> parseNmeaFix(const QByteArray& sentence);

// Collects bytes and hands out the complete sentences (without line ends). Noise
// before a '$' and overlong lines are dropped.
class NmeaSplitter {
  public:
    std::vector<QByteArray> feed(const QByteArray& bytes);

  private:
    QByteArray pending;
};

}  // namespace tb::maps
