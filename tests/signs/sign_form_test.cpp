// The sign form's record life: Add with the next ID, the refused Add, the history copy of a
// changed number, navigation that writes nothing, the MUTCD defaults, the road-section
// look-up with its offer to add, the save of two workstations on one folder, Duplicate
// Record and Browse.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "data/commit.h"
#include "frame/reindex_env.h"
#include "sign_fixture.h"
#include "signs/history_pickers.h"
#include "signs/sign_record.h"
#include "signs/signnum.h"
#include "ui/bound_widgets.h"
#include "ui/keys.h"
#include "ui/rptform.h"

using namespace signtest;
using tb::signs::SignForm;
using tb::ui::Answer;

namespace {

std::string bytes(const std::filesystem::path& f) {
    // Binary mode keeps the bytes as stored, so that a comparison of two readings covers the whole
    // file.
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SignForms : public SignTest {};

TEST_F(SignForms, AddShowsTheNextIdAndClearsTheBrowseFilter) {
    SignForm& f = openForm();
    // A filter that lets no sign through. If Add left it on, the new record, which has no number
    // yet, would be hidden from the form.
    sign().setFilter({[](const tb::data::Cursor& c) { return c.text("sign_no") == "nothing"; },
                      "sign_no = 'nothing'"});
    f.add();
    EXPECT_TRUE(buttons().EditMode() && buttons().AddMode());
    EXPECT_FALSE(sign().filter());
    // The ID is drawn when Add begins, not at the save, so the box can show it right away.
    EXPECT_EQ(sign().text("sign_id"), right("4"));
    EXPECT_EQ(f.box("sign.sign_id")->text().trimmed(), "4");
    f.save();
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_EQ(readTable("sign")->recordCount(), 4u);
    EXPECT_EQ(stored("sign", 4, "sign_id"), right("4"));
    // Exactly one ID was used: the counter went from 4 to 5, and the save did not draw another.
    EXPECT_EQ(stored("signnum", 1, "nextnum"), right("5"));
    EXPECT_EQ(storedDate("sign", 4, "editdate"), tb::data::Date::today().dtos());
}

TEST_F(SignForms, AnAddThatGetsNoIdIsRefused) {
    SignForm& f = openForm();
    // Moves off the sign the form opens on, so that coming back to `shown` is different from
    // simply returning to the start.
    f.navigate("NEXT");
    const int64_t shown = sign().recno();
    {
        // Holds the counter's only record, so that no ID can be drawn. The inner block ends the
        // lock before the results are checked.
        tb::testing::ForeignHolder holder(dataFile("signnum.dbf"), 1);
        ASSERT_TRUE(holder.holding);
        f.add();
    }
    EXPECT_TRUE(prompter.showed(tb::signs::kSignIdLocked));
    EXPECT_FALSE(buttons().EditMode());
    // A refused Add must not leave an empty row pending, or the save further down would store it
    // as a fourth sign.
    EXPECT_FALSE(sign().hasChanges());
    EXPECT_EQ(sign().recno(), shown);
    f.save();  // nothing to store
    EXPECT_EQ(readTable("sign")->recordCount(), 3u);
}

TEST_F(SignForms, HistoryCopyOfAChangedNumber) {
    SignForm& f = openForm();
    set("notes", "FIRST NOTE   ");
    // Stores the note before the edit begins, so the history copy later takes it from a saved
    // record. The null argument stands where a caller could pass something to handle conflicts;
    // none arise here.
    tb::data::UpdateRows(own(), nullptr);
    edit();
    // Edit remembers the number at its full field width, "100" and 17 blanks, and signNumberLeft
    // compares with this value.
    EXPECT_EQ(f.sign_number, "100" + std::string(17, ' '));
    set("sign_no", "200");
    prompter.then(Answer::Yes);
    f.signNumberLeft();
    ASSERT_EQ(prompter.texts(), QStringList{tb::signs::kHistoryQuestion});
    // Leaving again without a change asks nothing.
    prompter.clear();
    // The first call brought the remembered number up to "200", so the second sees no change.
    // Without that, each pass through the box would make another copy.
    f.signNumberLeft();
    EXPECT_TRUE(prompter.shown.empty());
    f.save();
    EXPECT_TRUE(prompter.shown.empty());

    auto t = readTable("sign");
    ASSERT_EQ(t->recordCount(), 4u);
    // The live sign keeps its record and its ID under the new number. The old state is appended as
    // record 4, with a blank ID and marked "Y".
    EXPECT_EQ(stored("sign", 1, "sign_no"), tb::data::padRight("200", 20));
    EXPECT_EQ(stored("sign", 1, "sign_id"), right("1"));
    EXPECT_EQ(stored("sign", 4, "sign_no"), tb::data::padRight("100", 20));
    EXPECT_EQ(stored("sign", 4, "sign_id"), std::string(20, ' '));
    EXPECT_EQ(stored("sign", 4, "activity"), "Y");
    EXPECT_EQ(storedDate("sign", 4, "date"), "20140630");
    EXPECT_EQ(stored("sign", 4, "legend"), tb::data::padRight("R1-1", 12));
    // The three blanks typed after "FIRST NOTE" are trimmed before the new text is added. The gap
    // that remains comes from the right-aligned ID.
    EXPECT_EQ(stored("sign", 4, "notes"), "FIRST NOTE" + right("1") +
                                              " SIGN ID REASSIGNED TO SIGN NUMBER " +
                                              tb::data::padRight("100", 20) + " ON 06/30/2014");
}

TEST_F(SignForms, HistoryQuestionCases) {
    struct Case {
        const char* before;
        const char* after;
        bool asks;
        Answer answer;
        uint32_t records;
    } cases[] = {
        {"100", "200", true, Answer::No, 3},  // declined: no copy
        {"", "200", false, Answer::Yes, 3},   // a first number
        {"100", "", false, Answer::Yes, 3},   // a number blanked
        {"100", "100", false, Answer::Yes, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        SignForm& f = openForm();
        edit();
        // Overrides what edit() remembered, so the row alone decides both sides of the comparison.
        // The rows share one folder, and the first leaves "200" stored in sign 1.
        f.sign_number = tb::data::padRight(c.before, 20);
        set("sign_no", c.after);
        prompter.clear();
        // An answer is queued only for the row that asks. One left over could be taken by a later
        // question.
        if (c.asks) prompter.then(c.answer);
        f.signNumberLeft();
        EXPECT_EQ(prompter.showed(tb::signs::kHistoryQuestion), c.asks);
        if (c.asks && c.answer == Answer::No) {
            EXPECT_TRUE(prompter.showed(tb::signs::kNotHistory));
        }
        f.save();
        // No row here makes a copy, so the count stays at the fixture's three throughout.
        EXPECT_EQ(readTable("sign")->recordCount(), c.records);
        form.reset();
    }
}

TEST_F(SignForms, RevertTakesTheHistoryCopyBack) {
    SignForm& f = openForm();
    edit();
    set("sign_no", "200");
    prompter.then(Answer::Yes);
    f.signNumberLeft();
    buttons().clickEdit();  // Revert
    // The copy was only a pending new row next to the changed number, so a single Revert removes
    // both and the file never grew.
    EXPECT_FALSE(sign().hasChanges());
    EXPECT_EQ(readTable("sign")->recordCount(), 3u);
    EXPECT_EQ(stored("sign", 1, "sign_no"), tb::data::padRight("100", 20));
}

TEST_F(SignForms, NavigatingWritesNothing) {
    // A history copy (no ID) among them: the view never draws one.
    addRows("sign", {{{"SIGN_NO", "OLD"}, {"ACTIVITY", "Y"}, {"LEGEND", "W1-2"}}});
    // Both files are read before the form opens, so that opening it is covered by the comparison
    // too.
    const std::string before = bytes(dataFile("sign.dbf"));
    const std::string counter = bytes(dataFile("signnum.dbf"));
    SignForm& f = openForm();
    // With four records, the fourth NEXT steps past the last one and the final PREV steps back
    // from the first. Both ends are therefore crossed as well as reached.
    for (const char* d : {"TOP", "NEXT", "NEXT", "NEXT", "NEXT", "PREV", "END", "TOP", "PREV"}) {
        f.navigate(d);
        // Redrawing is part of the check: the form works out a picture and a due date for each
        // sign and may not store them just because the sign is shown.
        f.refreshSign();
        EXPECT_FALSE(sign().hasChanges()) << d;
    }
    EXPECT_TRUE(buttons().TopFile());
    f.navigate("END");
    f.navigate("NEXT");  // the empty record past the end
    EXPECT_TRUE(sign().eof());
    EXPECT_TRUE(buttons().EndFile());
    EXPECT_EQ(f.box("sign.sign_no")->text().trimmed(), "");
    // From the empty record PREV returns to the last sign, which is the history copy added above.
    f.navigate("PREV");
    EXPECT_EQ(text("sign_no"), "OLD");
    EXPECT_FALSE(sign().hasChanges());
    // The form is closed first, so anything it might write on closing is in the files when they
    // are compared.
    form.reset();
    EXPECT_EQ(bytes(dataFile("sign.dbf")), before);
    EXPECT_EQ(bytes(dataFile("signnum.dbf")), counter);
}

TEST_F(SignForms, MutcdDefaultsOnLeavingTheCode) {
    struct Case {
        const char* code;
        const char* cost;
        const char* size;
        const char* desc;
        bool escaped;
        // expected
        const char* wantCost;
        const char* wantSize;
        const char* wantDesc;
        const char* wantBack;
        bool message;
    } cases[] = {
        {"R1-1", "0", "", "OLD", false, "45.50", "30X30", "STOP", "RED", false},
        {"R1-1", "12", "24X24", "OLD", false, "12.00", "24X24", "STOP", "RED", false},
        {"R1-1", "0", "", "OLD", true, "0.00", "", "OLD", "", true},
        {"ZZ-9", "0", "", "OLD", false, "0.00", "", "OLD", "", true},
        {"", "0", "", "OLD", false, "0.00", "", "", "", false},
    };
    // Cost and size are filled only when zero or blank: row one takes 45.50 and 30X30, row two
    // keeps 12.00 and 24X24. Description and colour are replaced either way. Esc and an unknown
    // code leave everything alone and show the message, while a blank code clears the description
    // without one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.escaped ? " Esc" : ""));
        SignForm& f = openForm();
        edit();
        set("legend", c.code);
        set("size", c.size);
        set("desc", c.desc);
        sign().replace("cost", Value::dbl(std::stod(c.cost)));
        prompter.clear();
        f.legendLeft(c.escaped);
        // Brought to two decimals before the comparison, so the table's 45.5 reads "45.50" and
        // zero reads "0.00".
        EXPECT_EQ(sign().number("cost").rescaled(2).toString(), c.wantCost);
        EXPECT_EQ(text("size"), c.wantSize);
        EXPECT_EQ(text("desc"), c.wantDesc);
        EXPECT_EQ(text("back_color"), c.wantBack);
        EXPECT_EQ(prompter.showed(tb::signs::kCodeNotFound), c.message);
        if (c.message) {
            EXPECT_EQ(prompter.shown.back().wait, tb::ui::WaitKind::Timed);
        }
        // Reverts the row's changes, so each case starts from the stored sign and not from the one
        // before.
        buttons().clickEdit();
        form.reset();
    }
}

TEST_F(SignForms, TheCodePictureFollowsTheCodeAndIsStoredOnSave) {
    SignForm& f = openForm();
    // The name falls back to nopict.jpg because the picture for R1-1 is not in the test folder.
    EXPECT_TRUE(f.codePicture().endsWith("nopict.jpg"));
    // Neither the code's picture nor nopict.jpg is in the folder: the box is still not blank.
    auto* pictureBox = f.findChild<QLabel*>(QStringLiteral("codePicture"));
    ASSERT_NE(pictureBox, nullptr);
    EXPECT_FALSE(pictureBox->pixmap().isNull());
    EXPECT_EQ(stored("sign", 1, "mutcdpic"), std::string(60, ' '));  // viewing wrote nothing
    edit();
    // Nothing was typed, yet the save fills the field. The path is built from the code, "mutcd\"
    // and "R1-1" and ".jpg", whether or not such a file exists.
    f.save();
    EXPECT_EQ(stored("sign", 1, "mutcdpic"), tb::data::padRight("mutcd\\R1-1.jpg", 60));
}

TEST_F(SignForms, ReplacementDueFromTheSheetingLife) {
    SignForm& f = openForm();
    edit();
    set("manuf", "HIGH INTENSITY");
    // A leap day on purpose: ten years of HIGH INTENSITY lead to 2022, which has no 29 February,
    // so the result falls back to the 28th.
    sign().replace("dateer", Value::date(tb::data::Date::fromYmd(2012, 2, 29)));
    f.refreshSign();
    EXPECT_EQ(f.replacementDue->text(), "02/28/2022");
    EXPECT_FALSE(f.replacementDue->isEnabled());
    set("manuf", "UNKNOWN");
    // The due date is worked out when the sign is redrawn, not when a field changes. A maker
    // without an entry in tabmanuf has no life to add, so the box is emptied.
    f.refreshSign();
    EXPECT_EQ(f.replacementDue->text(), "");
}

TEST_F(SignForms, RouteFillsTheRoadNameOnlyWhenBlank) {
    SignForm& f = openForm();
    edit();
    set("route_no", "CR 12");
    f.routeLeft();
    EXPECT_EQ(text("road_name"), "MILL CREEK ROAD");
    EXPECT_EQ(text("fromloc"), "SR 4");
    set("road_name", "OTHER ROAD");
    set("fromloc", "");
    // The blank road name is the condition for both fields: with a name present, even an empty
    // location stays empty.
    f.routeLeft();
    EXPECT_EQ(text("road_name"), "OTHER ROAD");
    EXPECT_EQ(text("fromloc"), "");
}

TEST_F(SignForms, RoadSectionLookUp) {
    struct Case {
        const char* route;
        const char* company;
        const char* wantRoute;
        const char* wantRoad;
        const char* wantLoc;
        const char* wantTwp;
    } cases[] = {
        {"", "", "CR 12", "MILL CREEK ROAD", "SR 4", "01"},
        {"SR 9", "", "CR 12", "MILL CREEK ROAD", "SR 4", "01"},
        {"CR 12", "", "CR 12", "", "", ""},  // the code's route: nothing is filled
        {"", "Mervo County", "CR 12", "MILL CREEK ROAD", "", "01"},
    };
    // The route comes from the code's first seven characters, "CR 12  ". If the sign's route is
    // blank or different, it is replaced and the road's data filled in; if it already matches,
    // nothing is. The last row's company setting keeps the location from being filled.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + "/" + c.company);
        // Set for every row, blank ones included, and before the form opens.
        vars.setText("cfcompany", c.company);
        SignForm& f = openForm();
        edit();
        set("route_no", c.route);
        set("loccode", "CR 12  01");
        f.roadSectionLeft();
        EXPECT_EQ(text("route_no"), c.wantRoute);
        EXPECT_EQ(text("road_name"), c.wantRoad);
        EXPECT_EQ(text("fromloc"), c.wantLoc);
        EXPECT_EQ(text("unit"), c.wantTwp);
        EXPECT_TRUE(prompter.shown.empty());
        buttons().clickEdit();
        form.reset();
    }
}

class MissingSection : public SignTest {
  protected:
    // Leaves a missing section code with Y; the quick edit gives the new section a
    // township and returns saved or not.
    SignForm& addSection(bool saved) {
        // Runs in the middle of roadSectionLeft in place of the quick edit. The stub is a member,
        // so it stays in force until the fixture goes.
        quick = std::make_unique<Stub>("flroada", [this, saved](tb::frame::AppContext&) {
            tb::data::Cursor& road = own().cursor("rdmast");
            // The form has to select the road table and stand on the new row with its code already
            // filled in, because the quick edit works on whatever is current.
            EXPECT_EQ(own().selectedAlias(), "rdmast");
            EXPECT_EQ(road.text("loccode"), tb::data::padRight("NEWRTE1A09", 15));
            road.replace("twp", Value::text("07"));
            // keepedit is how the quick edit tells the form whether it was saved, and the form
            // saves or reverts everything by it.
            vars.setLogical("keepedit", saved);
        });
        SignForm& f = openForm();
        edit();
        set("road_name", "NEW ROAD");
        set("adddesc", "TYPED");
        set("loccode", "NEWRTE1A09");
        // This question is answered with a key, not a button, so the key code is queued.
        prompter.then(int(Qt::Key_Y));
        f.roadSectionLeft();
        EXPECT_TRUE(prompter.showed(tb::signs::kSectionNotFound));
        return f;
    }
    std::unique_ptr<Stub> quick;
};

TEST_F(MissingSection, SavedThereSavesTheWholeForm) {
    SignForm& f = addSection(true);
    EXPECT_TRUE(prompter.showed(tb::signs::kSectionAdded));
    ASSERT_EQ(readTable("rdmast")->recordCount(), 2u);
    // Cut from the code: the first seven characters of "NEWRTE1A09". The road name was taken from
    // the one typed on the sign.
    EXPECT_EQ(stored("rdmast", 2, "route"), "NEWRTE1");
    EXPECT_EQ(stored("rdmast", 2, "roadname"), tb::data::padRight("NEW ROAD", 32));
    EXPECT_EQ(stored("sign", 1, "adddesc"), tb::data::padRight("TYPED", 30));
    // The save in between does not end the edit, so the user can carry on with the same sign.
    EXPECT_TRUE(buttons().EditMode());
    EXPECT_EQ(text("route_no"), "NEWRTE1");
    EXPECT_EQ(text("road_name"), "NEW ROAD");
    // "07" was entered in the quick edit as the section's township and then copied to the sign.
    // That happens after the save in between, so it reaches the file only with the next one.
    EXPECT_EQ(text("unit"), "07");
    f.save();
    EXPECT_EQ(stored("sign", 1, "unit"), "07 ");
    expectIndexesSound("rdmast");
}

TEST_F(MissingSection, NotSavedThereRevertsTheWholeForm) {
    addSection(false);
    EXPECT_EQ(readTable("rdmast")->recordCount(), 1u);
    // The new section and the sign's typed fields belong to one edit. Giving up the section drops
    // all of it, the comment "TYPED" included.
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_FALSE(sign().hasChanges());
    EXPECT_FALSE(own().cursor("rdmast").hasChanges());
    EXPECT_EQ(stored("sign", 1, "adddesc"), std::string(30, ' '));
}

TEST_F(SignForms, DecliningToAddTheSectionChangesNothing) {
    SignForm& f = openForm();
    edit();
    set("loccode", "NOWHERE");
    prompter.then(int(Qt::Key_N));
    f.roadSectionLeft();
    EXPECT_EQ(readTable("rdmast")->recordCount(), 1u);
    // With N no row is added to the road table at all, and the unknown code stays in the field for
    // the user to correct.
    EXPECT_FALSE(own().cursor("rdmast").hasChanges());
    EXPECT_TRUE(buttons().EditMode());
    EXPECT_EQ(text("loccode"), "NOWHERE");
}

TEST_F(SignForms, LogPointFeetAndDorva) {
    struct Case {
        double miles, feet;
        const char* left;  // "miles", "feet", "dorva"
        const char* route;
        const char* offset;
        bool marker;
        double wantMiles, wantFeet;
    } cases[] = {
        {0.1, 0, "miles", "", "", false, 0.1, 528},
        {0, 264, "feet", "", "", false, 0.05, 264},
        {1.5, 100, "miles", "", "", false, 1.5, 100},
        {0, 0, "dorva", "500", "160", true, 0.125, 660},
        {0, 0, "dorva", "500", "160", false, 0, 0},
        {2, 3, "dorva", "N 12", "160 FT", true, 0.0303, 160},
    };
    // A mile is 5280 feet: 0.1 gives 528 and 264 gives 0.05. Feet already filled in are kept, as
    // in 1.5 and 100. With the marker, 500 + 160 = 660 feet, or 0.125 miles. "N 12" adds nothing
    // and "160 FT" counts as 160, which is 0.0303 miles to four places and replaces the 2 and 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + std::to_string(c.miles));
        std::filesystem::path marker = root / "data" / "dorva";
        // Only the file's presence counts. The temporary stream closes at the end of the
        // statement, so the file is there before the form opens.
        if (c.marker) std::ofstream(marker).put('x');
        SignForm& f = openForm();
        edit();
        sign().replace("log_point", Value::dbl(c.miles));
        sign().replace("log_feet", Value::dbl(c.feet));
        set("inter_rout", c.route);
        set("offset", c.offset);
        if (std::string(c.left) == "miles") f.logPointLeft();
        if (std::string(c.left) == "feet") f.logFeetLeft();
        if (std::string(c.left) == "dorva") f.dorvaLeft();
        EXPECT_DOUBLE_EQ(sign().get("log_point").asDouble(), c.wantMiles);
        EXPECT_DOUBLE_EQ(sign().get("log_feet").asDouble(), c.wantFeet);
        buttons().clickEdit();
        form.reset();
        // Has to go before the next row, since one row expects nothing to happen without it.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(marker);
    }
}

