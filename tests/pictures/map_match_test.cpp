// The map programs' point lists from the tables, the one window between them, and the
// picture matching's Save and history copy.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>

#include "data/commit.h"
#include "maps/map_window.h"
#include "pictures/map_views.h"
#include "pictures/signpic_match.h"
#include "support/tables.h"

using tb::data::Value;
namespace maps = tb::maps;
namespace pic = tb::pictures;

namespace {

// The tests run with the temporary install as working directory and with three signs of their own
// added to the sign table. Sign 2 already has a state and a city, while sign 1 has neither, which
// lets the Save tests tell kept fields from filled ones.
class PictureTest : public tbtest::InstallFixture {
  protected:
    PictureTest() : InstallFixture("tb_pictures_") {}
    void SetUp() override {
        InstallFixture::SetUp();
        // The working directory belongs to the whole process, so the old one is kept here and put
        // back in TearDown for the tests that follow.
        saved = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(root.string()));
        make({"sign", "signpic"});
        // Record order differs from drive order (road name, side, log point).
        addRows("sign", {{{"SIGN_ID", "3"}, {"SIGN_NO", "   C-3"}, {"LEGEND", "W1-2"}, {"ROAD_NAME", "OAK ST"},
                          {"SIDE", "N"}, {"LOG_POINT", "2"}, {"LATITUDE", "41.5"}, {"LONGITUDE", "-84.25"}},
                         {{"SIGN_ID", "1"}, {"SIGN_NO", "A-1"}, {"LEGEND", "R1-1"}, {"ROAD_NAME", "ELM ST"},
                          {"SIDE", "S"}, {"LOG_POINT", "1"}},
                         {{"SIGN_ID", "2"}, {"SIGN_NO", "B-2"}, {"LEGEND", "R1-1"},
                          {"ROAD_NAME", "A VERY LONG ROAD NAME THAT GOES ON"}, {"SIDE", "N"},
                          {"LOG_POINT", "5"}, {"STATE", "OH"}, {"CITY", "KEEP CITY"}}});
    }
    void TearDown() override {
        // A map window stays open after the call that made it. Deleting a null pointer does
        // nothing, so tests without a map pass through here too.
        delete maps::MapWindow::current();
        QDir::setCurrent(saved);
        InstallFixture::TearDown();
    }
    QString saved;
};

std::vector<QString> descriptions(const std::vector<maps::MapPoint>& pts) {
    std::vector<QString> out;
    for (const auto& p : pts) out.push_back(p.descri);
    return out;
}

}  // namespace

TEST_F(PictureTest, AllSignsInDriveOrderAndOneWindowAtATime) {
    // The table may hold records besides the three added in SetUp, so the expected count is worked
    // out from the file.
    const size_t shipped = readTable("sign")->recordCount() - 3;
    const std::vector<maps::MapPoint> pts = pic::allSignPoints(ctx);
    ASSERT_EQ(pts.size(), shipped + 3);
    std::vector<QString> ours;
    // Other signs may lie between the three, so they are picked out by the sign number that ends
    // the text. The order in which they are found is the order under test.
    for (const QString& d : descriptions(pts))
        if (d.endsWith("-A-1") || d.endsWith("-B-2") || d.endsWith("-C-3")) ours.push_back(d);
    ASSERT_EQ(ours.size(), 3u);
    // The text joins legend, road name and sign number with dashes. The 34 characters of this road
    // name are cut to 31, losing the final " ON". It comes first although its record was added
    // last.
    EXPECT_EQ(ours[0].toStdString(), "R1-1-A VERY LONG ROAD NAME THAT GOES-B-2");
    EXPECT_EQ(ours[1].toStdString(), "R1-1-ELM ST-A-1");
    EXPECT_EQ(ours[2].toStdString(), "W1-2-OAK ST-C-3");  // the right-justified number without its blanks
    for (const auto& p : pts) EXPECT_EQ(p.zoom, 20);

    pic::viewmap2(ctx);
    // A QPointer turns null when its window is destroyed, which is what the check after the second
    // map relies on.
    QPointer<maps::MapWindow> all = maps::MapWindow::current();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->descriptions()->count(), static_cast<int>(pts.size()));
    EXPECT_FALSE(session.isOpen("sign"));  // read in a session of its own

    // The sign form's window closes the all-signs one.
    tb::data::Cursor& sign = session.open("sign", dataFile("sign.dbf"));
    ASSERT_TRUE(sign.locate([](const tb::data::Cursor& c) { return c.text("sign_id").starts_with("3"); }));
    pic::viewmaps(ctx);
    // Qt destroys an object given to deleteLater only when its DeferredDelete event is delivered.
    // No event loop runs here, so the event is sent by hand before the old window is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(all.isNull());
    ASSERT_TRUE(maps::MapWindow::current());
    // The second map shows just the sign the cursor stands on, sign 3, with its own coordinates.
    ASSERT_EQ(maps::MapWindow::current()->points().size(), 1u);
    EXPECT_DOUBLE_EQ(maps::MapWindow::current()->points()[0].lat, 41.5);
    EXPECT_DOUBLE_EQ(maps::MapWindow::current()->points()[0].lon, -84.25);
}

