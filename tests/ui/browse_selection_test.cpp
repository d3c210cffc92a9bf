// The browse-selection pattern: which bounds count as left at their defaults, conditions
// that compare typed values literally, the key stretch that seeks to From and stops past
// To, and the window's paired rows, memo starts and refused changes.
#include "ui/browse_selection.h"

#include <QDialog>
#include <QTimer>
#include <tuple>

#include "data/record_store.h"
#include "ui_fixture.h"
#include "support/values.h"

using namespace tb;
using tb::xbase::field;
using tbtest::UiTest;
using Op = ui::BrowseCondition::Op;

namespace {

// Checks browse ranges from the single bound up to the window. The default rules are tested on
// bare ranges with no table. The fixture tests add rows to an in-memory sign table, open a cursor
// on it in road-name order, then set a filter or build a grid model and compare the rows that come
// out, joined into one string. The window test shows the same dialog twice and compares its
// geometry.
data::Value txt(const std::string& s) { return data::Value::text(s); }
// The value is units divided by ten to the power of scale: num(225, 2) is 2.25.
data::Value num(int64_t units, int scale) {
    return data::Value::number(data::Decimal{units, scale});
}
using tbtest::day;

// The width decides what an untouched To looks like: Z in every position, so seven of them for a
// width of 7.
ui::SelectionRange textRange(int width) {
    return {QStringLiteral("Route"), "route_no", QStringLiteral("b"), QStringLiteral("e"), width};
}
ui::SelectionRange dateRange() {
    ui::SelectionRange r{QStringLiteral("Date"), "rdate", QStringLiteral("b"), QStringLiteral("e"),
                         0};
    // The To date that counts as untouched. Only this exact day does: one in 2100 is a real bound.
    r.farDate = data::Date::fromYmd(2099, 12, 31);
    return r;
}
ui::SelectionRange logRange() {
    ui::SelectionRange r{QStringLiteral("Log Point"), "log_point", QStringLiteral("b"),
                         QStringLiteral("e"), 0};
    r.mask = QStringLiteral("999.9999");
    // Bounds are rounded to this many places before they are compared with the defaults.
    r.decimals = 4;
    // 999.9999, the largest number the mask can hold and the default of the To side.
    r.highest = data::Decimal{9999999, 4};
    return r;
}

TEST(BrowseDefaults, WhichBoundsAddASide) {
    struct Case {
        const char* name;
        ui::SelectionRange range;
        bool to;
        data::Value bound;
        bool differs;
    };
    // A From is at its default when blank, empty or zero, a To when it equals the top of its
    // range. At four decimals 0.00004 rounds to 0 and adds nothing, while 0.00005 becomes 0.0001
    // and does. On the To side 999.99994 rounds to 999.9999, still the default. An emptied To date
    // is not the default, so it counts as a bound.
    const Case cases[] = {
        {"blank From", textRange(7), false, txt("       "), false},
        {"empty From", textRange(7), false, txt(""), false},
        {"typed From", textRange(7), false, txt("A"), true},
        {"Z to the width", textRange(7), true, txt("ZZZZZZZ"), false},
        {"z to the width, raised", textRange(7), true, txt("zzzzzzz"), false},
        {"ZZZ then blanks", textRange(7), true, txt("ZZZ    "), true},
        {"ZZZ", textRange(3), true, txt("ZZZ"), false},
        {"one Z short", textRange(32), true, txt(std::string(31, 'Z')), true},
        {"12/31/2099", dateRange(), true, day(2099, 12, 31), false},
        {"12/31/2100", dateRange(), true, day(2100, 12, 31), true},
        {"emptied To date", dateRange(), true, data::Value::date({}), true},
        {"empty From date", dateRange(), false, data::Value::date({}), false},
        {"From date", dateRange(), false, day(2014, 1, 1), true},
        {"log point 0", logRange(), false, num(0, 0), false},
        {"log point rounds to 0", logRange(), false, num(4, 5), false},
        {"log point rounds up", logRange(), false, num(5, 5), true},
        {"log point 999.9999", logRange(), true, num(9999999, 4), false},
        {"log point rounds to the top", logRange(), true, num(99999994, 5), false},
        {"log point below the top", logRange(), true, num(9999998, 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::boundDiffers(c.range, c.to, c.bound), c.differs);
    }
    // A screen that applies every side keeps the defaults as sides.
    data::Variables none;
    // Two ranges with two sides each give four conditions when every side is applied. No variable
    // holds a bound here, so otherwise none is left.
    EXPECT_EQ(ui::rangeConditions({textRange(7), dateRange()}, none, true).size(), 4u);
    EXPECT_TRUE(ui::rangeConditions({textRange(7), dateRange()}, none, false).empty());
}

class BrowsePattern : public UiTest {
  protected:
    // Counts the records read, to see how much of the table a walk touches.
    struct CountingStore : data::MemoryStore {
        using MemoryStore::MemoryStore;
        data::StoredRow read(uint32_t recno) override {
            ++reads;
            return MemoryStore::read(recno);
        }
        int reads = 0;
    };
    void SetUp() override {
        UiTest::SetUp();
        // add() appends its values by position, so this field order and the one there must change
        // together.
        store = std::make_shared<CountingStore>(
            "sign",
            std::vector<data::FieldDef>{field("SIGN_ID", 'C', 20), field("ROAD_NAME", 'C', 32),
                                        field("LOG_POINT", 'N', 8, 4), field("RDATE", 'D', 8),
                                        field("NOTES", 'M', 4)});
    }
    // Rows go straight into the store. The default log point is zero and the default date is
    // empty, which the date tests rely on.
    void add(const char* id, const char* road, data::Decimal lp = {}, data::Date d = {},
             const char* notes = "") {
        store->append(
            {txt(id), txt(road), data::Value::number(lp), data::Value::date(d), txt(notes)});
    }
    data::Cursor& open() {
        data::Cursor& c = session.open("sign", store);
        // The order's name and its leading field are what the tests hand to browseFilter, so that
        // the filter's key stretch belongs to this order.
        c.setOrder("log", data::fieldKey({"road_name"}));
        return c;
    }
    // Walks the cursor in its current order through the rows its filter admits and joins the road
    // names with bars, without their padding. The result is empty when no row passes. The cursor
    // is left at the end of the walk.
    static std::string roads(data::Cursor& c) {
        std::string s;
        for (bool ok = c.goTop(); ok; ok = c.skip(1))
            s += (s.empty() ? "" : "|") + data::trimRight(c.text("road_name"));
        return s;
    }
    static ui::BrowseCondition side(const char* f, Op op, data::Value v, int decimals = -1) {
        return {f, op, std::move(v), false, decimals};
    }
    std::shared_ptr<CountingStore> store;
};

// Each bound is compared as a whole value, without regard to case, and not as a prefix: "MAIN ST"
// sorts after "M", so a To of M excludes it, while MZZZ admits it. The road full of quotes and
// operators would admit every row if a bound were ever evaluated as an expression. It sorts first
// because a quote mark precedes the letters.
TEST_F(BrowsePattern, TypedValuesAreComparedLiterally) {
    for (const char* road : {"M", "MAIN ST", "O'NEIL ROAD", "OAK", "\") OR .T. OR (\"", "main st"})
        add("1", road);
    data::Cursor& c = open();
    struct Case {
        const char* name;
        std::vector<ui::BrowseCondition> all;
        const char* shown;  // in road-name order
    } cases[] = {
        {"M to M",
         {side("road_name", Op::AtLeast, txt("M")), side("road_name", Op::AtMost, txt("M"))},
         "M"},
        {"To M leaves out MAIN ST",
         {side("road_name", Op::AtMost, txt("M"))},
         "\") OR .T. OR (\"|M"},
        {"To MZZZ admits MAIN ST in both cases",
         {side("road_name", Op::AtLeast, txt("MA")), side("road_name", Op::AtMost, txt("MZZZ"))},
         "MAIN ST|main st"},
        {"an apostrophe is a character",
         {side("road_name", Op::AtLeast, txt("O'NEIL ROAD")),
          side("road_name", Op::AtMost, txt("O'NEIL ROAD"))},
         "O'NEIL ROAD"},
        {"expression text is a value",
         {side("road_name", Op::AtLeast, txt("\") OR .T. OR (\"")),
          side("road_name", Op::AtMost, txt("\") OR .T. OR (\""))},
         "\") OR .T. OR (\""},
        {"From above To",
         {side("road_name", Op::AtLeast, txt("Z")), side("road_name", Op::AtMost, txt("A"))},
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.setFilter(ui::browseFilter(k.all, "log", "road_name"));
        EXPECT_EQ(roads(c), k.shown);
        c.setOrder("");  // the stretch only narrows its own order: same rows in record order
        // Only lengths are compared below, because the same rows may come in another sequence:
        // "MAIN ST|main st" has 15 characters either way round. The order is put back at once for
        // the next case.
        std::string inRecordOrder = roads(c);
        c.setOrder("log", data::fieldKey({"road_name"}));
        EXPECT_EQ(inRecordOrder.size(), std::string(k.shown).size());
    }
    // The description quotes a value; it is never read back.
    EXPECT_EQ(ui::browseFilter({side("road_name", Op::AtLeast, txt("O'NEIL"))}).text,
              "UPPER(ROAD_NAME)>=\"O'NEIL\"");
}

TEST_F(BrowsePattern, NumbersRoundAndEmptyDatesAreEarliest) {
    // The log points sit on and just beside the bounds: 1.5000 and 2.2500 are the limits
    // themselves, 2.2501 and 1.4999 miss them by one unit in the last place. B and D keep an empty
    // date.
    add("1", "A", {15000, 4}, data::Date::fromYmd(2014, 5, 1));
    add("2", "B", {22500, 4});
    add("3", "C", {22501, 4}, data::Date::fromYmd(2016, 1, 1));
    add("4", "D", {14999, 4});
    data::Cursor& c = open();
    // The bounds 1.5 and 2.25 carry fewer decimals than the field and are compared at four places.
    // Both ends are inclusive.
    c.setFilter(ui::browseFilter({side("log_point", Op::AtLeast, num(15, 1), 4),
                                  side("log_point", Op::AtMost, num(225, 2), 4)}));
    EXPECT_EQ(roads(c), "A|B");
    // An empty date lies before any From, so B and D drop out here. The To filter below keeps them
    // and loses only C, dated 2016.
    c.setFilter(ui::browseFilter({side("rdate", Op::AtLeast, day(2014, 1, 1))}));
    EXPECT_EQ(roads(c), "A|C");
    c.setFilter(ui::browseFilter({side("rdate", Op::AtMost, day(2015, 1, 1))}));
    EXPECT_EQ(roads(c), "A|B|D");
}

TEST_F(BrowsePattern, ARangeOnTheLeadingKeySeeksToFromAndStopsPastTo) {
    // Fills the table with ROAD 1000 to ROAD 2999, so a walk over the whole order would be plain
    // to see in the count.
    for (int i = 0; i < 2000; ++i) add("1", ("ROAD " + std::to_string(1000 + i)).c_str());
    // These three fall within 1500 to 1502 once raised to capitals, yet are stored far from the
    // capital spellings in the key order.
    add("1", "road 1500 lower");
    add("1", "Road 1501 mixed");
    add("1", "ROAd 1502");
    data::Cursor& c = open();
    c.setFilter(ui::browseFilter({side("road_name", Op::AtLeast, txt("ROAD 1500")),
                                  side("road_name", Op::AtMost, txt("ROAD 1502"))},
                                 "log", "road_name"));
    // Without a stretch the count below would say nothing about seeking, so the test ends here if
    // there is none.
    ASSERT_TRUE(c.filter().stretch);
    // The records the walk tests.
    data::Filter counted = c.filter();
    int tested = 0;
    // Wraps the filter's own test to count its calls. The capture copies the old function before
    // the assignment replaces it, so the wrapper does not call itself. The stretch stays as it
    // was.
    counted.test = [&tested, inner = counted.test](const data::Cursor& r) {
        ++tested;
        return inner(r);
    };
    c.setFilter(counted);
    // Small letters sort after the capitals: the walk seeks on to each spelling.
    EXPECT_EQ(roads(c), "ROAD 1500|ROAD 1501|ROAD 1502|ROAd 1502|Road 1501 mixed|road 1500 lower");
    // Six rows match. The limit leaves room for a few rows that are tested and rejected where the
    // walk enters or leaves a spelling.
    EXPECT_LT(tested, 20);  // not the 2000 records

    // A To holding a character between the capitals and the small letters does not stop.
    c.setFilter(ui::browseFilter({side("road_name", Op::AtLeast, txt("ROAD 2999")),
                                  side("road_name", Op::AtMost, txt("ROAD 2999["))},
                                 "log", "road_name"));
    EXPECT_EQ(roads(c), "ROAD 2999");
    // Each row gives a stored key, the To bound and the key to seek next. "ROAD 1503" is past
    // "ROAD 1502" and agrees with it up to "ROAD 150". The last capital in that part, D, is made
    // small and the rest is cut, which gives "ROAd". From "ROAd 1503" the last capital is A, which
    // gives "ROa". "road 1503" has no capital left to lower.
    for (auto [stored, to, next] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"ROAD 1503", "ROAD 1502", "ROAd"},  // the last capital of the agreeing part
             {"ROAd 1503", "ROAD 1502", "ROa"},
             {"road 1503", "ROAD 1502", "(none)"},
             {"SAND", "ROAD", "a"},  // small letters sort after S and may pass
             {"ROAD 1501", "ROAD 1502", "(walk on)"},
             {"ROAD[", "ROAD", "ROAd"},
         }) {
        SCOPED_TRACE(stored);
        // There are three outcomes: no value means the key is not past To and the walk goes on, a
        // null value means no later spelling is left, and text is the key to seek.
        std::optional<data::Value> v = ui::nextCaseVariant(stored, to);
        EXPECT_EQ(!v ? "(walk on)" : v->isNull() ? "(none)" : v->asText(), next);
    }
}

TEST_F(BrowsePattern, PairedRowsSkipBlankIdsAndShowTheJobsColumns) {
    add("1", "ASH");
    add("2", "BIRCH");
    add("", "HISTORY COPY");
    add("3", "CEDAR");
    auto jobs = std::make_shared<data::MemoryStore>(
        "maint2", std::vector<data::FieldDef>{field("SIGN_ID", 'C', 20), field("NOTES", 'M', 4)});
    // Two jobs must never produce a row: the one with a blank ID, although HISTORY COPY is blank
    // too, and the one for sign 9, which does not exist. CEDAR has no job and stays out as well.
    // Sign 2 has two jobs, stored with "second" ahead of "first", and they are expected in that
    // record order.
    for (auto [id, note] :
         std::vector<std::pair<const char*, const char*>>{{"2", "second of birch"},
                                                          {"1", "only ash"},
                                                          {"", "no sign"},
                                                          {"2", "first of birch"},
                                                          {"9", "missing sign"}})
        jobs->append({txt(id), txt(note)});
    data::Cursor& sign = open();
    data::Cursor& job = session.open("maint2", jobs);
    // The paired table needs an order on the pairing field, so that its matches can be found by
    // key.
    job.setOrder("sign_id", data::fieldKey({"sign_id"}));
    std::vector<ui::GridColumn> cols = {
        {.controlSource = "sign.road_name", .header = "road_name"},
        {.controlSource = "maint2.notes", .header = "Notes", .firstChars = 5}};
    // Builds a fresh model for the pairing and joins its rows as road:notes. Only the road is
    // trimmed, since the five-character start of "only ash" is "only " and its closing blank is
    // part of what is checked.
    auto rowsOf = [&](data::Cursor& main, ui::GridPairing p) {
        ui::CursorModel m(main, cols, nullptr, p);
        std::string s;
        for (int r = 0; r < m.rowCount(); ++r)
            s += (r ? "|" : "") +
                 m.data(m.index(r, 0), Qt::DisplayRole).toString().trimmed().toStdString() + ":" +
                 m.data(m.index(r, 1), Qt::DisplayRole).toString().toStdString();
        // The shortened notes column must not accept edits.
        EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
        return s;
    };
    // Signs drive: each sign followed by each of its jobs.
    EXPECT_EQ(rowsOf(sign, {&job, "sign_id", "sign_id", true}),
              "ASH:only |BIRCH:secon|BIRCH:first");
    // Jobs drive: one row per job whose sign is found, never a blank one.
    sign.setOrder("sign_id", data::fieldKey({"sign_id"}));
    // The jobs come in sign_id order, so the output matches that of the sign-driven view although
    // the other table leads.
    EXPECT_EQ(rowsOf(job, {&sign, "sign_id", "sign_id", false}),
              "ASH:only |BIRCH:secon|BIRCH:first");
    // (columns name their table: with jobs driving, the road comes from the paired sign)
}

TEST_F(BrowsePattern, ARefusedChangeLeavesTheStoredValue) {
    add("1", "ASH");
    data::Cursor& c = open();
    c.goTop();
    std::vector<ui::GridColumn> cols = {{.controlSource = "road_name", .header = "road"}};
    // The rule admits ELM only; the stored ASH breaks it already.
    cols[0].refuse = [](const data::Value& v) {
        // An empty string admits the value, and any other string refuses it and is the message
        // shown. The value is trimmed because a text field may come padded to its width.
        return data::trim(v.asText()) == "ELM" ? QString() : QStringLiteral("Must be Y or N");
    };
    ui::CursorModel m(c, cols);
    prompter.then(0);
    // The refusal must show in three places: the return value, the message and the unchanged
    // record.
    EXPECT_FALSE(m.setData(m.index(0, 0), QStringLiteral("OAK"), Qt::EditRole));
    EXPECT_TRUE(prompter.showed(QStringLiteral("Must be Y or N")));
    EXPECT_EQ(data::trimRight(c.text("road_name")), "ASH");
    // Forgets the first message, so the checks below see only what the later edits cause.
    prompter.clear();
    // ASH would fail the rule, but it equals the stored value, so the edit succeeds without a
    // message. A user can thus leave a cell whose old value breaks the rule.
    EXPECT_TRUE(m.setData(m.index(0, 0), QStringLiteral("ASH"), Qt::EditRole));  // no change
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(m.setData(m.index(0, 0), QStringLiteral("ELM"), Qt::EditRole));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(data::trimRight(c.text("road_name")), "ELM");
}

TEST_F(BrowsePattern, TheWindowKeepsItsSizeAndPositionUnderItsLayoutName) {
    add("1", "ASH");
    data::Cursor& c = open();
    c.goTop();
    // The name "roadsNE" serves twice: the dialog is found by it below, and its geometry is kept
    // under it between the two showings.
    ui::BrowseView view{&c, {}, {{.controlSource = "road_name", .header = "road"}}, false, false,
                        "roadsNE", {}};
    // Shows the window; move (when set) places it before it closes.
    auto show = [&](std::optional<QRect> place) {
        QRect seen;
        QObject scope;  // the timer dies with the call
        // Must be set before the window opens: showBrowseWindow returns only once the dialog
        // closes, and the timer fires from the event loop running inside that call.
        QTimer::singleShot(0, &scope, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() &&
                                                        d->objectName() == "roadsNE") {
                    // Placed before the geometry is read, so the returned rectangle already
                    // reflects the move.
                    if (place) d->setGeometry(*place);
                    seen = d->geometry();
                    // Closes the dialog, which lets showBrowseWindow return.
                    d->accept();
                    return;
                }
            ADD_FAILURE() << "no browse window";
        });
        ui::showBrowseWindow(view, ctx);
        return seen;
    };
    const QRect placed(120, 80, 640, 360);
    show(placed);
    // Nothing is moved this time, so the geometry seen is what the window restored by itself. Size
    // and position are compared separately, so a failure tells which one was lost.
    const QRect again = show(std::nullopt);
    EXPECT_EQ(again.size(), placed.size());
    EXPECT_EQ(again.topLeft(), placed.topLeft());
}

}  // namespace
