// The Road Master File form: numbering from the counter on Add and Edit, Revert, the
// duplicate record, the truck share check, F5 and the GPS page.
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "data/counter.h"
#include "maps/geocoder.h"
#include "support/fake_geocoder.h"
#include "maps/gps_receiver.h"
#include "roads/flroad_form.h"
#include "roads_fixture.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui/txtbtns.h"

using namespace tb;
using roads::FlRoad;

namespace {

// Kept outside the receiver, because the form gets its receiver from a factory and the tests look
// at the results after that object may be gone. The -1 values mean that no port was opened.
struct GpsLog {
    int opens = 0, closes = 0, port = -1, baud = -1;
    bool open = false;
};

// Opening succeeds whatever the port; a silent receiver is played through connected() returning 0.
// It writes to a log it does not own, so the log must outlive it.
class FakeGps : public maps::GpsReceiver {
  public:
    FakeGps(GpsLog& log, int answer, maps::NmeaFix f) : log(log), answer(answer), f(f) {}
    bool open(int port, int baud) override {
        ++log.opens;
        log.port = port;
        log.baud = baud;
        log.open = true;
        return true;
    }
    int connected() override { return answer; }
    maps::NmeaFix fix() const override { return f; }
    void close() override {
        ++log.closes;
        log.open = false;
    }
    bool isOpen() const override { return log.open; }

  private:
    GpsLog& log;
    int answer;
    maps::NmeaFix f;
};

using tbtest::FakeGeocoder;

// Starts each test with a numbered section, an unnumbered one and a counter at 120. The form is
// opened by the test itself, so extra rows can be added first.
class RoadForm : public tbtest::RoadsTest {
  protected:
    void SetUp() override {
        RoadsTest::SetUp();
        // A recnum of 0 marks a section that has not been numbered yet.
        addRows("rdmast", {{{"recnum", num(5)}, {"loccode", txt("S1")}, {"route", txt("R1")}},
                           {{"recnum", num(0)}, {"loccode", txt("S2")}, {"route", txt("R2")}}});
        // The counter holds the next number to give out: the first draw takes 120 and leaves 121.
        setFirst("rdrec", "recnum", num(120));
        setFirst("gpsdeflt", "portno", txt("6"));
        // Registers the address of a fixture member, so TearDown has to clear it before the
        // fixture goes.
        maps::setGeocoder(&geo);
    }
    void TearDown() override {
        maps::setGeocoder(nullptr);
        maps::setGpsFactory({});
        // The form goes before the base TearDown, since it was built on the fixture's context.
        form.reset();
        RoadsTest::TearDown();
    }
    void openForm() {
        form = std::make_unique<FlRoad>(ctx);
        ASSERT_TRUE(form->open());
        ASSERT_TRUE(tbtest::activate(form.get()));
    }
    // May be called again while the form is open; the next retrieval then gets the new fix. The
    // answer and fix are captured by value because the factory runs after this call has returned.
    void gps(int answer, maps::NmeaFix f = {43.05, -88.1}) {
        maps::setGpsFactory(
            [this, answer, f] { return std::make_unique<FakeGps>(log, answer, f); });
    }
    ui::TxtBtns& btns() { return *form->txtbtns1; }
    // Reads through the form's own session, where edits not yet saved can be seen; stored() and
    // readTable() show what reached the table.
    data::Cursor& road() { return own().cursor("rdmast"); }
    int64_t recnum() { return int64_t(road().get("recnum").asDouble()); }
    std::string field(const char* f) { return data::trimRight(road().text(f)); }
    // Reads the stored counter, so a draw shows here even while the section that took the number
    // is unsaved.
    int64_t counter() { return std::stoll(stored("rdrec", 1, "recnum")); }
    ui::TextBox* box(const char* f, int page = 0) {
        return form->box(page, QStringLiteral("rdmast.") + f);
    }