// The picture carries sign ID 2, and almost every field differs from what that sign holds. Each
// check below therefore shows whether the field was replaced, kept or filled.
TEST_F(PictureTest, SaveCopiesIntoTheSignAndDeletesThePictureRecord) {
    addRows("signpic", {{{"SIGN_ID", "2"}, {"SIGN_NO", "B-9"}, {"GPSPIC", "photos\\IMG_1.JPG"},
                         {"GPSTIME", "10:42:17"}, {"DATE", "20250609"}, {"RDATE", "20250610"},
                         {"LATITUDE", "40.25"}, {"LONGITUDE", "-83.5"}, {"ADDRESS", "12 ELM ST, TOWN"},
                         {"ROAD_NAME", "elm st"}, {"ZIP", "43001"}, {"STATE", "IN"}, {"CITY", "TOWN"},
                         {"FROMLOC", "NEAR BRIDGE"}}});
    tb::data::Cursor& sign = session.open("sign", dataFile("sign.dbf"));
    sign.setOrder("sign_id");
    // With table buffering the changes stay in the cursor until they are committed. This test
    // never commits and reads the results back through the same two cursors.
    sign.setBuffering(tb::data::Buffering::Table);
    tb::data::Cursor& sp = session.open("signpic", dataFile("signpic.dbf"));
    sp.setBuffering(tb::data::Buffering::Table);
    ASSERT_TRUE(sp.goBottom());
    EXPECT_EQ(pic::matchPicture(sp, sign), pic::Match::Matched);
    // The caption already carries B-9 from the picture and no longer the sign's old B-2, so it is
    // read after the match.
    EXPECT_EQ(pic::signCaption(sign), "SIGN B-9-R1-1-");
    // Replaced whatever the sign held.
    EXPECT_EQ(sign.text("sign_no").substr(0, 3), "B-9");
    EXPECT_EQ(sign.text("gpspic"), "photos\\IMG_1.JPG");
    EXPECT_EQ(sign.text("gpstime"), "10:42:17");
    EXPECT_EQ(sign.date("date"), tb::data::Date::fromYmd(2025, 6, 9));
    EXPECT_EQ(sign.date("rdate"), tb::data::Date::fromYmd(2025, 6, 10));
    EXPECT_DOUBLE_EQ(sign.number("latitude").toDouble(), 40.25);
    EXPECT_DOUBLE_EQ(sign.number("longitude").toDouble(), -83.5);
    EXPECT_EQ(sign.text("address").substr(0, 15), "12 ELM ST, TOWN");
    // Filled only where blank: the road name and city kept, state to state, zip to zip.
    EXPECT_EQ(sign.text("road_name").substr(0, 6), "A VERY");
    EXPECT_EQ(sign.text("city").substr(0, 9), "KEEP CITY");
    // The picture says IN, but the sign had OH and keeps it. Its zip was blank and takes 43001.
    EXPECT_EQ(sign.text("state"), "OH");
    EXPECT_EQ(sign.text("zip").substr(0, 5), "43001");
    EXPECT_EQ(sign.text("fromloc").substr(0, 11), "NEAR BRIDGE");
    EXPECT_TRUE(sp.deleted());

    // A blank Sign ID or one that finds no sign changes no sign.
    sp.append();
    // The appended record has no sign ID yet. With 99 it has one that no sign carries, and the two
    // cases give different results so that a caller can tell them apart.
    EXPECT_EQ(pic::matchPicture(sp, sign), pic::Match::NoSignId);
    sp.replace("sign_id", Value::text("99"));
    EXPECT_EQ(pic::matchPicture(sp, sign), pic::Match::SignNotFound);
    // The picture record is marked deleted only after a match. A failed match must leave it, since
    // nothing of it has reached a sign.
    EXPECT_FALSE(sp.deleted());
}