TEST_F(SignForms, RightAlignedNumberWithTheMarker) {
    SignForm& f = openForm();
    edit();
    set("sign_no", "12");
    f.signNumberValid();
    EXPECT_EQ(sign().text("sign_no"), tb::data::padRight("12", 20));
    std::ofstream(root / "data" / "rightb").put('x');
    // The same open form now aligns the number, so the marker is looked for at each call and not
    // just once at the start.
    f.signNumberValid();
    EXPECT_EQ(sign().text("sign_no"), right("12"));
}

TEST_F(SignForms, DuplicateRecordCopiesAllButNumberAndId) {
    SignForm& f = openForm();
    set("notes", "MEMO TEXT");
    set("road_name", "MILL CREEK ROAD");
    // Stores both fields first. duplicateRecord refuses to run during an edit and copies the sign
    // as it stands.
    tb::data::UpdateRows(own(), nullptr);
    f.duplicateRecord();
    EXPECT_TRUE(buttons().AddMode());
    // The copy gets its ID like any Add, the next one from the counter, and its number is left
    // blank for the user to fill.
    EXPECT_EQ(sign().text("sign_id"), right("4"));
    EXPECT_EQ(text("sign_no"), "");
    EXPECT_EQ(text("notes"), "MEMO TEXT");
    EXPECT_EQ(text("legend"), "R1-1");
    f.save();
    EXPECT_EQ(stored("signnum", 1, "nextnum"), right("5"));  // one ID drawn
    EXPECT_EQ(stored("sign", 4, "road_name"), tb::data::padRight("MILL CREEK ROAD", 32));
    EXPECT_EQ(stored("sign", 1, "sign_no"), tb::data::padRight("100", 20));
    // While editing it only says so.
    edit();
    prompter.clear();
    f.duplicateRecord();
    EXPECT_EQ(prompter.texts(), QStringList{tb::signs::kSaveFirst});
}