    std::unique_ptr<FlRoad> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
    GpsLog log;
    FakeGeocoder geo;
};

TEST_F(RoadForm, LocationHeadsFromAndTo) {
    openForm();
    // The captions of the section page's left column, top to bottom.
    QWidget* column = box("fromloc")->parentWidget();
    auto* grid = qobject_cast<QGridLayout*>(column->layout());
    ASSERT_NE(grid, nullptr);
    QStringList captions;
    // Cells can be empty or hold something other than a label, so both are skipped and only
    // captions are collected.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem* it = grid->itemAtPosition(r, 0))
            if (auto* l = qobject_cast<QLabel*>(it->widget())) captions << l->text();
    const qsizetype at = captions.indexOf(QStringLiteral("Location:"));
    ASSERT_GE(at, 0) << captions.join(" | ").toStdString();
    EXPECT_EQ(captions.mid(at, 3), (QStringList{"Location:", "From:", "To:"}));
}

// Four Adds draw 120, 121, 122 and 123. The first three are reverted and their numbers are not
// reused, so the saved section gets 123 and the counter ends at 124.
TEST_F(RoadForm, AddNumbersFromTheCounterAndRevertSpendsTheNumber) {
    addRows("rdmast", {{{"recnum", num(9)}, {"loccode", txt("S3")}}});
    openForm();
    EXPECT_EQ(recnum(), 5);
    btns().cmdAdd->click();
    EXPECT_TRUE(btns().AddMode());
    EXPECT_EQ(recnum(), 120);
    EXPECT_EQ(box("recnum")->text().trimmed(), "120");
    EXPECT_EQ(counter(), 121);
    EXPECT_EQ(QApplication::focusWidget(), box("route"));

    // The buttons change roles while editing: Edit reverts and Add saves.
    btns().cmdEdit->click();  // Revert
    EXPECT_FALSE(btns().EditMode());
    // Two sections from SetUp and the one added above; the reverted row left nothing behind.
    EXPECT_EQ(readTable("rdmast")->recordCount(), 3u);
    EXPECT_EQ(counter(), 121);  // spent
    EXPECT_EQ(recnum(), 5);

    // Moves off the first section, so that returning to S3 can be told from simply going to the
    // top.
    btns().cmdEnd->click();
    btns().cmdAdd->click();
    EXPECT_EQ(recnum(), 121);
    btns().cmdEdit->click();  // back to the section shown before
    EXPECT_EQ(field("loccode"), "S3");

    road().goEof();  // past the last row: that place is gone after the Revert
    btns().cmdAdd->click();
    btns().cmdEdit->click();
    EXPECT_EQ(field("loccode"), "S1");

    btns().cmdAdd->click();
    // 122 went to the Add reverted just before.
    EXPECT_EQ(recnum(), 123);
    btns().cmdAdd->click();  // Save
    EXPECT_EQ(stored("rdmast", 4, "recnum"), "123");
    EXPECT_EQ(counter(), 124);
    expectIndexesSound("rdmast");
}

// The number is drawn when editing starts, not at Save, and only if the section has none.
TEST_F(RoadForm, EditOfAnUnnumberedSectionNumbersIt) {
    openForm();
    btns().cmdNext->click();
    EXPECT_EQ(field("loccode"), "S2");
    EXPECT_EQ(recnum(), 0);
    btns().cmdEdit->click();
    EXPECT_EQ(recnum(), 120);
    btns().cmdAdd->click();
    EXPECT_EQ(stored("rdmast", 2, "recnum"), "120");
    EXPECT_EQ(counter(), 121);

    // A numbered section keeps its number.
    btns().cmdTop->click();
    btns().cmdEdit->click();
    EXPECT_EQ(recnum(), 5);
    EXPECT_EQ(counter(), 121);
}

// The copy is stored at once and then opened for editing, not adding. No number is drawn, so it
// shares 5 with its source and the counter stays at 120.
TEST_F(RoadForm, DuplicateFromViewEditsTheCopy) {
    openForm();
    btns().cmdEdit->click();
    road().replace("notes", txt("memo text"));
    btns().cmdAdd->click();  // saved in View

    form->createDuplicateRecord();
    EXPECT_EQ(readTable("rdmast")->recordCount(), 3u);
    EXPECT_TRUE(btns().EditMode());
    EXPECT_FALSE(btns().AddMode());
    EXPECT_EQ(road().recno(), 3);
    EXPECT_EQ(recnum(), 5);  // the source's number
    EXPECT_EQ(stored("rdmast", 3, "loccode"), stored("rdmast", 1, "loccode"));
    EXPECT_EQ(field("notes"), "memo text");
    EXPECT_EQ(counter(), 120);
}

// The pending edit is saved before copying, which is why both rows carry CHANGED. The form then
// returns to the source, row 1, instead of staying on the copy.
TEST_F(RoadForm, DuplicateWhileEditingSavesAndReturnsToView) {
    openForm();
    btns().cmdEdit->click();
    road().replace("roadname", txt("CHANGED"));
    form->createDuplicateRecord();
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(road().recno(), 1);
    EXPECT_EQ(data::trimRight(stored("rdmast", 1, "roadname")), "CHANGED");
    EXPECT_EQ(data::trimRight(stored("rdmast", 3, "roadname")), "CHANGED");
}

// Tests both sides of the limit: 101 is refused and 100 is accepted.
TEST_F(RoadForm, TruckShareOver100IsRefusedAndKeepsTheFocus) {
    openForm();
    btns().cmdEdit->click();
    ui::TextBox* pct = box("truckpct");
    pct->setFocus();
    pct->selectAll();
    QTest::keyClicks(pct, "101");
    QTest::keyClick(pct, Qt::Key_Tab);
    EXPECT_TRUE(prompter.showed(roads::kTruckPct));
    EXPECT_EQ(QApplication::focusWidget(), pct);

    // Without this the message from the first attempt would still count as shown.
    prompter.clear();
    pct->selectAll();
    QTest::keyClicks(pct, "100");
    QTest::keyClick(pct, Qt::Key_Tab);
    EXPECT_FALSE(prompter.showed(roads::kTruckPct));
    EXPECT_NE(QApplication::focusWidget(), pct);
}

TEST_F(RoadForm, AnImpossibleDateSaysWhyAndKeepsTheFocus) {
    openForm();
    btns().cmdEdit->click();
    ui::TextBox* date = box("indate");
    date->setFocus();
    QTest::qWait(1);
    date->selectAll();
    // Only digits are typed; the box puts in the slashes, giving month 13 and day 45. The text
    // stays visible for correction while the field itself remains empty.
    QTest::keyClicks(date, "13452020");
    EXPECT_EQ(date->text(), "13/45/2020");
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(prompter.showed(ui::kInvalidDate));
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_TRUE(road().date("indate").empty());
}

TEST_F(RoadForm, EditPastTheEndDoesNothing) {
    openForm();
    btns().cmdEnd->click();
    // End stops on the last section, so one more step is needed to stand past it.
    btns().Navigate(QStringLiteral("NEXT"));
    ASSERT_TRUE(road().eof());
    btns().cmdEdit->click();
    EXPECT_FALSE(btns().EditMode());
    EXPECT_TRUE(box("route")->isReadOnly());
    EXPECT_EQ(counter(), 120);  // no number drawn
}

TEST_F(RoadForm, F5OnlyWhileEditingAndOnlyInTextBoxes) {
    openForm();
    box("length")->setFocus();
    QTest::keyClick(box("length"), Qt::Key_F5);
    // In View the key is ignored altogether, without even the message for a field that has no
    // list.
    EXPECT_TRUE(prompter.shown.empty());

    btns().cmdEdit->click();
    box("length")->setFocus();
    prompter.then(0);
    QTest::keyClick(box("length"), Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));

