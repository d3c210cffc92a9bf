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

std::string text(Decimal d) { return d.rescaled(5).toString(); }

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
    EXPECT_EQ(text(r.latitude), "1.00000");
}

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
    std::filesystem::path folder = tbtest::makeTempDir("tb_photo_");
    QString path(const char* name) { return QString::fromStdString((folder / name).string()); }
};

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

TEST_F(PhotoFiles, MissingTagsAndFilesThatAreNoPhotos) {
    ASSERT_TRUE(tbtest::writePhoto(folder / "nogps.jpg", tbtest::noGps()));
    tbtest::PhotoTags undated;
    undated.dateTime.clear();
    ASSERT_TRUE(tbtest::writePhoto(folder / "undated.jpg", undated));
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

TEST(PhotoPaths, AUrlIsRefusedNeverFetched) {
    tbtest::LoopbackServer server;
    server.body = "not asked for";
    for (const QString& url :
         {server.url(QStringLiteral("/a.jpg")), QStringLiteral("https://example.com/a.jpg"),
          QStringLiteral("ftp://host/a.jpg"), QStringLiteral("file:///tmp/a.jpg"),
          QStringLiteral("data:image/jpeg;base64,AA")})
        EXPECT_TRUE(readExifTags(url).empty()) << url.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 0);
    EXPECT_FALSE(tb::ui::isUrlPath(QStringLiteral("C:\\PHOTOS\\A.JPG")));
    EXPECT_FALSE(tb::ui::isUrlPath(QStringLiteral("\\\\server\\share\\a.jpg")));
    EXPECT_FALSE(tb::ui::isUrlPath(QStringLiteral("/home/photos/a.jpg")));
}

}  // namespace
