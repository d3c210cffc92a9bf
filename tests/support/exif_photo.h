// Geotagged JPEG photos written by the tests: a small picture saved by Qt, then its EXIF
// tags written with libexiv2. A tag left empty is not written.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace tbtest {

struct PhotoTags {
    std::string dateTime = "2025:06:09 10:42:17";  // YYYY:MM:DD HH:MM:SS
    std::string latitudeRef = "N";
    std::string latitude = "41/1 24/1 122/10";  // rationals: degrees, minutes, seconds
    std::string longitudeRef = "W";
    std::string longitude = "81/1 42/1 378/10";
};

inline PhotoTags noGps() {
    PhotoTags t;
    t.latitudeRef = t.latitude = t.longitudeRef = t.longitude = "";
    return t;
}

// Writes a JPEG of size at file with the tags; false when either step failed.
inline bool writePhoto(const std::filesystem::path& file, const PhotoTags& tags,
                       QSize size = QSize(64, 48)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    if (!image.save(QString::fromStdString(file.string()), "JPG", 85)) return false;
    try {
        auto photo = Exiv2::ImageFactory::open(file.string(), false);
        Exiv2::ExifData exif;
        auto rational = [&](const char* key, const std::string& text) {
            if (text.empty()) return;
            Exiv2::URationalValue v;
            v.read(text);
            exif.add(Exiv2::ExifKey(key), &v);
        };
        if (!tags.dateTime.empty()) exif["Exif.Image.DateTime"] = tags.dateTime;
        if (!tags.latitudeRef.empty()) exif["Exif.GPSInfo.GPSLatitudeRef"] = tags.latitudeRef;
        rational("Exif.GPSInfo.GPSLatitude", tags.latitude);
        if (!tags.longitudeRef.empty()) exif["Exif.GPSInfo.GPSLongitudeRef"] = tags.longitudeRef;
        rational("Exif.GPSInfo.GPSLongitude", tags.longitude);
        photo->setExifData(exif);
        photo->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tbtest
