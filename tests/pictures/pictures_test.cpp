// The picture side: photo folders imported into new signs and picture records, the batch
// address updates against a geocoding server on 127.0.0.1, and the picture listing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <fstream>

#include "maps/geocoder.h"
#include "pictures/batch.h"
#include "pictures/photo_import.h"
#include "pictures/selspic.h"
#include "program_fixture.h"
#include "support/child_process.h"
#include "support/exif_photo.h"
#include "support/fake_geocoder.h"
#include "support/loopback_server.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "ui/dispatcher.h"

using namespace tb;
using tbtest::Row;

namespace {

// Another workstation stores one field of a record: the table, the record number, the
// field and its value (a number when the fifth argument is "n").
TB_CHILD(EditPictureField, link) {
    // The table is opened shared, since the batch under test is working on the same file, and
    // through openIndexed so that the indexes can be checked for soundness afterwards.
    auto t = frame::openIndexed(link.arg(0), xbase::OpenMode::Shared);
    const auto recno = static_cast<uint32_t>(link.intArg(1));
    // A lock that cannot be had ends the child with code 1. The parent expects 0, so the failure
    // shows there.
    if (!t->lockRecord(recno)) return 1;
    // The record is read only after the lock is held. The whole record is written back, so an
    // earlier read could carry old values over someone else's change.
    xbase::Record rec = t->read(recno);
    const int f = t->fieldIndex(link.arg(2));
    if (link.arg(4) == "n")
        t->set(rec, f, xbase::Value::dbl(std::stod(link.arg(3))));
    else
        t->set(rec, f, xbase::Value::text(link.arg(3)));
    t->write(recno, rec);
    t->unlockRecord(recno);
    return 0;
}

// Pads on the left to a width of n, so right("41") is 18 blanks and then 41, the form in which the
// IDs are stored. A string already as long as n comes back unchanged, and the size test keeps the
// unsigned subtraction from wrapping.
std::string right(const std::string& s, size_t n = 20) {
    return std::string(n > s.size() ? n - s.size() : 0, ' ') + s;
}

// Every test gets empty picture work: a fixed system date, the next sign ID set to 41 and an empty
// photo folder. The read helpers go to the stored tables and not to an open cursor, so they show
// what was really written.
class Pictures : public tbtest::InstallFixture {
  protected:
    Pictures() : InstallFixture("tb_pictures_") {}
    void SetUp() override {
        InstallFixture::SetUp();
        // The notes carry this date, so it is fixed at 15 March 2024 and the expected text does
        // not change from day to day.
        vars.setDate("cfsysdate", data::Date::fromYmd(2024, 3, 15));
        make({"signnum", "sign", "signpic"});
        // The exclusive handle is local to SetUp and closes when it returns, before a test opens
        // the same table.
        auto t = frame::openIndexed(dataFile("signnum.dbf"), xbase::OpenMode::Exclusive);
        xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("nextnum"), data::Value::text(right("41")));
        t->write(1, rec);
        photos = root / "photos";
        std::filesystem::create_directories(photos);
    }
    void TearDown() override {
        // The geocoder set by a test is often a local object that is gone by now. Clearing the
        // pointer keeps later code from calling it.
        maps::setGeocoder(nullptr);
        InstallFixture::TearDown();
    }
    // Only the blanks at the end are cut. Those in front stay, which is why IDs are compared with
    // right().
    std::string field(std::string_view table, uint32_t r, const char* f) {
        return data::trimRight(stored(table, r, f));
    }
    double number(std::string_view table, uint32_t r, const char* f) {
        auto t = readTable(table);
        return t->get(t->read(r), t->fieldIndex(f)).asDouble();
    }
    // The date comes back as eight digits, year first: 9 June 2025 is 20250609.
    std::string date(std::string_view table, uint32_t r, const char* f) {
        auto t = readTable(table);
        return t->get(t->read(r), t->fieldIndex(f)).asDate().dtos();
    }

    std::filesystem::path photos;
};

