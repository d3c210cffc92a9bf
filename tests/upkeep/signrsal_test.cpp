// The Sign Replacement form read back from the files: a saved line posts its item, stamps
// its sign with the replacement cost and writes its jobs once; a line not later than the
// sign's last maintenance only posts; a delete gives everything back; a failure at the
// counter or in the commit leaves nothing half-written; new lines carry the last one's
// defaults; the pop-up keys.
#include "upkeep/signrsal.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "data/commit.h"
#include "data/record_store.h"
#include "rules/stock.h"
#include "support/tables.h"
#include "ui/data_context.h"
#include "ui/txtbtns.h"
#include "upkeep/replace_jobs.h"
#include "upkeep/replace_pickers.h"
#include "upkeep/tables.h"

using namespace tb;

namespace {

using data::Value;
Value txt(const char* s) { return Value::text(s); }
Value num(double v) { return Value::dbl(v); }
std::string right20(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

class SignRsal : public tbtest::InstallFixture {
  protected:
    SignRsal() : InstallFixture("tb_signrsal_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        vars.setText("cfinvloc", "MAIN      ");
        vars.setDate("cfsysdate", data::Date::fromYmd(2025, 4, 1));
        make({"rsal", "raw", "name", "sign", "dwsfmast", "tabcause", "maint2", "maintnum"});
        addRows("raw", {{{"tagnum", txt("R1-1 30")},
                         {"loc", txt("MAIN")},
                         {"desc", txt("STOP 30")},
                         {"qtyhand", num(5)},
                         {"acost", num(12.5)},
                         {"units", txt("EA")},
                         {"anotheri", txt("Y")}}});
        addRows("sign", {{{"sign_id", txt(right20("7").c_str())},
                          {"sign_no", txt("A-7")},
                          {"route_no", txt("CR 12")},
                          {"road_name", txt("MILL CREEK ROAD")},
                          {"mantdate", Value::date(data::Date::fromYmd(2025, 1, 1))},
                          {"times", num(2)},
                          {"cost", num(1)}}});
        addRows("dwsfmast", {{{"initial01", txt("JDS")}, {"rate01", num(20)}},
                             {{"initial01", txt("MKR")}, {"rate01", num(18)}}});
        addRows("tabcause", {{{"rep_cause", txt("KNOCKED DOWN")}}});
        session.setPrompts(&ui::prompts());
        ui::dispatchers().replace(QStringLiteral("signrpop"), upkeep::signrpop());
        ui::dispatchers().replace(QStringLiteral("sgnrpop2"), upkeep::sgnrpop2());
        form = std::make_unique<upkeep::SignRsalForm>(ctx);
        ASSERT_TRUE(form->open());
    }
    void TearDown() override {
        form.reset();
        InstallFixture::TearDown();
    }
    ui::TxtBtns& btns() { return *form->txtbtns1; }
    data::Cursor& rsal() { return own().cursor("rsal"); }
    void set(const char* f, Value v) { rsal().replace(f, std::move(v)); }
    // Adds the line of the two employees on sign 7, dated d, and saves it.
    void addLine(const char* d = "20250301") {
        btns().clickAdd();
        set("tagnum", txt("R1-1 30"));
        set("cost", num(12.5));
        set("rcvdate", Value::date(data::Date::fromYmd(std::stoi(std::string(d, 4)),
                                                       std::stoi(std::string(d + 4, 2)),
                                                       std::stoi(std::string(d + 6, 2)))));
        set("signnum", txt("7"));
        form->box(QStringLiteral("rsal.signnum"))->ctl->valid();
        form->signLookup();
        set("empid", txt("JDS"));
        set("hours1", num(2.5));
        set("empid2", txt("MKR"));
        set("hours2", num(1.25));
        btns().clickAdd();  // Save
    }
    double onHand() const { return std::stod(stored("raw", 1, "qtyhand")); }
    std::string sign(const char* f) const {
        auto t = readTable("sign");
        Value v = t->get(t->read(1), t->fieldIndex(f));
        return v.kind() == Value::Kind::Date ? data::trimRight(v.asDate().dtos())
                                             : data::trimRight(stored("sign", 1, f));
    }
    double signCost() const {
        auto t = readTable("sign");
        return t->get(t->read(1), t->fieldIndex("cost")).asDouble();
    }
    std::vector<std::string> liveJobs() const {
        std::vector<std::string> ids;
        auto t = readTable("maint2");
        for (uint32_t r = 1; r <= t->recordCount(); ++r)
            if (!t->read(r).deleted()) ids.push_back(data::trim(stored("maint2", r, "maint_id")));
        return ids;
    }
    std::string counter() const { return data::trim(stored("maintnum", 1, "nextnum")); }

    std::unique_ptr<upkeep::SignRsalForm> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

TEST_F(SignRsal, SavingATwoEmployeeLinePostsStampsCostsAndWritesTwoJobsOnce) {
    addLine();
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(onHand(), 4);
    EXPECT_EQ(sign("mantdate"), "20250301");
    EXPECT_EQ(sign("replace"), "20250301");
    EXPECT_EQ(sign("tagnum"), "R1-1 30");
    EXPECT_EQ(sign("visi"), "Excellent");
    EXPECT_EQ(sign("reflect"), "Excellent");
    EXPECT_EQ(sign("times"), "3");
    EXPECT_DOUBLE_EQ(signCost(), 85.0);  // 12.50 + 2.5 × 20.00 + 1.25 × 18.00
    EXPECT_EQ(liveJobs(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(counter(), "3");
    EXPECT_EQ(data::trimRight(stored("rsal", 1, "route_no")), "CR 12");
    EXPECT_EQ(data::trim(stored("rsal", 1, "newsign")), "Y");

    // Saved again, changed or not: nothing moves twice.
    btns().clickEdit();
    set("comments", txt("SECOND SAVE"));
    btns().clickAdd();
    btns().clickEdit();
    btns().clickAdd();
    EXPECT_EQ(onHand(), 4);
    EXPECT_EQ(sign("times"), "3");
    EXPECT_EQ(liveJobs().size(), 2u);
    EXPECT_EQ(counter(), "3");
}

TEST_F(SignRsal, ALineNotLaterThanTheLastMaintenanceOnlyPosts) {
    for (const char* day : {"20250101", "20241231"}) {
        SCOPED_TRACE(day);
        const double before = onHand();
        addLine(day);
        EXPECT_EQ(onHand(), before - 1);
        EXPECT_EQ(sign("mantdate"), "20250101");
        EXPECT_EQ(sign("times"), "2");
        EXPECT_DOUBLE_EQ(signCost(), 1.0);
        EXPECT_TRUE(liveJobs().empty());
        EXPECT_EQ(counter(), "1");
    }
}

TEST_F(SignRsal, DeleteGivesBackAndRemovesOnlyItsReplaceSignJobs) {
    addRows("maint2", {{{"maint_id", txt("OTHER")},
                        {"sign_id", txt(right20("7").c_str())},
                        {"date", Value::date(data::Date::fromYmd(2025, 3, 2))},
                        {"employee", txt("JDS")},
                        {"rep_work1", txt("REPLACE SIGN")}}});
    addLine();
    ASSERT_EQ(liveJobs().size(), 3u);
    prompter.then(ui::Answer::Yes);
    btns().clickDelete();
    EXPECT_EQ(onHand(), 5);
    EXPECT_EQ(sign("times"), "2");
    EXPECT_EQ(liveJobs(), (std::vector<std::string>{"OTHER"}));
    EXPECT_EQ(rsal().recordCount(), 1u);
    EXPECT_TRUE(rsal().eof());
    // The stamp stays as the line set it.
    EXPECT_EQ(sign("mantdate"), "20250301");
}

// Opened on no line, and after its last line is deleted: no sign number, and neither Top,
// Previous nor Delete to press; with a line, its sign and Delete are there.
TEST_F(SignRsal, WithNoLineItShowsNoSignAndNothingToGoBackToOrDelete) {
    ui::TextBox* number = form->box(QStringLiteral("sign.sign_no"));
    auto noLine = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(rsal().eof());
        EXPECT_EQ(number->text().trimmed().toStdString(), "");
        for (QPushButton* b : {btns().cmdTop, btns().cmdPrev, btns().cmdDelete})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    };
    noLine("opened");
    addLine();
    EXPECT_EQ(number->text().trimmed().toStdString(), "A-7");
    EXPECT_TRUE(btns().cmdDelete->isEnabled());
    prompter.then(ui::Answer::Yes);
    btns().clickDelete();
    ASSERT_TRUE(readTable("rsal")->read(1).deleted());
    EXPECT_EQ(sign("times"), "2");
    noLine("after the last delete");
    // A new line starts from there as from the opening.
    btns().clickAdd();
    EXPECT_TRUE(btns().AddMode());
}

TEST_F(SignRsal, DeletingGoesNoLowerThanNoReplacementsAndOnlyForTheSignInHand) {
    addLine("20250101");  // posts only
    auto t = data::TableStore::openPrivate(dataFile("sign.dbf"));
    ASSERT_TRUE(t->lock(1));
    t->write(1, {t->fieldIndex("times")}, {num(0)});
    t->unlock(1);
    own().cursor("sign").refresh();
    prompter.then(ui::Answer::Yes);
    btns().clickDelete();
    EXPECT_EQ(sign("times"), "0");
    EXPECT_EQ(onHand(), 5);

    // A line whose sign is not the one the form holds keeps the sign's count.
    addLine();
    ASSERT_EQ(sign("times"), "1");
    own().cursor("sign").goEof();
    prompter.then(ui::Answer::Yes);
    btns().clickDelete();
    EXPECT_EQ(sign("times"), "1");
    EXPECT_EQ(onHand(), 5);
}

TEST_F(SignRsal, ALockedCounterStampsNothingUntilTheLineIsSavedAgain) {
    auto held = data::TableStore::openPrivate(dataFile("maintnum.dbf"));
    ASSERT_TRUE(held->lock(1));
    addLine();
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(upkeep::kMaintNumberLocked)));
    EXPECT_EQ(onHand(), 4);  // the line is saved and posted
    EXPECT_EQ(sign("mantdate"), "20250101");
    EXPECT_EQ(sign("times"), "2");
    EXPECT_TRUE(liveJobs().empty());
    held->unlock(1);
    // Saved again unchanged, the sign is stamped and the jobs written.
    btns().clickEdit();
    btns().clickAdd();
    EXPECT_EQ(onHand(), 4);
    EXPECT_EQ(sign("times"), "3");
    EXPECT_EQ(liveJobs().size(), 2u);
}

TEST_F(SignRsal, AFailedCommitLeavesNothingHalfWritten) {
    struct Case {
        const char* table;
    } cases[] = {{"raw"}, {"sign"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto held = data::TableStore::openPrivate(dataFile(std::string(c.table) + ".dbf"));
        ASSERT_TRUE(held->lock(1));
        addLine();
        held->unlock(1);
        EXPECT_TRUE(prompter.showed(QString::fromLatin1(data::kFailedToUpdate) +
                                    QString::fromLatin1(data::kRecordInUse)));
        EXPECT_EQ(readTable("rsal")->recordCount(), 0u);
        EXPECT_EQ(onHand(), 5);
        EXPECT_EQ(sign("times"), "2");
        EXPECT_TRUE(liveJobs().empty());
        EXPECT_EQ(counter(), "1");
        prompter.clear();
    }
}

TEST_F(SignRsal, ANewLineCarriesTheLastSavedLinesDefaults) {
    btns().clickAdd();
    EXPECT_EQ(rsal().date("rcvdate"), data::Date::fromYmd(2025, 4, 1));
    EXPECT_EQ(data::trimRight(rsal().text("empid")), "");
    EXPECT_EQ(rsal().number("rcvqty"), data::Decimal(1, 0));
    EXPECT_EQ(data::trimRight(rsal().text("loc")), "MAIN");
    btns().clickEdit();  // Revert
    addLine();
    btns().clickAdd();
    EXPECT_EQ(rsal().date("rcvdate"), data::Date::fromYmd(2025, 3, 1));
    EXPECT_EQ(data::trimRight(rsal().text("empid")), "JDS");
    EXPECT_EQ(data::trimRight(rsal().text("empid2")), "MKR");
    EXPECT_EQ(rsal().number("hours2"), data::Decimal(125, 2));
    EXPECT_EQ(data::trimRight(rsal().text("signnum")), "");
    EXPECT_EQ(data::trim(rsal().text("newsign")), "Y");
}

TEST_F(SignRsal, ASignIdTypedIsRightJustifiedAndFillsTheRoad) {
    btns().clickAdd();
    ui::TextBox* id = form->box(QStringLiteral("rsal.signnum"));
    set("signnum", txt("7"));
    id->ctl->valid();
    form->signLookup();
    EXPECT_EQ(rsal().text("signnum"), right20("7"));
    EXPECT_EQ(data::trimRight(rsal().text("roadname")), "MILL CREEK ROAD");
    set("signnum", txt("99"));
    id->ctl->valid();
    form->signLookup();
    EXPECT_EQ(data::trimRight(rsal().text("route_no")), "");
}

TEST_F(SignRsal, TheFormShowsOnlyReplacementLines) {
    form.reset();
    addRows("rsal", {{{"tagnum", txt("USAGE")}, {"newsign", txt(" ")}},
                     {{"tagnum", txt("R1-1 30")}, {"newsign", txt("Y")}}});
    form = std::make_unique<upkeep::SignRsalForm>(ctx);
    ASSERT_TRUE(form->open());
    EXPECT_EQ(data::trimRight(rsal().text("tagnum")), "R1-1 30");
    EXPECT_FALSE(rsal().skip(1));
}

}  // namespace

namespace {

TEST_F(SignRsal, F5WaitsForAnEditAndF6OpensInEitherState) {
    QStringList opened;
    ui::pickers().setRunner([&opened](const QString& name, const ui::PickerDescriptor&,
                                      const QString&, const ui::DataContext&) {
        opened << name;
        return false;
    });
    form->show();
    QApplication::setActiveWindow(form.get());
    ui::TextBox* item = form->box(QStringLiteral("rsal.tagnum"));
    auto keyOn = [&](ui::TextBox* b, int key) {
        b->setFocus();
        QApplication::processEvents();
        form->popupKey(key);
    };
    keyOn(item, Qt::Key_F5);  // browse state: nothing
    keyOn(item, Qt::Key_F6);
    btns().clickAdd();
    keyOn(item, Qt::Key_F5);
    keyOn(form->box(QStringLiteral("rsal.hours1")), Qt::Key_F5);
    ui::pickers().setRunner({});
    EXPECT_EQ(opened, (QStringList{"getmatsi", "getmatsi"}));
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));
}

TEST_F(SignRsal, ExitSavesTheLineBeingAddedAsSaveDoes) {
    btns().clickAdd();
    set("tagnum", txt("R1-1 30"));
    set("signnum", txt(right20("7").c_str()));
    set("rcvdate", Value::date(data::Date::fromYmd(2025, 3, 1)));
    set("empid", txt("JDS"));
    btns().clickExit();
    EXPECT_EQ(onHand(), 4);
    EXPECT_EQ(sign("times"), "3");
    EXPECT_EQ(liveJobs(), (std::vector<std::string>{"1"}));
}

}  // namespace

