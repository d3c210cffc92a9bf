// The picture matching form: the Sign ID and sign number checks, Save into the sign on
// disk with the picture record gone, the history copy answered Yes, No or for a sign
// that is not there, F5, Add, Browse, a photo read into the record and its map.
#include "pictures/signpic_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <fstream>

#include "data/commit.h"
#include "frame/app_context.h"
#include "frame/error_log.h"
#include "frame/menu_targets.h"
#include "frame/reindex.h"
#include "maps/geocoder.h"
#include "maps/map_window.h"
#include "signs/history_pickers.h"
#include "support/child_process.h"
#include "support/exif_photo.h"
#include "support/fake_geocoder.h"
#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"

using tb::data::Value;
using tb::ui::Answer;
namespace pic = tb::pictures;

namespace {

// Another workstation writes one text field of a stored record: the table, the record
// number, the field and the text.
TB_CHILD(WritePictureField, link) {
    auto t = tb::frame::openIndexed(link.arg(0), tb::xbase::OpenMode::Shared);
    const auto recno = static_cast<uint32_t>(link.intArg(1));
    if (!t->lockRecord(recno)) return 1;
    tb::xbase::Record rec = t->read(recno);
    t->set(rec, t->fieldIndex(link.arg(2)), Value::text(link.arg(3)));
    t->write(recno, rec);
    t->unlockRecord(recno);
    return 0;
}

bool blank(const std::string& s) { return tb::data::trim(s).empty(); }

class SignpicFormTest : public tbtest::InstallFixture {
  protected:
    SignpicFormTest() : InstallFixture("tb_signpic_") {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign", "signpic", "signnum"});
        addRows("sign", {{{"SIGN_ID", tbtest::right("501")}, {"SIGN_NO", "A-1"}, {"LEGEND", "R1-1"},
                          {"DESC", "STOP  "}, {"COMMENTS", "AT MILL"}, {"ROAD_NAME", "OAK ST"}},
                         {{"SIGN_ID", tbtest::right("502")}, {"LEGEND", "W1-2"}}});
        // Record order: the first one made is shown first.
        addRows("signpic", {{{"SIGN_ID", ""}, {"GPSPIC", "photos/one.jpg"}, {"LATITUDE", "40.25"},
                             {"LONGITUDE", "-83.5"}, {"ADDRESS", "12 ELM ST, TOWN"}, {"ROAD_NAME", "elm st"},
                             {"CITY", "TOWN"}, {"STATE", "OH"}, {"ZIP", "43001"}},
                            {{"GPSPIC", "photos/two.jpg"}}});
        pics = readTable("signpic")->recordCount();
        signs = readTable("sign")->recordCount();
        log = std::make_unique<tb::frame::ErrorLog>(root / "errorlog.txt");
        app = std::make_unique<tb::frame::AppContext>(tb::frame::AppContext{vars, *paths, window, *log});
        form = std::make_unique<pic::SignpicForm>(ctx);
        form->app = app.get();
        ASSERT_TRUE(form->open());
        ASSERT_TRUE(p().goTop());
        // The shipped rows come first: stand on our first picture record.
        p().go(pics - 1);
    }
    void TearDown() override {
        form.reset();
        InstallFixture::TearDown();
    }
    tb::data::Cursor& p() { return form->context().session->cursor("signpic"); }
    tb::ui::TxtBtns& b() { return *form->txtbtns1; }
    void set(const char* field, const std::string& v) { p().replace(field, Value::text(v)); }
    // Matches sign 501 with the picture while another process holds record recno of
    // table: only the failed write is said.
    void matchWhileHeld(const char* table, uint32_t recno) {
        tbtest::ChildProcess other("HoldRecord",
                                   {dataFile(std::string(table) + ".dbf").string(),
                                    std::to_string(recno)});
        ASSERT_EQ(other.receive(), 'x');
        b().clickEdit();
        set("sign_id", tbtest::right("501"));
        set("sign_no", "A-1");
        prompter.clear();
        form->addOrSave();
        other.send();
        EXPECT_EQ(other.wait(), 0);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromLatin1(tb::data::kFailedToUpdate) +
                                                QString::fromLatin1(tb::data::kRecordInUse)});
    }
    // The sign with this ID as stored: its record number, 0 when none.
    uint32_t storedSign(const std::string& id) {
        auto t = readTable("sign");
        for (uint32_t r = 1; r <= t->recordCount(); ++r)
            if (tb::data::trim(t->get(t->read(r), t->fieldIndex("SIGN_ID")).asText()) == id) return r;
        return 0;
    }

    tb::ui::MainWindow window;
    std::unique_ptr<tb::frame::ErrorLog> log;
    std::unique_ptr<tb::frame::AppContext> app;
    std::unique_ptr<pic::SignpicForm> form;
    uint32_t pics = 0, signs = 0;
};