// One photo has a position, one has none and one is dated in the future. The text file beside them
// must not become a sign, and the upper-case extension must not keep a photo out.
TEST_F(Pictures, AFolderOfThreePhotosGivesThreeSignsWithTheNextIds) {
    tbtest::FakeGeocoder geo;
    maps::setGeocoder(&geo);
    tbtest::PhotoTags future;
    future.dateTime = "2031:07:04 12:00:00";
    ASSERT_TRUE(tbtest::writePhoto(photos / "a.jpg", {}));
    ASSERT_TRUE(tbtest::writePhoto(photos / "b.JPG", tbtest::noGps()));
    ASSERT_TRUE(tbtest::writePhoto(photos / "c.jpg", future));
    std::ofstream(photos / "notes.txt") << "not a photo";

    pictures::ImportForm form(pictures::signImport(), ctx);
    // The form has variables of its own. A folder put into the fixture's vars would not be the one
    // typed on this screen.
    data::Variables& formVars = *form.context().vars;
    form.show();
    formVars.setText("spics", photos.string());  // typed without the separator
    // The folder was set in the variable and not typed into the box, so the form is refreshed
    // before the button is clicked.
    form.refreshForm();
    form.button("cmdcont")->click();

    EXPECT_EQ(readTable("sign")->recordCount(), 3u);
    EXPECT_EQ(field("sign", 1, "sign_id"), right("41"));
    EXPECT_EQ(field("sign", 2, "sign_id"), right("42"));
    EXPECT_EQ(field("sign", 3, "sign_id"), right("43"));
    // Three IDs were drawn, 41 to 43, so the stored next number has moved on to 44.
    EXPECT_EQ(data::trimRight(stored("signnum", 1, "nextnum")), right("44"));
    EXPECT_TRUE(prompter.showed(QStringLiteral("     3 Sign Master File Records created")));
    EXPECT_TRUE(prompter.progressLog.contains(
        QStringLiteral("text      1 Records created in Sign Master File")));
    EXPECT_FALSE(form.isVisible()) << "the form closes after the run";

    EXPECT_EQ(field("sign", 1, "gpspic"), (photos / "a.jpg").string());
    EXPECT_EQ(date("sign", 1, "date"), "20250609");
    EXPECT_EQ(field("sign", 1, "gpstime"), "10:42:17");
    EXPECT_NEAR(number("sign", 1, "latitude"), 41.40339, 1e-9);
    EXPECT_NEAR(number("sign", 1, "longitude"), -81.7105, 1e-9);
    // The photo date is later than the system date of March 2024, and the inspection date takes
    // it.
    EXPECT_EQ(date("sign", 1, "rdate"), "20250609");
    EXPECT_EQ(field("sign", 1, "notes"), " GPS COORDINATES ADDED 03/15/2024");
    EXPECT_EQ(field("sign", 1, "address"), "1200 ELM ST, BROOKFIELD, WI 53005, USA");
    EXPECT_EQ(field("sign", 1, "city"), "BROOKFIELD");
    EXPECT_EQ(field("sign", 1, "legend"), "") << "nothing else is set";
    // No position: 0,0 with the note, today's inspection date, and no request.
    EXPECT_EQ(number("sign", 2, "latitude"), 0);
    EXPECT_EQ(field("sign", 2, "notes"), " GPS COORDINATES ADDED 03/15/2024");
    EXPECT_EQ(date("sign", 2, "rdate"), "20250609") << "dated, never moved back";
    EXPECT_EQ(field("sign", 2, "address"), "");
    // The photos a and c have a position and cost one request each. For b there is nothing to ask.
    EXPECT_EQ(geo.calls, 2);
    EXPECT_EQ(date("sign", 3, "rdate"), "20310704") << "a photo after today keeps its date";
}

// Both dialogs answer F5 and F6 with the same message, so one loop covers them through their
// common base. The prompter is cleared before each key, since the check compares the whole list of
// texts.
TEST_F(Pictures, PopupKeysOfTheDialogsHaveNothingToOffer) {
    pictures::ImportForm import(pictures::pictureImport(), ctx);
    pictures::BatchForm batch(pictures::pictureBatch(), ctx);
    for (ui::RptForm* f : {static_cast<ui::RptForm*>(&import), static_cast<ui::RptForm*>(&batch)})
        for (int key : {int(Qt::Key_F5), int(Qt::Key_F6)}) {
            prompter.clear();
            f->popupKey(key);
            EXPECT_EQ(prompter.texts(), QStringList{ui::kNoPopup}) << f->objectName().toStdString();
        }
    batch.button("cmdexit")->click();
    EXPECT_TRUE(prompter.progressLog.isEmpty()) << "Exit runs no pass";
}

