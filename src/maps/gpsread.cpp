/*
 * Polls a serial device into a growing text until a GGA and a GSA sentence have come or the time
 * is up, then shows the user the outcome. Separately, logFix takes a text, appends its first GGA
 * sentence to a log file and spreads the comma-separated values over a new record of the table
 * that nmeadataTable lays out. The two halves share no state and meet only in the text.
 */
#include "maps/gpsread.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <fstream>

#include "data/session.h"
#include "maps/nmea.h"
#include "ui/prompter.h"

namespace tb::maps {

bool completeFix(const QByteArray& text) {
    const qsizetype gga = text.indexOf("$GPGGA");
    if (gga < 0) return false;
    const qsizetype gsa = text.indexOf("$GPGSA");
    // A missing "$GPGSA" gives -1, which can never exceed gga here, so it needs no test of its
    // own.
    return gsa > gga;
}

SentenceRead readSentences(QIODevice& device, int timeoutMs) {
    SentenceRead r;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (device.bytesAvailable() <= 0) {
            // A file or buffer at its end will deliver nothing more, so the loop stops early; a
            // sequential device such as a port may still send and is waited for.
            if (!device.isSequential() && device.atEnd()) break;
            device.waitForReadyRead(int(std::min<qint64>(100, timeoutMs - clock.elapsed())));
            if (device.bytesAvailable() <= 0) continue;
        }
        // The whole text is searched again after each read, so a tag split between two reads is
        // still found.
        r.text += device.read(4096);
        if (completeFix(r.text)) {
            r.complete = true;
            break;
        }
    }
    return r;
}

SentenceRead gpsread(const GpsSettings& settings) {
    SentenceRead r;
    // A port that could not be opened leaves r empty and incomplete, which ends in the same timed
    // message as a timeout.
    if (std::unique_ptr<QIODevice> port = openSerialPort(kGpsReadPort, kGpsReadBaud, settings)) {
        r = readSentences(*port, kGpsReadMs);
        port->close();
    }
    if (r.complete)
        ui::prompter().waitKey(QStringLiteral("data is ") + QString::fromLatin1(r.text));
    else
        ui::prompter().waitTimed(kGpsTimedOut, 2);
    return r;
}

frame::TableDef nmeadataTable() {
    using xbase::field;
    frame::TableDef t;
    t.name = "nmeadata";
    t.folder = frame::FolderVar::CFI;
    // logFix fills these by position, so they must keep the order of the sentence's values, with
    // DATETIME last.
    t.fields = {field("SENTENCE", 'C', 6),   field("UTCTIME", 'C', 10),
                field("LATITUDE", 'C', 12),  field("LATHEMI", 'C', 1),
                field("LONGITUDE", 'C', 12), field("LONHEMI", 'C', 1),
                field("QUALITY", 'C', 1),    field("SATELLITE", 'C', 2),
                field("HDOP", 'C', 5),       field("ALTITUDE", 'C', 8),
                field("ALTUNITS", 'C', 1),   field("GEOIDSEP", 'C', 8),
                field("GEOIDUNITS", 'C', 1), field("DGPSAGE", 'C', 5),
                field("DGPSSTATN", 'C', 10), field("DATETIME", 'T', 8)};
    t.group = "NMEA Data File";
    t.reindexed = false;
    return t;
}

std::vector<frame::TableDef> mapTableDefs() { return {nmeadataTable()}; }

bool logFix(const QByteArray& text, data::DateTime when, const std::filesystem::path& logFile,
            data::Cursor& nmeadata) {
    NmeaSplitter lines;
    QByteArray fix;
    for (const QByteArray& s : lines.feed(text + "\n"))
        if (s.startsWith("$GPGGA")) {
            fix = s;
            break;
        }
    if (fix.isEmpty()) return false;
    {
        std::ofstream log(logFile, std::ios::app | std::ios::binary);
        log << fix.toStdString() << "\r\n";
    }
    nmeadata.append();
    const QList<QByteArray> values = fix.split(',');
    const auto& fields = nmeadata.fields();
    // The last field is kept free for the time: with 16 fields at most 15 values are stored and
    // further ones are dropped. Values are cut to the field's width; "$GPGGA" just fills the six
    // characters of SENTENCE.
    for (qsizetype i = 0; i < values.size() && size_t(i) + 1 < fields.size(); ++i) {
        const size_t width = fields[size_t(i)].length;
        nmeadata.replace(int(i), data::Value::text(values[i].left(qsizetype(width)).toStdString()));
    }
    nmeadata.replace("datetime", data::Value::datetime(when));
    return true;
}

void nogps(int error) {
    if (error == 1429) ui::prompter().waitTimed(kNoGps, 5);
}

}  // namespace tb::maps
