// The generic picker and the dispatcher engine: what is written on a pick, what Esc
// leaves alone, and which case a name reaches.
#include "ui/picker.h"

#include <QPushButton>
#include <QTimer>

#include "ui/dispatcher.h"
#include "ui/grid.h"
#include "ui_fixture.h"
#include "xbase/compound_index.h"

using namespace tb::ui;
using tb::xbase::field;
using tb::xbase::Value;
using tbtest::UiTest;

namespace {

// Runs fn on the picker once it is showing.
void whenShown(std::function<void(Picker&)> fn) {
    // The zero timer fires at the next turn of an event loop, and runPicker runs that loop while
    // its window is up. whenShown must therefore be called before runPicker, which returns only
    // after the picker has closed. The lambda holds its own copy of fn, as this call is over by
    // then.
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<Picker*>(w); p && p->isVisible()) {
                // Takes the first visible picker and looks only once. If none is showing, fn does
                // not run.
                fn(*p);
                return;
            }
    });
}

// Rows count from 0 in the order the list shows, which depends on the tag in use. Return is sent
// to the list, as a user would press it.
void pickRow(Picker& p, int row) {
    p.list()->setCurrentIndex(p.list()->model()->index(row, 0));
    QTest::keyClick(p.list(), Qt::Key_Return);
}

// Gives each test a list table in unsorted record order (C300, C100, C200) and a caller's table
// with its cursor on record 2. Record 1 already holds a road and a size, so a test can see whether
// a pick overwrites them; record 2 is blank there.
class PickerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        tbtest::makeTable(
            dataFile("culvert.dbf"),
            {field("CULVNUM", 'C', 8), field("ROADNAME", 'C', 12), field("SIZE", 'C', 6)},
            {{"C300", "OAK ST", "24IN"}, {"C100", "ELM ST", ""}, {"C200", "ASH ST", "12IN"}});
        tbtest::makeTable(dataFile("rsal.dbf"),
                          {field("CULVERTNUM", 'C', 8), field("ROADNAME", 'C', 12),
                           field("SIZE", 'C', 6), field("COMMENTS", 'C', 10)},
                          {{"", "OLD ROAD", "OLD", ""}, {"", "", "", "second"}});
        auto& rsal = session.open("rsal", dataFile("rsal.dbf"));
        // Picks stay in the buffer, so hasChanges shows whether anything was written and revert
        // takes it back.
        rsal.setBuffering(tb::data::Buffering::Table);
        rsal.go(2);
        // The folder in the table path does not exist here; the file is found by its name in the
        // data folder. The stem matches names with "culvn" from the second character on. A pick
        // for rsal.culvertnum also copies the road, and copies the size only when the source has
        // one.
        desc = {
            .table = "c:\\sibling\\culvert.dbf",
            .alias = "culvert2",
            .caption = "Culverts",
            .columns = {{"culvnum", 80, "Culvert #"}, {"roadname", 120, "Road"}},
            .stems = {{2, "culvn"}},
            .copies = {{"rsal.culvertnum",
                        {{"roadname", "roadname"}, {"size", "size", CopyPair::When::NotBlank}}}}};
    }
    tb::data::Cursor& rsal() { return session.cursor("rsal"); }
    PickerDescriptor desc;
};

TEST_F(PickerTest, PickWritesKeyAndCompanionsIntoTheCallersRecord) {
    whenShown([](Picker& p) { pickRow(p, 0); });  // record order: C300
    EXPECT_TRUE(runPicker(desc, "rsal.culvertnum", ctx));
    EXPECT_EQ(rsal().recno(), 2);  // the caller's pointer did not move
    EXPECT_EQ(rsal().text("culvertnum"), "C300    ");
    EXPECT_EQ(rsal().text("roadname"), "OAK ST      ");
    EXPECT_EQ(rsal().text("size"), "24IN  ");
    EXPECT_FALSE(session.isOpen("culvert2"));  // closed when done
    // The picker opens and selects a cursor of its own, so the caller's selection has to be put
    // back.
    EXPECT_EQ(session.selectedAlias(), "rsal");
}