namespace {

TEST_F(SignRsal, TheBrowseSavesTheLineLeftOnOrBeginsANewOneOverEveryReplacement) {
    addLine("20250101");  // posts only: the sign is not due
    form->browseScreen = [this] {
        rsal().setFilter({[](const data::Cursor&) { return false; }, ".F."});
        rsal().goEof();
    };
    btns().clickBrowse();
    EXPECT_TRUE(btns().AddMode());
    EXPECT_EQ(rsal().filter().text, "NEWSIGN=\"Y\"");
    btns().clickEdit();  // Revert the new line
    // Left on a line: it is saved at once, and the sign update applies as in any save.
    auto t = data::TableStore::openPrivate(dataFile("sign.dbf"));
    ASSERT_TRUE(t->lock(1));
    t->write(1, {t->fieldIndex("mantdate")}, {Value::date(data::Date::fromYmd(2024, 1, 1))});
    t->unlock(1);
    form->browseScreen = [this] { rsal().goTop(); };
    btns().clickBrowse();
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(onHand(), 4);
    EXPECT_EQ(sign("mantdate"), "20250101");
    EXPECT_EQ(liveJobs().size(), 2u);
}

// Another station, with the lines and the items open as the usage form opens them, does act
// to the stored line 1 and saves.
void otherStation(const std::filesystem::path& data,
                  const std::function<void(data::Cursor&)>& act) {
    data::Session s;
    auto raw = data::TableStore::openPrivate(data / "raw.dbf");
    s.open("raw", raw).setBuffering(data::Buffering::Table);
    data::Cursor& lines = s.open("rsal", data::TableStore::openPrivate(data / "rsal.dbf"));
    lines.setBuffering(data::Buffering::Table);
    rules::postUsage(lines, {.items = raw});
    lines.goTop();
    act(lines);
    ASSERT_TRUE(data::UpdateRows(s, nullptr));
}

TEST_F(SignRsal, ALineAnotherStationTouchedPostsFromTheLineAsStored) {
    addLine();
    ASSERT_EQ(onHand(), 4);
    // Edited there to 3 while this form edits it to 2: Yes leaves the item at 5 - 2.
    btns().clickEdit();
    set("rcvqty", num(2));
    otherStation(root / "data", [](data::Cursor& c) { c.replace("rcvqty", num(3)); });
    ASSERT_EQ(onHand(), 2);
    prompter.then(ui::Answer::Yes);
    btns().clickAdd();
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(data::kOverwriteQuestion)));
    EXPECT_EQ(std::stod(stored("rsal", 1, "rcvqty")), 2);
    EXPECT_EQ(onHand(), 3);
    // Deleted there, then here: given back once, the sign's count taken back once.
    const std::string times = sign("times");
    otherStation(root / "data", [](data::Cursor& c) { c.markDeleted(); });
    ASSERT_EQ(onHand(), 5);
    prompter.clear();
    prompter.then(ui::Answer::Yes);  // Do you want to delete this record?
    btns().clickDelete();
    EXPECT_EQ(onHand(), 5);
    EXPECT_EQ(sign("times"), times);
    EXPECT_FALSE(prompter.showed(QString::fromLatin1(data::kOverwriteQuestion)));
}