TEST_F(SignForms, BrowseHandsOverByName) {
    {
        // The sign browse itself, left with Exit.
        SignForm& f = openForm();
        QString shown;
        QObject scope;  // the timer dies with the block
        // browse() does not return while its window is open. The timer fires inside the window's
        // own event loop, reads the title and leaves through Exit.
        QTimer::singleShot(0, &scope, [&shown] {
            auto* screen = qobject_cast<tb::ui::RptForm*>(QApplication::activeModalWidget());
            ASSERT_NE(screen, nullptr);
            shown = screen->windowTitle();
            screen->clickOutput(QStringLiteral("Exit"));
        });
        f.browse();
        EXPECT_EQ(shown, "Sign Master File Browse");
        EXPECT_TRUE(prompter.texts().isEmpty());
        EXPECT_FALSE(buttons().EditMode());
    }
    // Left on a sign: it is saved with the computer's date and shown in View state.
    Stub onSign("brssign", [this](tb::frame::AppContext&) {
        // Moves to sign 2 and presses Return, as a user choosing it would. Flushing delivers the
        // key before the stub returns, so browse() finds it already handled.
        sign().go(2);
        tb::ui::keyboard(Qt::Key_Return);
        tb::ui::flushKeyboard();
    });
    openForm().browse();
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_EQ(sign().recno(), 2);
    EXPECT_EQ(storedDate("sign", 2, "editdate"), tb::data::Date::today().dtos());
    // Nothing matched: the filter is cleared and an Add begins, with the next sign ID.
    Stub none("brssign", [this](tb::frame::AppContext&) {
        // Takes over from the stub above for the same program name. It leaves a filter without a
        // match, so goTop ends past the last record.
        sign().setFilter({[](const tb::data::Cursor&) { return false; }, ".F."});
        sign().goTop();
    });
    {
        SignForm& f = openForm();
        const uint32_t signs = sign().recordCount();
        const std::string counter = stored("signnum", 1, "nextnum");
        f.browse();
        EXPECT_TRUE(buttons().EditMode());
        EXPECT_TRUE(buttons().AddMode());
        EXPECT_FALSE(sign().filter());
        // The new row counts at once, although it is still pending.
        EXPECT_EQ(sign().recordCount(), signs + 1);
        EXPECT_EQ(sign().text("sign_id"), counter);
        // The counter moves when the Add begins, so it is read before browse() is called.
        EXPECT_NE(stored("signnum", 1, "nextnum"), counter);
        buttons().clickEdit();  // Revert
    }
    // Left with Escape: back to the sign it left, nothing begun.
    SignForm& f = openForm();
    // Leaves the same unmatched filter as the stub above. Only the Escape key differs, and that
    // alone must keep an Add from starting.
    f.browseScreen = [this, &f] {
        sign().setFilter({[](const tb::data::Cursor&) { return false; }, ".F."});
        sign().goTop();
        QTest::keyClick(f.box("sign.sign_no"), Qt::Key_Escape);
    };
    const tb::data::RecNo before = sign().recno();
    const std::string counter = stored("signnum", 1, "nextnum");
    f.browse();
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_EQ(sign().recno(), before);
    // No ID was drawn: an unchanged counter shows that the Add was not begun and then undone.
    EXPECT_EQ(stored("signnum", 1, "nextnum"), counter);
}