TEST_F(SignpicFormTest, SignIdCheckShowsTheSignAndTakesItsNumber) {
    struct Case {
        const char* typed;
        bool rightb;
        QString shown;
        const char* number;  // the picture record's number afterwards
    } cases[] = {
        {"501", false, "SIGN A-1-R1-1-STOP-AT MILL" + QString(42, ' '), "A-1"},
        {"501", true, "SIGN A-1-R1-1-STOP-AT MILL" + QString(42, ' '), "A-1"},  // typed left-aligned
        {"77", false, "Sign not found in Sign Master File", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.rightb)
            std::ofstream(root / "data" / "rightb").put('x');
        else
            std::filesystem::remove(root / "data" / "rightb");
        b().clickEdit();
        set("sign_no", "");
        // Left-aligned as typed: without the marker the tag of right-aligned IDs finds nothing.
        set("sign_id", c.rightb || std::string(c.typed) == "77" ? c.typed : tbtest::right(c.typed));
        prompter.clear();
        form->signIdLeft();
        EXPECT_EQ(prompter.texts(), QStringList{c.shown});
        EXPECT_EQ(tb::data::trim(p().text("sign_no")), c.number);
        if (c.rightb) {
            EXPECT_EQ(p().text("sign_id"), tbtest::right("501"));
        }
        b().clickEdit();  // Revert
    }
}

TEST_F(SignpicFormTest, SaveWritesTheSignAndDeletesThePictureRecord) {
    b().clickEdit();
    set("sign_id", tbtest::right("501"));
    set("sign_no", "A-1");
    form->addOrSave();
    EXPECT_EQ(prompter.texts(), QStringList{"SIGN A-1-R1-1-STOP updated-Picture record will be deleted."});
    EXPECT_FALSE(b().EditMode());
    EXPECT_EQ(p().recno(), tb::data::RecNo(pics));  // on the next record
    EXPECT_TRUE(readTable("signpic")->read(pics - 1).deleted());
    const uint32_t s = storedSign("501");
    ASSERT_NE(s, 0u);
    EXPECT_EQ(stored("sign", s, "GPSPIC"), "photos/one.jpg");
    EXPECT_EQ(tb::data::trim(stored("sign", s, "ADDRESS")), "12 ELM ST, TOWN");
    EXPECT_EQ(tb::data::trim(stored("sign", s, "ROAD_NAME")), "OAK ST");  // kept
    EXPECT_EQ(tb::data::trim(stored("sign", s, "CITY")), "TOWN");        // was blank
    EXPECT_EQ(stored("sign", s, "STATE"), "OH");
    expectIndexesSound("signpic");

    // A blank Sign ID, or one that finds no sign, keeps the record with its edits.
    for (const char* id : {"", "77"}) {
        b().clickEdit();
        set("sign_id", id);
        set("road_name", "KEPT");
        prompter.clear();
        form->addOrSave();
        EXPECT_TRUE(prompter.texts().isEmpty());
        EXPECT_FALSE(b().EditMode());
        EXPECT_FALSE(readTable("signpic")->read(pics).deleted());
        EXPECT_EQ(tb::data::trim(stored("signpic", pics, "ROAD_NAME")), "KEPT");
    }
    EXPECT_EQ(readTable("sign")->recordCount(), signs);
}

