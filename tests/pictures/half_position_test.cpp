// One rule for a photo's position wherever a photo is read: the picture and sign imports,
// the matching form's Select Geocoded Photo and the sign form's. A half position, or 0,0,
// is no position: nothing of it is stored and nothing is geocoded.
#include <gtest/gtest.h>

#include <QPushButton>

#include "maps/geocoder.h"
#include "pictures/photo_import.h"
#include "pictures/signpic_form.h"
#include "signs/sign_fixture.h"
#include "support/exif_photo.h"
#include "support/fake_geocoder.h"

namespace {

struct Case {
    const char* name;
    const char* latitude;  // EXIF rationals; "" leaves the tag out
    const char* longitude;
    bool position;  // the photo gives 41.40339 / -81.71050
};

const Case kCases[] = {
    {"lat-only.jpg", "41/1 24/1 122/10", "", false},
    {"lon-only.jpg", "", "81/1 42/1 378/10", false},
    {"zero.jpg", "0/1 0/1 0/1", "0/1 0/1 0/1", false},
    {"both.jpg", "41/1 24/1 122/10", "81/1 42/1 378/10", true},
};

class HalfPosition : public signtest::SignTest {
  protected:
    void SetUp() override {
        SignTest::SetUp();
        make({"signpic"});
        photos = root / "photos";
        std::filesystem::create_directories(photos);
        for (const Case& c : kCases) {
            tbtest::PhotoTags tags;
            tags.latitude = c.latitude;
            tags.longitude = c.longitude;
            ASSERT_TRUE(tbtest::writePhoto(photos / c.name, tags));
        }
        tb::maps::setGeocoder(&geo);
    }
    void TearDown() override {
        tb::maps::setGeocoder(nullptr);
        SignTest::TearDown();
    }
    QString photo(const Case& c) const { return QString::fromStdString((photos / c.name).string()); }
    // What a record holds of the photo: its position, whether it has its path, its address.
    void expectPosition(const Case& c, tb::data::Cursor& r) {
        EXPECT_NEAR(r.number("latitude").toDouble(), c.position ? 41.40339 : 0, 1e-9);
        EXPECT_NEAR(r.number("longitude").toDouble(), c.position ? -81.7105 : 0, 1e-9);
        EXPECT_EQ(tb::data::trim(r.text("address")).empty(), !c.position);
    }

    tbtest::FakeGeocoder geo;
    std::filesystem::path photos;
};

TEST_F(HalfPosition, ImportsStoreNoHalfPosition) {
    for (const tb::pictures::ImportKind* kind :
         {&tb::pictures::pictureImport(), &tb::pictures::signImport()}) {
        SCOPED_TRACE(kind->form);
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            const auto folder = root / "one";
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(photos / c.name, folder / c.name);
            geo.calls = 0;
            const tb::pictures::ImportResult r = tb::pictures::importPhotos(
                *kind, QString::fromStdString((folder / "").string()), *paths, &vars);
            ASSERT_EQ(r.created, 1);
            tb::data::Session look("look");
            tb::data::Cursor& t = look.open("t", dataFile(std::string(kind->table) + ".dbf"));
            ASSERT_TRUE(t.goBottom());
            EXPECT_NE(t.text("gpspic").find(c.name), std::string::npos);  // made all the same
            expectPosition(c, t);
            EXPECT_EQ(geo.calls, c.position ? 1 : 0);
        }
    }
}

TEST_F(HalfPosition, TheMatchingFormsPhotoStoresNoHalfPosition) {
    tb::pictures::SignpicForm f(ctx);
    f.app = app.get();
    ASSERT_TRUE(f.open());
    tb::data::Cursor& p = f.context().session->cursor("signpic");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        f.addOrSave();  // a new record, edited
        ASSERT_TRUE(f.txtbtns1->EditMode());
        geo.calls = 0;
        prompter.then(photo(c));
        f.selectGeocodedPhoto();
        EXPECT_EQ(p.text("gpspic"), photo(c).toStdString());
        expectPosition(c, p);
        EXPECT_EQ(geo.calls, c.position ? 1 : 0);
        f.txtbtns1->clickEdit();  // Revert
    }
}

TEST_F(HalfPosition, TheSignFormsPhotoTakesOnlyAWholePosition) {
    tb::signs::SignForm& f = openForm();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        edit();
        geo.calls = 0;
        prompter.then(photo(c));
        f.cmdPhoto->click();
        // Without a position the photo is refused: nothing of it is written.
        EXPECT_EQ(text("gpspic"), c.position ? photo(c).toStdString() : "");
        expectPosition(c, sign());
        EXPECT_EQ(geo.calls, c.position ? 1 : 0);
        buttons().clickEdit();  // Revert
    }
}

}  // namespace
