// The sign form's Pictures and GPS pages: four picture paths with their file buttons and
// frames, the position from a photo's tags or from the receiver with its stamps, and the
// reverse geocoding of the new position.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "maps/geocoder.h"
#include "maps/gps_receiver.h"
#include "sign_fixture.h"
#include "support/exif_photo.h"
#include "support/fake_geocoder.h"
#include "ui/bound_widgets.h"

using namespace signtest;
using tb::signs::SignForm;
namespace maps = tb::maps;

namespace {

// A scripted receiver: connected() returns the answer given at construction, where 0 means that
// nothing replied and another number is the port the form reports. The form side gets the object
// through a factory and owns it, so open() writes the port it was given through `opened` into the
// fixture, where the test can still read it.
class Receiver : public maps::GpsReceiver {
  public:
    Receiver(int answer, maps::NmeaFix f, int* opened) : answer(answer), f(f), opened(opened) {}
    bool open(int port, int) override {
        *opened = port;
        return on = true;
    }
    int connected() override { return answer; }
    maps::NmeaFix fix() const override { return f; }
    void close() override { on = false; }
    bool isOpen() const override { return on; }

  private:
    int answer;
    maps::NmeaFix f;
    int* opened;
    bool on = false;
};

// Plugs a fake geocoder and, on request, a scripted receiver into the maps module before the form
// is used. Both hooks refer to this fixture, so they have to be withdrawn before it is destroyed.
class SignPages : public SignTest {
  protected:
    void SetUp() override {
        SignTest::SetUp();
        make({"gpsdeflt"});
        maps::setGeocoder(&geo);
    }
    void TearDown() override {
        // The geocoder pointer refers to the member `geo` and the factory captures `this`; left in
        // place, both would dangle once the test ends.
        maps::setGeocoder(nullptr);
        maps::setGpsFactory({});
        SignTest::TearDown();
    }
    // The default tags carry a position and the date 2025-06-09 10:42:17, which the photo test
    // relies on. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    QString photo(const char* name, const tbtest::PhotoTags& tags = {}) {
        const auto file = root / name;
        EXPECT_TRUE(tbtest::writePhoto(file, tags, QSize(400, 300)));
        return QString::fromStdString(file.string());
    }
    // Must run before the click on cmdGps that should use it. The answer and the fix are captured
    // by copy, since the factory runs after this call has returned; openedPort is reached through
    // `this`.
    void receiver(int answer, maps::NmeaFix f = {43.05, -88.1}) {
        maps::setGpsFactory(
            [=, this] { return std::make_unique<Receiver>(answer, f, &openedPort); });
    }
    // dtos() gives year, month and day as plain digits, so 2025-06-09 compares as "20250609".
    std::string date(const char* f) { return sign().get(f).asDate().dtos(); }
    double number(const char* f) { return sign().get(f).asDouble(); }

    tbtest::FakeGeocoder geo;
    int openedPort = -1;
};

TEST_F(SignPages, PictureButtonsFillTheirSlotAndShowThePicture) {
    SignForm& f = openForm();
    const QString pic = photo("four.jpg");
    // The arrays count from 0 and the fields from 1, so index 3 belongs to picfile4. A disabled
    // QPushButton ignores click(), so no dialog asks for a file.
    f.pictureButton[3]->click();
    EXPECT_TRUE(prompter.shown.empty()) << "outside the edit state nothing opens";
    EXPECT_EQ(text("picfile4"), "");
    EXPECT_FALSE(f.pictureButton[3]->isEnabled());

    edit();
    ASSERT_TRUE(f.pictureButton[3]->isEnabled());
    set("picfile3", "kept.jpg");
    // The reply is queued first because the dialog is answered while click() is still running.
    prompter.then(pic);
    f.pictureButton[3]->click();
    EXPECT_EQ(text("picfile4"), pic.toStdString());
    EXPECT_EQ(text("picfile3"), "kept.jpg") << "the third slot is not touched";
    ASSERT_FALSE(f.pictureFrame[3]->pixmap().isNull());
    // Decoded at the frame's size, not the photo's.
    EXPECT_LE(f.pictureFrame[3]->pixmap().width(), f.pictureFrame[3]->width());

    set("picfile2", pic.toStdString());
    // Loads the frame from the path just set, so that the null pixmap after the cancel proves the
    // frame was cleared and had not simply been empty all along.
    f.refreshPictures();
    ASSERT_FALSE(f.pictureFrame[1]->pixmap().isNull());
    prompter.then(tb::ui::ScriptedPrompter::Cancel{});
    f.pictureButton[1]->click();
    EXPECT_EQ(text("picfile2"), "") << "a cancelled dialog empties the path";
    EXPECT_TRUE(f.pictureFrame[1]->pixmap().isNull());

    // A URL typed as a path is never fetched: the frame shows nothing.
    set("picfile", "http://127.0.0.1:9/a.jpg");
    f.refreshPictures();
    EXPECT_TRUE(f.pictureFrame[0]->pixmap().isNull());

    EXPECT_EQ(f.box("sign.pic1cap")->maxLength(), 40);
    f.save();
    // Text is stored padded to the field's width, hence the trim before comparing with the path.
    EXPECT_EQ(tb::data::trimRight(stored("sign", 1, "picfile4")), pic.toStdString());
}

