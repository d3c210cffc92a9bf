// The pickers of current signs: what their list holds, their orders and hand-over, the
// write-back by calling name with the companions, the right click and "Add NEW Sign" with
// the quick sign form saved, reverted and used again.
#include "signs/active_pickers.h"

#include <QApplication>
#include <QTimer>

#include "sign_fixture.h"
#include "signs/signa.h"
#include "ui/picker.h"

using namespace signtest;
using tb::signs::HistoryOrder;
using tb::signs::Signa;

namespace {

// Filled with nines so that it sorts after the short right-justified IDs; the list test expects
// this record last in ID order.
const std::string kDriveBy(20, '9');

// Fixture for the picker tests. SetUp gives the calling tables and variables the placeholder "X",
// openPick supplies the cursor that stands in for an open picker, and onQuickForm answers the form
// that addNewSign and editSign bring up.
class ActiveSigns : public SignTest {
  protected:
    // The base SetUp runs first because the rows for "sign" are added to what it has prepared;
    // signs 1, 2 and 3 in the expected list are not added here. The files are filled before the
    // session opens them.
    void SetUp() override {
        SignTest::SetUp();
        make({"maint2", "insp2", "signpic", "rsal", "signmat", "project", "zlog"});
        // Four cases: a history copy marked by ACTIVITY and without a SIGN_ID, a drive-by log
        // record, sign 7 with its location fields filled, and sign 8 with a road name but no route
        // or legend. Sign 8 shows what a write-back does with blank companions.
        addRows("sign",
                {{{"SIGN_NO", "OLD7"}, {"ACTIVITY", "Y"}, {"ROAD_NAME", "ELSEWHERE"}},
                 {{"SIGN_ID", kDriveBy}, {"ROAD_NAME", "DRIVE BY LOG RECORD"}},
                 {{"SIGN_ID", right("7")},
                  {"SIGN_NO", "207"},
                  {"LEGEND", "W1-2"},
                  {"ROUTE_NO", "CR 12"},
                  {"ROAD_NAME", "MILL CREEK ROAD"},
                  {"LOG_POINT", "1.25"},
                  {"LOCCODE", "CR 12  01"},
                  {"FROMLOC", "SR 4"},
                  {"UNIT", "01"}},
                 {{"SIGN_ID", right("8")}, {"SIGN_NO", "208"}, {"ROAD_NAME", "ONLY ROAD"}}});
        // One record each, the one the caller stands on.
        for (auto [t, f] : {std::pair{"maint2", "SIGN_ID"}, std::pair{"insp2", "SIGN_ID"},
                            std::pair{"signpic", "SIGN_ID"}, std::pair{"rsal", "SIGNNUM"},
                            std::pair{"signmat", "SIGN_ID"}, std::pair{"project", "SIGN_NO"},
                            std::pair{"zlog", "SIGN_NO"}})
            addRows(t, {{{f, "X"}}});
        for (const char* t : {"maint2", "insp2", "signpic", "rsal", "signmat", "project", "zlog"})
            session.open(t, dataFile(std::string(t) + ".dbf"));
        // Variables that a report picker can be called from. They need a value beforehand so that
        // a test can tell a write from a variable left alone.
        for (const char* v : {"signb2", "signe2", "bsignid", "esignid", "s1signnob2", "s1signnoe2",
                              "bsignnum", "esignnum", "bsignnum2", "esignnum2", "legendb2"})
            vars.setText(v, "X");
    }
    // The picker's own cursor, as it opens.
    tb::data::Cursor& openPick(HistoryOrder o = HistoryOrder::Id) {
        // Tag and filter come from the descriptor, so the cursor holds the list the picker would
        // show. Both are set before goTop, which then lands on the first record that passes the
        // filter in that order. The cursor goes under the alias "sign2", and maint2 is selected
        // again afterwards as the caller's table.
        const tb::ui::PickerDescriptor d = tb::signs::activeSignPicker(o, ctx);
        tb::data::Cursor& c = session.open("sign2", dataFile("sign.dbf"));
        c.setOrder(tb::ui::fromQ(d.tag));
        c.setFilter({d.filter, "picker"});
        c.goTop();
        session.select("maint2");
        return c;
    }
    // Takes the bare number, such as "7", and compares it in the right-justified form of the
    // stored key. The result must be asserted, since the write-back works from the record the
    // cursor stands on.
    bool standOn(tb::data::Cursor& c, const std::string& id) {
        return c.locate(
            [&id](const tb::data::Cursor& x) { return x.text("sign_id") == right(id); });
    }
    // Strips trailing blanks only. A right-justified ID keeps its leading blanks, so checks on ID
    // fields add a full trim.
    std::string field(const char* alias, const char* f) {
        return tb::data::trimRight(session.cursor(alias).text(f));
    }
    void setField(const char* alias, const char* f, const std::string& v) {
        session.cursor(alias).replace(f, Value::text(v));
    }
    // Runs fn on the quick sign form once it is open.
    void onQuickForm(std::function<void(Signa&)> fn) {
        // Call this before the function that opens the form, because that function returns only
        // after the form has closed. The timer fires inside the form's event loop and looks for it
        // every 5 ms. It keeps looking until a visible form turns up, so arm it once for each form
        // expected.
        auto* t = new QTimer(QApplication::instance());
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, fn] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* s = qobject_cast<Signa*>(w);
                // A form closed earlier can still be among the top-level widgets until it is
                // destroyed; the visibility test passes over it.
                if (!s || !s->isVisible()) continue;
                // Stopped before fn runs, so that events handled while the form saves or reverts
                // cannot start fn a second time. The timer is inside its own signal here, hence
                // deleteLater rather than delete.
                t->stop();
                t->deleteLater();
                fn(*s);
                return;
            }
        });
        t->start();
    }
    // Counts the records of the table, not those of the filtered list, so history copies are
    // included. Records are appended, so the count is also the record number of the newest sign.
    uint32_t signCount() { return readTable("sign")->recordCount(); }
};