TEST_F(Pictures, PictureRecordsKeepABlankSignId) {
    tbtest::FakeGeocoder geo;
    maps::setGeocoder(&geo);
    ASSERT_TRUE(tbtest::writePhoto(photos / "a.jpg", {}));
    // Joining an empty name puts the separator at the end of the path. The call for the empty
    // folder further down passes the path without one.
    const pictures::ImportResult r = pictures::importPhotos(
        pictures::pictureImport(), QString::fromStdString((photos / "").string()), *paths, &vars);
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(readTable("signpic")->recordCount(), 1u);
    EXPECT_EQ(field("signpic", 1, "sign_id"), "");
    EXPECT_EQ(field("signpic", 1, "gpspic"), (photos / "a.jpg").string());
    EXPECT_EQ(field("signpic", 1, "road_name"), "ELM ST");
    // Picture records are not signs yet, so the import must leave the counter at 41.
    EXPECT_EQ(data::trimRight(stored("signnum", 1, "nextnum")), right("41")) << "no ID drawn";
    // The count is set to the right in six places: five blanks and the 1.
    EXPECT_EQ(pictures::importClosing(pictures::pictureImport(), 1),
              "     1 Sign Picture Records created");
    // An empty folder makes nothing.
    std::filesystem::create_directories(root / "empty");
    EXPECT_EQ(
        pictures::importPhotos(pictures::pictureImport(),
                               QString::fromStdString((root / "empty").string()), *paths, &vars)
            .created,
        0);
}

// The position is judged as a whole. One bad half makes both coordinates 0, while the photo still
// gets its record, its date and its note.
TEST_F(Pictures, APhotoWithAnImpossiblePositionIsAPhotoWithoutOne) {
    tbtest::FakeGeocoder geo;
    maps::setGeocoder(&geo);
    struct Photo {
        const char* name;
        const char* latitude;
        const char* longitude;
    } photosMade[] = {
        {"a.jpg", "41/1 24/1 122/10", "81/1 42/1 378/10"},  // real
        {"b.jpg", "95/1 0/1 0/1", "81/1 42/1 378/10"},
        {"c.jpg", "41/1 24/1 122/10", "400/1 99/1 4000/1"},
        {"d.jpg", "41/0 24/1 122/10", "81/1 42/1 378/10"},
        {"e.jpg", "4294967295/1 0/1 0/1", "81/1 42/1 378/10"},
        {"f.jpg", "41/1 60/1 0/1", "81/1 42/1 378/10"},
        {"g.jpg", "90/1 0/1 0/1", "180/1 0/1 0/1"},  // the bounds are real
    };
    // The photos are named a to g and the checks count on their being imported in that order, so
    // record n belongs to entry n - 1. The entries b to f fail by a latitude over 90, a longitude
    // over 180, a zero denominator, a huge degree value and 60 minutes.
    for (const Photo& p : photosMade) {
        tbtest::PhotoTags tags;
        tags.latitude = p.latitude;
        tags.longitude = p.longitude;
        ASSERT_TRUE(tbtest::writePhoto(photos / p.name, tags));
    }
    const pictures::ImportResult r = pictures::importPhotos(
        pictures::pictureImport(), QString::fromStdString((photos / "").string()), *paths, &vars);
    ASSERT_EQ(r.created, 7);
    // 41 degrees, 24 minutes and 12.2 seconds make 41 + 0.4 + 0.0033889. The stored value is that
    // sum rounded to five places, 41.40339.
    EXPECT_NEAR(number("signpic", 1, "latitude"), 41.40339, 1e-9);
    EXPECT_NEAR(number("signpic", 7, "latitude"), 90, 1e-9);
    // The tags give no sign, yet 180 is stored as -180, so the longitude is taken as west.
    EXPECT_NEAR(number("signpic", 7, "longitude"), -180, 1e-9);
    for (uint32_t rec = 2; rec <= 6; ++rec) {
        SCOPED_TRACE(photosMade[rec - 1].name);
        // Photo c has a good latitude of its own, but its longitude is out of range, so the
        // latitude is dropped as well.
        EXPECT_EQ(number("signpic", rec, "latitude"), 0);
        EXPECT_EQ(number("signpic", rec, "longitude"), 0);
        EXPECT_EQ(field("signpic", rec, "notes"), " GPS COORDINATES ADDED 03/15/2024");
        EXPECT_EQ(date("signpic", rec, "date"), "20250609");
        EXPECT_EQ(field("signpic", rec, "address"), "");
    }
    EXPECT_EQ(geo.calls, 2) << "only the real positions are geocoded";
}

