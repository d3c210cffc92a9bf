// What the sign and picture forms share about a photo file: the dialog that picks it and
// what it stamps into a record.
#pragma once

#include <QString>

#include "maps/photo.h"
#include "rules/gps_stamp.h"

namespace tb::signs {

// "Select Image file " over the image types; empty when cancelled.
QString choosePhoto();

// The path, date, time and position a photo file gives a record.
rules::PhotoStamp photoStamp(const QString& file, const maps::PhotoReading& photo);

}  // namespace tb::signs
