// A photo's EXIF tags read through libexiv2 from JPEG files the test writes, and the
// position and date they give, converted in decimals.
#include "maps/photo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

#include "support/exif_photo.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "ui/picture.h"

using tb::data::Decimal;
using namespace tb::maps;

namespace {

// Five decimals are the common form for comparing, so trailing zeros do not matter to the tests.
std::string text(Decimal d) { return d.rescaled(5).toString(); }

// Each part is rounded by itself and then added: 41 24 12.2 is 41 + 0.40000 + 0.00339. Parts are
// first brought to two decimals, which turns 41.123456 into 41.12, and 0.09/3600 = 0.000025 rounds
// up to 0.00003. Missing parts count as zero, so an empty text gives 0.
TEST(Dms, DegreesMinutesSecondsInDecimals) {
    struct Case {
        const char* value;
        const char* degrees;
    } cases[] = {
        {"41 24 12.2", "41.40339"},   {"81 42 37.8", "81.71050"},
        {"40 26 46.302", "40.44619"},  // the seconds are 46.30 before the division
        {"10 1 1", "10.01695"},        // 0.01667 + 0.00028, each rounded on its own
        {"41 24 36.12", "41.41003"},  {"41.123456 0 0", "41.12000"},
        {"10 0 0.09", "10.00003"},    // doubles give 10.00002
        {"41 24 12.2   ", "41.40339"}, {"", "0.00000"}, {"12", "12.00000"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(dmsDegrees(c.value)), c.degrees) << c.value;
}

// A reference may come before or after the value it belongs to, so the sign cannot be settled
// while the tags are still being read. Both orders must give the same negative position.
TEST(ReadPhoto, ReferencesApplyWhereverTheyStand) {
    const std::vector<ExifTag> before = {{"GPSLatitudeRef", "S"},
                                         {"GPSLatitude", "41 24 12.2"},
                                         {"GPSLongitudeRef", "W"},
                                         {"GPSLongitude", "81 42 37.8"}};
    const std::vector<ExifTag> after = {{"GPSLatitude", "41 24 12.2"},
                                        {"GPSLongitude", "81 42 37.8"},
                                        {"GPSLongitudeRef", "W"},
                                        {"GPSLatitudeRef", "S"}};
    for (const auto& tags : {before, after}) {
        PhotoReading r = readPhoto(tags);
        EXPECT_TRUE(r.hasPosition());
        EXPECT_EQ(text(r.latitude), "-41.40339");
        EXPECT_EQ(text(r.longitude), "-81.71050");
        EXPECT_FALSE(r.dated);
    }
    // Names compare exactly: another date tag is not the date, "N" keeps it north.
    PhotoReading r = readPhoto({{"DateTimeOriginal", "2020:01:02 03:04:05"},
                                {"GPSLatitudeRef", "N"},
                                {"GPSLatitude", "1 0 0"}});
    EXPECT_FALSE(r.dated);
    EXPECT_FALSE(r.hasPosition());
    EXPECT_EQ(text(r.latitude), "0.00000");  // half a position is none
}

// One rule for every reader of a photo: both parts or no position, and 0,0 (the tables'
// "no position") is none either; a position on the equator or the meridian is one.
TEST(ReadPhoto, AHalfPositionOrZeroZeroIsNone) {
    // Null in the last two columns means that no position is expected, and the flags and values
    // are then checked against none and 0.
    struct Case {
        const char* lat;  // nullptr: no such tag
        const char* lon;
        const char* latitude;  // as read; nullptr: no position
        const char* longitude;
    } cases[] = {
        {"41 24 12.2", nullptr, nullptr, nullptr},
        {nullptr, "81 42 37.8", nullptr, nullptr},
        {"0 0 0", "0 0 0", nullptr, nullptr},
        {"41 24 12.2", "81 42 37.8", "41.40339", "-81.71050"},
        {"0 0 0", "81 42 37.8", "0.00000", "-81.71050"},
        {"41 24 12.2", "0 0 0", "41.40339", "0.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat ? c.lat : "-") + " / " + (c.lon ? c.lon : "-"));
        // Both references are present in every case, so a reference without its value must not
        // count as half a position.
        std::vector<ExifTag> tags = {{"GPSLatitudeRef", "N"}, {"GPSLongitudeRef", "W"}};
        if (c.lat) tags.push_back({"GPSLatitude", c.lat});
        if (c.lon) tags.push_back({"GPSLongitude", c.lon});
        const PhotoReading r = readPhoto(tags);
        EXPECT_EQ(r.hasPosition(), c.latitude != nullptr);
        // Checked with "or": when one half is missing, the flag of the half that was there has to
        // be down as well.
        EXPECT_EQ(r.hasLatitude || r.hasLongitude, c.latitude != nullptr);
        EXPECT_EQ(text(r.latitude), c.latitude ? c.latitude : "0.00000");
        // The last case has longitude zero with reference W and expects 0.00000, so turning the
        // sign of zero must not leave a minus.
        EXPECT_EQ(text(r.longitude), c.longitude ? c.longitude : "0.00000");
    }
}

// Only a real position counts; anything else is read as a photo without one: 0,0 and
// neither tag, whichever of the two is wrong and wherever the references stand.
TEST(ReadPhoto, OnlyARealPositionCounts) {
    // The bounds themselves count, 90 0 0 and 180 0 0, while 90 0 0.01 is already too far. Sixty
    // minutes or seconds are refused, not carried over. Signs, exponents, nan, a doubled point and
    // a fourth part are refused too, though some of these would pass a general number conversion.
    struct Case {
        const char* lat;
        const char* lon;
        const char* south;  // latitude as read with reference S, empty: no position
        const char* west;
    } cases[] = {
        {"41 24 12.2", "81 42 37.8", "-41.40339", "-81.71050"},
        {"90 0 0", "180 0 0", "-90.00000", "-180.00000"},
        {"89 59 59.99", "179 59 59.99", "-89.99999", "-179.99999"},
        {"0 0 0", "0", "", ""},  // 0,0 is no position
        {"041 024 012.2", "81 42 37.8123456789012345", "-41.40339", "-81.71050"},
        {"90 0 0.01", "81 42 37.8", "", ""},
        {"95 0 0", "81 42 37.8", "", ""},
        {"41 24 12.2", "400 99 4000", "", ""},
        {"41 24 12.2", "180 0 1", "", ""},
        {"41 60 0", "81 42 37.8", "", ""},
        {"41 24 60", "81 42 37.8", "", ""},
        {"41 24 12.2", "81 42 60.00", "", ""},
        {"41/0 24 12.2", "81 42 37.8", "", ""},  // a zero denominator as the reader gives it
        {"4294967295 0 0", "81 42 37.8", "", ""},
        {"-41 24 12.2", "81 42 37.8", "", ""},
        {"41 -24 12.2", "81 42 37.8", "", ""},
        {"4e1 24 12.2", "81 42 37.8", "", ""},
        {"nan 0 0", "81 42 37.8", "", ""},
        {"41..5 0 0", "81 42 37.8", "", ""},
        {"41 24 12.2 7", "81 42 37.8", "", ""},
        {"41 24 12.2", "+81 42 37.8", "", ""},
    };
    // Each pair is read with the references first and last, so a bad value is found out whether or
    // not its reference is already known.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
        const std::vector<ExifTag> before = {{"GPSLatitudeRef", "S"},
                                             {"GPSLatitude", c.lat},
                                             {"GPSLongitudeRef", "W"},
                                             {"GPSLongitude", c.lon}};
        const std::vector<ExifTag> after = {{"GPSLatitude", c.lat},
                                            {"GPSLongitude", c.lon},
                                            {"GPSLongitudeRef", "W"},
                                            {"GPSLatitudeRef", "S"}};
        for (const auto& tags : {before, after}) {
            const PhotoReading r = readPhoto(tags);
            // Looks at the first character: an empty expected text means that the pair is refused.
            const bool real = *c.south != 0;
            EXPECT_EQ(r.hasPosition(), real);
            // One bad half takes the good one with it: 41 24 12.2 is dropped when the longitude is
            // 180 0 1.
            EXPECT_EQ(r.hasLatitude || r.hasLongitude, real);
            EXPECT_EQ(text(r.latitude), real ? c.south : "0.00000");
            EXPECT_EQ(text(r.longitude), real ? c.west : "0.00000");
        }
    }
}

// The date part of the tag is separated by colons, and 2031:12:24 reads as 20311224. The flag
// dated says that the tag was there, not that its day exists: 31 February leaves it set with an
// empty date.
TEST(ReadPhoto, DateAndTimeFromTheDateTag) {
    PhotoReading r = readPhoto({{"DateTime", "2031:12:24 23:59:58"}});
    EXPECT_TRUE(r.dated);
    EXPECT_EQ(r.date.dtos(), "20311224");
    EXPECT_EQ(r.time, "23:59:58");
    r = readPhoto({{"DateTime", "2031:02:31 10:00:00"}});
    EXPECT_TRUE(r.dated);
    EXPECT_TRUE(r.date.empty()) << "no such day";
}

class PhotoFiles : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The framework builds a new fixture for each test, so this initialiser gives each one its own
    // folder, which TearDown removes.
    std::filesystem::path folder = tbtest::makeTempDir("tb_photo_");
    QString path(const char* name) { return QString::fromStdString((folder / name).string()); }
};

// Covers the whole way from a file to a reading: the tags come back as text, and readPhotoFile
// gives the position and date that the same text gives in the tests above.
TEST_F(PhotoFiles, EveryTagOfAWrittenPhoto) {
    ASSERT_TRUE(tbtest::writePhoto(folder / "a.jpg", {}));
    std::vector<ExifTag> tags = readExifTags(path("a.jpg"));
    auto value = [&](const char* name) {
        for (const ExifTag& t : tags)
            if (t.name == QLatin1String(name)) return t.value;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(value("DateTime"), "2025:06:09 10:42:17");
    EXPECT_EQ(value("GPSLatitude"), "41 24 12.2");
    EXPECT_EQ(value("GPSLatitudeRef"), "N");
    EXPECT_EQ(value("GPSLongitudeRef"), "W");
    PhotoReading r = readPhotoFile(path("a.jpg"));
    EXPECT_EQ(text(r.latitude), "41.40339");
    EXPECT_EQ(text(r.longitude), "-81.71050");
    EXPECT_EQ(r.date.dtos(), "20250609");
    EXPECT_EQ(r.time, "10:42:17");
}

// A missing position does not stop the date from being read, nor a missing date the position. A
// file that is no picture, a missing file and an empty path each give an empty list of tags.
TEST_F(PhotoFiles, MissingTagsAndFilesThatAreNoPhotos) {
    ASSERT_TRUE(tbtest::writePhoto(folder / "nogps.jpg", tbtest::noGps()));
    tbtest::PhotoTags undated;
    undated.dateTime.clear();
    ASSERT_TRUE(tbtest::writePhoto(folder / "undated.jpg", undated));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is read.
    std::ofstream(folder / "text.jpg") << "not a picture at all";

    PhotoReading noGps = readPhotoFile(path("nogps.jpg"));
    EXPECT_FALSE(noGps.hasLatitude || noGps.hasLongitude);
    EXPECT_TRUE(noGps.dated);
    PhotoReading noDate = readPhotoFile(path("undated.jpg"));
    EXPECT_TRUE(noDate.hasPosition());
    EXPECT_FALSE(noDate.dated);
    EXPECT_TRUE(readExifTags(path("text.jpg")).empty());
    EXPECT_TRUE(readExifTags(path("missing.jpg")).empty());
    EXPECT_TRUE(readExifTags(QString()).empty());
}

// The tag's text is checked before the reading, so a failure shows whether the tag reader or the
// position rule changed. 122/10 is divided to 12.2, but 41/0 cannot be and stays as written; the
// slash then makes the position rule refuse it.
TEST_F(PhotoFiles, RationalsThatGiveNoPosition) {
    struct Case {
        const char* latitude;
        const char* text;  // the tag's value as read
    } cases[] = {
        {"41/0 24/1 122/10", "41/0 24 12.2"},
        {"4294967295/1 0/1 0/1", "4294967295 0 0"},  // unsigned: never -1
        {"95/1 0/1 0/1", "95 0 0"},
        {"41/1 60/1 0/1", "41 60 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude);
        tbtest::PhotoTags tags;
        tags.latitude = c.latitude;
        // The same file is written anew for each case, with only the latitude differing from the
        // default tags.
        ASSERT_TRUE(tbtest::writePhoto(folder / "bad.jpg", tags));
        QString value;
        for (const ExifTag& t : readExifTags(path("bad.jpg")))
            if (t.name == u"GPSLatitude") value = t.value;
        EXPECT_EQ(value, c.text);
        const PhotoReading r = readPhotoFile(path("bad.jpg"));
        EXPECT_FALSE(r.hasLatitude || r.hasLongitude);
        EXPECT_EQ(text(r.latitude), "0.00000");
        EXPECT_EQ(text(r.longitude), "0.00000");
        // The refused position leaves the date in place.
        EXPECT_TRUE(r.dated);
    }
}

// The first address belongs to a running server, so a fetch would succeed and be counted. The file
// and data forms are refused as well, although they need no network.
TEST(PhotoPaths, AUrlIsRefusedNeverFetched) {
    tbtest::LoopbackServer server;
    server.body = "not asked for";
    for (const QString& url :
         {server.url(QStringLiteral("/a.jpg")), QStringLiteral("https://example.com/a.jpg"),
          QStringLiteral("ftp://host/a.jpg"), QStringLiteral("file:///tmp/a.jpg"),
          QStringLiteral("data:image/jpeg;base64,AA")})
        EXPECT_TRUE(readExifTags(url).empty()) << url.toStdString();
    // Gives a request that had been started the chance to go out; without it the count could be
    // zero just because the event loop had not run.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 0);
    // The drive letter and its colon look like the scheme of an address, but this is a local path
    // and must not be refused as one.
    EXPECT_FALSE(tb::ui::isUrlPath(QStringLiteral("C:\\PHOTOS\\A.JPG")));
    EXPECT_FALSE(tb::ui::isUrlPath(QStringLiteral("\\\\server\\share\\a.jpg")));
    EXPECT_FALSE(tb::ui::isUrlPath(QStringLiteral("/home/photos/a.jpg")));
}

}  // namespace