// These tests send real HTTP requests to a server inside the test process. That covers the request
// text and the reading of the reply, which the fake geocoder skips. Every request gets the same
// address unless a test changes the body or the status.
class Batch : public Pictures {
  protected:
    void SetUp() override {
        Pictures::SetUp();
        maps::GeocodeSettings s;
        s.url = server.url();
        s.reachHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        s.timeoutMs = 20000;  // the first request loads the network backend
        http = std::make_unique<maps::HttpGeocoder>(s);
        // Only a bare pointer is handed over and the fixture keeps the object. The base TearDown
        // clears the pointer before the members are destroyed.
        maps::setGeocoder(http.get());
        server.body = tbtest::geocodeReply(QStringLiteral("9 Oak Rd, Elm Grove, WI 53122, USA"));
    }
    tbtest::LoopbackServer server;
    std::unique_ptr<maps::HttpGeocoder> http;
};

TEST_F(Batch, OnlyRecordsWithAPositionAndNoAddressAreAskedForAndCounted) {
    // Of the five signs only records 1 and 5 qualify. Record 2 has an address already, and records
    // 3 and 4 have a zero in one of the two coordinates. The IDs run in another order than the
    // records, so the two orders can be told apart.
    addRows("sign", {Row{{"SIGN_ID", right("5")}, {"LATITUDE", "43.1"}, {"LONGITUDE", "-88.2"}},
                     Row{{"SIGN_ID", right("1")},
                         {"LATITUDE", "43.2"},
                         {"LONGITUDE", "-88.3"},
                         {"ADDRESS", "TYPED BY THE USER"}},
                     Row{{"SIGN_ID", right("2")}, {"LATITUDE", "0"}, {"LONGITUDE", "-88.3"}},
                     Row{{"SIGN_ID", right("3")}, {"LATITUDE", "43.3"}, {"LONGITUDE", "0"}},
                     Row{{"SIGN_ID", right("4")}, {"LATITUDE", "43.4"}, {"LONGITUDE", "-88.4"}}});
    pictures::BatchForm form(pictures::signBatch(), ctx);
    form.show();
    form.button("cmdcont")->click();
    EXPECT_TRUE(prompter.showed(QStringLiteral("     2 Sign Master File Records updated")));
    // The server remembers only its latest request. Signs go by ID, so record 5 with ID 4 is asked
    // for first and record 1 with ID 5 last, which makes 43.1 and -88.2 the expected target,
    // written with six decimals.
    EXPECT_EQ(server.requests, 2);
    // In sign ID order: record 5 (ID 4) was asked for before record 1 (ID 5).
    EXPECT_TRUE(server.lastTarget.startsWith("/maps/api/geocode/xml?latlng=43.100000,-88.200000"))
        << server.lastTarget.toStdString();
    EXPECT_EQ(field("sign", 1, "address"), "9 OAK RD, ELM GROVE, WI 53122, USA");
    EXPECT_EQ(field("sign", 1, "zip"), "53122");
    // The part of the address before the first comma goes into fromloc.
    EXPECT_EQ(field("sign", 5, "fromloc"), "9 OAK RD");
    EXPECT_EQ(field("sign", 2, "address"), "TYPED BY THE USER");
    EXPECT_EQ(field("sign", 3, "address"), "");
    EXPECT_EQ(field("sign", 4, "address"), "");
    // ID 1 is record 2, the sign with the typed address. The progress text therefore appears for a
    // sign that is then passed over without a request.
    EXPECT_TRUE(prompter.progressLog.contains(
        QStringLiteral("text ATTEMPTING TO REVERSE GEO-CODE SIGN RECORD     2")))
        << "the record number in the file of the first sign by ID";
    EXPECT_FALSE(form.isVisible());

    // A failing server: the record is handed over and counted, and stays as it was.
    auto t = frame::openIndexed(dataFile("sign.dbf"), xbase::OpenMode::Exclusive);
    // Clearing one address makes record 5 the only sign that qualifies again, so the next pass
    // must count exactly one.
    xbase::Record rec = t->read(5);
    t->set(rec, t->fieldIndex("address"), data::Value::text(""));
    t->write(5, rec);
    // The exclusive handle has to be closed here, or the batch could not open the table.
    t.reset();
    server.status = 500;
    server.requests = 0;
    prompter.clear();
    // The count is of records handed over and not of addresses stored, so it is 1 although the
    // server fails.
    EXPECT_EQ(pictures::geocodeBatch(pictures::signBatch(), *paths).count, 1);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(field("sign", 5, "address"), "");
    // The part filled by the first pass survives the failed one. A failure writes nothing, not
    // even blanks.
    EXPECT_EQ(field("sign", 5, "fromloc"), "9 OAK RD");
}

