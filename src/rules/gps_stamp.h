// A position stamped on a sign or a sign picture record: from a photo (its path, date and
// time, the inspection date moved forward) or from the GPS receiver (dated today), with
// the dated note " GPS COORDINATES ADDED MM/DD/YYYY" appended to the notes each time.
#pragma once

#include <optional>
#include <string>

#include "rules/record.h"

namespace tb::rules {

inline constexpr const char* kGpsAdded = " GPS COORDINATES ADDED ";

struct PhotoStamp {
    std::string path;          // into gpspic
    std::optional<Date> date;  // the photo's date when it carried a date tag
    std::string time;          // HH:MM:SS of the same tag
    Decimal latitude{}, longitude{};
};

// gpspic, date and gpstime from the photo; rdate moved forward to the photo's date and to
// today, never back; the note; longitude and latitude.
void stampPhoto(Record& r, const PhotoStamp& photo, Date today);

// The receiver's fix: rdate and date become today (a later inspection date moves back),
// the note, latitude and longitude at eight decimals.
void stampReceiver(Record& r, double latitude, double longitude, Date today);

}  // namespace tb::rules
