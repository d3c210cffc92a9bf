// Geotagged photographs: the EXIF tags of a picture file by name with their values as
// text, and what a photo gives a record: its date and time and its position in decimal
// degrees, converted from degrees, minutes and seconds in decimals.
#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace tb::maps {

struct ExifTag {
    QString name;   // "DateTime", "GPSLatitude", ...
    QString value;  // as text; a run of numbers separated by single blanks
};

// The EXIF tags of the picture file at path. Empty when the path is a URL, the file is
// missing, not a picture, larger than maxBytes or carries no EXIF (ui::isUrlPath).
std::vector<ExifTag> readExifTags(const QString& path, qint64 maxBytes = qint64(256) << 20);

// "41 24 12.2" (degrees, minutes, seconds): each number rounded to 2 decimals, then
// degrees + minutes / 60 + seconds / 3600, each quotient rounded to 5 decimals on its
// own, half away from zero. Missing parts count 0.
data::Decimal dmsDegrees(std::string_view text);

// dmsDegrees of a real position only: each part digits with at most one point, minutes and
// seconds below 60, the whole at most maxDegrees (90 or 180); nothing otherwise.
std::optional<data::Decimal> dmsPosition(std::string_view text, int maxDegrees);

// Whether a latitude and a longitude are a position at all: 0,0 is what the tables hold
// for none, so neither a photo nor a receiver fix gives it.
bool isPosition(double latitude, double longitude);
bool isPosition(const data::Decimal& latitude, const data::Decimal& longitude);

// What the tags of one photo give.
struct PhotoReading {
    data::Date date;           // empty without a "DateTime" tag (or an unreadable one)
    std::string time;          // HH:MM:SS, empty without the tag
    bool dated = false;        // a "DateTime" tag was read
    // The photo has a position only when both tags give a real one (see dmsPosition) that
    // is not 0,0; a half position is none. Without one, neither flag is set and both are 0,
    // so whatever stores the reading stores no position and nothing is geocoded.
    bool hasLatitude = false;  // "GPSLatitude" was read
    bool hasLongitude = false;
    data::Decimal latitude{}, longitude{};  // negative south and west; 0 without a position

    bool hasPosition() const { return hasLatitude && hasLongitude; }
};

// Every tag compared by its exact name; the hemisphere references applied after all tags
// were read, so their order does not matter.
PhotoReading readPhoto(const std::vector<ExifTag>& tags);
// readPhoto(readExifTags(path)).
PhotoReading readPhotoFile(const QString& path);

}  // namespace tb::maps