TEST_F(Batch, ARecordHeldByAnotherUserIsListedAndKeepsAllItHeld) {
    addRows("signpic", {Row{{"LATITUDE", "43.1"}, {"LONGITUDE", "-88.2"}, {"CITY", "OLD TOWN"}},
                        Row{{"LATITUDE", "43.2"}, {"LONGITUDE", "-88.3"}},
                        Row{{"LATITUDE", "43.3"}, {"LONGITUDE", "-88.4"}}});
    // The child process holds record 2 for the whole pass. Its first byte tells that it is ready,
    // and without waiting for it the batch could reach the record too early.
    tbtest::ChildProcess other("HoldRecord", {dataFile("signpic.dbf").string(), "2"});
    ASSERT_EQ(other.receive(), 'x');
    pictures::BatchForm form(pictures::pictureBatch(), ctx);
    form.show();
    form.button("cmdcont")->click();
    // The child waits for this signal before it lets go. It is sent only after the pass has ended,
    // and the exit code is then checked.
    other.send();
    EXPECT_EQ(other.wait(), 0);
    EXPECT_TRUE(prompter.showed(QStringLiteral(
        "     3 Sign Picture File Records updated\nIn use by another user, not updated: record 2")))
        << prompter.texts().join("|").toStdString();
    // The held record is asked for like the others and fails only when it is to be stored. That is
    // why there are three requests and a count of three, with record 2 named apart.
    EXPECT_EQ(server.requests, 3);
    // The held record has neither the address nor any part; the others have both.
    EXPECT_EQ(field("signpic", 2, "address"), "");
    // The parts are checked along with the address, because a record that cannot be stored must
    // not end up half filled.
    EXPECT_EQ(field("signpic", 2, "city"), "");
    EXPECT_EQ(field("signpic", 2, "zip"), "");
    EXPECT_EQ(field("signpic", 2, "fromloc"), "");
    EXPECT_EQ(field("signpic", 1, "address"), "9 OAK RD, ELM GROVE, WI 53122, USA");
    EXPECT_EQ(field("signpic", 1, "city"), "OLD TOWN") << "a part that was filled stays";
    EXPECT_EQ(field("signpic", 1, "zip"), "53122");
    EXPECT_EQ(field("signpic", 3, "address"), "9 OAK RD, ELM GROVE, WI 53122, USA");
    EXPECT_EQ(field("signpic", 3, "city"), "ELM GROVE");
    expectIndexesSound("signpic");
}