TEST_F(PickerTest, BlankSourceLeavesTargetAndOtherNamesGetTheKeyAlone) {
    rsal().go(1);
    // Without a tag the list keeps record order, which makes row 1 C100.
    desc.tag.clear();
    whenShown([](Picker& p) { pickRow(p, 1); });  // C100, blank size
    runPicker(desc, "rsal.culvertnum", ctx);
    // C100 has no size, so the NotBlank pair keeps OLD. The road has no such condition and is
    // replaced.
    EXPECT_EQ(rsal().text("size"), "OLD   ");
    EXPECT_EQ(rsal().text("roadname"), "ELM ST      ");

    // Letter case counts: "RSAL.CULVERTNUM" is not the copy target.
    rsal().revert();
    rsal().go(1);
    whenShown([](Picker& p) { pickRow(p, 0); });
    runPicker(desc, "RSAL.culvertnum", ctx);
    // The field itself is found whatever the letter case, so the key arrives. The copy list wants
    // the exact name, so the road stays.
    EXPECT_EQ(rsal().text("culvertnum"), "C300    ");
    EXPECT_EQ(rsal().text("roadname"), "OLD ROAD    ");
}

TEST_F(PickerTest, EscapeChangesNothing) {
    whenShown([](Picker& p) { QTest::keyClick(p.list(), Qt::Key_Escape); });
    EXPECT_FALSE(runPicker(desc, "rsal.culvertnum", ctx));
    EXPECT_FALSE(rsal().hasChanges());
    EXPECT_EQ(rsal().recno(), 2);
    EXPECT_FALSE(session.isOpen("culvert2"));
}

TEST_F(PickerTest, RangeVariableByStemTouchesNoTable) {
    // In "bculvnum" the stem begins at character 2. The name has no alias, so the key goes to the
    // variable and the caller's record is left alone.
    vars.declare("bculvnum", Value::text("        "));
    whenShown([](Picker& p) { pickRow(p, 2); });
    runPicker(desc, "bculvnum", ctx);
    EXPECT_EQ(vars.text("bculvnum"), "C200    ");
    EXPECT_FALSE(rsal().hasChanges());
}

TEST_F(PickerTest, CallersOwnCursorOnTheSameAliasKeepsItsPlace) {
    auto& own = session.open("culvert2", dataFile("culvert.dbf"));
    own.go(3);
    // Opening a table selects it, so rsal is selected again to stand as the caller's table.
    session.select("rsal");
    whenShown([](Picker& p) { pickRow(p, 0); });
    runPicker(desc, "rsal.culvertnum", ctx);
    // A picker closes only a cursor it opened itself. An alias that was open before stays open, on
    // the record where its owner left it.
    ASSERT_TRUE(session.isOpen("culvert2"));
    EXPECT_EQ(session.cursor("culvert2").recno(), 3);
}

TEST_F(PickerTest, EmptyListOffersNothing) {
    // Rejects every record. Return then has no row to take and writes nothing, and Escape is sent
    // after it to end the picker.
    desc.filter = [](const tb::data::Cursor&) { return false; };
    whenShown([](Picker& p) {
        QTest::keyClick(p.list(), Qt::Key_Return);
        QTest::keyClick(p.list(), Qt::Key_Escape);
    });
    EXPECT_FALSE(runPicker(desc, "rsal.culvertnum", ctx));
    EXPECT_FALSE(rsal().hasChanges());
}