    // A memo is not a text box, so it gets a different message from the length field.
    prompter.clear();
    form->findChildren<ui::MemoBox*>().front()->setFocus();
    prompter.then(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kPlaceCursor));
}

TEST_F(RoadForm, ReceiverWithoutAnswerChangesNothingAndIsClosed) {
    gps(0);
    openForm();
    // Needed because retrieveGps does nothing in View, which would make the checks below pass for
    // the wrong reason.
    btns().cmdEdit->click();
    form->retrieveGps(false);
    EXPECT_TRUE(prompter.showed(
        QStringLiteral("GPS Receiver not communicating on port        6 Check System Variables")));
    EXPECT_EQ(log.port, 6);
    EXPECT_EQ(log.baud, 4800);
    // The port was opened before the receiver proved silent, so it has to be released on this path
    // too.
    EXPECT_FALSE(log.open);
    EXPECT_EQ(road().get("latitude1").asDouble(), 0);
    EXPECT_TRUE(road().date("indate").empty());
    EXPECT_EQ(field("notes"), "");
    // Without a position there is nothing to look up, so the geocoder is not called.
    EXPECT_EQ(geo.calls, 0);
}

// Follows one fix through the From end and another through the To end: position, date, remark,
// then the address split into its parts.
TEST_F(RoadForm, AFixFillsTheEndAndAppendsADatedRemark) {
    gps(6);
    openForm();
    form->retrieveGps(false);  // View state: nothing
    EXPECT_EQ(log.opens, 0);

    btns().cmdEdit->click();
    form->cmdGpsFrom->click();
    EXPECT_TRUE(prompter.showed(QStringLiteral("GPS Receiver detected on port        6")));
    EXPECT_TRUE(
        prompter.showed(QStringLiteral("Latitude          43.05000000 Longitude "
                                       "        -88.10000000")));
    EXPECT_FALSE(log.open);
    EXPECT_NEAR(road().get("latitude1").asDouble(), 43.05, 1e-9);
    EXPECT_NEAR(road().get("longitude1").asDouble(), -88.1, 1e-9);
    EXPECT_EQ(road().date("indate"), data::Date::fromYmd(2014, 6, 30));
    // The remark is added to the existing notes with a blank in front, hence the leading blank
    // even when the notes were empty.
    EXPECT_EQ(field("notes"), " GPS FROM COORDINATES ADDED 06/30/2014");
    EXPECT_EQ(field("address"), "1200 ELM ST, BROOKFIELD, WI 53005, USA");
    // The location is the address up to its first comma, and the road name is that without the
    // house number: "1200 ELM ST" gives "ELM ST".
    EXPECT_EQ(field("fromloc"), "1200 ELM ST");
    EXPECT_EQ(field("roadname"), "ELM ST");

    gps(6, {44.0, -89.0});
    geo.answer = QStringLiteral("9 Oak Rd, Elm Grove, WI 53122");
    form->cmdGpsTo->click();
    EXPECT_EQ(field("notes"),
              " GPS FROM COORDINATES ADDED 06/30/2014 GPS TO COORDINATES ADDED 06/30/2014");
    // The geocoder answered in mixed case; the fields are stored in capitals.
    EXPECT_EQ(field("toloc"), "9 OAK RD");
    EXPECT_EQ(field("roadname"), "ELM ST");  // filled once
    EXPECT_EQ(field("address2"), "9 OAK RD, ELM GROVE, WI 53122");

    btns().cmdEdit->click();  // Revert drops it all
    // Stored text is padded with blanks, so finding no other character means the address is empty.
    EXPECT_EQ(stored("rdmast", 1, "address").find_first_not_of(' '), std::string::npos);
}

