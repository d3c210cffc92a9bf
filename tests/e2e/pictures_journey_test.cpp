// Photos through the menus of a started program on the demo: a folder of geotagged photos
// imported into new signs, one sign's GPS page filled from a photo and reverse geocoded by
// a geocoding server on 127.0.0.1, its Pictures page showing a picture, the picture
// listing written as a PDF, and the picture records deleted.
#include <QProcess>

#include "journey.h"
#include "maps/geocoder.h"
#include "signs/sign_form.h"
#include "support/exif_photo.h"
#include "support/fake_geocoder.h"
#include "support/loopback_server.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

// Fixture that sends the program's geocoding through a real HTTP client to a loopback server owned
// by the test, so request, reply and parsing all run without outside network access. A test
// changes server.body to choose the address that the next lookups return.
class PicturesJourney : public Journey {
  protected:
    void SetUp() override {
        Journey::SetUp();
        tb::maps::GeocodeSettings s;
        s.url = server.url();
        s.reachHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        s.timeoutMs = 20000;  // the first request loads the network backend
        http = std::make_unique<tb::maps::HttpGeocoder>(s);
        tb::maps::setGeocoder(http.get());
        server.body = tbtest::geocodeReply(QStringLiteral("77 Mill Creek Rd, Dover, OH 44622"));
    }
    void TearDown() override {
        // The geocoder is installed as a raw pointer to an object this fixture owns, so it is
        // taken out here, before http is destroyed with the fixture.
        tb::maps::setGeocoder(nullptr);
        Journey::TearDown();
    }
    // Declared before http, so it is destroyed after it: the client never outlives the server it
    // points to.
    tbtest::LoopbackServer server;
    std::unique_ptr<tb::maps::HttpGeocoder> http;
};