// A geocoder during whose requests another workstation stores a change.
class Meanwhile : public tbtest::FakeGeocoder {
  public:
    // Called with the number of the current request, counted from 1. Left empty, the geocoder
    // behaves like the plain fake.
    std::function<void(int call)> during;
    std::optional<QByteArray> ReverseGeocodeReply(const QString& la, const QString& lo,
                                                  bool sensor) override {
        // The hook runs before the base class answers, so the other workstation's change falls
        // between the pass reading the record and storing its address. At this point calls still
        // counts only the earlier requests, hence the 1 added.
        if (during) during(calls + 1);
        return FakeGeocoder::ReverseGeocodeReply(la, lo, sensor);
    }
};

// While a record's address is asked for, another workstation stores a change to it. A
// change to a field the pass fills, or to the position, keeps that record as the other
// user left it and names it; a change elsewhere is kept beside the address.
TEST_F(Pictures, ARecordChangedDuringItsRequestIsSkippedAndNamed) {
    // Each entry is one change made during the request for the record in the same place, with
    // skipped telling whether the pass must then leave that record alone. An entry without a field
    // makes no change and shows the normal course.
    struct Edit {
        const char* field;
        const char* value;
        const char* kind;  // "n" for a number
        bool skipped;
    } edits[] = {
        {"CITY", "THEIR TOWN", "t", true},
        {"COMMENTS", "THEIR COMMENT", "t", false},
        {"LATITUDE", "44", "n", true},
        {"ADDRESS", "TYPED MEANWHILE", "t", true},
        {nullptr, nullptr, nullptr, false},  // untouched
    };
    for (const pictures::BatchKind* kind : {&pictures::signBatch(), &pictures::pictureBatch()}) {
        SCOPED_TRACE(kind->table);
        std::vector<Row> rows;
        // The sign IDs rise with the record numbers, so signs taken by ID and pictures taken in
        // file order come in the same sequence. Request n is then about record n for both kinds.
        for (int i = 1; i <= int(std::size(edits)); ++i)
            rows.push_back(Row{{"SIGN_ID", right(std::to_string(i))},
                               {"LATITUDE", "43." + std::to_string(i)},
                               {"LONGITUDE", "-88.2"}});
        addRows(kind->table, rows);
        const std::string file = dataFile(std::string(kind->table) + ".dbf").string();
        Meanwhile geo;
        geo.answer = QStringLiteral("9 Oak Rd, Elm Grove, WI 53122, USA");
        // ASSERT_EQ returns from the function it stands in without a value, so it can be used in
        // this lambda only because the lambda returns nothing.
        geo.during = [&](int call) {
            const Edit& e = edits[call - 1];
            if (e.field) {
                ASSERT_EQ(tbtest::runChild("EditPictureField", {file, std::to_string(call), e.field,
                                                                 e.value, e.kind}),
                          0);
            }
        };
        maps::setGeocoder(&geo);
        prompter.clear();
        pictures::BatchForm form(*kind, ctx);
        form.show();
        form.button("cmdcont")->click();
        // All five records are counted, including the three that were skipped, and those are named
        // in the second line.
        EXPECT_TRUE(prompter.showed(pictures::batchClosing(*kind, 5) +
                                    "\nChanged by another user, not updated: record 1, 3, 4"))
            << prompter.texts().join("|").toStdString();
        for (uint32_t r = 1; r <= std::size(edits); ++r) {
            const Edit& e = edits[r - 1];
            SCOPED_TRACE(e.field ? e.field : "untouched");
            // A skipped record keeps exactly what the other user left. Only the record whose
            // address was typed meanwhile has one, and no part of the server's answer may show in
            // any of them.
            if (e.skipped) {
                EXPECT_EQ(field(kind->table, r, "address"),
                          std::string_view(e.field) == "ADDRESS" ? e.value : "");
                EXPECT_EQ(field(kind->table, r, "zip"), "");
                EXPECT_EQ(field(kind->table, r, "fromloc"), "");
            } else {
                EXPECT_EQ(field(kind->table, r, "address"), "9 OAK RD, ELM GROVE, WI 53122, USA");
                EXPECT_EQ(field(kind->table, r, "zip"), "53122");
            }
            // The changed latitude is a number and its stored text need not read "44", so it is
            // left out here and compared as a number below.
            if (e.field && e.kind == std::string("t")) {
                EXPECT_EQ(field(kind->table, r, e.field), e.value);
            }
        }
        EXPECT_EQ(field(kind->table, 1, "city"), "THEIR TOWN");
        EXPECT_NEAR(number(kind->table, 3, "latitude"), 44, 1e-9);
        // Two processes wrote to the table in turn, so the indexes are checked against the records
        // as well.
        expectIndexesSound(kind->table);
        // The geocoder is local to this round of the loop, so the pointer is cleared before the
        // object goes away.
        maps::setGeocoder(nullptr);
    }
}