// No receiver is set up here: the lookup starts from the coordinates in the record, and only the
// To end is filled.
TEST_F(RoadForm, RetrieveLocationUsesTheTypedPosition) {
    openForm();
    btns().cmdEdit->click();
    road().replace("latitude2", num(44.0));
    road().replace("longitude2", num(-89.0));
    form->cmdLocTo->click();
    EXPECT_EQ(geo.calls, 1);
    EXPECT_EQ(field("address2"), "1200 ELM ST, BROOKFIELD, WI 53005, USA");
    EXPECT_EQ(field("toloc"), "1200 ELM ST");
    EXPECT_EQ(field("fromloc"), "");
}

}  // namespace

namespace {

TEST_F(RoadForm, BrowseShowsTheChosenSectionNumberedOrStartsANewOne) {
    openForm();
    // The hook stands in for the browse screen, moving the record pointer and pressing Return as a
    // user would.
    form->browseScreen = [this] {
        road().go(2);  // the unnumbered section
        QTest::keyClick(box("route"), Qt::Key_Return);
    };
    btns().cmdBrowse->click();
    EXPECT_FALSE(btns().EditMode());
    // Choosing an unnumbered section draws and stores its number even though the form stays in
    // View.
    EXPECT_EQ(stored("rdmast", 2, "recnum"), "120");

    form->browseScreen = [this] {
        // A filter that passes no row, together with the end position, leaves browse with no
        // section to choose. The form must then drop the filter and start an Add.
        road().setFilter({[](const data::Cursor&) { return false; }, "none"});
        road().goEof();
        QTest::keyClick(box("route"), Qt::Key_Return);
    };
    btns().cmdBrowse->click();
    EXPECT_TRUE(btns().AddMode());
    EXPECT_FALSE(road().filter());
    // 120 went to section 2 in the first half.
    EXPECT_EQ(recnum(), 121);
}

}  // namespace

namespace {

TEST_F(RoadForm, RightClickOutsideAFieldOffersTheDuplicate) {
    openForm();
    QStringList offered;
    // Queued before the event is sent, because the menu holds control while it is open and the
    // timer has to fire inside it.
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) offered << a->text();
            menu->actions().front()->trigger();
            menu->close();
        }
    });
    QWidget* page = form->page(0);
    // Two pixels in from the page's lower right corner, clear of the fields.
    QPoint at = page->mapTo(form.get(), QPoint(page->width() - 2, page->height() - 2));
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, form->mapToGlobal(at));
    QApplication::sendEvent(form.get(), &e);
    EXPECT_EQ(offered, QStringList{roads::kDuplicate});
    EXPECT_EQ(readTable("rdmast")->recordCount(), 3u);
    EXPECT_TRUE(btns().EditMode());
}

}  // namespace