// Adds an index with a tag for each order and a sort button for each tag. By number the list reads
// C100, C200, C300; by road it reads ASH ST, ELM ST, OAK ST.
class SortedPicker : public PickerTest {
  protected:
    void SetUp() override {
        PickerTest::SetUp();
        // The tags are built with the table open exclusively, before any picker opens it.
        auto t = tb::xbase::Table::open(dataFile("culvert.dbf"), tb::xbase::OpenMode::Exclusive);
        auto cdx = tb::xbase::CompoundIndex::create(*t, dataFile("culvert.cdx"));
        tb::xbase::TagSpec byNumber, byRoad;
        byNumber.name = "culvnum";
        byNumber.keyExpr = "CULVNUM";
        byRoad.name = "roadname";
        byRoad.keyExpr = "ROADNAME";
        cdx->createTags({byNumber, byRoad});
        cdx->close();
        desc.tag = "culvnum";
        desc.typeAhead = true;
        // The second order brings its own columns with the road first, which is how the tests
        // recognise the twin.
        desc.sorts = {{"Number", "culvnum", true, {}},
                      {"Road", "roadname", true, {{"roadname", 120, "Road"}, {"culvnum", 80}}}};
    }
};

TEST_F(SortedPicker, TwinOpensInItsOrderAndEscapeThereWritesNothing) {
    std::vector<QString> firstColumns;
    whenShown([&](Picker& p) {
        // The button of the own order re-sorts in place; the other opens the twin.
        p.findChildren<QPushButton*>()[0]->click();
        EXPECT_TRUE(p.isVisible());
        p.findChildren<QPushButton*>()[1]->click();
        // Queued from inside the first picker's callback, so it runs at a later turn of the event
        // loop, when the twin is the visible picker.
        whenShown([&](Picker& twin) {
            firstColumns.push_back(twin.list()->model()->headerData(0, Qt::Horizontal).toString());
            firstColumns.push_back(twin.list()->model()->index(0, 0).data().toString().trimmed());
            QTest::keyClick(twin.list(), Qt::Key_Escape);
        });
    });
    // One call covers both windows. Escape in the twin ends the whole pick and does not lead back
    // to the first list.
    EXPECT_FALSE(runPicker(desc, "rsal.culvertnum", ctx));
    EXPECT_EQ(firstColumns, (std::vector<QString>{"Road", "ASH ST"}));
    EXPECT_FALSE(rsal().hasChanges());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<Picker*>(w) && w->isVisible());
}

TEST_F(SortedPicker, TwinPickWritesAsTheFirstWouldAndTypeAheadSeeks) {
    whenShown([&](Picker& p) {
        p.findChildren<QPushButton*>()[1]->click();
        whenShown([](Picker& twin) {
            // The letters are sought in the twin's order, by road and without regard to case: "el"
            // lands on ELM ST, and Return takes its key, C100.
            QTest::keyClicks(twin.list(), "el");
            QTest::keyClick(twin.list(), Qt::Key_Return);
        });
    });
    EXPECT_TRUE(runPicker(desc, "rsal.culvertnum", ctx));
    EXPECT_EQ(rsal().text("culvertnum"), "C100    ");
    EXPECT_EQ(rsal().text("roadname"), "ELM ST      ");
}