TEST_F(ActiveSigns, ListHoldsCurrentSignsOnlyInEachOrder) {
    // One row per order: its index tag, the field of the leading column, and the caption of the
    // sort button that belongs to that order.
    struct Case {
        HistoryOrder order;
        const char* tag;
        const char* first;
        const char* own;
    } cases[] = {
        {HistoryOrder::Id, "sign_id", "sign_id", "Sign ID"},
        {HistoryOrder::Number, "sign_no", "sign_no", "Sign #"},
        {HistoryOrder::RoadName, "roadname", "road_name", "Road Name"},
        {HistoryOrder::Route, "route", "route_no", "Route"},
        {HistoryOrder::Mutcd, "legend", "legend", "MUTCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const tb::ui::PickerDescriptor d = tb::signs::activeSignPicker(c.order, ctx);
        EXPECT_EQ(d.tag, c.tag);
        EXPECT_EQ(d.columns.front().field, c.first);
        EXPECT_EQ(d.caption, "Select Sign ");
        // The sizes are asserted, not just expected, because the lines below index into these
        // lists.
        ASSERT_EQ(d.buttons.size(), 1u);
        EXPECT_EQ(d.buttons.front().caption, "Add NEW Sign");
        EXPECT_TRUE(d.rightClick);
        EXPECT_EQ(d.hint, "Right Mouse Click to Edit Exisiting Sign Master File Record");
        ASSERT_EQ(d.sorts.size(), 5u);
        QStringList opens;
        for (const tb::ui::SortButton& b : d.sorts) {
            if (b.caption == c.own) {
                EXPECT_TRUE(b.opens.isEmpty());  // sorts in place
                // The route list re-sorts by route, road name and log point.
                EXPECT_EQ(b.tag, c.order == HistoryOrder::Route ? "slog2" : c.tag);
            }
            // Collected in button order for the comparison below, including the empty entry of the
            // button that sorts in place.
            opens << b.opens;
        }
        // The picker behind each button, in button order. In the ID order the third entry must be
        // empty and the rest stay: getsignrd, getsignrt, "", getsignno, getsignmu.
        const QStringList all = {"getsignrd", "getsignrt", "getsignid", "getsignno", "getsignmu"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(opens[i], d.sorts[size_t(i)].caption == c.own ? QString() : all[i]);
    }
    // Walks the ID order through the filter. The history copy has no SIGN_ID, so if it got
    // through, the list would show an extra empty string.
    tb::data::Cursor& pick = openPick();
    QStringList ids;
    for (bool at = pick.goTop(); at; at = pick.skip())
        ids << QString::fromStdString(tb::data::trim(pick.text("sign_id")));
    // No history copy; the drive-by log record is there.
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "7", "8", QString::fromStdString(kDriveBy)}));
}