TEST_F(SignpicFormTest, ASignThatCannotBeWrittenShowsOnlyTheError) {
    const uint32_t s = storedSign("501");
    ASSERT_NE(s, 0u);
    matchWhileHeld("sign", s);
    EXPECT_FALSE(readTable("signpic")->read(pics - 1).deleted());
    EXPECT_EQ(tb::data::trim(stored("sign", s, "ADDRESS")), "");
    EXPECT_EQ(readTable("sign")->recordCount(), signs);
}

// The picture record held by another workstation: nothing is written, the sign neither.
TEST_F(SignpicFormTest, APictureRecordHeldElsewhereLeavesTheSignAsStored) {
    const uint32_t s = storedSign("501");
    matchWhileHeld("signpic", pics - 1);
    EXPECT_FALSE(readTable("signpic")->read(pics - 1).deleted());
    EXPECT_EQ(tb::data::trim(stored("sign", s, "ADDRESS")), "");
    EXPECT_EQ(stored("sign", s, "GPSPIC"), "");
    // Free again: the same match saves both.
    b().clickEdit();
    set("sign_id", tbtest::right("501"));
    form->addOrSave();
    EXPECT_TRUE(readTable("signpic")->read(pics - 1).deleted());
    EXPECT_EQ(stored("sign", s, "GPSPIC"), "photos/one.jpg");
}

// The picture record's write fails after the sign's went through (a full disk): the sign
// is taken back, so neither record changes, and the form shows the sign as stored.
TEST_F(SignpicFormTest, APictureRecordWhoseWriteFailsTakesTheSignBack) {
    struct FailingWrite : tb::data::CommitHook {
        bool prepare(tb::data::Cursor&, std::string&) override { return true; }
        void write(tb::data::Cursor&) override { throw tb::xbase::Error("No space left on device"); }
        void release() override {}
    };
    tb::data::addCommitHook(p(), std::make_shared<FailingWrite>());
    const uint32_t s = storedSign("501");
    b().clickEdit();
    set("sign_id", tbtest::right("501"));
    set("sign_no", "A-1");
    prompter.clear();
    form->addOrSave();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QString::fromLatin1(tb::data::kFailedToUpdate)))
        << prompter.texts()[0].toStdString();
    EXPECT_FALSE(readTable("signpic")->read(pics - 1).deleted());
    EXPECT_EQ(stored("sign", s, "GPSPIC"), "");
    EXPECT_EQ(tb::data::trim(stored("sign", s, "ADDRESS")), "");
    EXPECT_EQ(tb::data::trim(form->context().session->cursor("sign").text("address")), "");
    expectIndexesSound("sign");
    expectIndexesSound("signpic");
}

// Another workstation changed the picture record after this form read it: the question
// comes before anything is written; No writes neither record, Yes both.
TEST_F(SignpicFormTest, APictureRecordChangedElsewhereIsAskedAboutFirst) {
    const uint32_t s = storedSign("501");
    for (Answer overwrite : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(overwrite == Answer::No ? "No" : "Yes");
        const bool saved = overwrite == Answer::Yes;
        b().clickEdit();
        set("sign_id", tbtest::right("501"));
        set("sign_no", "A-1");
        ASSERT_EQ(tbtest::runChild("WritePictureField", {dataFile("signpic.dbf").string(),
                                                         std::to_string(pics - 1), "COMMENTS",
                                                         saved ? "THEIR SECOND" : "THEIR NOTE"}),
                  0);
        prompter.clear();
        prompter.then(overwrite).then(0);
        form->addOrSave();
        EXPECT_TRUE(prompter.showed(QString::fromLatin1(tb::data::kOverwriteQuestion)));
        EXPECT_EQ(readTable("signpic")->read(pics - 1).deleted(), saved);
        EXPECT_EQ(stored("sign", s, "GPSPIC"), saved ? "photos/one.jpg" : "");
        EXPECT_EQ(tb::data::trim(stored("sign", s, "ADDRESS")), saved ? "12 ELM ST, TOWN" : "");
        if (!saved) {
            EXPECT_EQ(tb::data::trim(stored("signpic", pics - 1, "COMMENTS")), "THEIR NOTE");
            EXPECT_FALSE(b().EditMode());
            p().go(pics - 1);
        }
    }
}