TEST(PopupCaseTable, MatchesWholeNamesAndFixedCharacters) {
    std::vector<QString> opened;
    auto open = [&](QString tag) {
        return [&opened, tag](const QString&) { opened.push_back(tag); };
    };
    // Positions count from 1. In "sign.legend" the l is character 6, and in "broadnameb2" the stem
    // follows one leading letter. Plain "roadname" fails because its stem starts at character 1.
    Dispatcher d({PopupCase::name("sign.road_name", open("road")),
                  PopupCase::chars(2, "roadn", open("range")),
                  PopupCase::chars(6, "legend", open("legend"))});
    struct Case {
        const char* name;
        int index;
    } cases[] = {
        {"sign.road_name", 0},  {"sign.road_name   ", 0},  // trailing blanks aside
        {"SIGN.ROAD_NAME", -1}, {"sign.road_nam", -1},     // case counts; whole name only
        {"broadnameb2", 1},     {"eroadnamee2", 1},        // b/e prefix then the stem
        {"roadname", -1},       {"sign.legend", 2},       {"sign.Legend", -1}, {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(d.find(c.name), c.index) << c.name;
    // A stem that must end the name.
    const PopupCase tail = PopupCase::make(PopupCase::Match::Tail, 3, "rdname", "getroad", {});
    EXPECT_TRUE(tail.matches("xxrdname"));
    EXPECT_TRUE(tail.matches("xxrdname  "));
    EXPECT_FALSE(tail.matches("xxrdnames"));
    EXPECT_FALSE(tail.matches("xrdname"));
}

class DispatcherTest : public UiTest {};

TEST_F(DispatcherTest, DeclaresPopfieldTestsTheSiblingTableAndReselects) {
    tbtest::makeTable(dataFile("rsal.dbf"), {field("GUARDNUM", 'C', 8)}, {{""}});
    session.open("rsal", dataFile("rsal.dbf"));
    QString during;
    Dispatcher d({PopupCase::name("rsal.guardnum", [&](const QString&) {
                      // popfield exists only while the case runs, so it has to be read from inside
                      // the handler.
                      during = toQ(vars.text("popfield"));
                      // Leaves nothing selected, so the later check proves that run selects the
                      // caller's table again.
                      session.select("");
                  }).needs("guard", "Guardrail")});
    // The table named in needs is looked for first. Without it the user gets the message, run
    // returns false and the handler is not called, so during stays empty.
    EXPECT_FALSE(d.run("rsal.guardnum", ctx));
    EXPECT_EQ(prompter.texts().back(), "Guardrail File not found");
    EXPECT_TRUE(during.isEmpty());

    // A name in capitals still satisfies "guard", and a table without records is enough, as the
    // test is only for the file.
    tbtest::makeTable(dataFile("GUARD.DBF"), {field("GUARDNUM", 'C', 8)}, {});
    EXPECT_TRUE(d.run("rsal.guardnum", ctx));
    EXPECT_EQ(during, "rsal.guardnum");
    EXPECT_FALSE(vars.exists("popfield"));
    EXPECT_EQ(session.selectedAlias(), "rsal");

    EXPECT_FALSE(d.run("rsal.other", ctx));
    EXPECT_EQ(prompter.texts().back(), kNoPopup);
}

TEST_F(DispatcherTest, RowNamingAPickerNotYetRegisteredReachesItOnceRegistered) {
    tbtest::makeTable(dataFile("rsal.dbf"), {field("GUARDNUM", 'C', 8)}, {{""}});
    session.open("rsal", dataFile("rsal.dbf"));
    // The registry is shared by the whole process. A copy is kept and put back at the end, so
    // later tests do not meet these entries.
    const PickerRegistry saved = pickers();
    // The rows hold only the picker's name, which is looked up at each run and not when the
    // dispatcher is built.
    const Dispatcher d = Dispatcher::rows({{PopupCase::Match::Name, 1, "rsal.guardnum", "getguard"},
                                           {PopupCase::Match::Chars, 2, "guard", "getguard"}});
    pickers().remove("getguard");
    // True because a case matched the name, even though all it could do was show the message.
    // openPicker, called directly below, returns false for an unknown name.
    EXPECT_TRUE(d.run("rsal.guardnum", ctx));
    EXPECT_EQ(prompter.texts(), QStringList{"Feature not available."});
    EXPECT_FALSE(vars.exists("popfield"));
    EXPECT_EQ(session.selectedAlias(), "rsal");

    // A later subsystem registers it; the dispatcher built before reaches it by name, with
    // the caller's context and popfield declared while it is open.
    pickers().replace("getguard", [this](const DataContext& c) {
        EXPECT_EQ(c.session, &session);
        PickerDescriptor p;
        p.caption = "Select Guardrail";
        return p;
    });
    QStringList heard;
    // The runner takes the place of opening a window and gets what the window would have had. It
    // also reads the popfield variable, which must be declared by then.
    pickers().setRunner([&](const QString& name, const PickerDescriptor& p, const QString& popfield,
                            const DataContext&) {
        heard << name << p.caption << popfield << toQ(vars.text("popfield"));
        return true;
    });
    prompter.clear();
    // One letter and then "guard" from character 2, so the second row is the one reached.
    EXPECT_TRUE(d.run("xguardb2", ctx));
    EXPECT_EQ(heard, (QStringList{"getguard", "Select Guardrail", "xguardb2", "xguardb2"}));
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_FALSE(vars.exists("popfield"));

    // Named directly, as a form's own button would.
    heard.clear();
    EXPECT_TRUE(openPicker("getguard", "rsal.guardnum", ctx));
    EXPECT_EQ(heard.value(0), "getguard");
    pickers() = saved;
    // The saved copy had no getguard, so putting it back removes the name again.
    EXPECT_FALSE(pickers().has("getguard"));
    EXPECT_FALSE(openPicker("getguard", "rsal.guardnum", ctx));
    EXPECT_EQ(prompter.texts().back(), "Feature not available.");
}

TEST_F(DispatcherTest, ProgramsAndChoicesStandUnderPickerNames) {
    const PickerRegistry saved = pickers();
    QStringList heard;
    // A program is called outright in place of a described list. The registry reports the name as
    // present but has no descriptor for it, and the program's own result is what openPicker
    // returns.
    pickers().replaceProgram("getcount", [&heard](const QString& popfield, const DataContext&) {
        heard << "program " + popfield;
        return true;
    });
    EXPECT_TRUE(pickers().has("getcount"));
    EXPECT_FALSE(pickers().descriptor("getcount", ctx));
    EXPECT_TRUE(openPicker("getcount", "bcount", ctx));
    // A test's runner hears programs too, with an empty descriptor.
    pickers().setRunner([&heard](const QString& name, const PickerDescriptor& d,
                                 const QString& popfield, const DataContext&) {
        heard << name + u' ' + popfield + u' ' + d.table;
        // The program would have returned true. The false from openPicker shows that the runner
        // was called in its place.
        return false;
    });
    EXPECT_FALSE(openPicker("getcount", "bcount", ctx));
    // A picker under the name takes the program's place, and the other way round.
    pickers().replace("getcount", [](const DataContext&) {
        PickerDescriptor d;
        d.table = "count.dbf";
        return d;
    });
    // A name holds either a picker or a program, and registering one drops the other.
    EXPECT_FALSE(pickers().program("getcount"));
    EXPECT_FALSE(openPicker("getcount", "bcount", ctx));
    pickers().replaceProgram("getcount", [](const QString&, const DataContext&) { return true; });
    EXPECT_FALSE(pickers().descriptor("getcount", ctx));
    EXPECT_EQ(heard,
              (QStringList{"program bcount", "getcount bcount ", "getcount bcount count.dbf"}));

    // A case that chooses as it runs: its picker and table test, or nothing at all.
    QString choice;
    // The choice is made at each run. An empty one counts as handled and shows nothing; a filled
    // one gives the picker, the table to look for and the title for the message.
    Dispatcher d(
        {PopupCase::chosen(PopupCase::Match::Chars, 2, "kind", [&choice](const DataContext&) {
            if (choice.isEmpty()) return PopupChoice{};
            return PopupChoice{choice, "nosuch", "Kind"};
        })});
    heard.clear();
    prompter.clear();
    EXPECT_TRUE(d.run("xkind", ctx));
    choice = "getcount";
    // The picker exists but its table does not, so the table test stops the run before the runner
    // hears of it.
    EXPECT_FALSE(d.run("xkind", ctx));
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"Kind File not found"});
    pickers() = saved;
}

}  // namespace