TEST_F(Batch, PictureRecordsInFileOrderAndAnEmptyTable) {
    // The table has no record yet, and a pass over it must end with a count of 0 and no request.
    // The single request expected at the end belongs to the record added in between.
    EXPECT_EQ(pictures::geocodeBatch(pictures::pictureBatch(), *paths).count, 0);
    EXPECT_EQ(pictures::batchClosing(pictures::pictureBatch(), 0),
              "     0 Sign Picture File Records updated");
    addRows("signpic", {Row{{"LATITUDE", "43.1"}, {"LONGITUDE", "-88.2"}}});
    EXPECT_EQ(pictures::geocodeBatch(pictures::pictureBatch(), *paths).count, 1);
    EXPECT_EQ(field("signpic", 1, "city"), "ELM GROVE");
    EXPECT_EQ(server.requests, 1);
}

// The records are added in an order that matches neither listing. ASH and BIRCH share a photo
// date, so only their times, 10:00 and 08:00, can put BIRCH first.
TEST_F(Pictures, ListingOrdersAndItsPdf) {
    addRows("signpic",
            {Row{{"ROAD_NAME", "MAPLE"}, {"DATE", "20240301"}, {"GPSTIME", "09:00:00"}},
             Row{{"ROAD_NAME", "ASH"}, {"DATE", "20240201"}, {"GPSTIME", "10:00:00"}},
             Row{{"ROAD_NAME", "ELM"}, {"GPSTIME", "08:00:00"}},
             Row{{"ROAD_NAME", "BIRCH"}, {"DATE", "20240201"}, {"GPSTIME", "08:00:00"}}});
    // The host is declared before the form that points to it, so it is destroyed after the form.
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(pictures::selspicScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(formVars.text("rpt_srt2"), "GPS Date/Time");
    EXPECT_TRUE(form.pdffilename->text().endsWith("pdffiles/SELSPIC.pdf") ||
                form.pdffilename->text().endsWith("pdffiles\\SELSPIC.pdf"))
        << form.pdffilename->text().toStdString();
    // The cursor is fetched afresh at each call, since every output run may leave the form with
    // another one. Without a cursor or without rows the result is an empty string.
    auto roads = [&] {
        std::string s;
        data::Cursor* m = form.mycursor();
        for (bool ok = m && m->goTop(); ok; ok = m->skip(1))
            s += "[" + data::trimRight(m->text("road_name")) + "]";
        return s;
    };
    form.show();
    form.button("cmdscreen")->click();
    EXPECT_EQ(roads(), "[ELM][BIRCH][ASH][MAPLE]") << "the empty photo date first";
    EXPECT_EQ(host.previews.size(), 1u);
    // The same form is run a second time with only the order changed, so the listing must be
    // sorted anew and not reuse the first result.
    formVars.setText("rpt_srt2", "Road Name");
    form.button("cmdscreen")->click();
    EXPECT_EQ(roads(), "[ASH][BIRCH][ELM][MAPLE]");

    // The folder is made before the output, as the PDF is written to a path inside it.
    std::filesystem::create_directories(root / "pdffiles");
    const std::string pdf = (root / "pdffiles" / "SELSPIC.pdf").string();
    form.pdffilename->setText(QString::fromStdString(pdf));
    form.clickOutput(QStringLiteral("PDF"));
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(form.out.ReportFileName, "Signpic");
}

}  // namespace