TEST_F(ActiveSigns, WriteBackByCallingName) {
    // A name with a dot is a field of an open table, as alias.field; a name without one is a
    // variable. The second column says which value of the sign has to arrive there.
    struct Case {
        const char* name;
        const char* gets;  // "id", "no" or "legend"
    } cases[] = {
        {"maint2.sign_id", "id"}, {"insp2.sign_id", "id"},   {"signpic.sign_id", "id"},
        {"rsal.signnum", "id"},   {"signmat.sign_id", "id"}, {"signb2", "no"},
        {"signe2", "no"},         {"bsignid", "id"},         {"esignid", "id"},
        {"s1signnob2", "no"},     {"s1signnoe2", "no"},      {"bsignnum", "id"},
        {"esignnum", "id"},       {"bsignnum2", "id"},       {"esignnum2", "id"},
        {"legendb2", "legend"},   {"project.sign_no", "id"}, {"zlog.sign_no", "id"},
    };
    tb::data::Cursor& pick = openPick();
    ASSERT_TRUE(standOn(pick, "7"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const qsizetype dot = name.indexOf('.');
        // Reads the target back the same way it was named. The strings made by fromQ are
        // temporaries, but they last until the full expression ends, so their c_str() is valid
        // during the call.
        auto read = [&]() {
            if (dot < 0) return tb::data::trimRight(vars.text(c.name));
            return field(tb::ui::fromQ(name.left(dot)).c_str(),
                         tb::ui::fromQ(name.mid(dot + 1)).c_str());
        };
        // Reset right before the call, so the wanted value can only have come from this write-back
        // and not from an earlier pass of the loop.
        if (dot < 0)
            vars.setText(c.name, "X");
        else
            setField(tb::ui::fromQ(name.left(dot)).c_str(),
                     tb::ui::fromQ(name.mid(dot + 1)).c_str(), "X");
        tb::signs::writeBackSign(pick, name, ctx, true);
        // The cursor stays on sign 7 throughout, so the answer is one of its ID 7, its number 207
        // or its legend W1-2.
        const std::string want = std::string(c.gets) == "id"   ? "7"
                                 : std::string(c.gets) == "no" ? "207"
                                                               : "W1-2";
        EXPECT_EQ(tb::data::trim(read()), want);
    }
}

TEST_F(ActiveSigns, CompanionsAreCopiedOnlyWhenTheSignHasThem) {
    tb::data::Cursor& pick = openPick();
    // A material line takes the route and road name.
    setField("rsal", "route_no", "TR 1");
    // Old values are put in first, so that a copied companion can be told from one that was left
    // as it was.
    setField("rsal", "roadname", "OLD ROAD");
    ASSERT_TRUE(standOn(pick, "7"));
    tb::signs::writeBackSign(pick, "rsal.signnum", ctx, false);
    EXPECT_EQ(field("rsal", "route_no"), "CR 12");
    EXPECT_EQ(field("rsal", "roadname"), "MILL CREEK ROAD");
    // A blank route leaves the line's as it was; the road name still comes.
    setField("rsal", "route_no", "TR 1");
    ASSERT_TRUE(standOn(pick, "8"));
    tb::signs::writeBackSign(pick, "rsal.signnum", ctx, false);
    EXPECT_EQ(field("rsal", "route_no"), "TR 1");
    EXPECT_EQ(field("rsal", "roadname"), "ONLY ROAD");
    EXPECT_EQ(tb::data::trim(field("rsal", "signnum")), "8");

    // A work order takes the whole location from the ID order only.
    ASSERT_TRUE(standOn(pick, "7"));
    // The last argument tells whether the pick was made in the ID order. With false the ID is
    // still written, but the road name of the work order stays blank.
    tb::signs::writeBackSign(pick, "project.sign_no", ctx, false);
    EXPECT_EQ(tb::data::trim(field("project", "sign_no")), "7");
    EXPECT_EQ(field("project", "roadname"), "");
    tb::signs::writeBackSign(pick, "project.sign_no", ctx, true);
    EXPECT_EQ(field("project", "route"), "CR 12");
    EXPECT_EQ(field("project", "roadname"), "MILL CREEK ROAD");
    EXPECT_EQ(field("project", "loccode"), "CR 12  01");
    EXPECT_EQ(field("project", "fromloc"), "SR 4");
    EXPECT_EQ(field("project", "twp"), "01");
    // The sign's log point 1.25 reads back with the four decimals of the receiving field.
    EXPECT_EQ(session.cursor("project").number("beglog").toString(), "1.2500");
    // The same sign fields land under other names here: FROMLOC goes to location and ROAD_NAME to
    // rdname.
    tb::signs::writeBackSign(pick, "zlog.sign_no", ctx, true);
    EXPECT_EQ(field("zlog", "location"), "SR 4");
    EXPECT_EQ(field("zlog", "rdname"), "MILL CREEK ROAD");

    // A job takes the ID and nothing else.
    setField("maint2", "project", "P-1");
    // Called with true, the setting that brings the location to a work order, to show that a job
    // gets no companions even then.
    tb::signs::writeBackSign(pick, "maint2.sign_id", ctx, true);
    EXPECT_EQ(tb::data::trim(field("maint2", "sign_id")), "7");
    EXPECT_EQ(field("maint2", "project"), "P-1");
}

TEST_F(ActiveSigns, AddNewSignSavedRevertedAndUsedAgain) {
    tb::data::Cursor& pick = openPick();
    setField("maint2", "sign_id", "X");
    // Taken before anything is added; the later counts and record numbers are relative to it.
    const uint32_t before = signCount();

    // Saved: the new sign is stored with its ID and date, and the job points at it.
    onQuickForm([](Signa& f) { f.saveAndClose(); });
    auto id = tb::signs::addNewSign(pick, "maint2.sign_id", ctx);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, right("4"));
    EXPECT_EQ(signCount(), before + 1);
    EXPECT_EQ(stored("sign", before + 1, "sign_id"), right("4"));
    EXPECT_EQ(storedDate("sign", before + 1, "date"), "20140630");
    EXPECT_EQ(session.cursor("maint2").text("sign_id"), right("4"));
    // The picker goes on using this cursor after the form, so it must come back unbuffered,
    // whether the form was saved or reverted.
    EXPECT_EQ(pick.buffering(), tb::data::Buffering::None);

    // Reverted: no sign is left behind and the job keeps its sign; the ID drawn stays used.
    setField("maint2", "sign_id", "X");
    onQuickForm([](Signa& f) { f.revertAndClose(); });
    // An empty result is how the caller learns that no sign was added.
    EXPECT_FALSE(tb::signs::addNewSign(pick, "maint2.sign_id", ctx).has_value());
    EXPECT_EQ(signCount(), before + 1);
    EXPECT_EQ(field("maint2", "sign_id"), "X");
    EXPECT_FALSE(pick.hasChanges());
    EXPECT_EQ(pick.buffering(), tb::data::Buffering::None);

    // Used again: the next ID.
    onQuickForm([](Signa& f) { f.saveAndClose(); });
    id = tb::signs::addNewSign(pick, "maint2.sign_id", ctx);
    ASSERT_TRUE(id.has_value());
    // The first save drew 4 and the reverted form drew 5, which is not given out again, so this
    // sign gets 6 and the counter then stands at 7.
    EXPECT_EQ(*id, right("6"));
    EXPECT_EQ(session.cursor("maint2").text("sign_id"), right("6"));
    EXPECT_EQ(stored("signnum", 1, "nextnum"), right("7"));

    // From a report variable: the sign is added, the variable keeps its value.
    vars.setText("signb2", "X");
    onQuickForm([](Signa& f) { f.saveAndClose(); });
    EXPECT_TRUE(tb::signs::addNewSign(pick, "signb2", ctx).has_value());
    EXPECT_EQ(vars.text("signb2"), "X");
    // Three saves, three records; the reverted form in between adds nothing to the count.
    EXPECT_EQ(signCount(), before + 3);
}