TEST_F(SignPages, PhotoGivesPositionDateAndAddress) {
    SignForm& f = openForm();
    edit();
    set("rdate", "");
    // The inspection date starts before both the test's today, 2014-06-30, and the photo's
    // 2025-06-09, and the later of those two must win.
    sign().replace("rdate", Value::date(tb::data::Date::fromYmd(2010, 1, 1)));
    const QString pic = photo("geo.jpg");
    prompter.then(pic);
    f.cmdPhoto->click();
    EXPECT_EQ(text("gpspic"), pic.toStdString());
    EXPECT_EQ(date("date"), "20250609");
    EXPECT_EQ(text("gpstime"), "10:42:17");
    EXPECT_EQ(date("rdate"), "20250609") << "forward to the photo's date, which is after today";
    // The tolerance absorbs the rounding of Exif's degrees, minutes and seconds into decimal
    // degrees. A western longitude comes out negative.
    EXPECT_NEAR(number("latitude"), 41.40339, 1e-9);
    EXPECT_NEAR(number("longitude"), -81.7105, 1e-9);
    // The stamp begins with a blank even when the notes were empty, and it carries today's date,
    // not the photo's. A second photo appends another stamp instead of replacing the first.
    EXPECT_EQ(text("notes"), " GPS COORDINATES ADDED 06/30/2014");
    EXPECT_EQ(geo.calls, 1);
    // The photo path passes the latitude with six decimals and no padding, whereas the receiver
    // path pads it to twelve characters.
    EXPECT_EQ(geo.lat, "41.403390");
    EXPECT_EQ(text("address"), "1200 ELM ST, BROOKFIELD, WI 53005, USA");
    EXPECT_EQ(text("road_name"), "ELM ST");
    EXPECT_FALSE(f.Imageviewer1->pixmap().isNull());

    // An old photo moves rdate only to today, never back.
    tbtest::PhotoTags old;
    // Only the date differs from the default tags. The position is still there, so this photo also
    // adds a note.
    old.dateTime = "2001:02:03 04:05:06";
    prompter.then(photo("old.jpg", old));
    f.cmdPhoto->click();
    EXPECT_EQ(date("date"), "20010203");
    EXPECT_EQ(date("rdate"), "20250609");
    EXPECT_EQ(text("notes"), " GPS COORDINATES ADDED 06/30/2014 GPS COORDINATES ADDED 06/30/2014");
}

TEST_F(SignPages, NoPhotoOrNoPositionWritesNothing) {
    SignForm& f = openForm();
    edit();
    const QString untagged = photo("nogps.jpg", tbtest::noGps());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the form tries to read it.
    std::ofstream(root / "text.jpg") << "no picture";
    // The three replies are a cancelled dialog, a photo without a position and a file that is no
    // image. They run on the same sign, so a value written by one round would still show in the
    // next.
    for (tb::ui::ScriptedPrompter::Reply r :
         {tb::ui::ScriptedPrompter::Reply(tb::ui::ScriptedPrompter::Cancel{}),
          tb::ui::ScriptedPrompter::Reply(untagged),
          tb::ui::ScriptedPrompter::Reply(QString::fromStdString((root / "text.jpg").string()))}) {
        prompter.then(r);
        f.cmdPhoto->click();
        EXPECT_EQ(text("gpspic"), "");
        EXPECT_EQ(text("notes"), "");
        EXPECT_EQ(number("latitude"), 0);
        EXPECT_EQ(geo.calls, 0) << "0,0 is never geocoded";
    }
}

