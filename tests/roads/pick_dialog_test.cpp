// The road pickers as the user meets them: their lists and order, type-ahead, a pick
// from the road form, and Esc, with the caller's own rdmast left where it stood.
#include <QLabel>

#include "pick_fixture.h"
#include "roads/pickers.h"
#include "ui/grid.h"

using namespace tb::roads;
using roadtest::RoadTest;
using roadtest::whenPicker;
using tb::ui::Picker;

namespace {

// Strips blanks at the end only, so a field padded to its width compares equal to its bare text;
// an all-blank field comes back empty and leading blanks stay.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The first column of every listed row, and the caption and title shown.
struct Seen {
    QString caption, title;
    QStringList firstColumn;
};

// Appends to seen.firstColumn without clearing it, so each picker needs a fresh Seen. A dialog
// with no QLabel leaves the title empty.
void look(Picker& p, Seen& seen) {
    seen.caption = p.windowTitle();
    if (auto* l = p.findChild<QLabel*>()) seen.title = l->text();
    // The model may load its rows in portions. Until canFetchMore turns false, rowCount covers
    // just the part loaded so far and a long list would be compared short.
    auto* m = p.list()->model();
    while (m->canFetchMore({})) m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r)
        seen.firstColumn << m->index(r, 0).data().toString().trimmed();
}

class PickDialog : public RoadTest {
  protected:
    // The caller stands on record 2 (S100, ELM ST, R10) and table buffering holds writes back, so
    // a moved pointer shows in recno and a stray write in hasChanges.
    void SetUp() override {
        RoadTest::SetUp();
        auto& road = session.open("rdmast", data("rdmast.dbf"));
        road.setBuffering(tb::data::Buffering::Table);
        road.go(2);
    }
    tb::data::Cursor& road() { return session.cursor("rdmast"); }
};

// The records are stored as S300, S100, S200, so no expected list can come out right by plain
// record order. S200 has no route, which puts the blank entry first in the route list.
TEST_F(PickDialog, ListsInTheirOrderWithTheirTitles) {
    struct Case {
        const char* picker;
        const char* caption;
        const char* title;
        QStringList rows;
    } cases[] = {
        {"gettwp", "Select Township", "Select Township", {"T01", "T02"}},  // by name
        {"getroad",
         "Select Road Section",
         "Select Road Section By Road Name",
         {"ASH ST", "ELM ST", "OAK ST"}},
        {"getroute", "Select Road Section", "Select Road Section by Route", {"", "R10", "R30"}},
        {"getrdsec", "Select Road Section", "Select Road Section", {"S100", "S200", "S300"}},
        // Only a section whose route is its own snow route; a blank route never.
        {"getsnrte", "Select Road Section", "Select Snow Route", {"R30"}},
        {"getrdblc",
         "Select Road Section",
         "Select Road Beginning Location",
         {"ASHFORD", "FIRST", "MAIN"}},
    };
    for (const Case& c : cases) {
        Seen seen;
        // The handler is set up before openPicker is called, because Esc has to be pressed while
        // the picker is open; its result, false for no pick, is checked afterwards.
        whenPicker([&seen](Picker& p) {
            look(p, seen);
            QTest::keyClick(p.list(), Qt::Key_Escape);
        });
        EXPECT_FALSE(tb::ui::openPicker(c.picker, "rdmast.loccode", ctx));
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.firstColumn, c.rows) << c.title;
    }
    EXPECT_FALSE(road().hasChanges());
}

TEST_F(PickDialog, RoadFormPickStoresTheKeyAloneAndLeavesTheCallersPointer) {
    whenPicker([](Picker& p) {
        // Of ASH ST, ELM ST and OAK ST only the last begins with OA, so Return takes record 1, a
        // different record from the caller's.
        QTest::keyClicks(p.list(), "OA");  // type-ahead on the road name
        QTest::keyClick(p.list(), Qt::Key_Return);
    });
    EXPECT_TRUE(tb::ui::openPicker("getroad", "rdmast.roadname", ctx));
    // The pick came from record 1 but is written into record 2. Copied companions would have
    // turned R10 into R30 and S100 into S300.
    EXPECT_EQ(road().recno(), 2);
    EXPECT_EQ(trimmed(road().text("roadname")), "OAK ST");
    EXPECT_EQ(trimmed(road().text("route")), "R10");  // no companions on the road form
    EXPECT_EQ(trimmed(road().text("loccode")), "S100");
    EXPECT_FALSE(session.isOpen("rdmasts"));
    EXPECT_EQ(session.selectedAlias(), "rdmast");
}

// Lower-case t02 has to find T02, the second row. The target is a variable, so the road table's
// buffer must stay unchanged.
TEST_F(PickDialog, TownshipTypeAheadMatchesTheIdentifierNotTheName) {
    vars.setText("unitb2", "");
    whenPicker([](Picker& p) {
        QTest::keyClicks(p.list(), "t02");  // listed by name: ALDERTON (T01) first
        QTest::keyClick(p.list(), Qt::Key_Return);
    });
    EXPECT_TRUE(tb::ui::openPicker("gettwp", "unitb2", ctx));
    EXPECT_EQ(trimmed(vars.text("unitb2")), "T02");
    EXPECT_FALSE(road().hasChanges());
}

TEST_F(PickDialog, EscapeLeavesTargetAndCompanionsAlone) {
    roadtest::makeTable(data("sign.dbf"),
                        {"road_name", "route_no", "roaddir", "loccode", "fromloc", "subdiv"},
                        {{{"road_name", "MY ROAD"}, {"route_no", "MINE"}}});
    auto& sign = session.open("sign", data("sign.dbf"));
    sign.setBuffering(tb::data::Buffering::Table);
    for (const char* picker : {"getroad", "getroute", "getrdsec", "getrdblc"}) {
        whenPicker([](Picker& p) {
            // Highlights the second row first, so that Esc has a choice to throw away and not just
            // the row the list opened on.
            p.list()->setCurrentIndex(p.list()->model()->index(1, 0));
            QTest::keyClick(p.list(), Qt::Key_Escape);
        });
        EXPECT_FALSE(tb::ui::openPicker(picker, "sign.road_name", ctx));
    }
    EXPECT_FALSE(sign.hasChanges());
    EXPECT_EQ(trimmed(sign.text("road_name")), "MY ROAD");
    EXPECT_EQ(road().recno(), 2);
    // Opening sign selected it; each picker has to hand that selection back on the way out.
    EXPECT_EQ(session.selectedAlias(), "sign");
}

}  // namespace
