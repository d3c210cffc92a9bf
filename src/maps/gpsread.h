// gpsread: position sentences read from the receiver on serial port 6 at 4800 baud for at
// most five seconds, and the logging of a fix sentence into NMEAData.log and the table
// `nmeadata`; nogps, the receiver control's error handler. Nothing of the program runs
// them; they are reached by name.
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

#include "data/value.h"
#include "frame/table_registry.h"
#include "maps/gps_receiver.h"

class QIODevice;

namespace tb::data {
class Cursor;
}

namespace tb::maps {

inline constexpr int kGpsReadPort = 6;
inline constexpr int kGpsReadBaud = 4800;
inline constexpr int kGpsReadMs = 5000;
inline const QString kGpsTimedOut = QStringLiteral("GPS timedout!");
inline const QString kNoGps = QStringLiteral("CAN NOT CONNECT TO GPS RECEIVER");

// The text holds "$GPGGA" and its first "$GPGSA" stands after its first "$GPGGA".
bool completeFix(const QByteArray& text);

struct SentenceRead {
    QByteArray text;  // what arrived
    bool complete = false;
};
// Reads from device until the text is complete or timeoutMs has passed.
SentenceRead readSentences(QIODevice& device, int timeoutMs = kGpsReadMs);

// The reading: the port opened, read, closed; "data is " and the text in a wait window,
// or "GPS timedout!" for 2 seconds. What was read.
SentenceRead gpsread(const GpsSettings& settings = gpsSettings());

// The table of logged fix sentences: one text field per value of a GGA sentence in the
// standard's order, and the time of logging.
frame::TableDef nmeadataTable();
std::vector<frame::TableDef> mapTableDefs();

// The logging routine: the first sentence of text that begins with "$GPGGA" appended as a
// line to logFile and as a record to nmeadata (its values in order, `datetime` when). False
// when the text holds none.
bool logFix(const QByteArray& text, data::DateTime when, const std::filesystem::path& logFile,
            data::Cursor& nmeadata);

// The error handler: error 1429 (raised inside the receiver control) says so for 5
// seconds; any other is passed over.
void nogps(int error);

}  // namespace tb::maps