// ---- two workstations on one folder

class SaveMatrix : public SignTest {
  protected:
    // The form editing sign 1 with a new comment.
    SignForm& editing() {
        SignForm& f = openForm();
        edit();
        set("adddesc", "MINE");
        return f;
    }
    std::vector<tb::ui::Shown> messages() {
        std::vector<tb::ui::Shown> out;
        // Other kinds of notice are left out, so tests can count the messages and refer to them by
        // position.
        for (const auto& s : prompter.shown)
            if (s.kind == tb::ui::Shown::Kind::Message) out.push_back(s);
        return out;
    }
};

TEST_F(SaveMatrix, NoOtherChangeSavesWithoutAWord) {
    SignForm& f = editing();
    f.save();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(buttons().EditMode());
    EXPECT_EQ(stored("sign", 1, "adddesc"), tb::data::padRight("MINE", 30));
}

// The other workstation changed the shown sign's comment and city since it was read.
TEST_F(SaveMatrix, TheOtherChangedTheShownSignYes) {
    SignForm& f = editing();
    // Written after the form has read the sign, so the save finds a record that differs from what
    // it read.
    writeAsOther(dataFile("sign.dbf"), 1, "adddesc", "THEIRS");
    writeAsOther(dataFile("sign.dbf"), 1, "city", "THEIRS");
    // Yes stores only the fields edited here: "MINE" replaces the comment, while the other's city
    // stays because this form never touched it.
    prompter.then(Answer::Yes);
    f.save();
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromLatin1(tb::data::kOverwriteQuestion));
    EXPECT_EQ(stored("sign", 1, "adddesc"), tb::data::padRight("MINE", 30));
    EXPECT_EQ(stored("sign", 1, "city"), tb::data::padRight("THEIRS", 15));  // not edited here
    EXPECT_FALSE(buttons().EditMode());
}