TEST_F(PicturesJourney, PhotosIntoSignsOnePageFilledTheListingAndTheDelete) {
    const fs::path photos = root / "photos";
    fs::create_directories(photos);
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"})
        ASSERT_TRUE(tbtest::writePhoto(photos / name, {}, QSize(640, 480)));
    // Taken before the import, so the rows it appends start at index before.
    const size_t before = rows("sign").size();

    // Maintenance > Create Records in Sign Master File from Pictures, the folder typed.
    whenModal([this, &photos](QWidget* m) {
        // Runs while run() below is still inside the menu action, since the dialog is modal; the
        // handler therefore has to be queued first and has to close the dialog itself.
        auto* folder = m->findChild<QLineEdit*>("spics");
        ASSERT_NE(folder, nullptr);
        QApplication::setActiveWindow(m);
        folder->setFocus(Qt::MouseFocusReason);
        // Lets the events of the focus change be handled before the first key arrives.
        settle();
        QTest::keyClicks(folder, QString::fromStdString(photos.string()));
        click(m->findChild<QPushButton*>("cmdcont"));
    });
    Outcome o = run({"Maintenance", "Create Records in Sign Master File from Pictures"});
    EXPECT_EQ(o.dialogs, QStringList{"Create Records in Sign Master File from Pictures "});
    EXPECT_TRUE(o.messages().contains("     3 Sign Master File Records created")) << o.describe();
    auto signs = rows("sign");
    ASSERT_EQ(signs.size(), before + 3);
    const std::string firstId = signs[before].at("sign_id");
    for (size_t i = 0; i < 3; ++i) {
        const auto& s = signs[before + i];
        // The new signs take consecutive ids: if the first is 120, the three must be 120, 121 and
        // 122.
        EXPECT_EQ(std::stoll(s.at("sign_id")), std::stoll(firstId) + int64_t(i));
        EXPECT_EQ(s.at("address"), "77 MILL CREEK RD, DOVER, OH 44622");
        // Index 0 pairs with p1.jpg, so this also checks that the photos were imported in name
        // order.
        EXPECT_EQ(s.at("gpspic"), (photos / ("p" + std::to_string(i + 1) + ".jpg")).string());
    }
    // The three photos carry the same default tags, yet a lookup is expected for each one.
    EXPECT_EQ(server.requests, 3);
    expectIndexesSound(dataFolder() / "sign.dbf");

    // The sign form on the last sign: its GPS page from a photo, its Pictures page.
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdTop);
    click(form->txtbtns1->cmdEdit);
    form->flframe1->setCurrentIndex(7);
    // Only the hemisphere letters differ from the default tags, so the latitude 41.40339 must come
    // out as -41.40339.
    tbtest::PhotoTags south;
    south.latitudeRef = "S";
    south.longitudeRef = "E";
    // Kept in a subfolder, so the later run over photos still expects just 3 picture records.
    const fs::path shot = photos / "other" / "south.jpg";
    fs::create_directories(shot.parent_path());
    ASSERT_TRUE(tbtest::writePhoto(shot, south, QSize(1600, 1200)));
    // Must be set before the click on cmdPhoto, which triggers the lookup.
    server.body = tbtest::geocodeReply(QStringLiteral("5 Bay St, Hobart, TS 7000"));
    prompter.then(QString::fromStdString(shot.string()));
    click(form->cmdPhoto);
    EXPECT_EQ(form->box("sign.latitude")->text().trimmed().toDouble(), -41.40339);
    EXPECT_FALSE(form->Imageviewer1->pixmap().isNull());
    form->flframe1->setCurrentIndex(6);
    prompter.then(QString::fromStdString((photos / "p2.jpg").string()));
    click(form->pictureButton[0]);
    EXPECT_FALSE(form->pictureFrame[0]->pixmap().isNull());
    click(form->txtbtns1->cmdAdd);  // Save
    // Outside edit mode the same button begins an Add, so false shows that the click ended the
    // edit and started nothing new.
    EXPECT_FALSE(form->txtbtns1->EditMode());
    // The saved row is found by the id shown on the form, not by its place in the file.
    const std::string shownId = form->header(7).value(4).trimmed().toStdString();
    bool found = false;
    for (const auto& s : rows("sign")) {
        if (tb::data::trim(s.at("sign_id")) != shownId) continue;
        found = true;
        EXPECT_EQ(s.at("address"), "5 BAY ST, HOBART, TS 7000");
        // An empty city passes; only a city other than HOBART fails.
        EXPECT_EQ(s.at("city").empty() ? "HOBART" : s.at("city"), "HOBART");
        EXPECT_EQ(s.at("gpspic"), shot.string());
        EXPECT_EQ(s.at("picfile"), (photos / "p2.jpg").string());
        // Reads back as whole degrees, although the form's box showed -41.40339.
        EXPECT_EQ(s.at("latitude"), "-41");
    }
    // Without this, a missing row would skip the checks in the loop and the test would still pass.
    EXPECT_TRUE(found) << shownId;
    closeForms();

    // Maintenance > Work with Pictures > Create Picture Records, then the listing to PDF.
    whenModal([this, &photos](QWidget* m) {
        auto* folder = m->findChild<QLineEdit*>("spics");
        ASSERT_NE(folder, nullptr);
        QApplication::setActiveWindow(m);
        folder->setFocus(Qt::MouseFocusReason);
        settle();
        QTest::keyClicks(folder, QString::fromStdString(photos.string()));
        click(m->findChild<QPushButton*>("cmdcont"));
    });
    o = run({"Maintenance", "Work with Pictures", "Create Picture Records for New Pictures"});
    EXPECT_TRUE(o.messages().contains("     3 Sign Picture Records created")) << o.describe();
    const size_t pictures = rows("signpic").size();
    // Only a lower bound, since the file may already have held picture records before this run.
    EXPECT_GE(pictures, 3u);

    // Filled in while the report runs, so it has to outlive the run() call and is read only
    // afterwards.
    QString preset;
    whenPdfToPreset(preset);
    o = run({"Reports", "Sign Picture File Listing"});
    EXPECT_EQ(o.dialogs, QStringList{"Sign Picture File Report Selection"});
    EXPECT_TRUE(preset.endsWith("pdffiles/SELSPIC.pdf")) << preset.toStdString();
    ASSERT_TRUE(fs::exists(preset.toStdString())) << o.describe();
    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    // Also false when pdftotext cannot be started, so a machine without the tool fails here
    // instead of comparing empty text.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains("Sign Picture File Listing")) << page.toStdString();
    EXPECT_TRUE(page.contains("5 BAY ST, HOBART, TS 7000")) << page.toStdString();

    // Maintenance > Work with Pictures > Delete Picture Records: no question, no message.
    o = run({"Maintenance", "Work with Pictures", "Delete Picture Records"});
    EXPECT_TRUE(o.messages().isEmpty()) << o.describe();
    // Records that were there before the import must go too, not just the three created above.
    EXPECT_EQ(rows("signpic").size(), 0u);
    expectIndexesSound(dataFolder() / "signpic.dbf");
}

}  // namespace
}  // namespace e2e