TEST_F(SignPages, ReceiverPositionStampsTodayAndGeocodes) {
    SignForm& f = openForm();
    edit();
    sign().replace("rdate", Value::date(tb::data::Date::fromYmd(2020, 1, 1)));
    // Answer 0: the port is opened but nothing replies, so the message names the configured port
    // 1. With answer 6 the message names the port that replied.
    receiver(0);
    f.cmdGps->click();
    EXPECT_TRUE(prompter.showed(QStringLiteral(
        "GPS Receiver not communicating on port        1 Check System Variables")));
    EXPECT_EQ(date("rdate"), "20200101") << "a silent receiver changes nothing";
    EXPECT_EQ(openedPort, 1) << "the port of the settings";

    receiver(6);
    prompter.clear();
    f.cmdGps->click();
    EXPECT_TRUE(prompter.showed(QStringLiteral("GPS Receiver detected on port        6")));
    // Unlike the photo, which leaves a later rdate alone, the receiver sets it to today in either
    // direction: 2020-01-01 becomes 2014-06-30.
    EXPECT_EQ(date("rdate"), "20140630") << "a later inspection date moves back to today";
    EXPECT_EQ(date("date"), "20140630");
    EXPECT_NEAR(number("latitude"), 43.05, 1e-9);
    EXPECT_EQ(text("notes"), " GPS COORDINATES ADDED 06/30/2014");
    EXPECT_EQ(geo.lat, "   43.050000") << "reverseg: right-aligned";
    EXPECT_TRUE(geo.sensorFirst);
    EXPECT_EQ(text("city"), "BROOKFIELD");

    // Outside the edit state none of the three buttons reacts.
    f.save();
    // Both records are emptied so that anything found after the loop comes from these three
    // clicks.
    geo.calls = 0;
    prompter.clear();
    for (QPushButton* b : {f.cmdPhoto, f.cmdGps, f.cmdMap}) {
        EXPECT_FALSE(b->isEnabled());
        b->click();
    }
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(geo.calls, 0);
}

TEST_F(SignPages, APathTypedByHandIsShownWhenTheFocusLeaves) {
    SignForm& f = openForm();
    const QString pic = photo("typed.jpg");
    edit();
    f.show();
    f.activateWindow();
    // Focus changes are delivered only in an active window; without this wait the path box might
    // not get the focus, nor lose it later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // A widget on a hidden page cannot take the focus, so the picture page has to be current
    // first.
    f.flframe1->setCurrentIndex(6);
    auto* path = f.findChild<tb::ui::MemoBox*>("sign.picfile3");
    ASSERT_NE(path, nullptr);
    path->setFocus();
    QTest::keyClicks(path, pic);
    // Typing alone loads nothing; the picture is read when the focus moves to the caption box.
    EXPECT_TRUE(f.pictureFrame[2]->pixmap().isNull());
    f.box("sign.pic3cap")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(text("picfile3"), pic.toStdString());
    EXPECT_FALSE(f.pictureFrame[2]->pixmap().isNull());
}

TEST_F(SignPages, OldSignPickerFromTheLatitudeBox) {
    SignForm& f = openForm();
    edit();
    ASSERT_NE(f.box("sign.latitude"), nullptr);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // The latitude box sits on another page, which must be showing before the box can receive F5.
    f.flframe1->setCurrentIndex(7);
    f.box("sign.latitude")->setFocus();
    QTest::keyClick(f.box("sign.latitude"), Qt::Key_F5);
    // This installation has no old sign file, so the key ends in a message instead of a list.
    EXPECT_TRUE(prompter.showed(QStringLiteral("Old Sign File not found")));
}

}  // namespace