TEST_F(SaveMatrix, TheOtherChangedTheShownSignNo) {
    SignForm& f = editing();
    writeAsOther(dataFile("sign.dbf"), 1, "adddesc", "THEIRS");
    prompter.then(Answer::No);
    f.save();
    // One message for the table; the edit stays.
    auto shown = messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QString::fromLatin1(tb::data::kOverwriteQuestion));
    EXPECT_EQ(shown[1].text,
              QString::fromLatin1(tb::data::kFailedToUpdate) + tb::signs::kNotOverwritten);
    EXPECT_EQ(stored("sign", 1, "adddesc"), tb::data::padRight("THEIRS", 30));
    // A refused overwrite loses nothing on either side: the file keeps "THEIRS", and the form
    // keeps "MINE" and stays in edit mode.
    EXPECT_TRUE(buttons().EditMode());
    EXPECT_EQ(text("adddesc"), "MINE");
    // Saved again, the question comes again; Yes stores it.
    prompter.clear();
    // The first No does not settle the matter. The stored record still differs from the one read,
    // so the same question returns.
    prompter.then(Answer::Yes);
    f.save();
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(stored("sign", 1, "adddesc"), tb::data::padRight("MINE", 30));
    EXPECT_FALSE(buttons().EditMode());
}

TEST_F(SaveMatrix, TheOtherHoldsALockOnAChangedRoadSection) {
    SignForm& f = editing();
    tb::data::Cursor& road = own().cursor("rdmast");
    road.goTop();
    // Changed directly in the form's session, which puts a second table into the same save.
    road.replace("fromloc", Value::text("MINE TOO"));
    {
        tb::testing::ForeignHolder holder(dataFile("rdmast.dbf"), 1);
        ASSERT_TRUE(holder.holding);
        f.save();
    }
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromLatin1(tb::data::kFailedToUpdate) +
                                 QString::fromLatin1(tb::data::kRecordInUse));
    // The sign was stored; the section's change stays for another try.
    EXPECT_EQ(stored("sign", 1, "adddesc"), tb::data::padRight("MINE", 30));
    EXPECT_EQ(stored("rdmast", 1, "fromloc"), tb::data::padRight("SR 4", 30));
    // Tables are stored one by one and a failure does not undo those already written. The form
    // stays in edit mode because the road section is still pending.
    EXPECT_TRUE(buttons().EditMode());
    EXPECT_TRUE(road.hasChanges());
    prompter.clear();
    // The lock is gone and only the section is left to store, so the second try succeeds without a
    // message.
    f.save();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(stored("rdmast", 1, "fromloc"), tb::data::padRight("MINE TOO", 30));
}

