// The history pickers' reinstatement (Yes, No, then the form's Revert), what their list
// holds, their sort hand-over, and the old-sign picker with its refusal of an ID in use.
#include "sign_fixture.h"
#include "signs/dispatchers.h"
#include "signs/history_pickers.h"
#include "signs/sign_record.h"
#include "ui/picker.h"

using namespace signtest;
using tb::signs::SignForm;
using tb::ui::Answer;

namespace {

// Runs the picker without its window: lists what it shows and picks the row whose sign
// number is `choose`.
class PickerTest : public SignTest {
  protected:
    // Adds a history copy behind the fixture's three signs, so it becomes record 4, the one the
    // tests read back. It has a number and ACTIVITY "Y" but no SIGN_ID. Its ROAD_NAME is filled in
    // so that a test can show this field is not carried over.
    void SetUp() override {
        SignTest::SetUp();
        addRows("sign", {{{"SIGN_NO", "OLD7"},
                          {"ACTIVITY", "Y"},
                          {"LEGEND", "W1-2"},
                          {"DESC", "CURVE"},
                          {"TYPE", "WARNING"},
                          {"SIZE", "36X36"},
                          {"MANUF", "HIGH INTENSITY"},
                          {"BACK_COLOR", "YELLOW"},
                          {"LEG_COLOR", "BLACK"},
                          {"MATTYPE", "STEEL"},
                          {"SIGN_CLASS", "W"},
                          {"ROAD_NAME", "ELSEWHERE"}}});
        // The lambda stands in for the picker window and runs inside the caller's openPicker, on
        // the session handed to it. It captures the fixture, so TearDown has to take it out again.
        tb::ui::pickers().setRunner([this](const QString& name, const tb::ui::PickerDescriptor& d,
                                           const QString& popfield, const tb::ui::DataContext& c) {
            opened << name;
            tb::data::Cursor& cur =
                c.session->open(tb::ui::fromQ(d.alias), c.paths->tablePath(tb::ui::fromQ(d.table)));
            cur.setOrder(tb::ui::fromQ(d.tag));
            if (d.filter) cur.setFilter({d.filter, "picker"});
            listed.clear();
            // The walk records every row the order and filter let through and leaves the cursor
            // past the last one. The choice is therefore a search of its own and not part of this
            // loop.
            bool found = false;
            for (bool at = cur.goTop(); at; at = cur.skip(1))
                listed << QString::fromStdString(tb::data::trimRight(cur.text("sign_no")));
            // With an empty `choose` nothing is looked for and `found` stays false, like a picker
            // left without a choice. That lets a test look at the list alone.
            if (!choose.empty())
                found = cur.locate([this](const tb::data::Cursor& x) {
                    return tb::data::trimRight(x.text("sign_no")) == choose;
                });
            if (found) {
                // storePick and then afterPick both work from the picked row, so the cursor must
                // still be open and standing on it. A descriptor may come without an afterPick.
                tb::ui::storePick(d, cur, popfield, c);
                if (d.afterPick) d.afterPick(cur, popfield);
            }
            // Closes the picker's alias only after the callbacks are done with it, then selects
            // the sign table again for the form code that runs next.
            c.session->close(tb::ui::fromQ(d.alias));
            c.session->select("sign");
            return found;
        });
    }
    // The runner holds a pointer to this fixture and the picker registry outlives it, so the
    // runner goes before anything else is torn down.
    void TearDown() override {
        tb::ui::pickers().setRunner({});
        SignTest::TearDown();
    }
    // Compared with the number after its trailing blanks are trimmed, so it is written here
    // without padding.
    std::string choose = "OLD7";
    QStringList opened, listed;
};

TEST_F(PickerTest, ReinstateWithoutKeepingHistory) {
    SignForm& f = openForm();
    edit();
    // The answer is queued before the call because the question comes up inside historyPicker. No
    // means that the sign's present number 100 is not kept as a history copy.
    prompter.then(Answer::No);
    f.historyPicker();
    EXPECT_EQ(opened, QStringList{"getisgnno"});
    EXPECT_EQ(listed, QStringList{"OLD7"});  // history copies only
    EXPECT_TRUE(prompter.showed(tb::signs::kNotHistory));
    EXPECT_EQ(text("sign_no"), "OLD7");
    EXPECT_EQ(text("legend"), "W1-2");
    EXPECT_EQ(text("sign_class"), "W");
    EXPECT_EQ(text("road_name"), "");  // not one of the ten
    // The edited record stays what it was: it keeps ID 1 and only takes over the number and the
    // descriptive fields of the copy.
    EXPECT_EQ(sign().text("sign_id"), right("1"));
    EXPECT_EQ(text("notes"), "SIGN REINSTATED FROM HISTORY ON 06/30/2014");
    // sign_number is what signNumberLeft compares with. It has to follow the reinstated number, or
    // leaving the box would ask about a change the user never typed.
    EXPECT_EQ(f.sign_number, sign().text("sign_no"));
    // Taken back among the pending changes: no longer listed, still stored.
    f.historyPicker();
    // `choose` is still "OLD7" here, so an empty list also means that nothing was picked a second
    // time.
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_FALSE(readTable("sign")->read(4).deleted());
    // Revert brings everything back.
    buttons().clickEdit();
    // In edit mode the Edit button acts as Revert. The change of sign 1 and the pending removal of
    // record 4 are both dropped.
    EXPECT_FALSE(sign().hasChanges());
    EXPECT_FALSE(readTable("sign")->read(4).deleted());
    EXPECT_EQ(stored("sign", 1, "sign_no"), tb::data::padRight("100", 20));
    // Only the list matters from here on: with nothing chosen, the picker shows whether OLD7 is
    // offered again and changes nothing.
    choose.clear();
    edit();
    f.historyPicker();
    EXPECT_EQ(listed, QStringList{"OLD7"});
}

TEST_F(PickerTest, ReinstateKeepingTheSignAsHistory) {
    SignForm& f = openForm();
    edit();
    prompter.then(Answer::Yes);
    f.historyPicker();
    f.save();
    EXPECT_FALSE(buttons().EditMode());
    auto t = readTable("sign");
    // Three fixture signs, OLD7 as record 4 and the new history copy as record 5. Record 4 is only
    // marked deleted, so it still counts.
    ASSERT_EQ(t->recordCount(), 5u);
    EXPECT_TRUE(t->read(4).deleted());
    // The copy: the sign as it was, numbered as before, naming the reinstated number.
    EXPECT_EQ(stored("sign", 5, "sign_no"), tb::data::padRight("100", 20));
    EXPECT_EQ(stored("sign", 5, "legend"), tb::data::padRight("R1-1", 12));
    // The blank ID sets a history copy apart from a live sign; ID 1 stays with record 1.
    EXPECT_EQ(stored("sign", 5, "sign_id"), std::string(20, ' '));
    EXPECT_EQ(stored("sign", 5, "activity"), "Y");
    EXPECT_EQ(storedDate("sign", 5, "date"), "20140630");
    // The ID is written right-aligned at full width and the number padded to 20, so the blanks
    // inside the note are part of the expected text. The date is the fixture's cfsysdate.
    EXPECT_EQ(stored("sign", 5, "notes"), right("1") + " SIGN ID REASSIGNED TO SIGN NUMBER " +
                                              tb::data::padRight("OLD7", 20) + " ON 06/30/2014");
    EXPECT_EQ(stored("sign", 1, "sign_no"), tb::data::padRight("OLD7", 20));
    EXPECT_EQ(stored("sign", 1, "sign_id"), right("1"));
    EXPECT_EQ(stored("sign", 1, "notes"), "SIGN REINSTATED FROM HISTORY ON 06/30/2014");
    // Leaving the number now asks nothing.
    edit();
    // Forgets the messages of the reinstatement, so that whatever is shown after this comes from
    // leaving the number.
    prompter.clear();
    f.signNumberLeft();
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(PickerTest, OnlyWhileTheSignIsEdited) {
    // The form is open but not in edit mode. The empty `opened` shows that the call returned
    // before it reached the runner.
    openForm().historyPicker();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(sign().hasChanges());
}

TEST_F(PickerTest, FiveOrdersHandOverToEachOther) {
    tb::ui::DataContext c = ctx;
    const auto d = tb::signs::historyPickerDescriptor(tb::signs::HistoryOrder::Number, c);
    EXPECT_EQ(d.caption, "Select Sign ");
    EXPECT_EQ(d.title, "Select Sign From History ");
    EXPECT_EQ(d.sortLabel, "Sort Signs by:");
    QStringList captions, tags;
    for (const auto& s : d.sorts) {
        captions << s.caption;
        tags << s.tag;
        // The other members are twins; the own button re-sorts in place.
        EXPECT_EQ(s.twin, s.caption != "Sign #") << s.caption.toStdString();
        // A twin brings the twelve columns of the list it leads to. The list's own entry brings
        // none, since it re-sorts the rows already shown.
        EXPECT_EQ(s.columns.size(), s.twin ? 12u : 0u);
    }
    EXPECT_EQ(captions, (QStringList{"Road Name", "Route", "Sign ID", "Sign #", "MUTCD"}));
    EXPECT_EQ(tags, (QStringList{"roadname", "route", "sign_id", "sign_no", "legend"}));
    EXPECT_EQ(d.sorts[0].columns[0].field, "road_name");
    EXPECT_EQ(d.sorts[0].columns[0].width, 125);
    // The route list opens in route order; its own "Route" button re-sorts by slog2.
    const auto rt = tb::signs::historyPickerDescriptor(tb::signs::HistoryOrder::Route, c);
    EXPECT_EQ(rt.tag, "route");
    EXPECT_EQ(rt.sorts[1].caption, "Route");
    EXPECT_EQ(rt.sorts[1].tag, "slog2");
    EXPECT_FALSE(rt.sorts[1].twin);
    EXPECT_EQ(rt.sorts[0].tag, "roadname");
    EXPECT_TRUE(rt.sorts[0].twin);
}

TEST_F(PickerTest, OldSignFileCompletesTheSign) {
    tb::frame::TableDef old = *tb::frame::findTable("signold");
    // The old sign table is not among those the fixture makes, so a test that needs it creates it
    // before opening the form.
    tbtest::makeTable(root / "data", old,
                      {{{"SIGN_ID", "I000000000000000101"},
                        {"ROAD_NAME", "MILL CREEK ROAD"},
                        {"ROUTE_NO", "CR 12"},
                        {"LOG_POINT", "0.15"},
                        {"LEGEND", "R1-1"},
                        {"SIGN_NO", "A-101"},
                        {"NUMSIGN", "2"}},
                       {{"SIGN_ID", right("2")}, {"SIGN_NO", "A-102"}}});
    SignForm& f = openForm();
    edit();
    sign().replace("latitude", Value::dbl(41.5));
    // The order of the rounds matters: the first two must leave ID 1 in place, and only the third
    // may replace it. Each round checks the ID straight after its pick, so a wrong takeover shows
    // in its own round.
    for (auto [pick, field, wantId] :
         {std::tuple{"A-101", "sign.road_name", right("1")},  // another field: nothing
          std::tuple{"A-102", "sign.latitude", right("1")},   // an ID sign 2 carries
          std::tuple{"A-101", "sign.longitude", std::string("I000000000000000101")}}) {
        SCOPED_TRACE(field);
        choose = pick;
        prompter.clear();
        // True means that a row was picked, not that its data was taken: the refused second round
        // returns true as well.
        ASSERT_TRUE(tb::ui::openPicker("getsigno", field, fctx()));
        EXPECT_EQ(sign().text("sign_id"), tb::data::padRight(wantId, 20));
    }
    EXPECT_EQ(text("road_name"), "MILL CREEK ROAD");
    EXPECT_EQ(sign().get("numsign").asDouble(), 2);
    // The latitude typed before the picks survives, and below it the sign keeps its own number 100
    // although the old row carries A-101.
    EXPECT_EQ(sign().get("latitude").asDouble(), 41.5);
    EXPECT_EQ(text("sign_no"), "100");
    (void)f;
}

TEST_F(PickerTest, OldSignRefusalIsSaid) {
    tbtest::makeTable(root / "data", *tb::frame::findTable("signold"),
                      {{{"SIGN_ID", right("2")}, {"SIGN_NO", "A-102"}}});
    openForm();
    edit();
    choose = "A-102";
    tb::ui::openPicker("getsigno", "sign.latitude", fctx());
    // The message ends in the bare "2": the ID's leading blanks are trimmed off before it is
    // joined on.
    EXPECT_TRUE(prompter.showed(tb::signs::kOldSignTaken + "2"));
    EXPECT_EQ(sign().text("sign_id"), right("1"));
}

TEST_F(SignTest, DispatchersOfTheSignForm) {
    openForm();
    edit();
    // F5 in the number hands out the next one at once.
    vars.setText("popfield1", "");
    EXPECT_TRUE(tb::signs::nqxbpop().run("sign.sign_no", fctx()));
    EXPECT_EQ(tb::data::trim(sign().text("sign_no")), "1");
    // The old sign file is asked for only when it is there.
    prompter.clear();
    tb::signs::nqxbpop().run("sign.latitude", fctx());
    EXPECT_EQ(prompter.texts(), QStringList{"Old Sign File not found"});
    prompter.clear();
    tb::signs::nqxbpop2().run("sign.legend", fctx());
    EXPECT_EQ(prompter.texts(), QStringList{tb::ui::kNoPopup});
    // The quick form's sizes have no case there.
    EXPECT_LT(tb::signs::nqxbpop3().find("sign2.size"), 0);
    // find gives a negative result when a dispatcher has no case for the field, otherwise zero or
    // more.
    EXPECT_GE(tb::signs::nqxbpop().find("sign2.size"), 0);
    EXPECT_GE(tb::signs::nqxbpop3().find("sign2.sign_no"), 0);
}

}  // namespace