// Sign 1 has neither state nor zip, so both come from the picture, each from the field of the same
// name. Its road name is filled already, and "new rd" is left unused.
TEST_F(PictureTest, SaveFillsABlankStateAndZipFromTheirOwnFields) {
    addRows("signpic", {{{"SIGN_ID", "1"}, {"ZIP", "43002"}, {"STATE", "OH"}, {"ROAD_NAME", "new rd"}}});
    tb::data::Cursor& sign = session.open("sign", dataFile("sign.dbf"));
    sign.setOrder("sign_id");
    tb::data::Cursor& sp = session.open("signpic", dataFile("signpic.dbf"));
    ASSERT_TRUE(sp.goBottom());
    ASSERT_EQ(pic::matchPicture(sp, sign), pic::Match::Matched);
    EXPECT_EQ(sign.text("state"), "OH");
    EXPECT_EQ(sign.text("zip").substr(0, 5), "43002");
    EXPECT_EQ(sign.text("road_name").substr(0, 6), "ELM ST");  // kept
}

TEST_F(PictureTest, HistoryCopyOfTheSignOrSignNotFound) {
    addRows("signpic", {{{"SIGN_ID", "1"}, {"SIGN_NO", "NEW-7"}}, {{"SIGN_ID", "77"}, {"SIGN_NO", "X"}}});
    tb::data::Cursor& sign = session.open("sign", dataFile("sign.dbf"));
    sign.setOrder("sign_id");
    sign.setBuffering(tb::data::Buffering::Table);
    tb::data::Cursor& sp = session.open("signpic", dataFile("signpic.dbf"));
    sp.setBuffering(tb::data::Buffering::Table);
    const uint32_t before = sign.recordCount();
    // The picture for the unknown sign 77 was added last, so the test starts at the bottom and
    // steps back one record to reach the picture for sign 1.
    ASSERT_TRUE(sp.goBottom());
    EXPECT_EQ(pic::historyCopyForPicture(sp, sign, tb::data::Date::fromYmd(2025, 7, 1)), pic::History::SignNotFound);
    ASSERT_TRUE(sp.skip(-1));
    const tb::data::Date today = tb::data::Date::fromYmd(2025, 7, 1);
    // The copy has to be made before matchPicture, which overwrites the sign number. Afterwards
    // the copy holds A-1 and the sign itself gets NEW-7.
    ASSERT_EQ(pic::historyCopyForPicture(sp, sign, today), pic::History::Copied);
    // Making the copy appends a record, so the cursor has to return to the sign. Otherwise the
    // match or a later edit could land on the copy.
    EXPECT_EQ(sign.text("sign_id").substr(0, 1), "1");  // back on the sign itself
    ASSERT_EQ(pic::matchPicture(sp, sign), pic::Match::Matched);
    // Both cursors are buffered, so each needs its own commit before the files are read again
    // below.
    ASSERT_TRUE(tb::data::commitCursor(sign, nullptr).ok);
    ASSERT_TRUE(tb::data::commitCursor(sp, nullptr).ok);
    auto t = readTable("sign");
    ASSERT_EQ(t->recordCount(), before + 1);
    const uint32_t copy = t->recordCount();
    EXPECT_EQ(stored("sign", copy, "SIGN_NO").substr(0, 3), "A-1");
    // The copy's ID is all blanks over the full 20 characters, so a search for sign 1 finds the
    // sign and not its history.
    EXPECT_EQ(stored("sign", copy, "SIGN_ID"), std::string(20, ' '));
    EXPECT_EQ(stored("sign", copy, "ACTIVITY"), "Y");
    EXPECT_NE(stored("sign", copy, "NOTES").find(" SIGN NUMBER REASSIGNED TO NEW-7"), std::string::npos);
    // The date is the one passed in as today and not the clock's, which keeps the expected text
    // fixed.
    EXPECT_NE(stored("sign", copy, "NOTES").find(" ON 07/01/2025"), std::string::npos);
    auto pics = readTable("signpic");
    // A deleted record still counts in the file. The picture for sign 1 is the last but one, and
    // the one for sign 77 follows it.
    EXPECT_TRUE(pics->read(pics->recordCount() - 1).deleted());
}