TEST_F(SaveMatrix, APendingDeletionIsLockedAndChecked) {
    {
        // The other changed the sign: the deletion asks; No keeps the sign.
        SignForm& f = openForm();
        writeAsOther(dataFile("sign.dbf"), 1, "city", "THEIRS");
        // Two answers in order: Yes to the deletion itself, then No to overwriting the other's
        // change.
        prompter.then(Answer::Yes).then(Answer::No);
        f.deleteSign();
        auto shown = messages();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[1].text, QString::fromLatin1(tb::data::kOverwriteQuestion));
        EXPECT_EQ(shown[2].text,
                  QString::fromLatin1(tb::data::kFailedToUpdate) + tb::signs::kNotOverwritten);
        EXPECT_FALSE(readTable("sign")->read(1).deleted());
        // A deletion that fails is taken back instead of staying pending, or a later save would
        // carry it out.
        EXPECT_FALSE(sign().hasChanges());
        form.reset();
    }
    {
        // The other holds its lock.
        prompter.clear();
        SignForm& f = openForm();
        // Taken after the form is open, so the lock meets only the deletion.
        tb::testing::ForeignHolder holder(dataFile("sign.dbf"), 1);
        ASSERT_TRUE(holder.holding);
        prompter.then(Answer::Yes);
        f.deleteSign();
        auto shown = messages();
        // The deletion question and the failure. The overwrite question does not come, because the
        // record could not be locked in the first place.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, QString::fromLatin1(tb::data::kFailedToUpdate) +
                                     QString::fromLatin1(tb::data::kRecordInUse));
        EXPECT_FALSE(readTable("sign")->read(1).deleted());
        form.reset();
    }
    prompter.clear();
    prompter.then(Answer::Yes);
    openForm().deleteSign();
    EXPECT_TRUE(readTable("sign")->read(1).deleted());
    // The form does not stay on the deleted sign but moves on to the next one.
    EXPECT_EQ(sign().recno(), 2);
}

}  // namespace