TEST_F(ActiveSigns, AddNewSignFromAWorkRecordTakesItsLocation) {
    tb::data::Cursor& pick = openPick();
    tb::data::Cursor& zlog = session.cursor("zlog");
    // The work record is filled before the call, since the new sign takes its road name, location
    // and date from it.
    zlog.replace("route", Value::text("TR 140"));
    zlog.replace("rdname", Value::text("BIRCH HOLLOW ROAD"));
    zlog.replace("location", Value::text("CR 12"));
    zlog.replace("twp", Value::text("02"));
    zlog.replace("date", Value::date(tb::data::Date::fromYmd(2025, 5, 28)));
    onQuickForm([](Signa& f) { f.saveAndClose(); });
    auto id = tb::signs::addNewSign(pick, "zlog.sign_no", ctx);
    ASSERT_TRUE(id.has_value());
    // Read after the save, so it is the record number of the sign just added.
    const uint32_t n = signCount();
    // stored returns the field at full width, so the expected text is padded to 32 characters here
    // and to 30 for fromloc.
    EXPECT_EQ(stored("sign", n, "road_name"), tb::data::padRight("BIRCH HOLLOW ROAD", 32));
    EXPECT_EQ(stored("sign", n, "fromloc"), tb::data::padRight("CR 12", 30));
    EXPECT_EQ(storedDate("sign", n, "mantdate"), "20250528");
    EXPECT_EQ(zlog.text("sign_no"), *id);
}

TEST_F(ActiveSigns, RightClickEditsTheHighlightedSign) {
    tb::data::Cursor& pick = openPick();
    ASSERT_TRUE(standOn(pick, "8"));
    // The edit goes through the picker's own cursor, "sign2", which stands on sign 8; the form's
    // save then has to carry it to the table.
    onQuickForm([this](Signa& f) {
        session.cursor("sign2").replace("comments", Value::text("CHECKED"));
        f.saveAndClose();
    });
    tb::signs::editSign(pick, ctx);
    // Checked in the table rather than through the cursor, so a change still held in a buffer
    // would not pass. The scan runs over all records and leaves found false if sign 8 is missing.
    auto t = readTable("sign");
    bool found = false;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
        const auto rec = t->read(r);
        if (t->get(rec, t->fieldIndex("sign_id")).asText() == right("8"))
            found =
                tb::data::trimRight(t->get(rec, t->fieldIndex("comments")).asText()) == "CHECKED";
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(pick.buffering(), tb::data::Buffering::None);
}

}  // namespace