TEST_F(SignRsal, AnEditOfALineAnotherStationDeletedIsRefused) {
    addLine();
    btns().clickEdit();
    set("rcvqty", num(2));
    otherStation(root / "data", [](data::Cursor& c) { c.markDeleted(); });
    ASSERT_EQ(onHand(), 5);
    prompter.then(ui::Answer::Yes);
    btns().clickAdd();
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(data::kFailedToUpdate) +
                                QString::fromLatin1(data::kDeletedByOther)));
    EXPECT_TRUE(readTable("rsal")->read(1).deleted());
    EXPECT_EQ(onHand(), 5);
}

TEST_F(SignRsal, RevertTakesBackTheSignNumberTypedSoTheNextSaveLeavesIt) {
    addLine();
    btns().clickEdit();
    own().cursor("sign").replace("sign_no", txt("03/01/2025"));  // typed, history declined
    btns().clickEdit();                                          // Revert
    EXPECT_FALSE(own().cursor("sign").hasChanges());
    addLine("20250302");
    EXPECT_EQ(sign("sign_no"), "A-7");
}

}  // namespace

namespace {

// The sign the form holds is the one last looked up, by leaving the Sign ID box or by a
// save: an Add and its Revert, or a step past the last line and back, leave it, so the
// delete still takes the replacement back from it.
TEST_F(SignRsal, SaveAddRevertDeleteTakesTheReplacementBackFromTheSignHeld) {
    ui::TextBox* number = form->box(QStringLiteral("sign.sign_no"));
    auto shown = [&] { return number->text().trimmed().toStdString(); };
    auto click = [](QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    };
    form->show();
    QApplication::setActiveWindow(form.get());
    // Saved with the Sign ID typed and the box never left: the save looks it up.
    btns().clickAdd();
    set("tagnum", txt("R1-1 30"));
    set("rcvdate", Value::date(data::Date::fromYmd(2025, 3, 1)));
    set("signnum", txt(right20("7").c_str()));
    set("empid", txt("JDS"));
    own().cursor("sign").goEof();
    btns().clickAdd();  // Save
    ASSERT_EQ(sign("times"), "3");
    EXPECT_EQ(shown(), "A-7");

    click(btns().cmdAdd);
    ASSERT_TRUE(btns().AddMode());
    click(btns().cmdEdit);  // Revert: the Sign ID box of the new line is left on the way
    ASSERT_FALSE(rsal().eof());
    EXPECT_EQ(data::trim(rsal().text("signnum")), "7");
    EXPECT_EQ(shown(), "A-7");
    click(btns().cmdNext);
    ASSERT_TRUE(rsal().eof());
    EXPECT_EQ(shown(), "");
    click(btns().cmdPrev);
    EXPECT_EQ(shown(), "A-7");

    prompter.then(ui::Answer::Yes);
    btns().clickDelete();
    EXPECT_EQ(sign("times"), "2");
    EXPECT_EQ(onHand(), 5);
    EXPECT_TRUE(liveJobs().empty());
}

}  // namespace