namespace {

// The Sign Master page keeps "Log Point: [ ] miles [ ] feet" on one row, each unit after its
// box; the Summary page's header and groups stand at the page's top.
TEST_F(SignForms, TheLogPointRowAndTheSummaryPageAreLaidOutAsTheFormSays) {
    SignForm& f = openForm();
    // Positions are valid only once the form has its size, is shown and has handled its layout
    // events, so all three come before the first measurement.
    f.resize(f.sizeHint());
    f.show();
    QApplication::processEvents();
    QWidget* page = f.page(0);
    // The widgets may sit in different parents, so each is mapped to the page before their
    // positions are compared.
    auto at = [&](QWidget* w, QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); };
    const QRect miles = at(f.box("sign.log_point"), page);
    const QRect feet = at(f.box("sign.log_feet"), page);
    EXPECT_EQ(miles.center().y(), feet.center().y()) << "one row";
    QLabel* milesLabel = nullptr;
    QLabel* feetLabel = nullptr;
    for (QLabel* l : page->findChildren<QLabel*>()) {
        if (l->text() == u"miles") milesLabel = l;
        if (l->text() == u"feet") feetLabel = l;
    }
    ASSERT_TRUE(milesLabel && feetLabel);
    const QRect ml = at(milesLabel, page), fl = at(feetLabel, page);
    // QRect's right() is the last column inside the widget, so a strictly greater left edge means
    // that the two do not overlap.
    EXPECT_GT(ml.left(), miles.right());
    EXPECT_LT(ml.right(), feet.left());
    EXPECT_GT(fl.left(), feet.right());
    EXPECT_EQ(ml.center().y(), miles.center().y());
    EXPECT_EQ(fl.center().y(), feet.center().y());