TEST_F(SignpicFormTest, ANewNumberAsksForAHistoryCopy) {
    // The number is compared with the sign the Sign ID check found; a Sign ID blanked
    // since finds no sign to copy.
    struct Case {
        const char* id;
        const char* number;
        std::optional<Answer> answer;  // none: no question
        QStringList shown;
        bool copied, matched;
    } cases[] = {
        {"501", "A-1", std::nullopt, {}, false, false},
        {"501", "B-7", Answer::No, {tb::signs::kHistoryQuestion, tb::signs::kNotHistory}, false, false},
        {"", "B-7", Answer::Yes, {tb::signs::kHistoryQuestion, "SIGN MASTER FILE RECORD NOT FOUND"}, false, false},
        {"501", "B-8", Answer::Yes,
         {tb::signs::kHistoryQuestion, "SIGN B-8-R1-1-STOP updated-Picture record will be deleted."}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        b().clickEdit();
        set("sign_id", tbtest::right("501"));
        form->signIdLeft();
        set("sign_id", tbtest::right(c.id));
        set("sign_no", c.number);
        prompter.clear();
        if (c.answer) prompter.then(*c.answer);
        form->signNumberLeft();
        EXPECT_EQ(prompter.texts(), c.shown);
        EXPECT_EQ(b().EditMode(), !c.matched);
        EXPECT_EQ(readTable("sign")->recordCount(), signs + (c.copied ? 1 : 0));
        EXPECT_EQ(readTable("signpic")->read(pics - 1).deleted(), c.matched);
        if (b().EditMode()) b().clickEdit();  // Revert
    }
    const uint32_t copy = signs + 1;
    EXPECT_EQ(tb::data::trim(stored("sign", copy, "SIGN_NO")), "A-1");
    EXPECT_EQ(tb::data::trim(stored("sign", copy, "SIGN_ID")), "");
    EXPECT_EQ(stored("sign", copy, "ACTIVITY"), "Y");
    EXPECT_EQ(tb::data::trim(stored("sign", storedSign("501"), "SIGN_NO")), "B-8");
}

TEST_F(SignpicFormTest, F5RunsTheSignDispatcherOnlyWhileEditing) {
    form->show();
    QApplication::setActiveWindow(form.get());
    struct Case {
        const char* field;
        bool editing;
        bool ran;
        QStringList shown;
        bool numbered;  // the next sign number into sign_no
    } cases[] = {
        {"signpic.sign_no", false, false, {}, false},
        {"signpic.sign_no", true, true, {}, true},
        {"signpic.address", true, true, {tb::ui::kNoPopup}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string before = stored("signnum", 1, "LASTSIGN");
        if (c.editing) b().clickEdit();
        QWidget* w = form->findChild<QWidget*>(c.field);
        if (!w) w = form->box(c.field);
        ASSERT_NE(w, nullptr);
        w->setFocus();
        prompter.clear();
        EXPECT_EQ(form->popupKey(Qt::Key_F5), c.ran);
        EXPECT_EQ(prompter.texts(), c.shown);
        EXPECT_EQ(stored("signnum", 1, "LASTSIGN") != before, c.numbered);
        if (c.numbered) {
            EXPECT_FALSE(blank(p().text("sign_no")));
        }
        if (c.editing) b().clickEdit();  // Revert
    }
}

TEST_F(SignpicFormTest, AddBrowseAndThePhoto) {
    // F5 while showing does nothing.
    EXPECT_FALSE(form->popupKey(Qt::Key_F5));
    EXPECT_FALSE(form->cmdPhoto->isEnabled());
    p().setFilter({[](const tb::data::Cursor&) { return false; }, "none"});
    form->addOrSave();
    EXPECT_TRUE(b().EditMode() && b().AddMode());
    EXPECT_FALSE(p().filter());
    EXPECT_TRUE(form->cmdPhoto->isEnabled());

    // The photo: path, date, time, position, note and address into the new record.
    tbtest::FakeGeocoder geo;
    geo.answer = QStringLiteral("9 Mill Rd, Dover, OH 44622");
    tb::maps::setGeocoder(&geo);
    const auto shot = root / "shot.jpg";
    ASSERT_TRUE(tbtest::writePhoto(shot, {}));
    prompter.then(QString::fromStdString(shot.string()));
    form->selectGeocodedPhoto();
    tb::maps::setGeocoder(nullptr);
    EXPECT_EQ(p().text("gpspic"), shot.string());
    EXPECT_EQ(p().text("gpstime"), "10:42:17");
    EXPECT_NEAR(p().number("latitude").toDouble(), 41.40339, 1e-9);
    EXPECT_LT(p().number("longitude").toDouble(), 0);
    EXPECT_EQ(tb::data::trim(p().text("address")), "9 MILL RD, DOVER, OH 44622");
    EXPECT_NE(p().text("notes").find(" GPS COORDINATES ADDED "), std::string::npos);
    EXPECT_EQ(form->Imageviewer1->shownFile(), QString::fromStdString(shot.string()));
    form->addOrSave();
    EXPECT_EQ(readTable("signpic")->recordCount(), pics + 1);

    // The map window on the record shown (its click log in the current folder).
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(root.string()));
    form->cmdMap->click();
    QDir::setCurrent(cwd);
    ASSERT_NE(tb::maps::MapWindow::current(), nullptr);
    ASSERT_EQ(tb::maps::MapWindow::current()->points().size(), 1u);
    EXPECT_NEAR(tb::maps::MapWindow::current()->points()[0].lat, 41.40339, 1e-9);
    delete tb::maps::MapWindow::current();

    // Browse: Escape goes back; a chosen record is edited and saved (its Sign ID matches
    // it); the end of the file starts an Add.
    const tb::frame::TargetFn saved = tb::frame::findMenuTarget("brssignp");
    int leave = 0;  // 0 Escape, 1 a record, 2 the end
    tb::frame::replaceMenuTargets(
        {{"brssignp", [&](tb::frame::AppContext& app) {
              tb::data::Cursor& c = tb::frame::callerContext(app).session->cursor("signpic");
              if (leave == 0) {
                  c.goTop();
                  QWidget screen;
                  QTest::keyClick(&screen, Qt::Key_Escape);
              } else if (leave == 1) {
                  c.go(pics - 1);
              } else {
                  c.goEof();
              }
          }}});
    p().go(pics - 1);
    set("sign_id", tbtest::right("502"));
    ASSERT_TRUE(tb::data::commitCursor(p(), nullptr).ok);
    p().go(pics);
    form->browse();
    EXPECT_EQ(p().recno(), tb::data::RecNo(pics));
    EXPECT_FALSE(b().EditMode());
    EXPECT_FALSE(readTable("signpic")->read(pics - 1).deleted());
    leave = 1;
    form->browse();
    EXPECT_FALSE(b().EditMode());
    EXPECT_TRUE(readTable("signpic")->read(pics - 1).deleted());  // its Sign ID matched it
    leave = 2;
    form->browse();
    EXPECT_TRUE(b().EditMode() && b().AddMode());
    b().clickEdit();  // Revert
    tb::frame::replaceMenuTargets({{"brssignp", saved}});
}

}  // namespace