    // The Summary page is brought to the front and the events are handled again, so that its
    // widgets have been laid out before they are measured.
    f.flframe1->setCurrentIndex(2);
    QApplication::processEvents();
    QWidget* summary = f.page(2);
    QGroupBox* first = nullptr;
    for (QGroupBox* g : summary->findChildren<QGroupBox*>())
        if (g->title() == u"Inspection Information") first = g;
    ASSERT_NE(first, nullptr);
    const QLineEdit* header = nullptr;
    // The header has no object name, so it is found as the first disabled line edit without one.
    // Giving it a name, or putting another such box before it, would break this search.
    for (QLineEdit* e : summary->findChildren<QLineEdit*>())
        if (!e->isEnabled() && !header && e->objectName().isEmpty()) header = e;
    ASSERT_NE(header, nullptr);
    const QRect head = at(const_cast<QLineEdit*>(header), summary);
    // The limits are multiples of the header's own height and not pixels, so they hold for other
    // fonts and screen scales.
    EXPECT_LT(head.top(), 3 * head.height()) << "the header at the page's top";
    EXPECT_LT(at(first, summary).top() - head.bottom(), 3 * head.height())
        << "the groups right under it";
    // Spare height has to collect below the groups. Spread between the rows, it would push the
    // header and the groups apart.
    EXPECT_GT(summary->height() - at(first, summary).bottom(), head.height())
        << "the room left below";
}

}  // namespace
